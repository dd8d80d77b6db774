/*
 * Draws one picture either as a rectangle of the viewport or as a quad in the scene. Each update
 * picks one of the two draws, which asks the texture for its GL name and gives up when there is
 * none. The shader programs are shared by the image effects of the process, so a draw sets its own
 * colours on them every time. With glow on, a draw is bracketed by BeginGlow and EndGlow, which
 * send it through the buffer's vector display and lend that display another brightness. The 3D
 * quad's GL objects live from the first need until the effect is stopped or destroyed.
 */
#include "nimbar/effects/shader/fxImage.h"

#include "nimbar/core/RunMode.h"
#include "nimbar/effects/shader/BlendMode.h"
#include "nimbar/effects/shader/ImagePrograms.h"
#include "nimbar/effects/shader/shImage2d.h"
#include "nimbar/effects/shader/shImage3d.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/render/texture/ScopedEdgeClamp.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"

#include <glm/gtc/quaternion.hpp>

#include <array>
#include <iterator>

namespace {

// The order is the channel number that Draw2d hands to GetImage2dAlpha, so the entries cannot be
// reordered on their own.
const char* const kAlphaChannelNames[] = {"Alpha", "Red", "Green", "Blue"};
const char* const kImageModeNames[] = {"Image 2d", "Image 3d"};
constexpr const char* kImageFilter = ".png|.jpg";
constexpr const char* kImageFolder = "img";

// CreateQuad's attribute layout and UploadQuad's writes both depend on these five floats and their
// order; change all three together.
constexpr int kVertexFloats = 5; // x, y, z, u, v
constexpr int kQuadVertices = 6;

RenderBuffer& CurrentBuffer() { return RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default; }

// The cast gives null when the buffer has no display of this kind, and the draws then go on
// without glow.
VectorDisplay* CurrentVectorDisplay() {
    return dynamic_cast<VectorDisplay*>(CurrentBuffer().GetDisplay(DisplayKind_Vector, true));
}

// A picture drawn by the engine (a buffer effect's output, a texture-buffer
// variable, a copy of the screen) rather than read from an image file.
// Render buffers repeat by default ("RepeatUV" of buffer effects), which
// tiles well but bleeds the opposite edge into a picture shown once; image
// files keep the wrap they were loaded with.
GLuint ClampedWhenShownOnce(const Texture& texture, GLuint name, bool once) {
    // A texture that carries a file name yields 0 even when it is shown once.
    return once && texture.params.fileName.empty() ? name : 0;
}

// Pixels whose stencil value is 1 stay untouched; the stencil is not written.
void BeginStencilNotOne() {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilMask(0);
}

// The 3D mode's reduced table: "Alpha*Add", "Sub" and "Alpha*Sub" blend like
// "Add"; a mode outside the table blends as "Copy", as in 2D.
void ApplyBlendMode3d(int32_t mode) {
    // Only the on/off flag comes from the shared table. Mode 9 reads row 0 and switches blending
    // off, so the equation and factors set below have no effect for it.
    if (!GetBlendModeRow(mode).blend)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendEquationSeparate(mode == 3 ? GL_MAX : GL_FUNC_ADD, GL_MAX);
    if (mode == 1)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_ONE, GL_ONE);
}

