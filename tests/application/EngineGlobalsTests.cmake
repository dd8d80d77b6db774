# The engine's globals linked through the application, as the production links
# them: the pool's workers before main, its queue run at exit before the
# globals built ahead of it go.
add_executable(engine_globals_at_exit ${CMAKE_CURRENT_LIST_DIR}/EngineGlobalsAtExit.cpp)
target_link_libraries(engine_globals_at_exit PRIVATE nimbar)
nimbar_warnings(engine_globals_at_exit)
add_dependencies(unit_tests engine_globals_at_exit)
target_compile_definitions(unit_tests PRIVATE
  NIMBAR_ENGINE_GLOBALS_AT_EXIT="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/engine_globals_at_exit")
