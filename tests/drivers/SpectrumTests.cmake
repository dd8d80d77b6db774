# With NIMBAR_TSAN the spectrum capture's hand-over test builds alone as
# `spectrum_tests` (the capture, the log and the platform layer; not the
# engine), to run under ThreadSanitizer like the audio layer's tests.
if(NIMBAR_TSAN)
  add_executable(spectrum_tests ${CMAKE_CURRENT_LIST_DIR}/SpectrumCaptureHandOverTest.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/drivers/SpectrumCapture.cpp
                                ${PROJECT_SOURCE_DIR}/src/nimbar/core/Log.cpp)
  target_include_directories(spectrum_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(spectrum_tests PRIVATE nimbar_platform GTest::gtest GTest::gtest_main)
  # The audio test support names the folder of the audio tests' streams.
  target_compile_definitions(spectrum_tests PRIVATE NIMBAR_AUDIO_TEST_DIR="${NIMBAR_AUDIO_TEST_DIR}")
  nimbar_warnings(spectrum_tests)
endif()
