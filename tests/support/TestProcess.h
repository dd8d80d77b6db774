#pragma once
// What every test program does before its tests run: GoogleTest's own
// arguments, the test archive, the tables that start-up hands down to lower
// layers (effect classes, driver kinds, texture variables), as
// Application::Init does, and the production's effect classes after the
// engine's, as its registration adds them.
//
//   int main(int argc, char** argv) { StartTestProcess(argc, argv); ... return RUN_ALL_TESTS(); }
void StartTestProcess(int& argc, char** argv);
