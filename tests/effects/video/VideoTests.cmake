# With NIMBAR_TSAN, the video clips' decode steps and workers built alone as
# `video_tests` (the clip state, schedule, atlas plan, workers and their
# tests over platform/), to run under ThreadSanitizer.
if(NIMBAR_TSAN)
  set(video_sources
    ${PROJECT_SOURCE_DIR}/src/nimbar/effects/video/VideoAtlas.cpp
    ${PROJECT_SOURCE_DIR}/src/nimbar/effects/video/VideoClipState.cpp
    ${PROJECT_SOURCE_DIR}/src/nimbar/effects/video/VideoSchedule.cpp
    ${PROJECT_SOURCE_DIR}/src/nimbar/effects/video/VideoWorkers.cpp)
  add_executable(video_tests ${video_sources}
    ${CMAKE_CURRENT_LIST_DIR}/VideoClipStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoScheduleTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoWorkersTest.cpp)
  target_include_directories(video_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(video_tests PRIVATE nimbar_platform GTest::gtest GTest::gtest_main)
  target_compile_definitions(video_tests PRIVATE NIMBAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  nimbar_warnings(video_tests)
endif()
