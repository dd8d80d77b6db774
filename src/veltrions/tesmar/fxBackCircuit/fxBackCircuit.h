#pragma once
// The production's circuit board: a background texture scrolling and zooming
// over the current render buffer, and up to 2,000 electrons walking the
// tracks of a colour-coded path image ("mood/Circuit/circuitPath.png", see
// CircuitElectron.h) as dots or short segments on its vector display.
//
//   fx->SetState(1);        // OnStartDemo: path image decoded, path starts seeded, electrons placed
//   fx->ExternalUpdate();   // OnUpdate: scroll, electrons stepped, background and electrons drawn,
//                           // the buffer copied into "Circuit_Buf" ("Back/SaveInVar")
//   fx->SetState(0);        // OnKillDemo: programs released, lists and image freed
//
// The background repeats with the path image, so every electron is drawn once
// per visible repetition. Electrons follow their track forward at their speed
// (at most two pixels a frame), vanish on white (blue-high) pixels and
// respawn at a path start, with a new colour, speed and thickness, where a
// track ends. The copy into "Circuit_Buf" is made before the display renders:
// it holds the board without the electrons.
//
// Without a path image the background alone is drawn: no electron is made,
// stepped or drawn, and each start logs "[fxBackCircuit] no path image ...".
// Random numbers are the runtime's shared generator (platform/RuntimeRandom),
// drawn in a fixed order. Main thread only.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/render/texture/Texture.h"
#include "veltrions/tesmar/fxBackCircuit/CircuitElectron.h"
#include "veltrions/tesmar/fxBackCircuit/shBackCircuitObject.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

class VectorDisplay;

class fxBackCircuit : public FxClass<fxBackCircuit, fxBase> {
public:
    static constexpr const char* kClassName = "fxBackCircuit";
    static constexpr const char* kPathImage = "mood/Circuit/circuitPath.png";
    static constexpr const char* kSaveVariable = "Circuit_Buf";
    static constexpr int32_t kMaxElectrons = 2000;
    static constexpr int kRadius = 2;           // of every neighbour search
    static constexpr int kMaxNeighbours = 24;   // a 5 x 5 window less its centre
    static constexpr int kMaxTilesPerAxis = 64; // repetitions an electron is drawn in, per axis

    enum DrawModes : int32_t { DrawMode_Points = 0, DrawMode_Lines = 1 };
    using Neighbours = std::array<CircuitNeighbour, kMaxNeighbours>;

    explicit fxBackCircuit(FxClassInfo* info);
    ~fxBackCircuit() override;

    static void DeclareOwnAttributes(FxClassInfo& info, const fxBackCircuit& sample);

    void OnStartDemo() override;
    void OnKillDemo() override;
    void OnUpdate() override;

    // Start-up steps. The image decoded from the file system (false, the image
    // empty, when it is missing or no image); the path starts of every seed.
    bool LoadPathImage(const char* path);
    void SetPathImage(int width, int height, std::vector<uint8_t> rgba);
    void SeedPathStarts();

    // The walkable pixels within `radius` of the position's cell, in scan
    // order (rows, then columns, from -radius), wrapping around the image's
    // edges; 0 without an image.
    int FindNeighbours(Neighbours& results, const glm::vec2& position, int radius) const;
    // With radius > 0 the nearest spawn candidate on a random row, then
    // column, with one of its ways; else, or without one, a random path start
    // with colour, speed and thickness from one random t.
    void SpawnElectron(CircuitElectron& electron, int radius);
    // One frame of dt seconds along the track, or to a path start at a dead end.
    void StepElectron(CircuitElectron& electron, float dt);

    // The frame's work without GL: false (nothing more this frame) for a
    // backward step or a zoom or calage not above 0. The list brought to the
    // count, the scroll, the visible rectangle, the electrons stepped.
    bool Advance(float dt, int bufferWidth, int bufferHeight);
    // "Electron/Count" within 0..kMaxElectrons; 0 without a path image.
    int32_t GetElectronTarget() const;
    void SyncElectronCount();
    void Scroll(float dt, int bufferWidth, int bufferHeight);
    void UpdateVisibleRect(int bufferWidth, int bufferHeight);

    void DrawCircuit();
    void DrawElectrons(VectorDisplay& display);
    // The current buffer's colour drawn into "Circuit_Buf" when it is a texture buffer.
    void SaveInVariable();

    // Attributes.
    int32_t ElectronCount = 1000;
    glm::vec3 Color0{12.0f / 255.0f, 80.0f / 255.0f, 109.0f / 255.0f};
    glm::vec3 Color1{66.0f / 255.0f, 118.0f / 255.0f, 125.0f / 255.0f};
    glm::vec2 Thickness01{0.5f, 2.0f};
    glm::vec2 Speed01{10.0f, 100.0f}; // path-image pixels per second
    int32_t DrawMode = DrawMode_Points;
    Texture BackTexture;
    glm::vec4 BackColorMul{1.0f, 1.0f, 1.0f, 1.0f}; // colour and a scale
    bool DrawEachFrame = true;
    bool SaveInVar = false;
    float zoom = 1.0f;
    glm::vec2 motion{-30.0f, 0.0f}; // path-image pixels per second
    float calage = 0.096f;          // screen units per path-image pixel at zoom 1

    // State.
    CircuitPathImage pathImage;
    std::vector<CircuitElectron> pathStarts;
    std::vector<CircuitElectron> electrons;
    glm::vec2 scroll{0.0f};      // of the background, in texture units
    glm::vec2 offset{0.0f};      // of the electrons, in path-image pixels
    glm::vec4 visibleRect{0.0f}; // x0, y0, x1, y1 in screen units
    glm::vec2 imageSize{0.0f};   // one repetition of the image, in screen units
    bool backgroundPending = false;
    // What the last DrawElectrons appended, to which display and in which
    // frame (RenderState's frame counter): what a look at the scene checks.
    struct ElectronDraw {
        const VectorDisplay* display = nullptr;
        uint32_t frame = 0;
        int dots = 0;
        int segments = 0;
    } lastDraw;
    shBackCircuitObjectMapping mappingProgram;
    shBackCircuitObjectWireframe wireframeProgram;

private:
    void ReleasePrograms();
    // The first spawn candidate outwards from (rx, ry) along its row (or its
    // column), the left (upper) cursor first; false when the line has none.
    bool SearchLine(int rx, int ry, bool alongRow, glm::vec2& found) const;
    void RespawnAtPathStart(CircuitElectron& electron);
    void UpdateScreenPositions(CircuitElectron& electron) const;
};
