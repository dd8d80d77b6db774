#pragma once
// The production program started as a viewer starts it: from a working folder
// of its own that holds a link to the program and one to an archive, and no
// stored launcher line, so the arguments alone set the launcher's choices.
// "START DEMO" is pressed in the launcher with the mouse
// (scripts/press-start-demo); the run's output and exit code come back.
//
//   ProgramRun run;
//   run.folder = "ratio4-3";
//   run.arguments = "-win -size1920x1080 -ratio4/3";
//   const ProcessResult result = RunProgram(run);
#include "support/Subprocess.h"
#include "support/TestArchive.h"

#include <filesystem>
#include <string>

// When Escape is pressed on the main window (again each second, until the program ends).
enum class EscapePress {
    never,
    whileLoading, // from the moment the main window exists
    oncePlaying,  // once the program has logged that its timeline loaded
};

struct ProgramRun {
    std::string folder;        // under the test build folder's "program-runs"; emptied first when `fresh`
    std::string arguments;     // the program's
    std::string archive = ShortArchivePath(); // linked in as "Veltrions-Tesmar.sts"; empty: none
    std::string environment;   // "NAME=value ..." for the program
    bool fresh = true;         // false: a next start in the folder, with what the last one stored
    bool ownDisplay = false;   // an X server of its own, where the program's window keeps the key focus
    EscapePress escape = EscapePress::never;
    std::string launcherShot;  // when set, a PNG of the launcher window is written there before the press
};

ProcessResult RunProgram(const ProgramRun& run);

// The working folder of a run named `folder`.
std::filesystem::path ProgramFolder(const std::string& folder);

// Whether the log in `output` has a line (after its time stamp) that begins with the regular expression `pattern`.
bool HasLogLine(const std::string& output, const std::string& pattern);
// Seconds between the first and the last time stamp ("[%X]") of the log in `output`.
int LoggedSeconds(const std::string& output);
// Seconds from the line that says the timeline loaded to the log's last time
// stamp: how long the play ran, however long the loading took; -1 without it.
int PlayedSeconds(const std::string& output);
