#include "nimbar/sequence/Sequence.h"

#include "nimbar/core/FileSystem.h"

Sequence::Sequence(int rootFlag_) : rootFlag(rootFlag_) {}

Sequence::~Sequence() { Clear(); }

bool Sequence::LoadSequence(const std::string& path_, bool initEffects_, bool) {
    path = path_;
    initEffects = initEffects_;
    int length = 0;
    return FileSystem::Get().ReadFile(path, length) != nullptr;
}

void Sequence::Update(float dt) {
    if (!playing) return;
    previousTime = time;
    time += dt;
    if (looping && loopEndTick > loopStartTick && time >= (loopEndTick + 1) / ticksPerSecond)
        time = previousTime = loopStartTick / ticksPerSecond;
}

void Sequence::Clear() {}

void Sequence::ForEachItem(const std::function<void(SequenceTrack&, SequenceItem&)>&) {}

fxBase* Sequence::FindEffect(const char*, const char*, bool) const { return nullptr; }

void Sequence::SetPlayRange(int startTick, int endTick_) {
    loopStartTick = startTick;
    loopEndTick = endTick_ < 0 ? endTick : endTick_;
    looping = true;
}
