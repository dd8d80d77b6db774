#pragma once
// The fuzz programs' data archive: the test data, packed at build time like
// the test programs' (NIMBAR_FUZZ_ARCHIVE), mounted as the process-wide file
// system so that shader includes and other named files resolve.
#include "nimbar/core/FileSystem.h"

namespace fuzz {

inline void MountArchive() {
    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(NIMBAR_FUZZ_ARCHIVE);
    FileSystem::Get();
}

} // namespace fuzz
