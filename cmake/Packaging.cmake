# cpack in the build tree: a Debian package on Linux (cpack -G DEB), a zip
# on Windows (cpack -G ZIP).
# The project has no mail domain of its own, so the default is under the
# reserved .example domain (RFC 2606): valid in form, delivered to no one.
# Whoever builds the package for others names themselves here.
set(BINLO_PACKAGE_CONTACT "binlo maintainers <maintainers@binlo.example>"
    CACHE STRING "The maintainer named in the packages")
set(CPACK_PACKAGE_NAME binlo)
set(CPACK_PACKAGE_VENDOR "binlo")
set(CPACK_PACKAGE_CONTACT "${BINLO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "move files and folders to the trash")
# Debian shows the extended description as written, so its lines are kept
# within 80 columns by hand.
set(CPACK_PACKAGE_DESCRIPTION
    "binlo moves each file or folder named on its command line to the trash,
one argument after another, and reports each outcome on standard output.
Items go into the FreeDesktop.org trash, where desktops, trash-cli and gio
list and restore them.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # The first Debian revision of the upstream version: 1.0-1, whose changes
  # doc/changelog records. binlo_<version>_<arch>.deb, the name Debian's own
  # tools give.
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Only bash-completion's loader reads the completion file by itself;
  # without it, a user must source the file from ~/.bashrc.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "trash-cli")
  # Everything a plain install lays down, and the Debian package's own files.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};binlo;ALL;/"
      "${PROJECT_BINARY_DIR};binlo;debian;/")
endif()
include(CPack)
