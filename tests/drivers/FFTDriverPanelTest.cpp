/*
 * Exercises the spectrum driver's panel with simulated clicks and typing, and checks the fields
 * that the widgets change. The test audio is set up before any driver, and a harness then draws
 * DrawEditor frame by frame. The main rule under test is that an edited band keeps at least one
 * bin between its ends and stays within 0 to 256, while drawing alone changes nothing.
 */
#include "nimbar/drivers/FFTDriver.h"

#include "support/DriverTestEffect.h"
#include "support/PanelChecks.h"
#include "support/SpectrumTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

TEST(FFTDriverPanel, ShowsTheSpectrumControlsAndEditsTheAmplificationWithinItsRange) {
    // Declared before the driver, so it is destroyed after it and the driver does not outlive its
    // audio setup.
    SpectrumTestAudio audio;
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    DeliverMono(Sine(12, 0.5f));
    driver.Tick();
    auto draw = [&] { driver.DrawEditor(); };
    EXPECT_EQ(DrawnLabels(ui, &driver, draw, {"FFT Mode", "Max value", "Min", "Max", "Amplification"}),
              (std::vector<std::string>{"FFT Mode", "Max value", "Min", "Max", "Amplification"}));
    CheckSliderRows(ui, &driver, draw, {{"Amplification", FloatField(driver._fAmplification), 0.0f, 5.0f}});

    // Mapped once for both widgets. The rectangles stay valid because neither the click nor the
    // choice moves a row.
    const std::map<ImGuiID, ImRect> widgets = ui.MapWidgets(draw);
    ui.Click(widgets.at(ui.WidgetId(&driver, "Max value")).GetCenter(), draw);
    EXPECT_TRUE(driver.maxValue);
    ui.PickComboItem(widgets.at(ui.WidgetId(&driver, "FFT Mode")), FFTMode_Integrated, draw);
    EXPECT_EQ(driver._fft_current_mode, FFTMode_Integrated);
}

TEST(FFTDriverPanel, TheBandsEndsStayOrderedInsideTheSpectrum) {
    SpectrumTestAudio audio;
    struct Case {
        const char* what;
        const char* slider;
        bool rightEnd;       // a click at the slider's right end, else typed
        const char* typed;   // applied a character at a time, as Dear ImGui does
        int32_t min, max;    // before
        int32_t minAfter, maxAfter;
    };
    // The edited end wins and the other end gives way. Min stops at 255 and Max at 256, so one bin
    // fits on either side. Typing 4 into Max with Min at 10 moves Min to 4 - 1 = 3, and typing -3
    // clamps Max to 1 and pulls Min to 0.
    for (const Case& c : std::initializer_list<Case>{
             {"Min onto the end pushes both to the last bin", "Min", true, nullptr, 10, 20, 255, 256},
             {"Min past Max pushes Max", "Min", false, "30", 10, 20, 30, 31},
             {"Min onto Max pushes Max", "Min", false, "20", 10, 20, 20, 21},
             {"Min below Max leaves it", "Min", false, "5", 10, 20, 5, 20},
             {"Max onto the start pulls both to the first bin", "Max", false, "-3", 10, 20, 0, 1},
             {"Max below Min pulls Min", "Max", false, "4", 10, 20, 3, 4},
             {"Max onto Min pulls Min", "Max", false, "5", 5, 20, 4, 5},
             {"Max at the end", "Max", true, nullptr, 10, 20, 10, 256},
         }) {
        SCOPED_TRACE(c.what);
        PanelHarness ui;
        fxDriven effect;
        auto driver = ValueDriver<FFTDriver>(effect);
        // Set directly and not through the panel, so each case starts from exactly these ends.
        driver._fftMin = c.min;
        driver._fftMax = c.max;
        auto draw = [&] { driver.DrawEditor(); };
        const ImRect slider = ui.Locate(ui.WidgetId(&driver, c.slider), draw);
        // An inverted rectangle has no centre worth clicking, so the case stops here.
        ASSERT_FALSE(slider.IsInverted());
        if (c.rightEnd) {
            ui.Click({slider.Max.x, slider.GetCenter().y}, draw);
        } else {
            // Ctrl+click turns a Dear ImGui slider into a text field, which allows an exact value
            // and also one outside the slider's range.
            ui.CtrlClick(slider.GetCenter(), draw);
            ui.Type(c.typed, draw);
        }
        EXPECT_EQ(driver._fftMin, c.minAfter);
        EXPECT_EQ(driver._fftMax, c.maxAfter);
    }
}

TEST(FFTDriverPanel, LoadedBandValuesStayUntilEdited) {
    SpectrumTestAudio audio;
    PanelHarness ui;
    fxDriven effect;
    auto driver = ValueDriver<FFTDriver>(effect);
    driver._fftMin = -40;
    driver._fftMax = 9000;
    auto draw = [&] { driver.DrawEditor(); };
    // Several frames without input show that drawing does not clamp what a file supplied. Only an
    // edit may do that.
    for (int i = 0; i < 3; ++i) ui.Frame(draw);
    EXPECT_EQ(driver._fftMin, -40);
    EXPECT_EQ(driver._fftMax, 9000);
}