void SetEnabled(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// Turns the quad's normal (third column of m) towards the camera about its own position.
glm::mat4 TurnTowardsCamera(glm::mat4 m, const glm::vec3& camera) {
    // The position is kept aside because the rotation further down is about the origin.
    const glm::vec3 t(m[3]);
    const glm::vec3 n = glm::normalize(glm::vec3(m[2]));
    const glm::vec3 d = glm::normalize(camera - t);
    // This is the unnormalised half-angle form of the rotation from n to d. For n = (0,0,1) and d
    // = (1,0,0) it gives w = 1 and axis part (0,1,0), which normalises to a quarter turn about y.
    glm::quat q(1.0f + glm::dot(n, d), glm::cross(n, d)); // w, then x y z
    const float length = glm::length(q);
    // With n and d exactly opposite the quaternion is all zero and has no axis, and a camera at
    // the quad's own position makes it NaN. Both fail the comparison, and the quad keeps its own
    // orientation.
    q = length > 0.0f ? q / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Multiplying from the left also swings the translation column around the origin, so the next
    // line puts the saved position back.
    m = glm::mat4_cast(q) * m;
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

} // namespace

fxImage::fxImage(FxClassInfo* info) : FxClass(info) {}

// Does nothing when OnKillDemo has already run; otherwise it deletes GL objects and needs a
// current context.
fxImage::~fxImage() { DeleteQuad(); }

void fxImage::DeclareRecord(FxClassInfo& info) {
    info.group = "2d";
    info.editorColor = 0xfff71ce6;
}

// AddAttributeAt serves the fields inside the two textures, since a C++ member pointer of fxImage
// cannot name a member of a member. The "2d/" names here must match what RenameLegacyAttribute
// builds.
void fxImage::DeclareOwnAttributes(FxClassInfo& info, const fxImage& s) {
    using Type = FxAttributeType;
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttributeAt(Type::File, "PNG File", s, s.image.params.fileName)
        ->SetFileFilter(kImageFilter)
        ->SetFileFolder(kImageFolder);
    info.AddAttributeAt(Type::String, "FX Buffer", s, s.image.params.referenceName);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttributeAt(Type::File, "Alpha PNG File", s, s.alphaImage.params.fileName)
        ->SetFileFilter(kImageFilter)
        ->SetFileFolder(kImageFolder);
    info.AddAttributeAt(Type::String, "Alpha FX Buffer", s, s.alphaImage.params.referenceName);
    info.AddAttribute(Type::Enum, "Alpha Channel", s, &fxImage::alphaChannel)
        ->SetEnumTable(kAlphaChannelNames, std::size(kAlphaChannelNames));
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Enum, "ImageMode", s, &fxImage::imageMode)
        ->SetEnumTable(kImageModeNames, std::size(kImageModeNames));
    info.AddAttribute(Type::Vec2, "2d/ScreenPos", s, &fxImage::screenPosition)->SetRange(-2.0f, 2.0f);
    info.AddAttribute(Type::Float, "2d/ScreenSize", s, &fxImage::screenSize)->SetRange(0.01f, 2.0f);
    info.AddAttribute(Type::Bool, "2d/Fullscreen", s, &fxImage::fullscreen);
    info.AddAttribute(Type::Transform3D, "3d/Transform", s, &fxImage::transform3d);
    info.AddAttribute(Type::Bool, "3d/DepthBuffer", s, &fxImage::depthTest);
    info.AddAttribute(Type::Bool, "3d/Culling", s, &fxImage::culling);
    info.AddAttribute(Type::Bool, "3d/Billboard", s, &fxImage::billboard);
    info.AddAttribute(Type::IntVec2, "Uv/Partition", s, &fxImage::partition)->SetIntRange(1, 256);
    info.AddAttribute(Type::IntVec2, "Uv/Pos", s, &fxImage::cellPosition)->SetIntRange(0, 255);
    info.AddAttribute(Type::IntVec2, "Uv/Size", s, &fxImage::cellSpan)->SetIntRange(1, 255);
    info.AddAttribute(Type::Bool, "KeepRatioX", s, &fxImage::keepRatioX);
    info.AddAttribute(Type::Bool, "KeepRatioY", s, &fxImage::keepRatioY);
    info.AddAttribute(Type::Bool, "RepeatUV", s, &fxImage::repeat);
    info.AddAttribute(Type::Separator, "_Separator_", 0);
    info.AddAttribute(Type::Float, "Intensity", s, &fxImage::intensity)->SetRange(0.0f, 2.0f);
    info.AddAttribute(Type::ColorRGBA, "ColorMul", s, &fxImage::colorMul);
    info.AddAttribute(Type::ColorRGBA, "ColorAdd", s, &fxImage::colorAdd);
    info.AddAttribute(Type::Enum, "ColorBlend", s, &fxImage::colorBlend)
        ->SetEnumTable(kBlendModeNames, std::size(kBlendModeNames));
    info.AddAttribute(Type::Bool, "Stencil", s, &fxImage::stencil);
    info.AddAttribute(Type::Bool, "Glow", s, &fxImage::glow);
    info.AddAttribute(Type::Float, "GlowBrightness", s, &fxImage::glowBrightness)->SetRange(0.0f, 2.0f);
}

