/*
 * Holds the GLSL text of the stages as string literals and gathers it in one table indexed by
 * VectorShaderSourceId. The screen quads share one vertex stage, followed by either the blit or
 * the blur. Triangles run through vertex, geometry and fragment stages that hand data on in
 * interface blocks, so a member changed in one stage must change in its neighbour too. Strip
 * pieces and dots are first widened by their own compute stage into a buffer of six corners per
 * quad, which one plain vertex stage and one brush fragment stage then draw. The macros splice
 * shared GLSL between the raw strings.
 */
#include "nimbar/vector/vectordisplay/VectorShaderSources.h"

namespace {

// Pieces several stages share, spliced in by string-literal concatenation.
#define NIMBAR_VECTOR_VERTEX_ALPHA                                                   \
    "float VertexAlpha(int flags) {\n"                                              \
    "    return float((0xffff - (flags >> 16)) & 0xffff) / 65535.0;\n"              \
    "}\n"

// Fog over the eye distance (z / w of the fragment): mask bit 0 mixes the
// colour towards COLOR_FOG, bit 1 fades the alpha.
#define NIMBAR_VECTOR_FOG                                                            \
    "uniform vec3 COLOR_FOG;\n"                                                     \
    "uniform vec4 PARAM_FOG;\n"                                                     \
    "vec4 ApplyFog(vec4 color) {\n"                                                 \
    "    float z = gl_FragCoord.z / gl_FragCoord.w;\n"                              \
    "    float t = clamp((z - PARAM_FOG.x) / (PARAM_FOG.y - PARAM_FOG.x), 0.0, 1.0);\n" \
    "    float fog = 1.0 - pow(1.0 - t, PARAM_FOG.z);\n"                            \
    "    int mask = int(PARAM_FOG.w);\n"                                            \
    "    if ((mask & 1) != 0) color.rgb = mix(color.rgb, COLOR_FOG, fog);\n"        \
    "    if ((mask & 2) != 0) color.a *= 1.0 - fog;\n"                              \
    "    return color;\n"                                                           \
    "}\n"

// ---- screen quads: the glow blur and the composite ----

constexpr const char* kNocolorVertex = R"(SHADER_RAW
in vec3 inPosition;
in vec2 inTexCoord;
uniform mat4 inModelViewMatrix;
uniform mat4 inProjectionMatrix;
out vec2 texCoord;
void main() {
    texCoord = inTexCoord;
    gl_Position = inProjectionMatrix * inModelViewMatrix * vec4(inPosition, 1.0);
}
)";

// mult scales all four channels while alpha scales only the last, so alpha shows on screen only
// through blending. With mult 0.5 and alpha 0.5 a texel of (1, 1, 1, 1) leaves as (0.5, 0.5, 0.5,
// 0.25). The input texCoord has to keep the name and type that kNocolorVertex writes, or the
// program does not link.
constexpr const char* kBlitFragment = R"(SHADER_RAW
in vec2 texCoord;
uniform sampler2D tex0;
uniform float alpha;
uniform float mult;
out vec4 fragColor;
void main() {
    fragColor = texture(tex0, texCoord) * vec4(mult, mult, mult, alpha * mult);
}
)";

// Nine taps along x and nine along y; the weights sum to 1.96, halved.
constexpr const char* kBlurFragment = R"(SHADER_RAW
in vec2 texCoord;
uniform sampler2D tex0;
uniform vec2 scale;
uniform float alpha;
uniform float mult;
out vec4 fragColor;
const float weights[9] = float[](0.05, 0.09, 0.12, 0.15, 0.16, 0.15, 0.12, 0.09, 0.05);
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 9; ++i) {
        float offset = float(i - 4);
        sum += texture(tex0, texCoord + vec2(offset * scale.x, 0.0)) * weights[i];
        sum += texture(tex0, texCoord + vec2(0.0, offset * scale.y)) * weights[i];
    }
    fragColor = sum * 0.5 * vec4(mult, mult, mult, alpha * mult);
}
)";

