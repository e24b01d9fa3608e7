# The sanitizer configuration: every target, tests included, built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and any report fatal.
option(BINLO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(BINLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' instrumentation makes GCC's flow analysis report
  # uninitialized uses inside the standard library's own headers (std::regex,
  # std::function) that cannot happen; the normal build keeps the warning.
  # Clang has no such warning, and rejects the option's name.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  # Every program built after this point carries the list of leaks that are
  # the C library's, not ours.
  add_library(binlo_leak_suppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp)
  link_libraries(binlo_leak_suppressions)
endif()
