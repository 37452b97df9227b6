# The task runtime alone and its tests, with the request context bound on
# it, under ThreadSanitizer, which cannot share a build with AddressSanitizer:
# `cmake --preset tsan`.
find_package(Threads REQUIRED)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)

# Asio's fences, which TSan does not model, are what -Wtsan warns about.
add_compile_options(-fsanitize=thread -O1 -fno-omit-frame-pointer -Wno-tsan)
add_link_options(-fsanitize=thread)

file(GLOB TOVU_RUNTIME_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/base/runtime/*.cpp)
add_library(tovu_runtime STATIC ${TOVU_RUNTIME_SOURCES} ${PROJECT_SOURCE_DIR}/src/base/log.cpp)
target_include_directories(tovu_runtime PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
target_compile_definitions(tovu_runtime PUBLIC
  BOOST_ASIO_NO_DEPRECATED
  BOOST_ASIO_DISABLE_BOOST_COROUTINE)
target_link_libraries(tovu_runtime PUBLIC Threads::Threads Boost::headers fmt::fmt)

enable_testing()
file(GLOB TOVU_RUNTIME_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/base/runtime/*.cpp)
add_executable(test_base_runtime ${TOVU_RUNTIME_TESTS})
target_link_libraries(test_base_runtime PRIVATE tovu_runtime GTest::gtest GTest::gtest_main)
target_include_directories(test_base_runtime PRIVATE ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(test_base_runtime DISCOVERY_TIMEOUT 60)

# The request context, bound around the resumptions of tasks on two workers.
add_executable(test_base_context ${PROJECT_SOURCE_DIR}/tests/base/context/context_test.cpp
                                 ${PROJECT_SOURCE_DIR}/src/base/context/context.cpp)
target_link_libraries(test_base_context PRIVATE tovu_runtime GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_base_context DISCOVERY_TIMEOUT 60)
