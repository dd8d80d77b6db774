// The display connection tried again when it fails at once.
#include "nimbar/application/DisplayConnection.h"
#include "nimbar/core/Log.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <string>

TEST(DisplayConnection, TriesAgainUntilTheDisplayTakesItOrTheTriesRunOut) {
    struct Case {
        int refusals; // connections refused before one is taken
        bool connected;
        int connects, pauses;
    };
    // Twelve tries: a connection taken at the last still counts; a display
    // that refuses them all fails after the twelfth, without a last pause.
    for (const Case& c : {Case{0, true, 1, 0}, Case{2, true, 3, 2}, Case{11, true, 12, 11}, Case{99, false, 12, 11}}) {
        SCOPED_TRACE(c.refusals);
        Log::Get().Clear();
        int connects = 0, pauses = 0;
        DisplayConnectionTries how;
        how.connect = [&] { return ++connects > c.refusals; };
        how.pause = [&] { ++pauses; };
        EXPECT_EQ(ConnectToTheDisplay(how), c.connected);
        EXPECT_EQ(connects, c.connects);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(CountOf(Log::Get().GetText(), ": trying again\n"), c.pauses) << Log::Get().GetText();
    }
    EXPECT_NE(Log::Get().GetText().find("[Application] No display connection (try 11 of 12): trying again\n"),
              std::string::npos);
}
