#pragma once
// A display that only counts what its render buffer does with it, for the
// render-buffer tests. Install() makes every kind but 2 ("Particles") one of
// these; Uninstall() leaves the buffers without display classes again.
#include "nimbar/render/buffer/RenderBuffer.h"
#include "nimbar/vector/display/DisplayBase.h"
#include "nimbar/vector/display/DisplayParams.h"
#include "nimbar/vector/display/DisplaySetup.h"

#include <memory>

class CountingDisplay : public DisplayBase {
public:
    struct Counts {
        int created = 0;   // displays made by the factory
        int destroyed = 0; // displays deleted
        int renders = 0;   // Render calls over all displays
    };
    static Counts counts;

    explicit CountingDisplay(int kind_) : DisplayBase(kind_) { ++counts.created; }
    ~CountingDisplay() override { ++counts.destroyed; }

    bool Create(const std::string& name_, int width_, int height_, const DisplaySetup* setup_) override {
        setup = setup_;
        return DisplayBase::Create(name_ + (kind == DisplayKind_Vector ? ".Vector" : ".Fluid"), width_, height_,
                                   setup_);
    }
    void Render(const DisplayParams*, bool) override { ++counts.renders; }
    DisplayParams& GetParams() override { return params; }

    const DisplaySetup* setup = nullptr;

    static void Install() {
        counts = {};
        RenderBuffer::SetDisplayClasses({&Make, &IsEnabled});
    }
    static void Uninstall() { RenderBuffer::SetDisplayClasses({}); }

private:
    static std::unique_ptr<RenderBufferDisplay> Make(int kind) {
        if (kind != DisplayKind_Vector && kind != DisplayKind_Fluid) return nullptr;
        return std::make_unique<CountingDisplay>(kind);
    }
    static bool IsEnabled(const DisplaySetup& s) { return s.IsEnabled(); }

    struct Params : DisplayParams {
        int GetKind() const override { return DisplayKind_Vector; }
        void CopyFrom(const DisplayParams*) override {}
    };
    Params params;
};

inline CountingDisplay::Counts CountingDisplay::counts;

// A setup that is on or off as the test says.
class SwitchSetup : public DisplaySetup {
public:
    explicit SwitchSetup(bool on_, int kind_) : on(on_), kind(kind_) {}
    bool IsEnabled() const override { return on; }
    int GetKind() const override { return kind; }

private:
    bool on;
    int kind;
};
