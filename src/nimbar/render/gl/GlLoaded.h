#pragma once
// Whether GL's functions are loaded for a context. Objects that own GL
// programs are also made where there is none (the unit tests build every
// effect class's record from a sample object): they build their GL side only
// when this is true, else at their first use.
//
//   if (IsGlLoaded()) shader.Init();
bool IsGlLoaded();
