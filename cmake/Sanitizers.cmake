# The sanitizer configuration: every target, tests included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and any report fatal.
option(BINLO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BINLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
