add_library(binlo_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Ancestry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Barrier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BusyDirectories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FullPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LastError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MountPoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemCalls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Trash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrashDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrashInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrashName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp)
target_include_directories(binlo_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(binlo_platform PRIVATE _GNU_SOURCE)
