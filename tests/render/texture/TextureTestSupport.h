#pragma once
// What the texture tests share beyond the read-back kit: the log.
#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "support/GlReadBack.h"

#include <string>

inline bool Logged(const std::string& what) { return Log::Get().GetText().find(what) != std::string::npos; }
