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

// The tables the higher layers hand down to the lower ones before anything
// loads: effect classes, driver kinds, texture variables. No GL; the test
// programs install them once per process.
void InstallEngineTables();

// What the higher layers add to the render layer: the image programs, built
// and released with the built-in ones, and the display classes the render
// buffers make their displays with. No GL; before the built-in programs and
// the first buffer are made.
void InstallRenderExtensions();

// Both of the above, the built-in programs, and "Default"'s display bits and
// colour format. Needs the GL context; "Default" itself is created by the
// caller at its size.
void InstallEngine(const AppSettings& settings);

// The production's registered content, then the variable and seed files
// applied to it.
void LoadContent(const AppSettings& settings);
