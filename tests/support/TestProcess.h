#pragma once
// What every test program does before its tests run: GoogleTest's own
// arguments, the test archive, the tables that start-up hands down to lower
// layers (InstallEngineTables: effect classes, driver kinds, texture
// variables), as Application::Init does, and the production's effect classes
// after the engine's, as its registration adds them. The render layer's
// extensions (image programs, display classes) are the GL fixtures' own:
// each installs what it needs and takes it away again.
//
//   int main(int argc, char** argv) { StartTestProcess(argc, argv); ... return RUN_ALL_TESTS(); }
void StartTestProcess(int& argc, char** argv);
