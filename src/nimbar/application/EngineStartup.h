#pragma once
// What start-up hands the engine, in the program's order, for every caller
// that must show the program's picture: the program itself, the benchmarks
// and the test fixtures that play the production.
//
//   AppSettings settings;            // filled by the entry point
//   ApplySettings(settings);         // run mode, data folder, archive
//   ... a window with a current GL 4.5 context ...
//   InstallEngine(settings);         // classes, kinds, programs, displays, "Default"'s format
//   RenderBuffer::CreateDefault(w, h);
//   LoadContent(settings);           // the production's content and its configuration
//
// A step left out here is a picture the program never shows: a render buffer
// without its vector display, a buffer link sampling texture 0.
#include "nimbar/application/AppSettings.h"

// The run mode bit, the data folder and the archive path. No GL.
void ApplySettings(const AppSettings& settings);

// Effect classes, driver kinds, image programs, display classes, texture
// variables and built-in programs; "Default"'s display bits and colour format.
// Needs the GL context; "Default" itself is created by the caller at its size.
void InstallEngine(const AppSettings& settings);

// The production's registered content, then the variable and seed files
// applied to it.
void LoadContent(const AppSettings& settings);
