#pragma once
// The launcher's remembered choice: the command line it composed last time,
// kept in "LauncherConfig.json" in the working directory.
//
//   LauncherConfig& config = LauncherConfig::Get();
//   config.LoadFile();                 // when the launcher opens; a missing file keeps ""
//   config.sCmdLine = composedLine;
//   config.SaveFile();                 // when it closes, started or not
//
// The store owns the string it registers, so its record never outlives it.
#include "nimbar/effects/framework/rvpersist.h"

#include <string>

class LauncherConfig : public rvpersist {
public:
    // The process-wide store.
    static LauncherConfig& Get();

    LauncherConfig();

    std::string sCmdLine; // the command line composed by the last launcher run; default empty
};
