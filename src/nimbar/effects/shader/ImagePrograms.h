#pragma once
// The image effect's process-wide programs: one shImage2d that keeps the
// picture's own alpha, four that take the alpha from channel 0..3 (alpha,
// red, green, blue) of a second picture, and one shImage3d. They are built
// and released with the engine's built-in programs.
//
//   InstallImagePrograms();        // start-up, before CreateBuiltinShaders
//   CreateBuiltinShaders();        // builds them after the built-ins
//   GetImage2dAlpha(channel).shShader2D::Begin(); ...
//   ReleaseBuiltinShaders();       // releases them before the built-ins
class shImage2d;
class shImage3d;

shImage2d& GetImage2d();
shImage2d& GetImage2dAlpha(int channel); // channel modulo 4
shImage3d& GetImage3d();

// All six, when the single shImage2d has no program yet.
void CreateImagePrograms();
// Each of the six that has a program.
void ReleaseImagePrograms();

// Hands the two calls above to CreateBuiltinShaders and ReleaseBuiltinShaders
// (render code must not reach up into the effects library).
void InstallImagePrograms();
