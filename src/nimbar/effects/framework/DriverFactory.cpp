#include "nimbar/effects/framework/DriverFactory.h"

#include <array>

namespace {

// One slot per type id 0 .. DriverType_Sequence; null where the id makes no driver.
std::array<DriverFactory::DriverMaker, DriverType_Sequence + 1> makers{};

} // namespace

namespace DriverFactory {

void SetMaker(uint8_t classType, DriverMaker maker) {
    if (classType == DriverType_None || classType >= makers.size()) return;
    makers[classType] = maker;
}

std::unique_ptr<NoneDriver> Create(fxBase* effect, int32_t type, FxAttribute* attribute) {
    const uint8_t classType = static_cast<uint8_t>(type & 0xff);
    if (classType >= makers.size() || !makers[classType]) return nullptr;
    std::unique_ptr<NoneDriver> driver = makers[classType](effect, attribute);
    driver->runtimeType = classType;
    driver->_eType = type;
    return driver;
}

} // namespace DriverFactory
