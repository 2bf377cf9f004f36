// Process snapshot and termination from /proc. A Windows program running under Wine is
// a wine loader process whose first argument Wine has set to the program's Windows path;
// it is listed under that path, as Windows would list it.
#include "PosixPlatform.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform::posix {
namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first argument of the process's command line, or empty.
std::string firstArgument(const fs::path& dir) {
    const std::string cmdline = readAll(dir / "cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
}

bool isWineLoader(const std::string& fileName) {
    return fileName == "wine" || fileName == "wine64" || fileName == "wine-preloader" || fileName == "wine64-preloader";
}

// True for a process that has ended and waits to be reaped (state Z or X after the
// command name, which may itself hold parentheses).
bool hasEnded(const fs::path& dir) {
    const std::string stat = readAll(dir / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

std::string exeName(PosixPlatform& p, const fs::path& dir) {
    if (hasEnded(dir)) return {};
    std::error_code ec;
    std::string exe = fs::read_symlink(dir / "exe", ec).string();
    if (!ec && !exe.empty()) {
        static const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        if (isWineLoader(fs::path(exe).filename().string())) {
            const std::string windows = firstArgument(dir);
            if (!windows.empty()) return windows;
        }
        return p.windowsPath(exe);
    }
    // Another user's process (its program cannot be read) or a kernel thread.
    const std::string arg0 = firstArgument(dir);
    if (!arg0.empty()) return arg0[0] == '/' ? p.windowsPath(arg0) : arg0;
    std::string comm = readAll(dir / "comm");
    while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\0')) comm.pop_back();
    return comm;
}

} // namespace

std::vector<ProcessEntry> PosixPlatform::processes() {
    std::vector<ProcessEntry> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.size() > 10 ||
            !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const unsigned long pid = std::stoul(name);
        if (pid == 0 || pid > INT_MAX) continue;
        std::string exe = exeName(*this, it->path());
        if (exe.empty()) continue;   // ended meanwhile
        out.push_back(ProcessEntry{static_cast<std::uint32_t>(pid), std::move(exe)});
    }
    std::sort(out.begin(), out.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return out;
}

bool PosixPlatform::terminateProcess(std::uint32_t pid) {
    // 0 and the values that read as negative would reach a whole group of processes.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) return false;
    if (static_cast<pid_t>(pid) == ::getpid()) ::_exit(0);
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

bool PosixPlatform::trimWorkingSet() {
    ::malloc_trim(0);   // its result only says whether there was anything to give back
    return true;
}

} // namespace platform::posix