void fxImage::RenameLegacyAttribute(std::string& name) {
    // rfind with position 0 is a prefix test. "ScreenPos" becomes "2d/ScreenPos", and a name that
    // already has the group does not match, so it is never prefixed twice.
    if (name.rfind("Screen", 0) == 0 || name == "Fullscreen") name = "2d/" + name;
}

void fxImage::OnStartDemo() {
    image.Resolve(sequence);
    alphaImage.Resolve(sequence);
    // The editor's run mode shows the picture without the added alpha.
    if (runModeBit & 1) colorAdd.a = 0.0f;
    // Only prepares the quad early; when the mode is switched to 3D later, Draw3d creates it on
    // its first draw.
    if (imageMode == 1) CreateQuad();
}

void fxImage::OnKillDemo() { DeleteQuad(); }

// Any mode other than 1 draws in 2D, including values outside the enum's table.
void fxImage::OnUpdate() {
    if (!image.HasSource()) return;
    if (imageMode == 1)
        Draw3d();
    else
        Draw2d();
}

void fxImage::Draw2d() {
    glm::vec2 scale(1.0f);
    const GLuint picture = image.GetGLTexture(&scale);
    if (!picture) return;
    // Stays 0 when the second picture is not set or gives no texture; the program that keeps the
    // picture's own alpha is used then.
    const GLuint alpha = alphaImage.HasSource() ? alphaImage.GetGLTexture() : 0;
    const bool once = ShowsPictureOnce();
    // The two clamps are named objects so that they last until the function ends and cover the
    // draw; unnamed temporaries would be gone at the semicolon.
    const ScopedEdgeClamp clampPicture(ClampedWhenShownOnce(image, picture, once));
    const ScopedEdgeClamp clampAlpha(ClampedWhenShownOnce(alphaImage, alpha, once));
    VectorDisplay* display = glow ? BeginGlow() : nullptr;
    // Without a display caller stays 0 and is not used, because EndGlow is skipped by the same
    // test.
    const GLuint caller = display ? display->BeginOffscreen(true) : 0;
    // The channel is the non-negative remainder: -1 is blue, 5 red.
    shImage2d& program = alpha ? GetImage2dAlpha(alphaChannel & 3) : GetImage2d();
    program.texLod = scale;
    // The qualified call runs the base class's Begin and no override, so both colours are uploaded
    // by hand further down.
    program.shShader2D::Begin();
    glDisable(GL_DEPTH_TEST);
    // Without a second picture unit 1 gets the picture itself, so both units hold a texture during
    // the draw.
    glBindTextureUnit(1, alpha ? alpha : picture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture); // the rectangle reads the picture's size here
    ApplyBlendMode(colorBlend);
    if (stencil) BeginStencilNotOne();
    const int flags = (repeat ? DrawRectFlags_Cover : 0) | (keepRatioX ? DrawRectFlags_HeightFromTexture : 0) |
                      (keepRatioY ? DrawRectFlags_WidthFromTexture : 0);
    // The factor scales alpha along with the colour: fade 0.5 and intensity 1.5 give 0.75 on all
    // four components of both colours.
    const float m = GetFade() * intensity;
    program.mulColor = m * colorMul;
    program.addColor = m * colorAdd;
    // GL reports location -1 for a uniform the linked program does not use; the upload is skipped
    // then.
    if (program.mulColorLocation >= 0) glUniform4fv(program.mulColorLocation, 1, &program.mulColor[0]);
    if (program.addColorLocation >= 0) glUniform4fv(program.addColorLocation, 1, &program.addColor[0]);
    if (fullscreen) {
        program.DrawQuad(flags);
    } else if (partition.x > 0 && partition.y > 0) {
        // A partition of zero or less on either axis draws nothing, which keeps the divisions
        // below away from zero.
        const glm::vec2 cells(partition);
        program.texScale = glm::vec2(cellSpan) / cells;
        // Distance from the middle of the picture to the middle of the cell at "Uv/Pos". In a 4 x
        // 4 grid, cell (1, 0) gives 1.5 / 4 - 0.5 = -0.125 across and 0.5 / 4 - 0.5 = -0.375 along
        // the other axis, with a texScale of 0.25 for one cell.
        program.texOffset = (glm::vec2(cellPosition) + 0.5f) / cells - 0.5f;
        // Maps the centre from -1..1 to 0..1, so position 0 becomes 0.5, the middle. A screen size
        // of 0.5 with four columns passes a width of 0.125.
        program.DrawRect(flags, (1.0f + screenPosition.x) * 0.5f, (1.0f + screenPosition.y) * 0.5f,
                         screenSize / cells.x, screenSize / cells.y);
    }
    program.End();
    glBindTextureUnit(1, 0);
    if (stencil) glDisable(GL_STENCIL_TEST);
    if (display) EndGlow(*display, caller);
}

