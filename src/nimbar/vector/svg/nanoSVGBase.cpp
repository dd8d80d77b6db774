// Opening an SVG file for the vector effects: the fit, the markers, the
// layer records, the shape groups and the cache layers' triangles.
#include "nimbar/vector/svg/nanoSVGBase.h"

#include "nimbar/vector/svg/SvgParseFile.h"

#include "nimbar/core/Log.h"
#include "nimbar/render/buffer/RenderBuffer.h"
#include "platform/Triangulator.h"

#include <glad/gl.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The artwork's style classes and the stroke colours they stand for.
struct ClassColor {
    const char* className;
    uint32_t color;
};
constexpr ClassColor kClassColors[] = {
    {"cls-1", 0xffb7e0d4}, {"cls-2", 0xff9ad8db}, {"cls-3", 0xff6393cd}, {"cls-4", 0xffa6d8bb},
    {"cls-5", 0xffdbedd2}, {"cls-6", 0xff436ab3}, {"cls-7", 0xff3dc7f4}, {"cls-8", 0xff5276ba},
};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A text shorter than the prefix fails at its terminating zero, so the loop never reads past its
// end. The casts matter because std::tolower is undefined for negative char values, which
// non-ASCII bytes can give.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix))) {
            return false;
        }
    }
    return true;
}

// Cuts a source that does not fit and still ends it with a zero. The "%s" keeps percent signs in
// an id from being read as a format.
template <size_t N>
void CopyName(char (&target)[N], const char* source) {
    std::snprintf(target, N, "%s", source);
}

glm::vec2 ToVec(const SvgPoint& p) { return {p.x, p.y}; }

// The size of the render buffer the image is fitted to.
void CurrentBufferSize(int& width, int& height) {
    const RenderBuffer* buffer = RenderBuffer::Current ? RenderBuffer::Current : &RenderBuffer::Default;
    width = buffer->GetWidth();
    height = buffer->GetHeight();
}

} // namespace

// The side that fills the buffer first sets the scale. Half sizes 100 x 50 on 800 x 600 give 12 >
// 8, so the width rules: extent 120, pixel size 240 / 800 = 0.3. Half sizes 50 x 100 give 6
// against 16, so the height rules: 120 * 800 / 600 = 160, pixel size 0.4.
SvgFit ComputeSvgFit(float halfWidth, float halfHeight, int bufferWidth, int bufferHeight) {
    const float w = static_cast<float>(bufferWidth), h = static_cast<float>(bufferHeight);
    SvgFit fit;
    if (h / halfHeight > w / halfWidth) {
        fit.horizontalExtent = halfWidth * 1.2f;
    } else {
        const float verticalExtent = halfHeight * 1.2f;
        fit.horizontalExtent = verticalExtent * w / h;
    }
    fit.pixelSize = 2.0f * fit.horizontalExtent / w;
    // An empty image or buffer has no pixel to measure curves in.
    if (!(std::isfinite(fit.pixelSize) && fit.pixelSize > 0.0f)) fit.pixelSize = 1.0f;
    return fit;
}

float SegmentDistanceSquared(glm::vec2 point, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    const float lengthSquared = glm::dot(d, d);
    float t = 0.0f;
    // Clamping t measures to the nearer end once the point lies beyond the segment: from (13, 4)
    // to the segment (0, 0)-(10, 0), t is 1.3, becomes 1, and the result is 9 + 16 = 25. A segment
    // of no length keeps t at 0 and gives the distance to a, without dividing by zero.
    if (lengthSquared > 0.0f) t = glm::clamp(glm::dot(point - a, d) / lengthSquared, 0.0f, 1.0f);
    const glm::vec2 offset = a + t * d - point;
    return glm::dot(offset, offset);
}

// For a nanoSVG2Edge this is the second Clear, since the derived destructor has already run the
// base's one. Each step of Clear therefore has to accept an emptied object.
nanoSVGBase::~nanoSVGBase() { nanoSVGBase::Clear(); }

