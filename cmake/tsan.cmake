# The library and the test programs of its concurrent parts under
# ThreadSanitizer, which cannot share a build with AddressSanitizer:
# `cmake --preset tsan`. Only the programs named here are built and run.
add_compile_options(-fsanitize=thread -O1 -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
# Asio's fences, which TSan does not model, are what -Wtsan warns about.
# At -O1 GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc)
# and its sized delete (which frees it) and takes them for a mismatch.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-tsan> $<$<COMPILE_LANGUAGE:CXX>:-Wno-mismatched-new-delete>)
# The optimizer's false positives inside libstdc++ (see CMakeLists.txt)
# appear at -O1 too.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-free-nonheap-object)
endif()

# Folders of tests/: the task runtime and the request context bound on it,
# the core with its scheduler, delivery and playback, the control server,
# the GUI's shared control connection and its client,
# and the database thread (the database and frame tests of tests/storage/db).
set(TOVU_TEST_PROGRAMS
  base/runtime
  base/context
  app/core
  app/core/playback
  app/core/startup
  app/core/stop
  app/scheduler
  app/scheduler/delivery
  control/server
  control/shared_client
  app/gui_client
  storage/db)
# Of a folder whose program is mostly single-threaded store code, the
# sources built here: of tests/storage/db, the database thread's and the
# frame's (named after the folder's program, test_storage_db).
set(TOVU_TEST_SOURCES_storage/db database_test.cpp frame_test.cpp)
