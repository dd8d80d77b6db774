# The audio layer's tests need MP3 streams. They are made at build time with
# sox and lame (both deterministic) into the build tree; the layer decodes
# from memory, so the tests read them straight from there.
#   Sweep.mp3       3 s, 44.1 kHz stereo, a different sweep per channel
#   MonoAt22050.mp3 1 s, 22.05 kHz mono (the decoder converts it)
# With NIMBAR_TSAN the same tests also build alone as `audio_tests`, the one
# program of the suite meant to run under ThreadSanitizer.
find_program(SOX_EXECUTABLE sox REQUIRED)
find_program(LAME_EXECUTABLE lame REQUIRED)
set(NIMBAR_AUDIO_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/audio)

function(nimbar_test_mp3 name rate channels bitrate)
  set(wav ${NIMBAR_AUDIO_TEST_DIR}/${name}.wav)
  set(mp3 ${NIMBAR_AUDIO_TEST_DIR}/${name}.mp3)
  add_custom_command(
    OUTPUT ${mp3}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NIMBAR_AUDIO_TEST_DIR}
    COMMAND ${SOX_EXECUTABLE} -R -n -r ${rate} -c ${channels} -b 16 ${wav} ${ARGN}
    COMMAND ${LAME_EXECUTABLE} --quiet -b ${bitrate} --resample ${rate} ${wav} ${mp3}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${wav}
    COMMENT "Making the test stream ${name}.mp3"
    VERBATIM)
  set(audio_test_files ${audio_test_files} ${mp3} PARENT_SCOPE)
endfunction()

set(audio_test_files)
nimbar_test_mp3(Sweep 44100 2 192 synth 3 sine 200-2000 sine 300-900 gain -6)
nimbar_test_mp3(MonoAt22050 22050 1 64 synth 1 sine 500 gain -6)
add_custom_target(audio_test_data ALL DEPENDS ${audio_test_files})

add_dependencies(unit_tests audio_test_data)
target_compile_definitions(unit_tests PRIVATE NIMBAR_AUDIO_TEST_DIR="${NIMBAR_AUDIO_TEST_DIR}")

if(NIMBAR_TSAN)
  file(GLOB audio_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
  add_executable(audio_tests ${audio_test_sources})
  target_include_directories(audio_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(audio_tests PRIVATE nimbar_platform GTest::gtest GTest::gtest_main)
  target_compile_definitions(audio_tests PRIVATE NIMBAR_AUDIO_TEST_DIR="${NIMBAR_AUDIO_TEST_DIR}")
  add_dependencies(audio_tests audio_test_data)
  nimbar_warnings(audio_tests)
endif()
