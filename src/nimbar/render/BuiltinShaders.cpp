#include "nimbar/render/BuiltinShaders.h"

// No built-in program exists yet; start-up and shutdown already call these
// at their final places.
void CreateBuiltinShaders() {}
void ReleaseBuiltinShaders() {}
