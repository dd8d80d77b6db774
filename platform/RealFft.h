#pragma once
// The forward transform of real samples (KISS FFT's real-input plan), as the
// spectrum driver uses it once a frame.
//
//   platform::RealFft fft(512);                        // the plan; points must be even
//   std::vector<platform::RealFft::Bin> bins(fft.GetBinCount());   // 257
//   fft.Forward(samples, bins.data());                 // 512 samples in, 257 bins out
//
// Bin b holds the complex amplitude of b cycles per window, unscaled: a sine
// of amplitude A at bin b gives |X[b]| = A x points / 2. A plan that could not
// be made (odd or non-positive size, no memory) gives zeros.
#include <memory>

namespace platform {

class RealFft {
public:
    struct Bin {
        float re = 0.0f;
        float im = 0.0f;
    };

    explicit RealFft(int points);
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    bool IsValid() const { return plan != nullptr; }
    int GetPoints() const { return points; }
    int GetBinCount() const { return points / 2 + 1; }

    // `samples`: GetPoints() floats; `bins`: room for GetBinCount().
    void Forward(const float* samples, Bin* bins);

private:
    struct Plan; // the library's plan and output buffer

    int points;
    std::unique_ptr<Plan> plan;
};

} // namespace platform
