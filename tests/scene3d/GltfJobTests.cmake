# With NIMBAR_TSAN, the glTF image jobs' tests built alone as
# `gltf_job_tests` (over the engine and production libraries, built with ThreadSanitizer like
# everything in that tree): the orders, the pool's workers writing them back
# while the main thread polls, and many loads at once.
if(NIMBAR_TSAN)
  add_executable(gltf_job_tests ${CMAKE_CURRENT_LIST_DIR}/GltfTextureJobsTest.cpp
                                ${PROJECT_SOURCE_DIR}/tests/support/TestArchive.cpp
                                ${PROJECT_SOURCE_DIR}/tests/support/TestProcess.cpp
                                ${PROJECT_SOURCE_DIR}/tests/support/UnitMain.cpp)
  target_include_directories(gltf_job_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(gltf_job_tests PRIVATE tesmar_content GTest::gtest)
  target_compile_definitions(gltf_job_tests PRIVATE ${NIMBAR_TEST_DEFINITIONS})
  add_dependencies(gltf_job_tests test_data)
  nimbar_warnings(gltf_job_tests)
endif()
