// Settings stores: a store with a field of every kind, and the engine's own
// stores, loaded from the document, saved, and loaded from the save.
#include "FuzzSupport.h"
#include "nimbar/application/LauncherConfig.h"
#include "nimbar/application/ScreenRecorderConfig.h"
#include "nimbar/effects/framework/rvpersist.h"
#include "nimbar/core/JsonRead.h"

#include <json/writer.h>

namespace {

struct EveryField : rvpersist {
    EveryField() : rvpersist("Every") {
        AddBool("bool", &flag);
        AddInt("int", &integer);
        AddFloat("float", &single);
        AddFloat("floats", floats, 4);
        AddString("string", &text);
        AddKeys("keys", &keys);
    }
    bool flag = false;
    int32_t integer = 0;
    float single = 0.0f;
    float floats[4] = {};
    std::string text;
    std::vector<KeyRecord> keys;
};

// Loads `document` (the store's own member when it has one), saves, and
// checks that loading the save and saving again gives the same document.
void RoundTrip(rvpersist& store, rvpersist& fresh, const Json::Value& document) {
    const Json::Value* own = JsonRead::Member(document, store.GetName());
    store.Load(own ? *own : document);
    Json::Value saved;
    store.Save(saved);
    fresh.Load(saved);
    Json::Value again;
    fresh.Save(again);
    FUZZ_CHECK(saved == again);
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    Json::Value document;
    if (!JsonRead::Parse(fuzz::Text(data, size), document)) return;
    EveryField every, everyAgain;
    RoundTrip(every, everyAgain, document);
    LauncherConfig launcher, launcherAgain;
    RoundTrip(launcher, launcherAgain, document);
    // Register also loads the store's file, which the fuzzer's folder lacks.
    ScreenRecorderConfig recorder, recorderAgain;
    recorder.Register();
    recorderAgain.Register();
    RoundTrip(recorder, recorderAgain, document);
}