// ---- triangles: fill, wire edges, light, shadow, textures, fog ----

constexpr const char* kTriangleVertex = R"(SHADER_RAW
in vec3 inPosition;
in vec3 inColor;
in int inFlags;
in float inThickness;
uniform mat4 MVP;
uniform mat4 LIGHT_MVP;
out VertexData {
    vec4 lightPosition;
    vec3 color;
    flat int flags;
    float thickness;
    vec3 position;
} vertexOut;
void main() {
    vertexOut.lightPosition = LIGHT_MVP * vec4(inPosition, 1.0);
    vertexOut.color = inColor;
    vertexOut.flags = inFlags;
    vertexOut.thickness = inThickness;
    vertexOut.position = inPosition;
    gl_Position = MVP * vec4(inPosition, 1.0);
}
)";

// Each corner carries its distance to the opposite edge in its own component and 0 in the other
// two, so interpolation gives a fragment its distance to all three edges. In a triangle with edge
// (0,0) to (4,0) and corner i at (1,3), h is 12 / 4 = 3 and t is 4 / 16 = 0.25, so the thickness
// sent along is three quarters of corner j's and one quarter of corner k's. The floor of 1e-12
// keeps the divisions defined when two corners meet on screen.
constexpr const char* kTriangleGeometry = R"(SHADER_RAW
#define PTF_TRIANGLE_DISCARDLINE 4
#define PTF_TEXTURE_MAPPING 24
#define PTF_TEXTURE_MAPPING3D 16
#define PTF_COLOR_BACK 32
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in VertexData {
    vec4 lightPosition;
    vec3 color;
    flat int flags;
    float thickness;
    vec3 position;
} vertexIn[];
uniform vec2 VIEWPORT;
uniform float DECALZ;
uniform vec4 COLOR_BLACK;
uniform vec2 THICKNESS_RANGE;
uniform float THICKNESS_FACTOR;
out FragmentData {
    vec4 distance;   // to the three edges (times w), the wire thickness in w
    vec4 lineColor;
    vec4 backColor;
    vec3 normal;
    vec4 lightPosition;
    vec2 texCoord;
} fragmentOut;

)" NIMBAR_VECTOR_VERTEX_ALPHA R"(
vec3 MappingDirection(int flags) {
    return vec3((flags >> 24) & 255, (flags >> 16) & 255, (flags >> 8) & 255) / 255.0 * 2.0 - 1.0;
}

void main() {
    vec2 p[3];
    float thickness[3];
    for (int i = 0; i < 3; ++i) {
        vec4 clip = gl_in[i].gl_Position;
        p[i] = clip.xy / clip.w;
        float s = 2.0 * VIEWPORT.y / max(clip.w, 1.0);
        thickness[i] = clamp(THICKNESS_FACTOR * vertexIn[i].thickness * s, THICKNESS_RANGE.x, THICKNESS_RANGE.y) / s;
    }
    vec3 normal = normalize(cross(vertexIn[1].position - vertexIn[0].position,
                                  vertexIn[2].position - vertexIn[0].position));
    vec3 d[3];
    for (int i = 0; i < 3; ++i) d[i] = MappingDirection(vertexIn[i].flags);
    vec3 mappingNormal = normalize(cross(d[1] - d[0], d[2] - d[0]));
    vec3 an = abs(mappingNormal);
    // A hidden edge is far at all three corners: raising only the opposite
    // corner's distance still interpolates to 0 on the edge itself, where
    // fragments whose centres lie exactly on it would draw the wire.
    bool hidden[3];
    for (int m = 0; m < 3; ++m) hidden[m] = (vertexIn[(m + 1) % 3].flags & PTF_TRIANGLE_DISCARDLINE) != 0;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        vec2 edge = p[k] - p[j];
        float edgeLength = max(length(edge), 1e-12);
        vec2 toCorner = p[i] - p[j];
        float h = abs(toCorner.x * edge.y - toCorner.y * edge.x) / edgeLength;
        float t = clamp(abs(dot(toCorner, edge)) / (edgeLength * edgeLength), 0.0, 1.0);
        vec4 distance = vec4(0.0);
        distance[i] = h * gl_in[i].gl_Position.w;
        for (int m = 0; m < 3; ++m)
            if (hidden[m]) distance[m] = 999999.0;
        distance.w = mix(thickness[j], thickness[k], t);
        distance *= mix(1.0, VIEWPORT.y / VIEWPORT.x, abs(edge.x) / edgeLength);
        fragmentOut.distance = distance;

        int flags = vertexIn[i].flags;
        bool mapped = (flags & PTF_TEXTURE_MAPPING) != 0;
        fragmentOut.lineColor = vec4(vertexIn[i].color, mapped ? 1.0 : VertexAlpha(flags));
        fragmentOut.backColor = (flags & PTF_COLOR_BACK) != 0 ? fragmentOut.lineColor : COLOR_BLACK;
        fragmentOut.normal = normal;
        fragmentOut.lightPosition = vertexIn[i].lightPosition;
        vec2 uv = vec2(0.0);
        if ((flags & PTF_TEXTURE_MAPPING3D) != 0) {
            if (an.x >= an.y && an.x >= an.z) uv = d[i].yz;
            else if (an.z >= an.y) uv = d[i].xy;
            else uv = d[i].zx;
            uv = uv * 0.5 + 0.5;
        } else if (mapped) {
            uv = d[i].xy * 0.5 + 0.5;
        }
        fragmentOut.texCoord = uv;
        gl_Position = gl_in[i].gl_Position;
        gl_Position.z += DECALZ;
        EmitVertex();
    }
    EndPrimitive();
}
)";

