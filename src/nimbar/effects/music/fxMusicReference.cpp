/*
 * Replaces the start, play and update of fxMusic with those of fxBase, so the inherited music
 * state stays as constructed.
 */
#include "nimbar/effects/music/fxMusicReference.h"

// SequenceFile is a copy, so a later change of mainSequenceFile does not reach it.
fxMusicReference::fxMusicReference(FxClassInfo* info) : FxClass(info), SequenceFile(mainSequenceFile) {}

void fxMusicReference::DeclareRecord(FxClassInfo& info) {
    info.group = "Sound";
    info.editorColor = kEditorColor;
}

// The music attributes come through the parent record.
void fxMusicReference::DeclareOwnAttributes(FxClassInfo& info, const fxMusicReference& sample) {
    info.AddAttribute(FxAttributeType::File, "Sequence File", sample, &fxMusicReference::SequenceFile)
        ->SetFileFilter(".seq")
        ->SetFileFolder("seq");
}

void fxMusicReference::OnStartDemo() { fxBase::OnStartDemo(); }
void fxMusicReference::OnPlay() { fxBase::OnPlay(); }
void fxMusicReference::OnUpdate() { fxBase::OnUpdate(); }
