#include "support/ProgramRun.h"

#include <fstream>
#include <regex>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The line the program logs once its timeline loaded, after its time stamp.
const std::string kLoadedLine = "\\[Application\\] .* loaded in ";

// A log line (after its time stamp) that begins with `pattern`.
std::regex LogLine(const std::string& pattern) { return std::regex("(^|\n)\\[[^\\]\n]+\\]" + pattern); }

// Seconds from the first to the last time stamp ("[%X]") of the log from `begin` on.
int SecondsFrom(const std::string& output, std::string::const_iterator begin) {
    const std::regex stamp("(^|\n)\\[(\\d+):(\\d+):(\\d+)\\]");
    std::vector<int> seconds;
    for (auto it = std::sregex_iterator(begin, output.end(), stamp); it != std::sregex_iterator(); ++it)
        seconds.push_back(std::stoi((*it)[2]) * 3600 + std::stoi((*it)[3]) * 60 + std::stoi((*it)[4]));
    if (seconds.size() < 2) return 0;
    return (seconds.back() - seconds.front() + 86400) % 86400; // a run may pass midnight
}

void PrepareFolder(const ProgramRun& run) {
    const fs::path dir = ProgramFolder(run.folder);
    if (run.fresh) fs::remove_all(dir);
    fs::create_directories(dir);
    std::error_code exists; // a next start finds both links in place
    fs::create_symlink(fs::path(BinaryDir()) / "tesmar", dir / "tesmar", exists);
    if (!run.archive.empty()) fs::create_symlink(run.archive, dir / "Veltrions-Tesmar.sts", exists);
}

// Until the log (written to "output.txt" while the program runs) says that the
// timeline loaded, or the program has gone; five minutes at most.
const std::string kWaitUntilPlaying = "for try in $(seq 600); do kill -0 $pid 2>/dev/null || break; "
                                      "grep -q '^\\[[^]]*\\]" + kLoadedLine + "' output.txt && break; sleep 0.5; done\n";

// Escape on the main window (named by the title), retried until the program has gone.
const char* const kPressEscape =
    "for try in $(seq 60); do kill -0 $pid 2>/dev/null || break; "
    "id=$(xdotool search --all --pid $pid --name 'Veltrions - Tesmar' 2>/dev/null | head -n 1); "
    "if [ -n \"$id\" ]; then xdotool windowfocus \"$id\" 2>/dev/null; "
    "xdotool key --window \"$id\" Escape 2>/dev/null; fi; sleep 1; done\n";

std::string Script(const ProgramRun& run) {
    const std::string press = std::string(NIMBAR_SOURCE_DIR) + "/scripts/press-start-demo";
    const std::string shot = run.launcherShot.empty() ? "" : " --shot " + Quoted(run.launcherShot);
    const std::string escape = run.escape == EscapePress::never         ? ""
                               : run.escape == EscapePress::oncePlaying ? kWaitUntilPlaying + kPressEscape
                                                                        : kPressEscape;
    // The program's output comes after the script's own, with the program's exit code.
    return "cd " + Quoted(ProgramFolder(run.folder).string()) + " || exit 127\n" + run.environment + " ./tesmar " +
           run.arguments + " >output.txt 2>&1 & pid=$!\n" + Quoted(press) + shot + " $pid " + run.arguments + "\n" +
           escape + "wait $pid; code=$?\ncat output.txt\nexit $code\n";
}

} // namespace

fs::path ProgramFolder(const std::string& folder) { return fs::path(TestBinaryDir()) / "program-runs" / folder; }

ProcessResult RunProgram(const ProgramRun& run) {
    PrepareFolder(run);
    // A script file keeps the quoting of paths and window names out of the command.
    const fs::path script = ProgramFolder(run.folder) / "run.sh";
    std::ofstream(script) << Script(run);
    // Display numbers are searched from one of the test process's own, far
    // from the test run's display (99 and up): two servers that start at once
    // on one number can leave the number without a working socket.
    const std::string first = std::to_string(200 + getpid() % 800);
    const std::string display = run.ownDisplay ? "xvfb-run -n " + first + " -a -s '-screen 0 1024x768x24' " : "";
    return RunProcess(display + "bash " + Quoted(script.string()));
}

bool HasLogLine(const std::string& output, const std::string& pattern) {
    return std::regex_search(output, LogLine(pattern));
}

int LoggedSeconds(const std::string& output) { return SecondsFrom(output, output.begin()); }

int PlayedSeconds(const std::string& output) {
    std::smatch loaded;
    if (!std::regex_search(output, loaded, LogLine(kLoadedLine))) return -1;
    return SecondsFrom(output, loaded[0].first);
}
