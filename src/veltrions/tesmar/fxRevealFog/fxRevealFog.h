#pragma once
// The reveal scene's fog: a 3D shader effect drawing the fog volume with its
// own program, lit by the lights of a glTF loader effect it follows by name
// ("Lights FxGLTFLoader", any fxGLTFLoader kind, found in this timeline or
// one around it). Each time it draws, the loader's 24-light block is copied
// into the fog's own uniform buffer, bound at binding 4, where the fog's
// program declares
//
//   layout(std140, binding = 4) uniform LightBlock { Light u_Lights[24]; };
//
// with the scene's Light struct. A fog drawn before its loader shows the
// loader's previous frame. Without a loader the buffer holds 24 disabled
// lights: the fog is unlit, never lit by another scene's block.
//
//   {"Class": "fxRevealFog", "Properties": {"Shaders/Vertex": "shader/tesmar/RevealFog.vs", ...},
//    "PropertiesDynamic": {"!Gltf": "mesh/RevealFog.glb", "Lights FxGLTFLoader": "Reveal"}}
//
// The two link attributes are added to the class record by the production's
// class list. Main thread only.
#include "nimbar/core/DependencyLink.h"
#include "nimbar/scene3d/fxGLTFLoader.h"
#include "nimbar/scene3d/fxShader3d.h"

#include <glad/gl.h>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>

class fxRevealFog : public FxClass<fxRevealFog, fxShader3d> {
public:
    static constexpr const char* kClassName = "fxRevealFog";
    static constexpr uint32_t kEditorColor = 0xff57494a;
    static constexpr GLsizeiptr kLightBlockBytes = sizeof(SceneLight) * shPBRShader::kMaxLights;

    explicit fxRevealFog(FxClassInfo* info);
    ~fxRevealFog() override;

    // The class record's edit: its colour and, once, the two link attributes.
    static void AddLinkAttributes(FxClassInfo& info);

    void OnStartDemo() override; // fxShader3d's, then the loader looked up and a new light buffer
    void OnKillDemo() override;  // the light buffer deleted, then fxShader3d's
    void DrawGeometry() override; // the loader's lights uploaded, then the meshes

    fxGLTFLoader* GetLoader() const { return loader.Get(); }

    std::string loaderName; // "Lights FxGLTFLoader"
    int32_t meshStart = 3;  // "Lights MeshStart"
    // Where the first repeated room sits (0, 0, -warp_offsetz - MeshStart x
    // warp_length); kept for the fog's placement, which draws the volume where it is modelled.
    glm::vec3 meshStartOffset{0.0f};
    GLuint lightBuffer = 0;

private:
    void DeleteLightBuffer();

    DependencyLink<fxGLTFLoader> loader; // lets go when the loader is destroyed
};