// FragmentData must match the block that kTriangleGeometry writes in member names, types and
// order; only the instance name may differ. The wire weight is 1 on an edge and falls smoothly to
// 0 one thickness inside: a quarter of the way in gives 1 - 0.15625 = 0.84375, and halfway gives
// 0.5. Taking the smallest of the three distances lets the wires meet at the corners without
// adding up.
constexpr const char* kTriangleFragment = R"(SHADER_RAW
in FragmentData {
    vec4 distance;
    vec4 lineColor;
    vec4 backColor;
    vec3 normal;
    vec4 lightPosition;
    vec2 texCoord;
} fragmentIn;
uniform float ALPHA;
uniform vec3 COLOR_AMBIENT;
uniform vec3 COLOR_LIGHT;
uniform vec4 PARAM_COLOR;
uniform vec4 PARAM_LIGHT;
uniform vec4 PARAM_SHADOW;
uniform vec3 DIRECTION_LIGHT;
uniform sampler2D TEXTURE_RGBH;
uniform sampler2D TEXTURE_NAOR;
uniform sampler2D TEXTURE_SHADOW;
uniform int TEXTURE_TYPE;
uniform vec4 TEXTURE_SETUP_MAT;
uniform vec4 TEXTURE_SETUP_UV;
out vec4 fragColor;
)" NIMBAR_VECTOR_FOG R"(
float Shadow(vec3 normal) {
    if (PARAM_LIGHT.z <= 0.0) return 1.0;
    vec3 q = fragmentIn.lightPosition.xyz / fragmentIn.lightPosition.w;
    if (max(abs(q.x), abs(q.y)) >= 1.0) return 1.0;
    q = q * 0.5 + 0.5;
    float closest = texture(TEXTURE_SHADOW, q.xy).r;
    float bias = max(PARAM_SHADOW.y * (1.0 - dot(normal, -DIRECTION_LIGHT)), PARAM_SHADOW.x);
    float delta = (q.z - bias) - closest;
    if (delta < 0.0) return 1.0;
    return smoothstep(PARAM_SHADOW.z, PARAM_SHADOW.w, delta);
}

void main() {
    vec4 distance = fragmentIn.distance;
    float wire = 1.0 - smoothstep(0.0, 1.0, min(min(distance.x, distance.y), distance.z) / distance.w);
    vec4 color = fragmentIn.backColor;
    vec3 normal = fragmentIn.normal;
    float specular = -1.0; // none from a material: the light's own
    if (TEXTURE_TYPE >= 0) {
        vec2 uv = (fragmentIn.texCoord + TEXTURE_SETUP_UV.xy) * TEXTURE_SETUP_UV.zw;
        vec4 texel = texture(TEXTURE_RGBH, uv);
        if (TEXTURE_TYPE == 0) {
            color = texel;
        } else {
            vec3 tangent = normal.yzx;
            vec3 bitangent = cross(normal, tangent);
            vec3 material;
            vec2 bend;
            if (TEXTURE_TYPE == 1) {
                // One texture packs intensity (x), the normal offset (y, z) and specular (w).
                bend = (texel.yz * 2.0 - 1.0) * TEXTURE_SETUP_MAT.z;
                material = color.rgb * texel.x * TEXTURE_SETUP_MAT.x;
                specular = texel.w * TEXTURE_SETUP_MAT.y;
            } else {
                // Colour beside normal offset (x, y), occlusion (z) and specular (w).
                vec4 naor = texture(TEXTURE_NAOR, uv);
                bend = (naor.xy * 2.0 - 1.0) * TEXTURE_SETUP_MAT.z;
                float occlusion = mix(1.0, naor.z, TEXTURE_SETUP_MAT.y);
                material = texel.rgb * occlusion * TEXTURE_SETUP_MAT.x;
                specular = naor.w * TEXTURE_SETUP_MAT.y;
            }
            normal = normalize(normal + bend.x * tangent + bend.y * bitangent);
            color.rgb = mix(color.rgb, material, TEXTURE_SETUP_MAT.w);
        }
    }
    float l = dot(-DIRECTION_LIGHT, normal);
    if (specular < 0.0) specular = pow(clamp(l, 0.0, 1.0), 64.0);
    color = mix(color, fragmentIn.lineColor, wire);
    color.rgb *= PARAM_COLOR.x * fragmentIn.lineColor.a;
    color.rgb = pow(max(color.rgb, vec3(0.0)), vec3(PARAM_COLOR.y));
    color.a *= ALPHA;
    float diffuse = max(l * 0.75 + 0.25, 0.0);
    float shadow = Shadow(normal);
    color.rgb *= COLOR_AMBIENT + mix(1.0, shadow, PARAM_LIGHT.z) *
                 (mix(1.0, diffuse, PARAM_LIGHT.x) + specular * PARAM_LIGHT.y) * COLOR_LIGHT;
    fragColor = ApplyFog(color);
}
)";

