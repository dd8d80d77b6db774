/*
 * Builds one store on first use and registers its single key.
 */
#include "nimbar/application/LauncherConfig.h"

LauncherConfig& LauncherConfig::Get() {
    static LauncherConfig config;
    return config;
}

LauncherConfig::LauncherConfig() : rvpersist("LauncherConfig") { AddString("sCmdLine", &sCmdLine); }
