#pragma once
// The last 32 frames of a vector display on the GPU: per slot and per kind
// (dots, strip vertices, triangles) a buffer with its vertex array and count
// (dots and strip pieces drawn as quads, see VectorVertexLayout.h),
// and the camera matrix the slot was drawn with. A render writes the slot of
// the frame clock's decay index and draws older slots with fading alpha, so
// moving graphics leave trails.
//
//   history.Clear();                      // GL objects made, ready
//   history.Reset(display.generation);    // emptied when the display moved on
//   history.Release();                    // GL objects gone, not ready
//
// A Dependency: a display's params may designate a history that belongs to
// an effect (DependencyLink), and the link falls back to none when the
// effect's history is destroyed.
#include "nimbar/core/Dependency.h"
#include "nimbar/vector/vectordisplay/VectorBrushSteps.h"
#include "nimbar/vector/vectordisplay/VectorVertex.h"

#include <glad/gl.h>
#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

constexpr int kVectorHistorySlots = 32;

enum VectorHistoryKind : int { VectorHistory_Dots = 0, VectorHistory_Strips, VectorHistory_Triangles, VectorHistory_KindCount };

// Slot s of `age` frames before slot `index`.
constexpr int HistorySlot(int index, int age) { return (index - age) & (kVectorHistorySlots - 1); }

// Alpha of a slot `age` frames old (0 = this frame) for the clamped decay
// steps S, initial, final and ramp: 1 at age 0; else initial + (final -
// initial) x pow(x, ramp) with x = (age - 1) / (S - 2), 0 at age 1.
float DecayAlpha(int age, float steps, float initial, float final, float ramp);
// Decay steps clamped to 1..32; NaN becomes 1.
float ClampDecaySteps(float steps);

// The pieces the line program draws, one quad each: the first vertex of
// a window of four strip vertices (the segment between the middle two), and
// before it, for a window with a neighbour on either side, the same with
// kStripExtraPiece set (the triangle closing a sharp corner, or a cap the
// segment's quad cannot hold). Windows across a strip's markers are left
// out, so a slot's strips still go in one draw.
constexpr uint32_t kStripExtraPiece = 0x80000000u;
void CollectStripPieces(std::span<const VectorVertex> strips, std::vector<uint32_t>& pieces);

// What a slot's dots or strips were widened into quads with; while these stay
// the same (a still camera, or Decay Camera's recorded one) the quads are
// drawn again as they are.
struct VectorQuadInputs {
    glm::mat4 mvp{1.0f};
    glm::vec2 viewport{0.0f};
    glm::vec2 thicknessRange{0.0f};
    float thicknessFactor = 0.0f;
    glm::vec4 projectionPlan{0.0f};
    bool insideFirst = false; // the quads at the places the display uploaded (VectorViewHints.h)
    bool operator==(const VectorQuadInputs&) const = default;
};

class VectorDecayHistory : public Dependency {
public:
    struct SlotBuffer {
        GLuint vertexArray = 0;
        GLuint buffer = 0;
        int count = 0;    // dots and strip vertices in vertices, triangles in triangles
        int capacity = 0; // of the buffer, in the same entries
        GLuint pieces = 0;     // strips: the storage buffer of CollectStripPieces
        int pieceCount = 0;
        int pieceCapacity = 0;
        GLuint corners = 0;    // dots and strips: the widened quads the vertex array draws
        int quadCapacity = 0;
        bool widened = false;  // the quads hold the points as they are now, widened with `widenedWith`
        VectorQuadInputs widenedWith;
        VectorPointBounds bounds; // dots and strips: the box of the points, set by the display with each upload
        GLuint places = 0;     // dots and strips: where each quad goes when those inside the view go first
        int placeCapacity = 0;
        int insideQuads = 0;   // how many go first; 0: no places uploaded
    };

    VectorDecayHistory();
    ~VectorDecayHistory() override; // releases what GL objects are left
    VectorDecayHistory(const VectorDecayHistory&) = delete;
    VectorDecayHistory& operator=(const VectorDecayHistory&) = delete;

    // Makes the 3 x 32 buffers and vertex arrays (deleting earlier ones) and empties everything; ready afterwards.
    void Clear();
    // Empties counts, totals and capacities (the next upload reallocates); keeps the GL objects.
    void Reset(int newGeneration);
    void Release();

    // Drops slot `index`'s counts from the totals and sets them to 0.
    void ForgetSlot(int index);
    // Uploads `count` entries of `entrySize` bytes into slot `index`'s buffer
    // of `kind`, growing it when needed; counts and totals follow.
    void Upload(int index, int kind, const void* data, int count, int entrySize);
    // The pieces of slot `index`'s strips (CollectStripPieces).
    void UploadPieces(int index, const std::vector<uint32_t>& pieces);
    // Where each quad of slot `index` of `kind` goes when the `inside` quads
    // inside the view go first (VectorViewHints.h); none kept when `inside` is 0.
    void UploadPlaces(int index, int kind, const std::vector<int32_t>& places, int inside);
    // The number of quads slot `index` of `kind` (dots or strips) widens into.
    int QuadCount(int index, int kind) const;
    // Widens slot `index` of `kind` into its quads with the bound expander
    // (its uniforms set by the caller), at the uploaded places when
    // `insideFirst`; a memory barrier before drawing them is the caller's too.
    void Widen(int index, int kind, bool insideFirst);

    bool ready = false;
    std::array<int, VectorHistory_KindCount> totals{};
    int generation = -1;
    std::array<std::array<SlotBuffer, VectorHistory_KindCount>, kVectorHistorySlots> slots{};
    std::array<glm::mat4, kVectorHistorySlots> cameras;
};

// Unbinds the storage buffers Widen binds.
void UnbindVectorWidening();