// A null path counts as a file that cannot be read. A failed open returns before it touches any
// member, so whatever was loaded earlier stays in place.
int nanoSVGBase::Open(const char* path) {
    SvgImage* parsed = path ? SvgParseFile(path, 96.0f) : nullptr;
    if (!parsed) {
        Log::Get().Print("Could not open SVG image.\n");
        return -1;
    }
    int width = 0, height = 0;
    CurrentBufferSize(width, height);
    OpenImage(parsed, width, height);
    UploadFillBuffers();
    return 1;
}

int nanoSVGBase::OpenImage(SvgImage* parsed, int bufferWidth, int bufferHeight) {
    if (!parsed) return -1;
    image = parsed;
    halfWidth = image->width / 2.0f;
    halfHeight = image->height / 2.0f;
    pixelSize = ComputeSvgFit(halfWidth, halfHeight, bufferWidth, bufferHeight).pixelSize;
    // The budget is refilled here, once per open. Rings of the cache layers spend from it first,
    // and nanoSVG2Edge goes on with what they leave.
    pointBudget = maxFlattenedPoints;
    budgetLogged = false;
    shapeIndex.clear();
    // try_emplace keeps the first shape when an id repeats. The keys are views of the shapes' own
    // id text, so the index is usable only while the image lives.
    for (SvgShape* shape = image->shapes; shape; shape = shape->next) shapeIndex.try_emplace(shape->id, shape);
    FindPivot();
    cacheShapes[0] = FindShape("CACHE1");
    cacheShapes[1] = FindShape("CACHE2");
    cacheShapes[2] = FindShape("CACHE3");
    // The order matters from here: ClassifyShapes clears the group links that BuildGroups then
    // sets, and it marks the cache layers that BuildFillBuffers looks for.
    ClassifyShapes();
    BuildGroups();
    BuildFillBuffers();
    return 1;
}

void nanoSVGBase::Clear() {
    // The GPU object names are kept in the layer records, so they have to be released before the
    // records go. Likewise the index, whose keys point into the image, is emptied before the image
    // is deleted.
    ReleaseFillBuffers();
    groups.clear();
    layers.clear();
    shapeIndex.clear();
    SvgDelete(image);
    image = nullptr;
    shapeCount = 0;
    halfWidth = halfHeight = 0.0f;
    pivotPath = nullptr;
    cacheShapes[0] = cacheShapes[1] = cacheShapes[2] = nullptr;
    pivot = glm::vec2(0.0f);
    hasCache = 0;
    pixelSize = 0.0f;
}

SvgShape* nanoSVGBase::FindShape(const char* id) {
    const auto found = shapeIndex.find(std::string_view(id));
    return found == shapeIndex.end() ? nullptr : found->second;
}

void nanoSVGBase::FindPivot() {
    pivotPath = nullptr;
    // The break below leaves only the path loop; the pivotPath test in this condition ends the
    // shape loop, so the first match in file order wins.
    for (SvgShape* shape = image->shapes; shape && !pivotPath; shape = shape->next) {
        for (SvgPath* path = shape->paths; path; path = path->next) {
            if (StartsWith(path->id, "PIVOT")) {
                pivotPath = path;
                break;
            }
        }
    }
    pivot = pivotPath ? ToVec(pivotPath->points[0]) : glm::vec2(halfWidth, halfHeight);
}

void nanoSVGBase::ApplyNameFlags(SvgLayerRecord& record) {
    if (StartsWith(record.name, "CACHE")) {
        record.cache = 1;
        hasCache = 1;
    }
    if (StartsWith(record.name, "PIVOT") || StartsWithIgnoringCase(record.name, "Layer_2")) record.visible = 0;
    if (std::strcmp(record.name, "CACHE3") == 0) record.thirdCache = 1;
}

