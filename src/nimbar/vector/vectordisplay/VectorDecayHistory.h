#pragma once
// The last 32 frames of a vector display on the GPU: per slot and per kind
// (dots, strip vertices, triangles) a buffer with its vertex array and count,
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

// The strip windows the line shader draws, as indices of lines with
// adjacency: four a window, the segment between the middle two. Windows
// across a strip's markers are left out (the shader would skip them), so a
// slot's strips still go in one draw with a quarter of the shader runs.
void CollectStripWindows(std::span<const VectorVertex> strips, std::vector<uint32_t>& indices);

class VectorDecayHistory : public Dependency {
public:
    struct SlotBuffer {
        GLuint vertexArray = 0;
        GLuint buffer = 0;
        int count = 0;    // dots and strip vertices in vertices, triangles in triangles
        int capacity = 0; // of the buffer, in the same entries
        GLuint windows = 0;   // strips: the element buffer of the drawn windows
        int windowIndices = 0;
        int windowCapacity = 0;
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
    // The window indices of slot `index`'s strips (CollectStripWindows).
    void UploadWindows(int index, const std::vector<uint32_t>& indices);

    bool ready = false;
    std::array<int, VectorHistory_KindCount> totals{};
    int generation = -1;
    std::array<std::array<SlotBuffer, VectorHistory_KindCount>, kVectorHistorySlots> slots{};
    std::array<glm::mat4, kVectorHistorySlots> cameras;
};
