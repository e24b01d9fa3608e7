# Warnings are always shown; they stop the build only when asked, as the test
# command does, so that a newer compiler's new warning cannot break a user's
# or a packager's build. They are our code's: only our targets take them
# (binlo_use_build_flags), not GoogleTest's sources that the Windows build
# compiles.
option(BINLO_WERROR "Treat compiler warnings as errors" OFF)
add_library(binlo_warnings INTERFACE)
target_compile_options(binlo_warnings INTERFACE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
                                                $<$<BOOL:${BINLO_WERROR}>:-Werror>)
