// The engine's effect classes in their fixed order, handed to the registry
// (FxRegistry.h) at start-up.
// The rows follow EffectClassTable.h; saved data and the production rely on
// these indices, and production classes follow from 40.
#include "nimbar/sequence/EngineEffectClasses.h"

#include "nimbar/effects/particles/fxAmbientParticles.h"
#include "nimbar/effects/basic/fxBasicScene.h"
#include "nimbar/effects/basic/fxBasicShader2d.h"
#include "nimbar/effects/basic/fxBasicShader3d.h"
#include "nimbar/effects/buffers/fxBufferClear.h"
#include "nimbar/effects/buffers/fxBufferDefault.h"
#include "nimbar/effects/buffers/fxBufferDisplay.h"
#include "nimbar/effects/buffers/fxBufferStencil.h"
#include "nimbar/effects/video/fxBufferVideo.h"
#include "nimbar/effects/camera/fxCamera.h"
#include "nimbar/effects/camera/fxCameraReference.h"
#include "nimbar/effects/post/fxDemoGlobalParams.h"
#include "nimbar/effects/vector/fxFluidDisplay.h"
#include "nimbar/effects/shader/fxImage.h"
#include "nimbar/effects/post/fxLensflare.h"
#include "nimbar/effects/morph/fxMorph.h"
#include "nimbar/effects/music/fxMusic.h"
#include "nimbar/effects/music/fxMusicReference.h"
#include "nimbar/effects/particles/fxParticleEmitter.h"
#include "nimbar/effects/post/fxPostColorBasic.h"
#include "nimbar/effects/post/fxPostColorGradingAA.h"
#include "nimbar/effects/post/fxPostDistortion.h"
#include "nimbar/effects/post/fxPostGodRay.h"
#include "nimbar/effects/post/fxPostVHS.h"
#include "nimbar/effects/vector/fxSVG.h"
#include "nimbar/effects/shader/fxShader.h"
#include "nimbar/effects/shader/fxShader2d.h"
#include "nimbar/effects/camera/fxSkybox.h"
#include "nimbar/effects/text/fxText.h"
#include "nimbar/effects/text/fxTextStash.h"
#include "nimbar/effects/vector/fxVectorDeformWave.h"
#include "nimbar/effects/vector/fxVectorDisplay.h"
#include "nimbar/effects/vector/fxVectorShadow.h"
#include "nimbar/effects/framework/FxClassInfo.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/effects/framework/fxBase.h"
#include "nimbar/scene3d/fxGLTFLoader.h"
#include "nimbar/scene3d/fxObjLoader.h"
#include "nimbar/scene3d/fxShader3d.h"
#include "nimbar/sequence/EffectClassTable.h"
#include "nimbar/sequence/fxBufferSequence.h"
#include "nimbar/sequence/fxReference.h"
#include "nimbar/sequence/fxSequence.h"

#include <cstdint>
#include <iterator>

