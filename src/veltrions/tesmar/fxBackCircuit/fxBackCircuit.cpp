// The circuit background's class, its life and its frame: the path image,
// the electron list, the scroll and the visible rectangle.
#include "veltrions/tesmar/fxBackCircuit/fxBackCircuit.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/vectordisplay/CurrentVectorDisplay.h"
#include "platform/ImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char* const kDrawModeNames[] = {"Points", "Lines"};

// `value` moved by whole steps of hi - lo into [lo, hi] (a value inside stays
// as it is), in one division however far outside it lies; a value that is no
// finite number starts again at lo.
float WrapInto(float value, float lo, float hi) {
    if (!std::isfinite(value)) return lo;
    if (value >= lo && value <= hi) return value;
    const double width = static_cast<double>(hi) - lo;
    if (value < lo) {
        // For -23 in [-10, 0], 13 below lo leaves a rest of 3 and gives -10 + 10 - 3 = -3. Without
        // the zero case a whole multiple below would land on hi instead of lo.
        const double rest = std::fmod(static_cast<double>(lo) - value, width);
        return static_cast<float>(rest == 0.0 ? lo : lo + width - rest);
    }
    const double rest = std::fmod(static_cast<double>(value) - hi, width);
    return static_cast<float>(rest == 0.0 ? hi : hi - width + rest);
}

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

float Aspect(int width, int height) {
    // A buffer of no height counts as square, which keeps a division by zero out of the scroll and
    // the visible rectangle.
    return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}

} // namespace

fxBackCircuit::fxBackCircuit(FxClassInfo* info) : FxClass(info) {}

fxBackCircuit::~fxBackCircuit() { ReleasePrograms(); }

void fxBackCircuit::DeclareOwnAttributes(FxClassInfo& info, const fxBackCircuit& s) {
    using Type = FxAttributeType;
    // GetElectronTarget clamps the count again, so a value written straight to the member is
    // bounded too.
    info.AddAttribute(Type::Int, "Electron/Count", s, &fxBackCircuit::ElectronCount)->SetIntRange(1, kMaxElectrons);
    info.AddAttribute(Type::ColorRGB, "Electron/Color0", s, &fxBackCircuit::Color0);
    info.AddAttribute(Type::ColorRGB, "Electron/Color1", s, &fxBackCircuit::Color1);
    info.AddAttribute(Type::Vec2, "Electron/Thickness01", s, &fxBackCircuit::Thickness01);
    info.AddAttribute(Type::Vec2, "Electron/Speed01", s, &fxBackCircuit::Speed01);
    info.AddAttribute(Type::Enum, "Electron/DrawMode", s, &fxBackCircuit::DrawMode)
        ->SetEnumTable(kDrawModeNames, std::size(kDrawModeNames));
    info.AddAttribute(Type::Texture, "Back/Texture", s, &fxBackCircuit::BackTexture)->SetFileFilter(".png|.jpg|.hdr");
    info.AddAttribute(Type::ColorScaled, "Back/ColorMul", s, &fxBackCircuit::BackColorMul);
    info.AddAttribute(Type::Bool, "Back/DrawEachFrame", s, &fxBackCircuit::DrawEachFrame);
    info.AddAttribute(Type::Bool, "Back/SaveInVar", s, &fxBackCircuit::SaveInVar);
    info.AddAttribute(Type::Float, "zoom", s, &fxBackCircuit::zoom)->SetRange(0.5f, 2.0f);
    info.AddAttribute(Type::Vec2, "motion", s, &fxBackCircuit::motion)->SetRange(-100.0f, 100.0f);
    info.AddAttribute(Type::Float, "calage", s, &fxBackCircuit::calage)->SetRange(0.0f, 1.0f);
}

bool fxBackCircuit::LoadPathImage(const char* path) {
    pathImage = {};
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path, length);
    if (!bytes || length <= 0) return false;
    // The decoder's flip is set per call: rows stay as the file has them, the top first.
    platform::DecodedImage image = platform::DecodeImageRgba8(reinterpret_cast<const uint8_t*>(bytes), length, false);
    if (!image.pixels || image.width <= 0 || image.height <= 0) return false;
    const size_t size = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    SetPathImage(image.width, image.height, std::vector<uint8_t>(image.pixels.get(), image.pixels.get() + size));
    return true;
}

void fxBackCircuit::SetPathImage(int width, int height, std::vector<uint8_t> rgba) {
    // Pixel look-ups index the vector unchecked, so a size other than width x height x 4 leaves
    // the image empty: 10 x 10 needs exactly 400 bytes.
    const bool fits = width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4;
    pathImage = fits ? CircuitPathImage{width, height, std::move(rgba)} : CircuitPathImage{};
}

void fxBackCircuit::SeedPathStarts() {
    pathStarts.clear();
    Neighbours neighbours;
    for (int y = 0; y < pathImage.height; ++y) {
        for (int x = 0; x < pathImage.width; ++x) {
            if (!CircuitPathImage::IsSeed(pathImage.At(x, y))) continue;
            const glm::vec2 seed(static_cast<float>(x), static_cast<float>(y));
            // One start per walkable neighbour: a seed with three ways out fills three entries, so
            // RespawnAtPathStart picks it about three times as often as a seed with one. A seed
            // without any adds none.
            const int count = FindNeighbours(neighbours, seed, kRadius);
            for (int i = 0; i < count; ++i) {
                CircuitElectron start;
                start.previousPosition = start.position = seed;
                start.direction = neighbours[static_cast<size_t>(i)].direction;
                start.visible = false; // a seed's blue is high: electrons appear once they leave it
                start.color = glm::vec3(0.0f);
                pathStarts.push_back(start);
            }
        }
    }
}