// ---- lines and dots: brush-textured quads widened by a compute pass ----
//
// A compute pass turns a history slot's strip pieces or dots into quads, one
// invocation per quad (drivers spread compute work over their threads, where
// a geometry stage runs on the calling thread), and keeps them while the
// camera and thickness it used stay the same; drawing is then a plain draw of
// the quads, two triangles each (corners 0 1 2, 2 1 3).

// The strip or dot vertices of the slot being widened (VectorVertex, 32 bytes).
#define NIMBAR_VECTOR_POINTS                                                         \
    "struct Point {\n"                                                              \
    "    float x, y, z;\n"                                                          \
    "    float r, g, b;\n"                                                          \
    "    int flags;\n"                                                              \
    "    float thickness;\n"                                                        \
    "};\n"                                                                          \
    "layout(std430, binding = 0) readonly buffer VectorPoints {\n"                  \
    "    Point points[];\n"                                                         \
    "};\n"

// The quads written: per corner its clip position, colour and brush (u, v,
// the brush's run into a folded start cap (negative there, 1 without one)
// and into a folded end cap (positive there, -1 without one)).
#define NIMBAR_VECTOR_CORNERS                                                        \
    "layout(local_size_x = 64) in;\n"                                               \
    "struct Corner {\n"                                                             \
    "    vec4 position;\n"                                                          \
    "    vec4 color;\n"                                                             \
    "    vec4 brush;\n"                                                             \
    "};\n"                                                                          \
    "layout(std430, binding = 2) writeonly buffer VectorCorners {\n"                \
    "    Corner corners[];\n"                                                       \
    "};\n"                                                                          \
    "// With INSIDE_FIRST, quad q goes to places[q] (VectorViewHints.h).\n"         \
    "layout(std430, binding = 3) readonly buffer QuadPlaces {\n"                    \
    "    int places[];\n"                                                           \
    "};\n"                                                                          \
    "uniform bool INSIDE_FIRST;\n"                                                  \
    "const vec4 kPlainBrush = vec4(0.5, 0.5, 1.0, -1.0);\n"                         \
    "// Groups beyond the 65535 of one row continue on the next.\n"                 \
    "int QuadIndex() {\n"                                                           \
    "    return int((gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x) * 64u + gl_LocalInvocationID.x);\n" \
    "}\n"                                                                           \
    "// Corner c of the quad's two triangles (0 1 2, 2 1 3).\n"                     \
    "void WriteCorner(int quad, int c, vec4 position, vec4 color, vec4 brush) {\n"  \
    "    Corner corner = Corner(position, color, brush);\n"                        \
    "    int first = 6 * (INSIDE_FIRST ? places[quad] : quad);\n"                   \
    "    if (c == 0) corners[first] = corner;\n"                                   \
    "    if (c == 1) { corners[first + 1] = corner; corners[first + 4] = corner; }\n" \
    "    if (c == 2) { corners[first + 2] = corner; corners[first + 3] = corner; }\n" \
    "    if (c == 3) corners[first + 5] = corner;\n"                               \
    "}\n"

