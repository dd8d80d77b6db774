/*
 * Makes a driver from a numeric type id by indexing a constant table of constructor functions,
 * then stamps the new object with its ids. The table's position is the id, so a row inserted or
 * removed shifts every id after it.
 */
#include "nimbar/drivers/DriverFactory.h"

#include "nimbar/drivers/NoiseDriver.h"
#include "nimbar/drivers/SinusDriver.h"
#include "nimbar/drivers/TriangleDriver.h"

#include <iterator>

namespace {

using DriverMaker = std::unique_ptr<NoneDriver> (*)(fxBase* effect, FxAttribute* attribute);

template <class Driver>
std::unique_ptr<NoneDriver> Make(fxBase* effect, FxAttribute* attribute) {
    return std::make_unique<Driver>(effect, attribute);
}

// One row per type id; null where the id makes no driver.
constexpr DriverMaker kMakers[] = {
    nullptr,               // 0  DriverType_None
    nullptr,               // 1  DriverType_KeyFrame
    &Make<SinusDriver>,    // 2  DriverType_Sinus
    &Make<TriangleDriver>, // 3  DriverType_Triangle
    &Make<NoiseDriver>,    // 4  DriverType_Noise
    nullptr,               // 5  DriverType_Expression
    nullptr,               // 6  DriverType_FFT
    nullptr,               // 7  DriverType_Variable
    nullptr,               // 8  DriverType_SeedKeyframe
    nullptr,               // 9  DriverType_SeedRange
    nullptr,               // 10 DriverType_Sequence
};

} // namespace

namespace DriverFactory {

std::unique_ptr<NoneDriver> Create(fxBase* effect, int32_t type, FxAttribute* attribute) {
    // Only the low byte picks the row: 258 (0x102) gives 2, a SinusDriver, and -1 gives 255, which
    // is past the table and returns null.
    const uint8_t classType = static_cast<uint8_t>(type & 0xff);
    if (classType >= std::size(kMakers) || !kMakers[classType]) return nullptr;
    std::unique_ptr<NoneDriver> driver = kMakers[classType](effect, attribute);
    driver->runtimeType = classType;
    // Keeps the whole type, upper bits included, while runtimeType holds just the low byte.
    driver->_eType = type;
    return driver;
}

} // namespace DriverFactory