void nanoSVGBase::ClassifyShapes() {
    shapeCount = 0;
    hasCache = 0;
    SvgLayerRecord* current = nullptr;
    for (SvgShape* shape = image->shapes; shape; shape = shape->next) {
        for (const ClassColor& entry : kClassColors) {
            // A class must match exactly; shapes of other classes keep the stroke colour they came
            // with.
            if (std::strcmp(shape->className, entry.className) == 0) shape->stroke.color = entry.color;
        }
        // Only the record just before is compared, so an id that returns after another one starts
        // a new record. ENG names compare by their first four characters: ENG1.2 joins a record
        // named ENG1.1, while ENG2.1 opens the next one.
        const bool joins = current && (std::strcmp(shape->id, current->name) == 0 ||
                                       (StartsWith(current->name, "ENG") && std::strncmp(current->name, shape->id, 4) == 0));
        if (!joins) {
            if (current) ApplyNameFlags(*current);
            // Records are allocated one by one so that current stays valid when the vector grows.
            layers.push_back(std::make_unique<SvgLayerRecord>());
            current = layers.back().get();
            CopyName(current->name, shape->id);
            current->groupPrefix = StartsWith(shape->id, "ENG") ? 1 : 0;
        }
        current->shapes.push_back(shape);
        shape->group = nullptr;
        ++shapeCount;
    }
    // The loop flags a record when the next one begins, so the last record is left to do here. An
    // image without shapes has none.
    if (current) ApplyNameFlags(*current);
}

SvgShapeGroup* nanoSVGBase::AddGroup() {
    auto group = std::make_unique<SvgShapeGroup>();
    // The runtime's shared generator: the order of these draws is part of what
    // every later user of rand() receives.
    for (float& channel : group->color) channel = static_cast<float>(std::rand() % 1000) / 1000.0f;
    group->flag = std::rand() % 2 == 0;
    groups.push_back(std::move(group));
    return groups.back().get();
}

// Walks the names in counting order. With ENG1.1, ENG1.2 and ENG1.1-2 in the file, the first two
// form one group, ENG1.3 is missing, ENG1.1-2 forms the second, and the missing ENG2.1 ends the
// walk. A gap in the last number ends its group, and a missing ENGg.1 ends everything, even if
// higher numbers exist.
void nanoSVGBase::BuildGroups() {
    int g = 1, c = 1, d = 1;
    SvgShapeGroup* current = AddGroup();
    char name[kSvgIdSize];
    // Each round either adds a shape (each name is found once) or moves the
    // counters on, and two rounds in a row without a shape end the walk.
    for (;;) {
        if (d == 1) std::snprintf(name, sizeof(name), "ENG%d.%d", g, c);
        else std::snprintf(name, sizeof(name), "ENG%d.%d-%d", g, c, d);
        if (SvgShape* shape = FindShape(name)) {
            current->shapes.push_back(shape);
            shape->group = current;
            // Overwritten for each shape, so the group ends up with the name of its last one.
            CopyName(current->name, name);
            ++c;
            continue;
        }
        if (c == 1) {
            // The random draws of the dropped group have still been taken; creating groups only
            // when needed would shift the sequence for later users of rand().
            groups.pop_back(); // the current group is empty
            if (d == 1) return;
            ++g;
            d = 1;
        } else {
            MinEnclosingCircle(*current);
            ++d;
            c = 1;
        }
        current = AddGroup();
    }
}

// All or nothing: with 5 points left, a request for 8 is refused and the 5 are dropped too, so
// that smaller requests afterwards also fail.
bool nanoSVGBase::SpendPoints(int64_t points) {
    if (pointBudget >= points) {
        pointBudget -= points;
        return true;
    }
    pointBudget = 0;
    if (!budgetLogged) {
        budgetLogged = true;
        Log::Get().Print("[SVG] too many flattened points: the rest of the curves stay coarse\n");
    }
    return false;
}

