/*
 * Hands tests the archive paths and folders that the build passes in as macros, and points
 * FileSystem at the test archive.
 */
#include "support/TestArchive.h"

#include "nimbar/core/FileSystem.h"

void UseTestArchive() {
    FileSystem::SetDataFolder("DataTesmar");
    FileSystem::SetArchivePath(NIMBAR_TEST_ARCHIVE);
}

const char* TestArchivePath() { return NIMBAR_TEST_ARCHIVE; }
const char* BrokenArchivePath() { return NIMBAR_BROKEN_ARCHIVE; }
const char* ManyArchivePath() { return NIMBAR_MANY_ARCHIVE; }
const char* ShortArchivePath() { return NIMBAR_SHORT_ARCHIVE; }
std::string BinaryDir() { return NIMBAR_BIN_DIR; }
// The production's archive is looked for beside the program in the build folder.
std::string ProductionArchivePath() { return BinaryDir() + "/Veltrions-Tesmar.sts"; }
std::string TestBinaryDir() { return NIMBAR_TEST_BINARY_DIR; }
