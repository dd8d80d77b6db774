/*
 * Sets only the type, which Save then writes as "Type".
 */
#include "nimbar/sequence/SequenceTrackFreq.h"

SequenceTrackFreq::SequenceTrackFreq() { type = SequenceTrackType_Frequency; }