// The rectangle shows the picture, or the chosen cells of its grid, once:
// neither repeated around it ("RepeatUV") nor reaching past the grid, where
// cells come from the texture's wrap.
bool fxImage::ShowsPictureOnce() const {
    if (repeat) return false;
    // A fullscreen draw does not use the cell fields, so they are not tested.
    if (fullscreen) return true;
    // With four columns, position 3 and span 1 end at 4 and fit; span 2 ends at 5, so that cell
    // comes from the wrap and the edges must not be clamped.
    return cellPosition.x >= 0 && cellPosition.y >= 0 && cellPosition.x + cellSpan.x <= partition.x &&
           cellPosition.y + cellSpan.y <= partition.y;
}

// Uses neither the second picture nor the cell grid: the quad shows the whole picture with its own
// alpha.
void fxImage::Draw3d() {
    const GLuint picture = image.GetGLTexture();
    if (!picture) return;
    const ScopedEdgeClamp clampPicture(ClampedWhenShownOnce(image, picture, true)); // the quad shows it once
    if (!quadBuffer) CreateQuad();
    VectorDisplay* display = glow ? BeginGlow() : nullptr;
    const GLuint caller = display ? display->BeginOffscreen(true) : 0;
    shImage3d& program = GetImage3d();
    const float m = GetFade() * intensity;
    // Set ahead of Begin, which is the call that uploads them.
    program.mulColor.value = m * colorMul;
    program.addColor.value = m * colorAdd;
    program.Begin(); // depth test on, MVP of the current buffer, both colours
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    GLint width = 0, height = 0;
    // The query reads the texture bound on the active unit, so it has to follow the bind above. A
    // size left at 0 makes UploadQuad fall back to a square.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    UploadQuad(width, height);
    ApplyBlendMode3d(colorBlend);
    // Must come after Begin, which turns the depth test on whatever the attribute says.
    SetEnabled(GL_DEPTH_TEST, depthTest);
    SetEnabled(GL_CULL_FACE, culling);
    if (stencil) BeginStencilNotOne();
    glBindVertexArray(quadVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, kQuadVertices);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_DEPTH_TEST);
    // Culling is this quad's own: the effects after it do not expect it.
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
    if (stencil) glDisable(GL_STENCIL_TEST);
    if (display) EndGlow(*display, caller);
}