namespace {

// Classes that declare no attributes of their own are listed under "Debug".
void SetDebugGroup(FxClassInfo& info) { info.group = "Debug"; }

// Completes the record of row 14, which comes from GetClassInfo and not from a DeclareAttributes
// function. It changes that record in place, so group, colour and attribute have to be set here
// for the class to have them.
void EditCameraReference(FxClassInfo& info) {
    info.group = "Camera";
    // ARGB, as in the placeholder rows: alpha 0xff, red 0x1e, green 0x3b, blue 0xfe, an opaque
    // blue.
    info.editorColor = 0xff1e3bfe;
    // The assignments above can be repeated without harm, but AddAttribute would be asked for a
    // second "FxCamera". A record that already has one is left as it is, and no sample is built.
    if (info.FindAttribute("FxCamera")) return;
    // AddAttribute takes a live object along with the member pointer, so an instance is made from
    // this very record. It is a local that ends with this function: nothing may hold on to its
    // address.
    const fxCameraReference sample(&info);
    info.AddAttribute(FxAttributeType::String, "FxCamera", sample, &fxCameraReference::FxCamera);
}

// Each 2D shader effect exposes its own shader's uniforms as attributes.
void EditShader2d(FxClassInfo& info) {
    // Plain assignments, so running the edit again on the same record gives the same result.
    info.perInstanceAttributes = true;
    info.group = "2d";
    info.editorColor = 0xff30aaf7;
}

// Holds only addresses: no record function runs until AddEffectClassRows walks the rows. The
// written index is a check, not a position. Were row 14 deleted, row 15 would arrive while the
// registry's next index is 14, and a debug build would stop there.
const EffectClassRow kEngineClasses[] = {
    {0, &fxBase::DeclareAttributes},
    {1, &fxSequence::DeclareAttributes},
    {2, &fxDemoGlobalParams::DeclareAttributes},
    {3, &fxMusic::DeclareAttributes},
    {4, &fxMusicReference::DeclareAttributes},
    {5, &fxReference::DeclareAttributes},
    {6, &fxBasicShader2d::DeclareAttributes, &SetDebugGroup},
    {7, &fxBasicShader3d::DeclareAttributes, &SetDebugGroup},
    {8, &fxBufferDisplay::DeclareAttributes},
    {9, &fxBufferDefault::DeclareAttributes},
    {10, &fxBufferStencil::DeclareAttributes},
    {11, &fxBufferClear::DeclareAttributes},
    {12, &fxBasicScene::DeclareAttributes},
    {13, &fxCamera::DeclareAttributes},
    {14, &fxCameraReference::GetClassInfo, &EditCameraReference},
    {15, &fxImage::DeclareAttributes},
    {16, &fxShader::DeclareAttributes},
    {17, &fxShader2d::GetClassInfo, &EditShader2d},
    {18, &fxShader3d::DeclareAttributes},
    {19, &fxAmbientParticles::DeclareAttributes},
    {20, &fxVectorDisplay::DeclareAttributes},
    {21, &fxMorph::DeclareAttributes},
    {22, &fxText::DeclareAttributes},
    {23, &fxTextStash::DeclareAttributes},
    {24, &fxSVG::DeclareAttributes},
    {25, &fxPostDistortion::DeclareAttributes},
    {26, &fxPostVHS::DeclareAttributes},
    {27, &fxPostGodRay::DeclareAttributes},
    {28, &fxParticleEmitter::DeclareAttributes},
    {29, &fxObjLoader::DeclareAttributes},
    {30, &fxGLTFLoader::DeclareAttributes},
    {31, &fxPostColorGradingAA::DeclareAttributes},
    {32, &fxPostColorBasic::DeclareAttributes},
    {33, &fxVectorDeformWave::DeclareAttributes},
    {34, &fxBufferVideo::DeclareAttributes},
    {35, &fxFluidDisplay::DeclareAttributes},
    {36, &fxBufferSequence::DeclareAttributes},
    {37, &fxSkybox::DeclareAttributes},
    {38, &fxVectorShadow::DeclareAttributes},
    {39, &fxLensflare::DeclareAttributes},
};
// Rows 0 to 39 make 40, and production classes start right after them. A row added or lost here
// without the constant fails to compile. Only the number of rows is tested; their order is checked
// when they are added.
static_assert(std::size(kEngineClasses) == FxRegistry::kEngineClassCount);

// Has the signature SetEngineClasses expects. The array becomes a span that carries its own
// length, so no count is passed. Row 0 needs index 0, so the registry must still be empty when
// this runs.
void AddEngineClasses(FxRegistry& registry) { AddEffectClassRows(registry, kEngineClasses); }

} // namespace

// Hands over the function, not the records. Call it before the first use of
// FxRegistry::GetInstance, which includes loading a sequence file, since legacy items are created
// through the registry.
void InstallEngineEffectClasses() { FxRegistry::SetEngineClasses(&AddEngineClasses); }
