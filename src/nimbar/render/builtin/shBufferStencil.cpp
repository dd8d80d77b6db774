/*
 * Redraws the current render buffer's colour through a filter that discards pixels outside a
 * colour and a depth range. The caller sets the public range values, then calls Begin, draws and
 * calls End; Begin uploads the values and binds the buffer's own two textures, End unbinds them.
 * Values set after Begin wait for the next one.
 */
#include "nimbar/render/builtin/shBufferStencil.h"

#include "nimbar/render/target/RenderState.h"

#include <initializer_list>

namespace {

// The depth texture is sampled only if the colour passed. With equal bounds, such as the default 1
// and 1, a channel must match exactly.
constexpr const char* kFragmentText = R"(SHADER_HEADER
in vec2 fragCoord;
out vec4 fragColor;
uniform vec4 RECTUV;
uniform vec4 COLORI;
uniform vec4 COLORF;
uniform float DEPTHI;
uniform float DEPTHF;
uniform sampler2D TEXTURE_COLOR;
uniform sampler2D TEXTURE_DEPTH;
void main() {
    vec2 uvi = fragCoord / iResolution;
    vec2 uvf = mix(RECTUV.xy, RECTUV.zw, uvi);
    vec4 color = texture(TEXTURE_COLOR, uvf);
    bool valid = true;
    for (int c = 0; c < 4; ++c)
        valid = valid && (COLORI[c] > COLORF[c] || (COLORI[c] <= color[c] && color[c] <= COLORF[c]));
    if (valid && DEPTHI <= DEPTHF) {
        float depth = texture(TEXTURE_DEPTH, uvf).r;
        valid = DEPTHI <= depth && depth <= DEPTHF;
    }
    if (!valid) discard;
    fragColor = color;
}
)";

} // namespace

shBufferStencil::shBufferStencil() : shBuiltin2D(kFragmentText, kFragmentName, kPixelVertexText, kVertexName) {}

void shBufferStencil::OnCompiled() {
    shBuiltin2D::OnCompiled();
    for (StoredUniform<glm::vec4>* u : {&rectUv, &colorMin, &colorMax}) u->LookUp(program);
    for (StoredUniform<float>* u : {&depthMin, &depthMax}) u->LookUp(program);
    for (StoredUniform<int>* u : {&colorUnit, &depthUnit}) u->LookUp(program);
}

// The current render target must have a framebuffer, since its pointer is dereferenced unchecked.
void shBufferStencil::Begin() {
    shShader2D::Begin();
    for (const StoredUniform<glm::vec4>* u : {&rectUv, &colorMin, &colorMax}) u->Upload();
    for (const StoredUniform<float>* u : {&depthMin, &depthMax}) u->Upload();
    // The quad's own depth must not decide which pixels survive; the shader compares the stored
    // depth instead.
    glDisable(GL_DEPTH_TEST);
    Framebuffer& source = *RenderState::GetTarget().framebuffer;
    glBindTextureUnit(static_cast<GLuint>(colorUnit.value), source.GetColorTexture());
    glBindTextureUnit(static_cast<GLuint>(depthUnit.value), source.GetDepthTexture());
}

void shBufferStencil::End() {
    glBindTextureUnit(static_cast<GLuint>(depthUnit.value), 0);
    glBindTextureUnit(static_cast<GLuint>(colorUnit.value), 0);
    glActiveTexture(GL_TEXTURE0);
    shShader2D::End();
}
