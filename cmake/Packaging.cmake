# cpack in the build tree: a Debian package on Linux (cpack -G DEB), a zip
# on Windows (cpack -G ZIP).
set(BINLO_PACKAGE_CONTACT "binlo maintainers <binlo@localhost>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_NAME binlo)
set(CPACK_PACKAGE_VENDOR "binlo")
set(CPACK_PACKAGE_CONTACT "${BINLO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move files and folders to the trash")
set(CPACK_PACKAGE_DESCRIPTION
    "binlo moves each file or folder named on its command line to the trash, one argument after another, and reports each outcome on standard output. Items go into the FreeDesktop.org trash, where desktops, trash-cli and gio list and restore them.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # binlo_<version>_<arch>.deb, the name Debian's own tools give.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "trash-cli, bash-completion")
endif()

include(CPack)
