#pragma once
// A frequency track: an effect track that keeps its own "Type" (2) through a
// save and a load; it has no data of its own.
#include "nimbar/sequence/SequenceTrack.h"

class SequenceTrackFreq : public SequenceTrack {
public:
    SequenceTrackFreq();
};
