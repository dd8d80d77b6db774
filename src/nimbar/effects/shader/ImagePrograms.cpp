#include "nimbar/effects/shader/ImagePrograms.h"

#include "nimbar/effects/shader/shImage2d.h"
#include "nimbar/effects/shader/shImage3d.h"
#include "nimbar/render/builtin/BuiltinShaders.h"

#include <array>
#include <vector>

namespace {

// Built before the entry point with the engine's globals; at process exit the GL context is gone
// and a program the shutdown did not release must not be deleted then.
struct ImagePrograms {
    shImage2d image2d;
    std::array<shImage2d, 4> image2dAlpha{shImage2d(0), shImage2d(1), shImage2d(2), shImage2d(3)};
    shImage3d image3d;

    ~ImagePrograms() {
        image2d.ForgetGlObjects();
        for (shImage2d& variant : image2dAlpha) variant.ForgetGlObjects();
        image3d.ForgetGlObjects();
    }
};

ImagePrograms& Programs() {
    static ImagePrograms programs;
    return programs;
}

} // namespace

shImage2d& GetImage2d() { return Programs().image2d; }
shImage2d& GetImage2dAlpha(int channel) { return Programs().image2dAlpha[static_cast<size_t>(channel & 3)]; }
shImage3d& GetImage3d() { return Programs().image3d; }

void CreateImagePrograms() {
    ImagePrograms& programs = Programs();
    if (programs.image2d.GetProgram()) return;
    programs.image2d.Init();
    programs.image3d.Init();
    for (shImage2d& variant : programs.image2dAlpha) variant.Init();
}

void ReleaseImagePrograms() {
    // Each on its own: one that failed to build must not keep the others.
    ImagePrograms& programs = Programs();
    std::vector<shShader*> all = {&programs.image2d, &programs.image3d};
    for (shImage2d& variant : programs.image2dAlpha) all.push_back(&variant);
    for (shShader* program : all)
        if (program->GetProgram()) program->Release();
}

void InstallImagePrograms() { SetBuiltinShaderExtension({&CreateImagePrograms, &ReleaseImagePrograms}); }