// Thickness and the square facing the viewer, shared by lines and dots.
#define NIMBAR_VECTOR_QUAD_HELPERS                                                   \
    "uniform vec2 VIEWPORT;\n"                                                      \
    "uniform vec2 THICKNESS_RANGE;\n"                                               \
    "uniform float THICKNESS_FACTOR;\n"                                             \
    "// The on-screen thickness of a point at clip w, clamped to the range.\n"      \
    "float PixelThickness(float thickness, float w) {\n"                            \
    "    return clamp(2.0 * VIEWPORT.y * thickness * THICKNESS_FACTOR / w, THICKNESS_RANGE.x, THICKNESS_RANGE.y);\n" \
    "}\n"                                                                           \
    "// Corner c of a quad as its texture corner: (0,0) (0,1) (1,0) (1,1).\n"       \
    "vec2 QuadCorner(int c) {\n"                                                    \
    "    return vec2(float(c >> 1), float(c & 1));\n"                               \
    "}\n"                                                                           \
    "// Corner c of a square facing the viewer around clip position `center`:\n"    \
    "// half height 2 x w x T / VIEWPORT.y, half width that x VIEWPORT.y / VIEWPORT.x.\n" \
    "vec4 FacingSquareCorner(vec4 center, float T, int c) {\n"                      \
    "    float halfHeight = 2.0 * center.w * T / VIEWPORT.y;\n"                     \
    "    float halfWidth = halfHeight * VIEWPORT.y / VIEWPORT.x;\n"                 \
    "    return center + vec4((QuadCorner(c) * 2.0 - 1.0) * vec2(halfWidth, halfHeight), 0.0, 0.0);\n" \
    "}\n"

// Draws the widened quads of lines and dots as they are.
constexpr const char* kLineVertex = R"(SHADER_RAW
layout(location = 0) in vec4 inCornerPosition;
layout(location = 1) in vec4 inCornerColor;
layout(location = 2) in vec4 inCornerBrush;
out vec4 lineColor;
out vec4 lineBrush;
void main() {
    gl_Position = inCornerPosition;
    lineColor = inCornerColor;
    lineBrush = inCornerBrush;
}
)";

