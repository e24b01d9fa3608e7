# What an install lays down. On Linux the usual tree under the prefix: the
# program, its man page compressed as Debian and most distributions ship
# them, the bash completion, the README and the copyright. The Windows zip is
# flat: the program and a README a Windows user can open.
if(WIN32)
  # Notepad of older Windows shows a file with bare line feeds as one line.
  file(READ ${PROJECT_SOURCE_DIR}/doc/README-windows.txt windows_readme)
  string(REPLACE "\n" "\r\n" windows_readme "${windows_readme}")
  file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${windows_readme}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/README-windows.txt)
  install(TARGETS binlo RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  return()
endif()

# gzip -n leaves out the name and time, so that the same page always gives
# the same bytes.
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/binlo.1.gz
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/binlo.1 > ${PROJECT_BINARY_DIR}/binlo.1.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/binlo.1
)
add_custom_target(man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/binlo.1.gz)

install(TARGETS binlo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/binlo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES share/bash-completion/completions/binlo
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES README.md doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
