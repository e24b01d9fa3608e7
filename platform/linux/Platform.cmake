add_library(binlo_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Find.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FolderPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FullPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LastError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Look.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NamedItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Notice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellOperation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemCalls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpcomingNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/AccessList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Ancestry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Barrier.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/BusyDirectories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/FlushThreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/HomeTrashPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/InfoFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/KnownTrashes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/MountPoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/PreparedInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/PreparingThreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/PrivateDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/RandomTag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Refusals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Topdir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/Trash.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/TrashDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/TrashGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/TrashInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/TrashName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/TrashWhereabouts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trash/WriteOut.cpp)
target_include_directories(binlo_platform PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(binlo_platform PRIVATE _GNU_SOURCE)
# io_uring starts the flushes of the info files prepared ahead; the static
# archive, because loading one more shared library costs a one-file run.
find_library(BINLO_LIBURING NAMES liburing.a uring REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(binlo_platform PRIVATE ${BINLO_LIBURING} Threads::Threads)