// One invocation per strip piece: the window p0 p1 p2 p3 that draws the
// segment p1-p2, in a screen space of clip xy / w x VIEWPORT.y. The body
// piece is the segment's quad with mitered ends; an open end whose cap joins
// the body edge to edge is folded into the same quad (the fragment stage runs
// the brush across it). The extra piece (bit 31) is what does not fold: the
// triangle that closes a sharp reversal, or a cap the body does not join.
// Markers end strips; a neighbour of zero length counts as absent, and a
// segment of zero length draws a dot.
constexpr const char* kLineGeometry = R"(SHADER_RAW
#define PTF_LINE_STRIPSTART 1
#define PTF_LINE_STRIPEND 2
#define PTF_TEXTURE_MAPPING 24
)" NIMBAR_VECTOR_POINTS NIMBAR_VECTOR_CORNERS R"(
// Per piece: the window's first vertex; bit 31: its extra piece.
layout(std430, binding = 1) readonly buffer StripPieces {
    int pieces[];
};
uniform mat4 MVP;
uniform float MITER_LIMIT;
)" NIMBAR_VECTOR_QUAD_HELPERS NIMBAR_VECTOR_VERTEX_ALPHA R"(
const float kZeroLength = 1e-4;
// A piece not drawn: its corners in one point (inside the view, so that the
// run it is drawn in needs no clipping), its triangles without area.
const vec4 kNowhere = vec4(0.0, 0.0, 0.0, 1.0);
int quad;
vec4 P[4];
vec2 s[4];

vec4 ToClip(int i, vec2 screen) {
    return vec4(P[i].w * screen / VIEWPORT.y, P[i].z, P[i].w);
}

void WriteNothing() {
    for (int c = 0; c < 4; ++c) WriteCorner(quad, c, kNowhere, vec4(0.0), kPlainBrush);
}

void main() {
    quad = QuadIndex();
    if (quad >= pieces.length()) return;
    int piece = pieces[quad];
    bool extra = piece < 0;
    int first = piece & 0x7fffffff;
    int f[4];
    float thickness[4];
    vec4 c1, c2;
    for (int i = 0; i < 4; ++i) {
        Point p = points[first + i];
        P[i] = MVP * vec4(p.x, p.y, p.z, 1.0);
        s[i] = P[i].xy / P[i].w * VIEWPORT.y;
        f[i] = p.flags & 0xff & ~PTF_TEXTURE_MAPPING;
        thickness[i] = p.thickness;
        if (i == 1) c1 = vec4(p.r, p.g, p.b, VertexAlpha(p.flags));
        if (i == 2) c2 = vec4(p.r, p.g, p.b, VertexAlpha(p.flags));
    }
    bool valid0 = f[0] == 0;
    bool valid2 = f[3] == 0;

    float T1 = PixelThickness(thickness[1], P[1].w);
    float T2 = PixelThickness(thickness[2], P[2].w);
    float reach = VIEWPORT.y + max(T1, T2);
    if ((s[1].x > reach && s[2].x > reach) || (s[1].x < -reach && s[2].x < -reach) ||
        (s[1].y > reach && s[2].y > reach) || (s[1].y < -reach && s[2].y < -reach)) {
        WriteNothing();
        return;
    }

    float len1 = length(s[2] - s[1]);
    if (f[1] != 0 || f[2] != 0 || len1 < kZeroLength) {
        if (extra) {
            WriteNothing();
            return;
        }
        for (int c = 0; c < 4; ++c)
            WriteCorner(quad, c, FacingSquareCorner(P[1], T1, c), c1, vec4(QuadCorner(c), 1.0, -1.0));
        return;
    }
    if (length(s[1] - s[0]) < kZeroLength) valid0 = false;
    if (length(s[3] - s[2]) < kZeroLength) valid2 = false;

    vec2 e1 = (s[2] - s[1]) / len1;
    vec2 e0 = valid0 ? normalize(s[1] - s[0]) : e1;
    vec2 e2 = valid2 ? normalize(s[3] - s[2]) : e1;
    vec2 m0 = vec2(-e0.y, e0.x), m1 = vec2(-e1.y, e1.x), m2 = vec2(-e2.y, e2.x);

    // A sharp reversal gets no miter spike: a triangle closes the gap instead.
    bool gap = valid0 && dot(e0, e1) < -MITER_LIMIT;
    vec2 a = m1, b = m1;
    float La = T1, Lb = T2;
    if (valid0 && !gap) {
        a = normalize(m0 + m1);
        La = T1 / dot(a, m1);
    }
    if (valid2 && dot(e1, e2) >= -MITER_LIMIT) {
        b = normalize(m1 + m2);
        Lb = T2 / dot(b, m1);
    }
    float da = dot(La * a, e1);
    float db = dot(Lb * b, e1);
    float fact0 = len1 / max(len1, da - db);
    float fact1 = len1 / max(len1, db - da);
    // Unshortened, an open end's cap shares its inner edge with the body.
    bool joined = fact0 == 1.0 && fact1 == 1.0;

    if (extra) {
        if (gap) {
            // Two corners on the rim, two at p1.
            bool left = dot(e0, m1) > 0.0;
            vec4 rim = vec4(0.5, left ? 0.0 : 1.0, 1.0, -1.0);
            WriteCorner(quad, 0, ToClip(1, s[1] + T1 * (left ? m0 : -m1)), c1, rim);
            WriteCorner(quad, 1, ToClip(1, s[1] + T1 * (left ? m1 : -m0)), c1, rim);
            WriteCorner(quad, 2, ToClip(1, s[1]), c1, kPlainBrush);
            WriteCorner(quad, 3, ToClip(1, s[1]), c1, kPlainBrush);
        } else if (!joined && (!valid0 || !valid2)) {
            // The open end's cap: outer corners first, then the inner edge.
            for (int c = 0; c < 4; ++c) {
                vec2 k = QuadCorner(c);
                float side = 1.0 - 2.0 * k.y;
                if (!valid0)
                    WriteCorner(quad, c, ToClip(1, s[1] + T1 * (side * m1 - (1.0 - k.x) * e1)), c1,
                                vec4(0.5 * k.x, k.y, 1.0, -1.0));
                else
                    WriteCorner(quad, c, ToClip(2, s[2] + T2 * (side * m1 + (1.0 - k.x) * e1)), c2,
                                vec4(1.0 - 0.5 * k.x, k.y, 1.0, -1.0));
            }
        } else {
            WriteNothing();
        }
        return;
    }

    bool foldStart = !valid0 && joined;
    bool foldEnd = !valid2 && joined;
    for (int c = 0; c < 4; ++c) {
        vec2 k = QuadCorner(c); // x: start (0) or end (1); y: + side (0) or - side (1)
        float side = 1.0 - 2.0 * k.y;
        float shorten = k.y == 0.0 ? fact0 : fact1;
        bool atEnd = k.x != 0.0;
        bool folded = atEnd ? foldEnd : foldStart;
        vec2 screen;
        if (!atEnd) screen = foldStart ? s[1] + T1 * (side * m1 - e1) : s[1] + side * shorten * La * a;
        else screen = foldEnd ? s[2] + T2 * (side * m1 + e1) : s[2] + side * shorten * Lb * b;
        float along = dot(screen - s[1], e1);
        vec4 brush = vec4(0.5, folded ? k.y : 0.5 - 0.5 * side * shorten,
                          foldStart ? 0.5 * along / T1 : 1.0, foldEnd ? 0.5 * (along - len1) / T2 : -1.0);
        WriteCorner(quad, c, ToClip(atEnd ? 2 : 1, screen), atEnd ? c2 : c1, brush);
    }
}
)";

