// The fluid display's life: creation, its targets and its share of the programs.
#include "nimbar/vector/fluid/FluidDisplay.h"

#include "nimbar/vector/fluid/FluidPrograms.h"

#include <cstdio>
#include <string>

namespace {

// Name suffix and framebuffer flags of one target. The table below is indexed by FluidTarget, so
// its rows must stay in the order of that enum.
struct TargetSpec {
    const char* suffix;
    uint32_t flags; // FramebufferFlag_*
};
// Float targets; the simulation's fields double-buffered, so that a pass
// reads one set while it writes the other.
constexpr TargetSpec kTargetSpecs[FluidTarget_Count] = {
    {".Final", 0x20001000},      {".Dye0", 0x20001000},     {".Velocity0", 0x20005000},
    {".Divergence", 0x3000},     {".Curl", 0x3000},         {".Pressure0", 0x20003000},
    {".Sunray", 0x3000},         {".Temp", 0x1000},         {".TempBlur", 0x1000},
};
constexpr uint32_t kBloomFlags = 0x1001; // colour, float RGBA, one set
constexpr int kMaxBloomLevels = 16;      // 65535 >> 16 is 0: never reached

// Velocity, divergence, curl and pressure share the default case. A 0 x 0 result makes
// CreateTargets skip the target.
glm::ivec2 SizeOf(FluidTarget target, const FluidTargetSizes& sizes) {
    switch (target) {
    case FluidTarget_Final:
    case FluidTarget_Temp:
    case FluidTarget_TempBlur: return sizes.display;
    case FluidTarget_Dye: return sizes.dye;
    case FluidTarget_Sunray: return sizes.sunray;
    default: return sizes.simulation;
    }
}

// New targets hold whatever the memory held: every set starts black, so no
// stray NaN enters the fields.
void ClearEverySet(Framebuffer& target) {
    if (!target.IsCreated()) return;
    target.EnsureTargets();
    const int sets = (target.GetFlags() & FramebufferFlag_DoubleBuffered) ? 2 : 1;
    for (int set = 0; set < sets; ++set) {
        Framebuffer::SavedBinding saved;
        // The set index goes to Bind, so both sets are reached without a Swap, unlike in
        // ClearBothSets.
        target.Bind(saved, set, {1.0f, 1.0f});
        target.Clear(FramebufferFlag_Color);
        target.Unbind(saved);
    }
}

} // namespace

// A side of 360 at resolution 0.25 gives 90, a side of 5 at 0.1 gives 0.5 and so 1, and a
// resolution of 2 gives the side unchanged.
int ScaledFluidSide(int side, float resolution) {
    if (side <= 0) return 0;
    const double scaled = static_cast<double>(side) * static_cast<double>(resolution);
    // The negated comparison is what catches NaN: a plain "scaled < 1.0" is false for NaN and
    // would let it reach the integer cast, where the result is undefined.
    if (!(scaled >= 1.0)) return 1; // NaN, 0 and tiny resolutions
    // Capping before the cast also keeps an infinite or huge product out of the int conversion.
    if (scaled >= side) return side;
    return static_cast<int>(scaled);
}

FluidTargetSizes GetFluidTargetSizes(int width, int height, const FluidDisplaySetup& setup) {
    FluidTargetSizes sizes;
    if (width <= 0 || height <= 0) return sizes;
    sizes.display = {width, height};
    auto scaled = [&](float resolution) {
        return glm::ivec2(ScaledFluidSide(width, resolution), ScaledFluidSide(height, resolution));
    };
    sizes.dye = scaled(setup.colorResolution);
    sizes.simulation = scaled(setup.simResolution);
    if (setup.sunrayResolution > 0.0f) sizes.sunray = scaled(setup.sunrayResolution);
    if (setup.bloomResolution > 0.0f && setup.bloomIterations > 0) {
        // With enough iterations, 640 x 360 gives seven levels: 320 x 180, 160 x 90, 80 x 45, 40 x
        // 22, 20 x 11, 10 x 5 and 5 x 2. The next would be 2 x 1, so the loop stops.
        for (int i = 0; i < setup.bloomIterations && i < kMaxBloomLevels; ++i) {
            const glm::ivec2 level(width >> (i + 1), height >> (i + 1));
            if (level.x < 2 || level.y < 2) break;
            sizes.bloom.push_back(level);
        }
    }
    return sizes;
}

FluidDisplay::FluidDisplay() : DisplayBase(DisplayKind_Fluid) {}

// During destruction the call resolves to this class's Release, which frees the programs and
// targets while the members still exist.
FluidDisplay::~FluidDisplay() { Release(); }

