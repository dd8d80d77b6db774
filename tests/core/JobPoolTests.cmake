# The job pool's exit program, and with NIMBAR_TSAN the pool's tests built
# alone as `job_pool_tests` (the pool, its tests and the subprocess helper),
# to run under ThreadSanitizer like the audio layer's tests.
set(job_pool_source ${PROJECT_SOURCE_DIR}/src/nimbar/core/JobPool.cpp)

add_executable(job_pool_at_exit ${CMAKE_CURRENT_LIST_DIR}/JobPoolAtExit.cpp ${job_pool_source})
target_include_directories(job_pool_at_exit PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(job_pool_at_exit PRIVATE Threads::Threads)
nimbar_warnings(job_pool_at_exit)
set(job_pool_at_exit_path ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/job_pool_at_exit)

add_dependencies(unit_tests job_pool_at_exit)
target_compile_definitions(unit_tests PRIVATE NIMBAR_JOB_POOL_AT_EXIT="${job_pool_at_exit_path}")

if(NIMBAR_TSAN)
  add_executable(job_pool_tests ${CMAKE_CURRENT_LIST_DIR}/JobPoolTest.cpp ${job_pool_source}
                                ${PROJECT_SOURCE_DIR}/tests/support/Subprocess.cpp)
  target_include_directories(job_pool_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(job_pool_tests PRIVATE GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(job_pool_tests PRIVATE NIMBAR_JOB_POOL_AT_EXIT="${job_pool_at_exit_path}")
  add_dependencies(job_pool_tests job_pool_at_exit)
  nimbar_warnings(job_pool_tests)
endif()
