# The sanitizer configuration: every target of ours, tests included, built
# with AddressSanitizer and UndefinedBehaviorSanitizer, and any report fatal.
option(BINLO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
add_library(binlo_sanitizers INTERFACE)
if(BINLO_SANITIZE)
  target_compile_options(binlo_sanitizers INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                    -fno-omit-frame-pointer)
  target_link_options(binlo_sanitizers INTERFACE -fsanitize=address,undefined)
  # The sanitizers' instrumentation makes GCC's flow analysis report
  # uninitialized uses inside the standard library's own headers (std::regex,
  # std::function) that cannot happen; the normal build keeps the warning.
  # Clang has no such warning, and rejects the option's name.
  target_compile_options(binlo_sanitizers INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  # Every program carries the list of leaks that are the C library's, not
  # ours; a static library must not, or a program would hold it twice.
  add_library(binlo_leak_suppressions OBJECT ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp)
  target_sources(binlo_sanitizers INTERFACE
                 $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:$<TARGET_OBJECTS:binlo_leak_suppressions>>)
endif()

# Our warnings and the sanitizers, on every target defined under `directory`
# and the folders below it that are ours.
function(binlo_use_build_flags directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" AND NOT target STREQUAL "binlo_leak_suppressions")
      target_link_libraries(${target} PRIVATE binlo_warnings binlo_sanitizers)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${folder}" ours)
    if(ours)
      binlo_use_build_flags(${folder})
    endif()
  endforeach()
endfunction()
