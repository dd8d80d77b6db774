// The load-cost list the loader bar reads at start-up.
#include "FuzzSupport.h"
#include "nimbar/Loader/LoaderBar.h"

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    LoaderBar::SumLoadCosts(text.c_str(), static_cast<int>(text.size()));
}
