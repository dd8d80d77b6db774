#pragma once
// A JSON text that a test wrote itself, parsed: a failure names the error and
// the text, and the test carries on with what was read.
//   EXPECT_TRUE(item.Load(ParseOrFail(R"({"FrameStart": 0})"), owner));
#include "nimbar/core/JsonRead.h"

#include <json/value.h>
#include <gtest/gtest.h>

#include <string>

inline Json::Value ParseOrFail(const std::string& text) {
    Json::Value root;
    std::string error;
    EXPECT_TRUE(JsonRead::Parse(text, root, &error)) << error << "\n" << text;
    return root;
}
