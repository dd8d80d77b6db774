#pragma once
// One parsed SVG file for the vector effects: the image fitted to the current
// render buffer, its marker shapes (a pivot, three cache shapes), stroke
// colours by class, layer records of consecutive shapes with one id, numbered
// shape groups with their smallest enclosing circles, and the cache layers
// triangulated into GPU buffers. Drawing it draws nothing; nanoSVG2Edge turns
// the outlines into points and edges.
//
//   nanoSVGBase svg;
//   if (svg.Open("svg/logo.svg") == 1) { ... read svg.layers, svg.groups ... }
//   svg.Clear();                                   // before the next Open
//
// Open reads the file, then runs OpenImage on the image and the current
// buffer's size (the "Default" buffer when none is current), then uploads the
// cache layers (nanoSVGBaseUpload.cpp, the only step that needs GL). Main
// thread only.
#include "nimbar/vector/svg/SvgImage.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class Triangulator;
struct TriangulatorBudget;
} // namespace platform

// Points a single open may emit while flattening curves and cutting edges.
// Beyond it a segment emits only its end point and a long edge stays whole;
// the budget also keeps point indices exact in floats.
constexpr int64_t kSvgMaxFlattenedPoints = int64_t{1} << 22;
// Triangulation work (about one ear test or one point visited in a repair
// each) a single open may spend over all its cache layers. A file of many
// hostile layers shares it instead of buying a fresh allowance per layer;
// ordinary artwork uses a small part of it.
constexpr int64_t kSvgMaxTriangulationWork = int64_t{1} << 25;
// Rounds of the smallest-circle walk; a set needs a handful.
constexpr int kMinCircleMaxRounds = 256;

// One run of consecutive shapes with one id (or one "ENGn" prefix).
struct SvgLayerRecord {
    char name[kSvgIdSize] = {};
    std::vector<SvgShape*> shapes; // not owned
    uint8_t visible = 1;
    uint8_t groupPrefix = 0; // the name begins with "ENG"
    uint8_t cache = 0;
    uint8_t thirdCache = 0;
    // A cache layer's triangles, in image units, and their GPU objects.
    std::vector<float> vertices; // x, y per point
    std::vector<uint16_t> indices16;
    std::vector<uint32_t> indices32; // when the points do not fit 16-bit indices
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t vertexArray = 0;
    int indexCount = 0;
    uint32_t indexType = 0; // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
};

// Shapes named ENGg.1, ENGg.2, ... (or ENGg.1-d, ...) and the circle around them.
struct SvgShapeGroup {
    std::vector<SvgShape*> shapes; // not owned; each shape's group link points here
    char name[kSvgIdSize] = {};
    glm::mat4 transform{1.0f};
    float circle[3] = {}; // centre x, centre y, radius
    float color[3] = {};
    bool flag = false;
};

// Where the image lands on a buffer of W x H pixels.
struct SvgFit {
    float horizontalExtent = 0.0f;
    float pixelSize = 1.0f; // image units per pixel
};
// The fit with a margin of 1.2; a fit that is not finite and positive uses pixel size 1.
SvgFit ComputeSvgFit(float halfWidth, float halfHeight, int bufferWidth, int bufferHeight);

class nanoSVGBase {
public:
    nanoSVGBase() = default;
    nanoSVGBase(const nanoSVGBase&) = delete;
    nanoSVGBase& operator=(const nanoSVGBase&) = delete;
    // Not virtual: an object is destroyed as its concrete class.
    ~nanoSVGBase();

    // 1 on success, -1 (and "Could not open SVG image.\n") when the file cannot be read.
    virtual int Open(const char* path);
    virtual void Clear();
    virtual void Draw() {}

    // The steps after the parse, on an image this object takes over and a
    // buffer size; no GL. Returns 1, or -1 for a null image.
    int OpenImage(SvgImage* parsed, int bufferWidth, int bufferHeight);
    SvgShape* FindShape(const char* id);
    void ClassifyShapes();
    void BuildGroups();
    SvgShapeGroup* AddGroup();
    void BuildFillBuffers();
    // Creates the GPU objects of the cache layers (nanoSVGBaseUpload.cpp).
    void UploadFillBuffers();
    void ReleaseFillBuffers();

    // Appends the end points of the flat pieces of a cubic segment (not p0).
    void FlattenCubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float tolerance, int depth,
                      std::vector<glm::vec2>& output);

    SvgImage* image = nullptr;
    int shapeCount = 0;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    SvgPath* pivotPath = nullptr;
    SvgShape* cacheShapes[3] = {};
    glm::vec2 pivot{0.0f};
    uint8_t hasCache = 0;
    std::vector<std::unique_ptr<SvgLayerRecord>> layers;
    glm::mat4 imageMatrix{1.0f};
    float pixelSize = 0.0f;
    std::vector<std::unique_ptr<SvgShapeGroup>> groups;
    int64_t maxFlattenedPoints = kSvgMaxFlattenedPoints; // the budget each open starts with
    int64_t maxTriangulationWork = kSvgMaxTriangulationWork; // likewise, over every cache layer

protected:
    // Spends `points` of this open's flattening budget; false (logged once)
    // when the budget is gone.
    bool SpendPoints(int64_t points);
    int64_t pointBudget = kSvgMaxFlattenedPoints;

private:
    void FindPivot();
    void ApplyNameFlags(SvgLayerRecord& record);
    std::vector<glm::vec2> BuildRing(const SvgPath& path);
    void TriangulateLayer(SvgLayerRecord& record, platform::Triangulator& triangulator,
                          platform::TriangulatorBudget& budget);

    std::unordered_map<std::string_view, SvgShape*> shapeIndex; // first shape of each id
    bool budgetLogged = false;
};

// The smallest circle around every point of every path of more than one point
// of the group's shapes, stored in the group.
void MinEnclosingCircle(SvgShapeGroup& group);
// The same over a point set: centre and radius; points that are not finite
// are skipped, and an empty set gives the zero circle.
void MinEnclosingCircle(const std::vector<glm::dvec2>& points, double& centreX, double& centreY, double& radius);
// Squared distance from `point` to the segment from a to b.
float SegmentDistanceSquared(glm::vec2 point, glm::vec2 a, glm::vec2 b);
