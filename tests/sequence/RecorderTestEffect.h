#pragma once
// "fxRecorder": an effect that notes every operation it receives, with its
// arguments, into Recorded(), and counts the instances alive, so that tests
// see what a reference forwards to its copy and that no temporary effect
// outlives a search. Registered on first use, like the timeline probes.
//   "Label"  a string copied along with the effect (tells copies apart)
// Like the probes it starts with "Enabled" off; GL tests switch it on.
// Also the timeline of one reference that both reference test files load.
#include "nimbar/effects/framework/FxClass.h"
#include "nimbar/effects/framework/FxRegistry.h"
#include "nimbar/core/Log.h"
#include "nimbar/sequence/fxReference.h"
#include "sequence/SequenceTestEffects.h"

#include <string>
#include <vector>

namespace sequence_test {

inline std::vector<std::string>& Recorded() {
    static std::vector<std::string> notes;
    return notes;
}

class fxRecorder : public FxClass<fxRecorder, fxBase> {
public:
    static constexpr const char* kClassName = "fxRecorder";
    explicit fxRecorder(FxClassInfo* info) : FxClass(info) {
        Enabled = false;
        ++Alive();
    }
    ~fxRecorder() override {
        Note("destroyed");
        --Alive();
    }
    static void DeclareOwnAttributes(FxClassInfo& info, const fxRecorder& sample) {
        info.AddAttribute(FxAttributeType::String, "Label", sample, &fxRecorder::Label);
    }
    static int& Alive() {
        static int count = 0;
        return count;
    }

    void OnStartDemo() override { Note("OnStartDemo"); }
    void OnKillDemo() override { Note("OnKillDemo"); }
    void OnLoad() override { Note("OnLoad"); }
    void OnUnload() override { Note("OnUnload"); }
    void OnPlay() override { Note(FormatString("OnPlay at %g", static_cast<double>(localTime))); }
    void OnStop() override { Note("OnStop"); }
    void OnUpdate() override { Note(FormatString("OnUpdate at %g", static_cast<double>(localTime))); }
    void OnSeek(int tick, float newTime, float oldTime) override {
        Note(FormatString("OnSeek %d %g %g", tick, static_cast<double>(newTime), static_cast<double>(oldTime)));
    }
    void RenameLegacyAttribute(std::string& name) override {
        if (name.rfind("Old ", 0) == 0) Note("RenameLegacyAttribute " + name);
    }
    void OnAttributeChanged(FxAttribute& attribute) override {
        Note("OnAttributeChanged " + attribute.fullName + (classInfo->FindAttribute(attribute.fullName) == &attribute ? "" : " (not its own)"));
    }
    void OnAttributeEdited(FxAttribute& attribute) override { Note("OnAttributeEdited " + attribute.fullName); }

    void Note(const std::string& what) { Recorded().push_back((Label.empty() ? Name : Label) + " " + what); }

    std::string Label;
};

inline void RegisterRecorder() {
    RegisterProbeClasses();
    if (!FxRegistry::GetInstance().FindClass(fxRecorder::kClassName))
        FxRegistry::GetInstance().Add(fxRecorder::DeclareAttributes());
}

// The file the reference belongs to, as the larger files' hosts name it.
constexpr const char* kOwnFile = "ref/a.seq";

// One item over ticks 0..600: the reference "Reference" copying `name` of `file`.
inline std::string ReferenceTimeline(const std::string& file, const std::string& name) {
    return FormatString(R"({"Tracks": [{"Items": [{"FrameStart": 0, "FrameEnd": 600, "FX": {"Class": "fxReference",
                            "Properties": {"Name": "Reference", "Sequence File": "%s", "Fx Name": "%s"}}}]}]})",
                        file.c_str(), name.c_str());
}

// `text` loaded into `timeline` as if read from kOwnFile; effects initialised.
inline fxReference& LoadReference(Sequence& timeline, const std::string& text) {
    timeline.path = kOwnFile;
    timeline.Parse(ParseOrFail(text), true, false);
    return dynamic_cast<fxReference&>(EffectAt(timeline, 0, 0));
}

} // namespace sequence_test
