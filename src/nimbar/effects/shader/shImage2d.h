#pragma once
// The image effect's 2D program: the texture copy of shCopyColor2D with the
// alpha optionally taken from one channel of a second texture on unit 1.
//
//   shImage2d& image = GetImage2dAlpha(1);   // alpha from the red of the second picture
//   image.texLod = viewportScale;  image.shShader2D::Begin();
//   glBindTextureUnit(0, picture);  glBindTextureUnit(1, alphaPicture);
//   image.DrawRect(DrawRectFlags_WidthFromTexture, 0.5f, 0.5f, 0.5f, 0.5f);
//   image.End();                             // unbinds the texture on the active unit
//
// The channel is the constant ALPHA_CHANNEL: 0 alpha, 1 red, 2 green, 3 blue;
// -1 keeps the picture's own alpha. ImagePrograms.h holds the process-wide ones.
#include "nimbar/render/shader/StoredUniform.h"
#include "nimbar/render/builtin/shCopyColor2D.h"

class shImage2d : public shCopyColor2D {
public:
    static constexpr const char* kFragmentName = "shImage2d_frag_glsl";

    explicit shImage2d(int alphaChannel = -1);

    // The embedded fragment stage when it has none, ALPHA_CHANNEL, then shShader2D::Init.
    void Init() override;

    int alphaChannel = -1; // set before Init
    StoredUniform<int> alphaUnit{"iChannelA", 1};

protected:
    void OnCompiled() override;
};
