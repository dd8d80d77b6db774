#include "nimbar/application/LauncherChoices.h"

#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// A frame in which nothing is edited: the custom size's clamps, then the line.
std::string ComposeFrame(Launcher::Choices& choices) {
    if (choices.sizeChoice == 0) {
        Launcher::ClampCustomWidth(choices);
        Launcher::FollowCustomHeight(choices);
    }
    return Launcher::ComposeLine(choices);
}

} // namespace

// The launcher opens with the choices of the stored line followed by the
// process's arguments (never its program path), and its first frame composes
// the line start-up reads.
TEST(LauncherChoices, OpenWithTheStoredLineAndTheArgumentsAndComposeTheirLine) {
    struct Case {
        const char* stored;
        const char* process; // the whole process command line
        bool fullScreen, verticalSync;
        int size, width, height, ratio;
        const char* composed;
    };
    for (const Case& c : std::initializer_list<Case>{
             // The first start: full screen, vertical sync, 1920 x 1080, free ratio.
             {"", "tesmar", true, true, 6, 1920, 1080, 0, " -size1920x1080"},
             {" -win -size800x600 -nosync", "tesmar", false, false, 2, 800, 600, 0, " -win -size800x600 -nosync"},
             {" -size1000x700", "tesmar", true, true, 0, 1000, 700, 0, " -size1000x700"},
             // Custom sizes are clamped: width 640..3840, height 480..2160.
             {" -size100x700", "tesmar", true, true, 0, 640, 700, 0, " -size640x700"},
             {" -size1000x3000", "tesmar", true, true, 0, 1000, 2160, 0, " -size1000x2160"},
             {" -size0x480", "tesmar", true, true, 0, 640, 480, 0, " -size640x480"},
             {" -size99999999999x-480", "tesmar", true, true, 0, 3840, 480, 0, " -size3840x480"},
             // Under a forced ratio the custom height follows the width.
             {" -size1920x5 -ratio21/9", "tesmar", true, true, 0, 1920, 823, 3, " -size1920x823 -ratio21/9"},
             {" -win -size1000x1 -ratio4/3 -nosync", "tesmar", false, false, 0, 1000, 750, 4,
              " -win -size1000x750 -ratio4/3 -nosync"},
             {" -size9999999999x -ratio4/3", "tesmar", true, true, 0, 3840, 2160, 4, " -size3840x2160 -ratio4/3"},
             // The arguments count too, after the stored line ...
             {"", "tesmar -win", false, true, 6, 1920, 1080, 0, " -win -size1920x1080"},
             {" -size800x600", "tesmar -size1280x720 -ratio16/9", true, true, 4, 1280, 720, 2,
              " -size1280x720 -ratio16/9"},
             // ... a stored preset outranks a later one in the list, whichever came first ...
             {" -size1600x900", "tesmar -size800x600", true, true, 5, 1600, 900, 0, " -size1600x900"},
             // ... but the program path does not.
             {"", "demo-win/tesmar -ratio16/10", true, true, 6, 1920, 1080, 1, " -size1920x1080 -ratio16/10"},
             {"", "\"C:\\demo -win -nosync\\tesmar.exe\"", true, true, 6, 1920, 1080, 0, " -size1920x1080"},
         }) {
        SCOPED_TRACE(std::string(c.stored) + " | " + c.process);
        platform::OverrideProcessCommandLine(c.process);
        Launcher::Choices choices = Launcher::ReadChoices(std::string(c.stored) + " " + platform::GetProcessArguments());
        const std::string composed = ComposeFrame(choices);
        EXPECT_EQ(choices.fullScreen, c.fullScreen);
        EXPECT_EQ(choices.verticalSync, c.verticalSync);
        EXPECT_EQ(choices.sizeChoice, c.size);
        EXPECT_EQ(choices.customWidth, c.width);
        EXPECT_EQ(choices.customHeight, c.height);
        EXPECT_EQ(choices.ratioChoice, c.ratio);
        EXPECT_EQ(composed, c.composed);
    }
    platform::ResetProcessCommandLine();
}
