#include "nimbar/scene3d/fxObjLoader.h"

void fxObjLoader::DeclareRecord(FxClassInfo& info) {
    info.group = "3d";
    info.editorColor = kEditorColor;
}

void fxObjLoader::DeclareOwnAttributes(FxClassInfo& info, const fxObjLoader& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::File, "OBJ", s, &fxObjLoader::objFile)->SetFileFilter(".obj")->SetFileFolder("mesh");
    info.AddAttribute(Type::Float, "Thickness", s, &fxObjLoader::thickness)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGB, "Color", s, &fxObjLoader::color);
}

void fxObjLoader::OnStartDemo() {
    model.LoadFile(objFile, color, thickness);
    // Loaded and kept, never drawn: the same path a second time returns at once.
    cameraModel.Load(kCameraFile);
}

// The display draws its lists later, when its render buffer stops being
// current: between Begin and End no GL drawing happens.
void fxObjLoader::OnUpdate() {
    program.Begin();
    model.DrawPolygons();
    program.End();
}
