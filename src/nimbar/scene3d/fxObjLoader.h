#pragma once
// Shows a Wavefront OBJ model on the vector display: read when the effect
// starts (ObjLoader), every vertex in the effect's "Color" and "Thickness",
// and every frame all faces of all meshes appended as polygon fans to vector
// display 0 of the current render buffer, which renders them with its own
// settings and the buffer's camera.
//
//   fx->SetState(1);        // OnStartDemo: the OBJ file (and its libraries), and the camera model
//   fx->ExternalUpdate();   // OnUpdate: the polygons appended; depth test off afterwards
//
// "Color", "Thickness" and "OBJ" apply at the next start only. A start that
// cannot read the file keeps the meshes of the last one that could. The
// effect also loads the glTF camera model "meshes/3zOvezCamera.gltf", which
// it neither draws nor reads, and lets it go with the effect.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/basic/shBasicShader3d.h"
#include "nimbar/scene3d/GltfModel.h"
#include "nimbar/scene3d/ObjLoader.h"

#include <glm/vec3.hpp>

#include <string>

class fxObjLoader : public FxClass<fxObjLoader, fxBase> {
public:
    static constexpr const char* kClassName = "fxObjLoader";
    static constexpr uint32_t kEditorColor = 0xff1c3b5a;
    static constexpr const char* kCameraFile = "meshes/3zOvezCamera.gltf";

    using FxClass::FxClass;

    static void DeclareRecord(FxClassInfo& info);
    static void DeclareOwnAttributes(FxClassInfo& info, const fxObjLoader& sample);

    void OnStartDemo() override;
    void OnUpdate() override;

    // Members are destroyed in the reverse order: the camera model first, the path last.
    std::string objFile = "meshes/3zOvezScene.obj"; // "OBJ"
    ObjLoader model;
    shBasicShader3d program; // brackets the drawing: built once, depth test off afterwards
    GltfModel cameraModel;
    float thickness = 1.0f;          // "Thickness"
    glm::vec3 color{1.0f, 1.0f, 1.0f}; // "Color"
};