void fxImage::CreateQuad() {
    // The buffer name doubles as the mark that the quad exists, so repeated calls keep the first
    // one.
    if (quadBuffer) return;
    glGenBuffers(1, &quadBuffer);
    glGenVertexArrays(1, &quadVertexArray);
    glBindVertexArray(quadVertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    constexpr GLsizei stride = kVertexFloats * sizeof(float);
    // The vertex array records the buffer bound at this moment, so quadBuffer must be bound before
    // these two calls and may be unbound afterwards. The stride is 20 bytes, with the texture
    // coordinate starting at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void fxImage::DeleteQuad() {
    if (!quadBuffer) return;
    glDeleteVertexArrays(1, &quadVertexArray);
    glDeleteBuffers(1, &quadBuffer);
    // Zeroing the names makes a second call harmless and lets CreateQuad build a new pair after a
    // restart.
    quadVertexArray = quadBuffer = 0;
}

// Places the corners on the CPU on every draw, so changes to the transform, the camera or the
// picture's size show at once. The caller must have created the quad.
void fxImage::UploadQuad(int width, int height) {
    // Half-extents: the picture's aspect with "KeepRatioY" (which wins), else with "KeepRatioX".
    glm::vec2 half(1.0f);
    // A 1920 x 1080 picture gives half.x = 1.78 and a height half-extent of 1; under "KeepRatioX"
    // alone it is half.y = 0.5625 with the width at 1.
    if (keepRatioY && height > 0)
        half.x = static_cast<float>(width) / static_cast<float>(height);
    else if (keepRatioX && width > 0)
        half.y = static_cast<float>(height) / static_cast<float>(width);
    const glm::mat4 placement = PlaceQuad();
    // Two triangles sharing a diagonal. The z of each entry carries u, its w is unused, and v
    // comes from the separate array below: 1 along the top edge and 0 along the bottom.
    const std::array<glm::vec4, kQuadVertices> corners = {
        glm::vec4(-half.x, half.y, 0, 0),  glm::vec4(-half.x, -half.y, 0, 0), glm::vec4(half.x, -half.y, 1, 0),
        glm::vec4(-half.x, half.y, 0, 0),  glm::vec4(half.x, -half.y, 1, 0),  glm::vec4(half.x, half.y, 1, 0)};
    const std::array<float, kQuadVertices> v = {1, 0, 0, 1, 0, 1};
    std::array<float, kQuadVertices * kVertexFloats> data{};
    for (int i = 0; i < kQuadVertices; ++i) {
        const glm::vec4 p = placement * glm::vec4(corners[i].x, corners[i].y, 0.0f, 1.0f);
        float* out = &data[static_cast<size_t>(i * kVertexFloats)];
        out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = corners[i].z, out[4] = v[static_cast<size_t>(i)];
    }
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    // Replaces the buffer's whole store, 30 floats, while its name stays the same, so the vertex
    // array remains valid.
    glBufferData(GL_ARRAY_BUFFER, sizeof(data), data.data(), GL_STATIC_DRAW);
}

glm::mat4 fxImage::PlaceQuad() {
    transform3d.Compose();
    if (!billboard) return transform3d.matrix;
    // The fourth column of an inverse view matrix is the camera's position in world space.
    const glm::vec3 camera(RenderBuffer::GetInverseView(CurrentBuffer())[3]);
    return TurnTowardsCamera(transform3d.matrix, camera);
}

VectorDisplay* fxImage::BeginGlow() {
    VectorDisplay* display = CurrentVectorDisplay();
    if (!display) return nullptr;
    // There is one slot for the saved value, so a second BeginGlow before EndGlow would lose the
    // display's own brightness.
    savedDisplayBrightness = display->params.colorBrightness;
    display->params.colorBrightness = glowBrightness;
    return display;
}

void fxImage::EndGlow(VectorDisplay& display, GLuint caller) {
    // Runs while the glow brightness is still in force; the display's own value returns only
    // afterwards.
    display.EndOffscreen(caller);
    display.params.colorBrightness = savedDisplayBrightness;
}
