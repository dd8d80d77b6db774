#pragma once
// The engine's process-wide objects are built before main, in one fixed order,
// by the static initialiser of EngineGlobals.cpp (which lists them), and are
// destroyed after main has returned, in the reverse order. Objects reached
// through an accessor the first time during the run (Log, Application, the
// effect registry) are destroyed before all of them; the job pool, built
// among them, runs the jobs still queued while the globals built before it
// still exist.
//
//   BuildEngineGlobals();   // Application::Init: nothing left to build
//
// The call changes nothing once the initialiser has run; it is there so that
// every program that starts the application links the file. A static library
// member that nothing references is left out of the program, and with it the
// initialiser and the pool's four workers.
void BuildEngineGlobals();