// An existing display asked for its present size returns before the name and setup are read, so
// new settings need a Create at another size or a Release first.
bool FluidDisplay::Create(const std::string& name_, int width_, int height_, const DisplaySetup* setup_) {
    // The shortcut only for a display that exists: a new one asked for 0 x 0 fails below.
    if (created && width_ == width && height_ == height) return true;
    if (!DisplayBase::Create(name_ + ".Fluid", width_, height_, setup_)) return false;
    // Must precede CreateTargets, which derives the target sizes from the setup. Null or another
    // kind of setup keeps the values already held.
    if (const auto* fluid = dynamic_cast<const FluidDisplaySetup*>(setup_)) setup = *fluid;
    CreatePrograms();
    CreateTargets();
    created = true;
    stepCount = 0;
    return true;
}

bool FluidDisplay::Resize(int width_, int height_) {
    if (created && width_ == width && height_ == height) return true;
    if (!DisplayBase::Resize(width_, height_)) return false;
    // Before creation only the size is stored; there are no targets to rebuild.
    if (created) CreateTargets();
    return true;
}

void FluidDisplay::Release() {
    // The flag pairs each Retain with one Drop, so an explicit Release followed by the destructor
    // does not give up the shared programs twice.
    if (holdsPrograms) FluidPrograms::Drop();
    holdsPrograms = false;
    ReleaseTargets();
    created = false;
    DisplayBase::Release();
}

void FluidDisplay::CreatePrograms() {
    if (!holdsPrograms) FluidPrograms::Retain();
    holdsPrograms = true;
    // The programs are shared: each display looks up the same locations.
    int slot = 0;
    // The slot index runs on from one program to the next, so the order of the program table fixes
    // each uniform's slot. If program 0 had 3 uniforms, program 1 would start at slot 3.
    for (int program = 0; program < FluidProgram_Count; ++program) {
        const GLuint id = FluidPrograms::Get(program).GetProgram();
        for (int i = 0; i < FluidUniformCount(program); ++i, ++slot) {
            const std::string name(kFluidPrograms[program].uniforms[static_cast<size_t>(i)].name);
            // GL silently ignores uniform uploads to location -1, so a program without an id needs
            // no special case when values are set.
            slots[static_cast<size_t>(slot)].location = id ? glGetUniformLocation(id, name.c_str()) : -1;
        }
    }
}

// Rebuilds every target from the stored name, size and setup, so these must be in place first. Old
// contents are lost.
void FluidDisplay::CreateTargets() {
    ReleaseTargets();
    const FluidTargetSizes sizes = GetFluidTargetSizes(width, height, setup);
    for (int t = 0; t < FluidTarget_Count; ++t) {
        const auto target = static_cast<FluidTarget>(t);
        const glm::ivec2 size = SizeOf(target, sizes);
        if (size.x <= 0 || size.y <= 0) continue; // ".Sunray" without a sunray resolution
        Framebuffer& framebuffer = GetTarget(target);
        framebuffer.Create(name + kTargetSpecs[t].suffix, size.x, size.y, kTargetSpecs[t].flags);
        ClearEverySet(framebuffer);
    }
    CreateBloomTargets(sizes);
    // One incomplete target is enough to clear the flag. The sun-ray target is left out because a
    // setup may validly do without it; the bloom levels are not tested either.
    targetsComplete = true;
    for (int t = 0; t < FluidTarget_Count; ++t)
        if (t != FluidTarget_Sunray && !GetTarget(static_cast<FluidTarget>(t)).IsComplete()) targetsComplete = false;
}

void FluidDisplay::CreateBloomTargets(const FluidTargetSizes& sizes) {
    bloom.clear(); // each level destroys itself
    for (size_t i = 0; i < sizes.bloom.size(); ++i) {
        // The level count is capped at 16, so the longest suffix is like ".Bloom15": 8 characters
        // and the terminator, well within 16 bytes.
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".Bloom%02d", static_cast<int>(i));
        auto level = std::make_unique<Framebuffer>();
        level->Create(name + suffix, sizes.bloom[i].x, sizes.bloom[i].y, kBloomFlags);
        ClearEverySet(*level);
        bloom.push_back(std::move(level));
    }
}

void FluidDisplay::ReleaseTargets() {
    targetsComplete = false;
    for (Framebuffer& target : targets) target.Destroy();
    bloom.clear();
}

void FluidDisplay::ClearBothSets(FluidTarget target) {
    Framebuffer& framebuffer = GetTarget(target);
    if (!created || !framebuffer.IsCreated()) return;
    // Both rounds bind set 0; the Swap between them brings the other set there. With a single
    // Swap, a double-buffered target ends with its sets exchanged.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) framebuffer.Swap(); // warns once for a single-buffered target
        Framebuffer::SavedBinding saved;
        framebuffer.Bind(saved, 0, {1.0f, 1.0f});
        framebuffer.Clear(FramebufferFlag_Color | FramebufferFlag_Depth | FramebufferFlag_Stencil);
        framebuffer.Unbind(saved);
    }
}
