/*
 * Registers a music effect that carries a sequence file name, and sends its demo start, play and
 * update straight to fxBase, so fxMusic's own versions of those three do not run.
 */
#include "nimbar/effects/fxMusicReference.h"

fxMusicReference::fxMusicReference(FxClassInfo* info) : fxMusic(info), SequenceFile(mainSequenceFile) {}

FxClassInfo* fxMusicReference::GetClassInfo() {
    static FxClassInfo info(fxMusic::GetClassInfo(), "fxMusicReference", &fxMusicReference::CreateInstance);
    return &info;
}

std::unique_ptr<fxBase> fxMusicReference::CreateInstance(FxClassInfo* info) {
    return std::make_unique<fxMusicReference>(info);
}

FxClassInfo* fxMusicReference::DeclareAttributes() {
    fxMusic::DeclareAttributes(); // the music attributes come through the parent record
    FxClassInfo* info = GetClassInfo();
    // A filled list means an earlier call did the work; without this test a second call would add
    // the attribute again.
    if (!info->attributes.empty()) return info;
    info->group = "Sound";
    info->editorColor = kEditorColor;
    const fxMusicReference sample(info);
    info->AddAttribute(FxAttributeType::File, "Sequence File", sample, &fxMusicReference::SequenceFile)
        ->SetFileFilter(".seq")
        ->SetFileFolder("seq");
    return info;
}

void fxMusicReference::OnStartDemo() { fxBase::OnStartDemo(); }
void fxMusicReference::OnPlay() { fxBase::OnPlay(); }
void fxMusicReference::OnUpdate() { fxBase::OnUpdate(); }
