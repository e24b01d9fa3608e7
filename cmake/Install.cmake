# What an install lays down. On Linux the usual tree under the prefix: the
# program, its man page compressed as Debian and most distributions ship
# them, the bash completion, and the README and the copyright, which holds
# the licence. The Windows zip is flat: the program, and a
# README and the licence that a Windows user can open.
if(WIN32)
  # Notepad of older Windows shows a file with bare line feeds as one line.
  # The texts hold no @ signs, so @ONLY changes nothing in them but the
  # line ends (configure_file refuses NEWLINE_STYLE with COPYONLY).
  function(binlo_text_with_crlf source target)
    configure_file(${PROJECT_SOURCE_DIR}/${source} ${PROJECT_BINARY_DIR}/${target} @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/${target} DESTINATION .)
  endfunction()
  install(TARGETS binlo RUNTIME DESTINATION .)
  binlo_text_with_crlf(doc/README-windows.txt README.txt)
  binlo_text_with_crlf(LICENSE LICENSE.txt)
  return()
endif()

# gzip -n leaves out the name and time, so that the same text always gives
# the same bytes.
function(binlo_gzip source target)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${target}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${PROJECT_BINARY_DIR}/${target}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
  )
endfunction()
binlo_gzip(doc/binlo.1 binlo.1.gz)
# Debian's name for the changes of a package whose version has a Debian
# revision (1.0-1).
binlo_gzip(doc/changelog changelog.Debian.gz)
add_custom_target(compressed_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/binlo.1.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz)

install(TARGETS binlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/binlo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES share/bash-completion/completions/binlo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# What only the Debian package holds: its changelog, and its answers to
# lintian's hints where lintian reads them. cpack installs this component
# besides the rest; a plain install leaves it out.
install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME binlo COMPONENT debian EXCLUDE_FROM_ALL)
