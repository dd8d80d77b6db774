/*
 * Registers a maker function for each driver kind with the effect framework's factory, so drivers
 * can be created by type id there. A constant table pairs ids with instances of one template, and
 * InstallDriverKinds walks it once per call, passing each pair to SetMaker.
 */
#include "nimbar/drivers/DriverKinds.h"

#include "nimbar/drivers/ExpressionDriver.h"
#include "nimbar/drivers/FFTDriver.h"
#include "nimbar/drivers/KeyFrameDriver.h"
#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SeedDriverKeyframe.h"
#include "nimbar/drivers/SeedDriverRange.h"
#include "nimbar/drivers/SequenceDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"
#include "nimbar/drivers/VariableDriver.h"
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

// Each row carries its own id, so the order of rows need not follow the enum. DriverType_None has
// no row, so no maker is set for it here.
constexpr Kind kKinds[] = {
    {DriverType_KeyFrame, &Make<KeyFrameDriver>},
    {DriverType_Sinus, &Make<SinusDriver>},
    {DriverType_Triangle, &Make<TriangleDriver>},
    {DriverType_Noise, &Make<NoiseDriver>},
    {DriverType_Expression, &Make<ExpressionDriver>},
    {DriverType_FFT, &Make<FFTDriver>},
    {DriverType_Variable, &Make<VariableDriver>},
    {DriverType_SeedKeyframe, &Make<SeedDriverKeyframe>},
    {DriverType_SeedRange, &Make<SeedDriverRange>},
    {DriverType_Sequence, &Make<SequenceDriver>},
};

} // namespace

void InstallDriverKinds() {
    for (const Kind& kind : kKinds) DriverFactory::SetMaker(kind.type, kind.maker);
}
