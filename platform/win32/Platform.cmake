add_library(binlo_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AnsiArguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnsiConversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnswerNo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FullPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemIdentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp)
target_include_directories(binlo_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(binlo_platform PUBLIC binlo_command_line shell32 user32)
