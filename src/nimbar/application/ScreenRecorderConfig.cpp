#include "nimbar/application/ScreenRecorderConfig.h"

// The settings store comes with persistence; until then there are no keys.
void ScreenRecorderConfig::Register() {}