void nanoSVGBase::FlattenCubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float tolerance, int depth,
                               std::vector<glm::vec2>& output) {
    if (depth > 12) return;
    // Past this open's budget a segment is its end point.
    if (depth == 0 && pointBudget <= 0) {
        SpendPoints(1);
        output.push_back(p3);
        return;
    }
    // Halves the curve by midpoints; m lies on the curve, and p0, a, e, m and m, f, c, p3 are its
    // two halves. For (0, 0), (0, 4), (4, 4), (4, 0), m is (2, 3), 3 from the chord: 9 exceeds a
    // squared tolerance of 2.25, so it splits.
    const glm::vec2 a = (p0 + p1) * 0.5f, b = (p1 + p2) * 0.5f, c = (p2 + p3) * 0.5f;
    const glm::vec2 e = (a + b) * 0.5f, f = (b + c) * 0.5f, m = (e + f) * 0.5f;
    if (SegmentDistanceSquared(m, p0, p3) > tolerance * tolerance) {
        FlattenCubic(p0, a, e, m, tolerance, depth + 1, output);
        FlattenCubic(m, f, c, p3, tolerance, depth + 1, output);
        return;
    }
    SpendPoints(1);
    output.push_back(p3);
}

std::vector<glm::vec2> nanoSVGBase::BuildRing(const SvgPath& path) {
    // FlattenCubic leaves out each segment's start, so the ring needs the first point put in by
    // hand.
    std::vector<glm::vec2> ring{ToVec(path.points[0])};
    const float tolerance = 1.5f * pixelSize;
    // Neighbouring segments share an end point, hence steps of 3: 7 points make two segments, from
    // 0 and from 3. Leftover points that do not complete a segment are ignored.
    for (int i = 0; i + 3 < path.PointCount(); i += 3) {
        const SvgPoint* p = &path.points[i];
        FlattenCubic(ToVec(p[0]), ToVec(p[1]), ToVec(p[2]), ToVec(p[3]), tolerance, 0, ring);
    }
    if (path.closed) ring.push_back(ToVec(path.points[0]));
    return ring;
}

void nanoSVGBase::BuildFillBuffers() {
    platform::Triangulator triangulator;
    // One budget is passed by reference through all cache layers, so earlier layers in the file
    // are served first.
    platform::TriangulatorBudget budget{maxTriangulationWork};
    for (const std::unique_ptr<SvgLayerRecord>& record : layers) {
        if (record->cache) TriangulateLayer(*record, triangulator, budget);
    }
    if (budget.work <= 0)
        Log::Get().Print("[SVG] triangulation budget spent: later cache layers stay partly unfilled\n");
}

void nanoSVGBase::TriangulateLayer(SvgLayerRecord& record, platform::Triangulator& triangulator,
                                   platform::TriangulatorBudget& budget) {
    // Only the first two rings count: an outline and its hole.
    std::vector<platform::TriangulatorRing> rings;
    for (SvgShape* shape : record.shapes) {
        // The ring limit runs across the shapes of the layer: outline and hole may be two paths of
        // one shape or come from two shapes.
        for (SvgPath* path = shape->paths; path && rings.size() < 2; path = path->next) {
            if (path->PointCount() <= 1) continue;
            platform::TriangulatorRing& ring = rings.emplace_back();
            for (const glm::vec2& p : BuildRing(*path)) ring.push_back({p.x, p.y});
        }
    }
    if (rings.empty()) return;
    // Has to come before the vertices are written, because points and triangle indices must follow
    // the same ring order.
    if (record.thirdCache && rings.size() == 2) std::swap(rings[0], rings[1]);
    size_t pointCount = 0;
    for (const platform::TriangulatorRing& ring : rings) {
        for (const platform::TriangulatorPoint& p : ring) {
            record.vertices.push_back(static_cast<float>(p.x));
            record.vertices.push_back(static_cast<float>(p.y));
        }
        pointCount += ring.size();
    }
    const std::vector<uint32_t>& indices = triangulator.Triangulate(rings, &budget);
    record.indexCount = static_cast<int>(indices.size());
    // 16-bit indices when every point fits them, which halves the index buffer.
    if (pointCount <= 65536) {
        record.indices16.assign(indices.begin(), indices.end());
        record.indexType = GL_UNSIGNED_SHORT;
    } else {
        record.indices32 = indices;
        record.indexType = GL_UNSIGNED_INT;
    }
}
