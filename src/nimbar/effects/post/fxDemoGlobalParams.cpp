#include "nimbar/effects/post/fxDemoGlobalParams.h"

namespace {

// Plain pointers, not the default's accessor: the sample effect that
// declaring the attributes makes is destroyed while the default is still
// being built.
fxDemoGlobalParams* defaultParams = nullptr;
fxDemoGlobalParams* currentParams = nullptr;

struct DefaultParams {
    DefaultParams() { defaultParams = currentParams = &effect; }
    // At exit the default makes itself current, then goes.
    ~DefaultParams() { currentParams = &effect; }
    fxDemoGlobalParams effect{fxDemoGlobalParams::DeclareAttributes()};
};

} // namespace

fxDemoGlobalParams::~fxDemoGlobalParams() {
    if (this == defaultParams) defaultParams = nullptr; // no pointer outlives the default
    currentParams = defaultParams;
}

void fxDemoGlobalParams::DeclareRecord(FxClassInfo& info) {
    info.group = "Global";
    info.editorColor = FxClassInfo::kDefaultEditorColor;
}

void fxDemoGlobalParams::DeclareOwnAttributes(FxClassInfo& info, const fxDemoGlobalParams& sample) {
    info.AddAttribute(FxAttributeType::ColorRGBA, "MonochromeColor", sample, &fxDemoGlobalParams::MonochromeColor);
}

fxDemoGlobalParams& fxDemoGlobalParams::GetDefault() {
    static DefaultParams holder;
    return holder.effect;
}

const fxDemoGlobalParams* fxDemoGlobalParams::GetCurrent() { return currentParams; }

void fxDemoGlobalParams::OnStartDemo() { currentParams = this; }

void fxDemoGlobalParams::OnKillDemo() { currentParams = defaultParams; }
