#include "support/ProgramRun.h"

#include <fstream>
#include <regex>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

void PrepareFolder(const ProgramRun& run) {
    const fs::path dir = ProgramFolder(run.folder);
    if (run.fresh) fs::remove_all(dir);
    fs::create_directories(dir);
    std::error_code exists; // a next start finds both links in place
    fs::create_symlink(fs::path(BinaryDir()) / "tesmar", dir / "tesmar", exists);
    fs::create_symlink(run.archive, dir / "Veltrions-Tesmar.sts", exists);
}

// Escape on the main window (named by the title), retried until the program has gone.
const char* const kPressEscape =
    "for try in $(seq 60); do kill -0 $pid 2>/dev/null || break; "
    "id=$(xdotool search --all --pid $pid --name 'Veltrions - Tesmar' 2>/dev/null | head -n 1); "
    "if [ -n \"$id\" ]; then xdotool windowfocus \"$id\" 2>/dev/null; "
    "xdotool key --window \"$id\" Escape 2>/dev/null; fi; sleep 1; done; ";

std::string Script(const ProgramRun& run) {
    const std::string press = std::string(NIMBAR_SOURCE_DIR) + "/scripts/press-start-demo";
    const std::string shot = run.launcherShot.empty() ? "" : " --shot " + Quoted(run.launcherShot);
    return "cd " + Quoted(ProgramFolder(run.folder).string()) + " || exit 127\n" + run.environment + " ./tesmar " +
           run.arguments + " & pid=$!\n" + Quoted(press) + shot + " $pid " + run.arguments + "\n" +
           (run.pressEscape ? kPressEscape : "") + "wait $pid\n";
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
    return std::regex_search(output, std::regex("(^|\n)\\[[^\\]\n]+\\]" + pattern));
}

int LoggedSeconds(const std::string& output) {
    const std::regex stamp("(^|\n)\\[(\\d+):(\\d+):(\\d+)\\]");
    std::vector<int> seconds;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), stamp); it != std::sregex_iterator(); ++it)
        seconds.push_back(std::stoi((*it)[2]) * 3600 + std::stoi((*it)[3]) * 60 + std::stoi((*it)[4]));
    if (seconds.size() < 2) return 0;
    return (seconds.back() - seconds.front() + 86400) % 86400; // a run may pass midnight
}