// One invocation per dot.
constexpr const char* kDotGeometry = R"(SHADER_RAW
#define PTF_PROJECTED_ON_PLAN 64
)" NIMBAR_VECTOR_POINTS NIMBAR_VECTOR_CORNERS R"(
uniform mat4 MVP;
uniform vec4 PROJECTION_PLAN;
)" NIMBAR_VECTOR_QUAD_HELPERS NIMBAR_VECTOR_VERTEX_ALPHA R"(
void main() {
    int quad = QuadIndex();
    if (quad >= points.length()) return;
    Point p = points[quad];
    vec4 color = vec4(p.r, p.g, p.b, VertexAlpha(p.flags));
    vec3 position = vec3(p.x, p.y, p.z);
    vec3 n = PROJECTION_PLAN.xyz;
    bool projected = (p.flags & PTF_PROJECTED_ON_PLAN) != 0;
    if (projected) position -= (dot(position, n) - PROJECTION_PLAN.w) * n;
    vec4 P = MVP * vec4(position, 1.0);
    float T = PixelThickness(p.thickness, projected ? abs(P.w) : P.w);
    // In the plane: axes n.yzx and n.zxy, half sizes 2 T / VIEWPORT.y and that x VIEWPORT.y / VIEWPORT.x.
    float halfHeight = 2.0 * T / VIEWPORT.y;
    float halfWidth = halfHeight * VIEWPORT.y / VIEWPORT.x;
    for (int c = 0; c < 4; ++c) {
        vec2 k = QuadCorner(c) * 2.0 - 1.0;
        vec4 at = projected ? MVP * vec4(position + n.yzx * (k.x * halfWidth) + n.zxy * (k.y * halfHeight), 1.0)
                            : FacingSquareCorner(P, T, c);
        WriteCorner(quad, c, at, color, vec4(QuadCorner(c), 1.0, -1.0));
    }
}
)";

