#include "nimbar/drivers/DriverKinds.h"

#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"
#include "nimbar/effects/framework/DriverFactory.h"

namespace {

template <class Driver>
std::unique_ptr<NoneDriver> Make(fxBase* effect, FxAttribute* attribute) {
    return std::make_unique<Driver>(effect, attribute);
}

struct Kind {
    DriverType type;
    DriverFactory::DriverMaker maker;
};

// Expressions, sound bands, variables, seeds and nested sequences join as
// their classes are written.
constexpr Kind kKinds[] = {
    {DriverType_KeyFrame, &Make<KeyFrameDriver>},
    {DriverType_Sinus, &Make<SinusDriver>},
    {DriverType_Triangle, &Make<TriangleDriver>},
    {DriverType_Noise, &Make<NoiseDriver>},
};

} // namespace

void InstallDriverKinds() {
    for (const Kind& kind : kKinds) DriverFactory::SetMaker(kind.type, kind.maker);
}
