#include "nimbar/effects/framework/EffectTimeline.h"

float ticksPerSecond = 60.0f;
std::string mainSequenceFile;
