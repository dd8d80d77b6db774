#pragma once
// The music of another sequence file, named but never played: it carries the
// music attributes (through its parent class) and a "Sequence File", so a
// file authored as part of a larger one keeps the larger file's music
// settings without playing it a second time.
//
//   fxMusicReference plays nothing: it reads no file, opens no device and
//   steps no spectrum driver. Its stop, kill and seek are fxMusic's, and find
//   the music closed.
//
// "Sequence File" starts as mainSequenceFile, the file the application plays.
#include "nimbar/effects/music/fxMusic.h"

#include <memory>
#include <string>

class fxMusicReference : public FxClass<fxMusicReference, fxMusic> {
public:
    explicit fxMusicReference(FxClassInfo* info);

    static constexpr const char* kClassName = "fxMusicReference";
    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxMusicReference& sample);

    // The empty operations of fxBase: the music never opens.
    void OnStartDemo() override;
    void OnPlay() override;
    void OnUpdate() override;

    std::string SequenceFile; // the larger sequence file
};
