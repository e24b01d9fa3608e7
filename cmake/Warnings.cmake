# Warnings are always shown; they stop the build only when asked, as the test
# command does, so that a newer compiler's new warning cannot break a user's
# or a packager's build.
option(BINLO_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
if(BINLO_WERROR)
  add_compile_options(-Werror)
endif()
