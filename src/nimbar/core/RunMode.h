#pragma once
// The run mode of the process as one bit, for every layer that behaves
// differently per mode (seeds, displays, engine effects).
//
//   runModeBit = 1 << settings.runMode;      // start-up (Application::Init), once
//   if (runModeBit & mask) ...               // anywhere after
//
// 1 until start-up sets it. Main thread only.
extern int runModeBit; // 1 << AppSettings::runMode (0..3)