void fxBackCircuit::OnStartDemo() {
    if (!electrons.empty()) return; // the earlier start's electrons walk on
    if (!pathImage.IsLoaded() && !LoadPathImage(kPathImage))
        Log::Get().Print("[fxBackCircuit] no path image %s\n", kPathImage);
    // The starts come before the electrons, since SpawnElectron falls back on them when its random
    // search finds no place.
    SeedPathStarts();
    electrons.reserve(kMaxElectrons);
    SyncElectronCount();
    // Lets DrawCircuit paint the board once even when localTime is already above 0 and
    // DrawEachFrame is off.
    backgroundPending = true;
}

void fxBackCircuit::ReleasePrograms() {
    mappingProgram.Release();
    wireframeProgram.Release();
}

void fxBackCircuit::OnKillDemo() {
    ReleasePrograms();
    // OnStartDemo returns at once while this list holds anything, so leaving it filled would keep
    // the next start from reloading the image and the path starts.
    electrons.clear();
    pathStarts.clear();
    // The next start decodes the file again (the file system keeps its bytes).
    pathImage = {};
}

int32_t fxBackCircuit::GetElectronTarget() const {
    return pathImage.IsLoaded() ? std::clamp(ElectronCount, 0, kMaxElectrons) : 0;
}

void fxBackCircuit::SyncElectronCount() {
    const auto target = static_cast<size_t>(GetElectronTarget());
    // Shrinking drops the electrons at the end; the others walk on undisturbed. Without an image
    // the target is 0 and the list empties.
    if (electrons.size() > target) electrons.resize(target);
    while (electrons.size() < target) {
        CircuitElectron electron;
        SpawnElectron(electron, kRadius);
        electrons.push_back(electron);
    }
}

void fxBackCircuit::Scroll(float dt, int bufferWidth, int bufferHeight) {
    // Without an image there is nothing to scroll by nor electrons to place.
    if (!pathImage.IsLoaded()) return;
    const auto w = static_cast<float>(pathImage.width), h = static_cast<float>(pathImage.height);
    // The sum carries over from frame to frame, so a single NaN would stay for good without the
    // reset. Motion is in pixels and scroll in texture units: -30 for 0.1 s over a 300 pixel wide
    // image adds 0.01.
    scroll.x = FiniteOrZero(scroll.x - motion.x * dt / w);
    scroll.y = FiniteOrZero(scroll.y + motion.y * dt / h);
    const float aspect = Aspect(bufferWidth, bufferHeight);
    // The left and bottom edges of the visible rectangle, before calage. For a 200 x 100 buffer
    // and a 100 x 100 image they are -100 and -50, so offset.x stays in -200..-100 and offset.y in
    // -150..-50. Wrapping by a whole image size lands on another repetition.
    const float xL = -0.5f * h * aspect, yL = -0.5f * h;
    offset.x = WrapInto(offset.x + motion.x * dt, xL - w, xL);
    offset.y = WrapInto(offset.y - motion.y * dt, yL - h, yL);
}

void fxBackCircuit::UpdateVisibleRect(int bufferWidth, int bufferHeight) {
    const auto w = static_cast<float>(pathImage.width), h = static_cast<float>(pathImage.height);
    const float aspect = Aspect(bufferWidth, bufferHeight);
    // The buffer shows H path pixels from bottom to top at zoom 1.
    visibleRect = calage * glm::vec4(-0.5f * h * aspect, -0.5f * h, 0.5f * h * aspect, 0.5f * h);
    // Zoom enters here and not in the rectangle, so a higher zoom leaves fewer repetitions to
    // draw: 1000 pixels at calage 0.096 span 96 units at zoom 1 and 192 at zoom 2.
    imageSize = zoom * calage * glm::vec2(w, h);
}

bool fxBackCircuit::Advance(float dt, int bufferWidth, int bufferHeight) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(dt >= 0.0f) || !(zoom > 0.0f) || !(calage > 0.0f)) return false;
    SyncElectronCount();
    // Scrolling precedes the steps because StepElectron computes screen positions from the new
    // offset.
    Scroll(dt, bufferWidth, bufferHeight);
    UpdateVisibleRect(bufferWidth, bufferHeight);
    // StepElectron divides by dt, so a frame of no length leaves the electrons where they stand.
    if (dt > 0.0f)
        for (CircuitElectron& electron : electrons) StepElectron(electron, dt);
    return true;
}

void fxBackCircuit::OnUpdate() {
    BackTexture.Resolve(sequence);
    const RenderBuffer& buffer = RenderBuffer::Current ? *RenderBuffer::Current : RenderBuffer::Default;
    if (!Advance(step, buffer.GetWidth(), buffer.GetHeight())) return;
    DrawCircuit();
    if (!electrons.empty())
        if (VectorDisplay* display = GetCurrentVectorDisplay()) DrawElectrons(*display);
    // Comes after DrawCircuit, so that the copy includes what this frame drew of the board.
    if (SaveInVar) SaveInVariable();
}