// The brush, intensity, gamma, decay alpha and fog of lines and dots; u runs
// 0 .. 0.5 through a folded start cap and 0.5 .. 1 through a folded end cap.
// The display also builds it without gamma and fog (VectorBrushSteps.h) for
// frames where they cannot change a pixel.
constexpr const char* kLineFragment = R"(SHADER_RAW
in vec4 lineColor;
in vec4 lineBrush;
uniform sampler2D tex0;
uniform float ALPHA;
uniform vec4 PARAM_COLOR;
out vec4 fragColor;
)" NIMBAR_VECTOR_FOG R"(
void main() {
    float u = lineBrush.x + min(lineBrush.z, 0.0) + max(lineBrush.w, 0.0);
    vec4 brush = texture(tex0, vec2(u, lineBrush.y));
    vec4 color = vec4(lineColor.rgb * PARAM_COLOR.x, lineColor.a * ALPHA) * brush;
    color.rgb = max(color.rgb, vec3(0.0));
#ifndef VECTOR_BRUSH_NO_GAMMA
    color.rgb = pow(color.rgb, vec3(PARAM_COLOR.y));
#endif
#ifndef VECTOR_BRUSH_NO_FOG
    color = ApplyFog(color);
#endif
    fragColor = color;
}
)";

#undef NIMBAR_VECTOR_VERTEX_ALPHA
#undef NIMBAR_VECTOR_QUAD_HELPERS
#undef NIMBAR_VECTOR_POINTS
#undef NIMBAR_VECTOR_CORNERS
#undef NIMBAR_VECTOR_FOG

} // namespace

// The entries must stand in the order of VectorShaderSourceId, because recipes pick their stages
// by that number. An entry left out at the end would be a null pointer and still compile. The line
// fragment source fills both the line and the dot slot, so replacing one of the two leaves the
// other as it was. A replacement text must stay alive for as long as the table points to it.
const char* vectorShaderSources[VectorSource_Count] = {
    kNocolorVertex,   kBlitFragment, kBlurFragment, kTriangleVertex, kTriangleGeometry, kTriangleFragment,
    kLineVertex,      kLineGeometry, kLineFragment, kDotGeometry,     kLineFragment};
