#pragma once
// The test archive: the test files under tests/data/DataTesmar, packed and
// encrypted like the production's archive. Each test file has its own path
// (the read cache is keyed by path for the whole process).
#include <string>

// Points the process-wide file system at the test archive (before its first use).
void UseTestArchive();

const char* TestArchivePath();
const char* BrokenArchivePath(); // "broken/long.txt" and "broken/huge.txt" are damaged, "broken/fine.txt" intact
const char* ManyArchivePath();   // "many/0.txt" .. "many/1099.txt", each holding its number
const char* ShortArchivePath();  // the production's archive with a timeline of one second
std::string ProductionArchivePath(); // the production's own archive, as the build packs it
std::string BinaryDir();     // where tesmar and its archive are built
std::string TestBinaryDir(); // where the test programs' own files are built
