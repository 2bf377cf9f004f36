/*
 * Implements the POSIX side of the platform layer by translating Windows-form paths into host
 * paths under the Wine prefix and back, then doing file, directory and process work on the host.
 * Each path-taking method first asks pathError to reject a missing drive or an invalid Windows
 * name. It then calls hostPath, which maps the drive through driveRoot and repairs letter case
 * with resolveCase. commandFor builds an argument vector: Wine for .exe, .bat, .cmd and .msi, the
 * file itself otherwise. spawnProgram starts it with a filtered environment, and PosixProcess
 * tracks the child. protectData and unprotectData seal blobs with AES-256-GCM under a key derived
 * from the machine id.
 */
#include "PosixPlatform.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, which spawnProgram copies and filters instead of passing on whole.
extern char** environ;

namespace fs = std::filesystem;

namespace platform::posix {
namespace {

// Byte-wise ASCII folding; the unsigned char cast keeps bytes above 127 from reaching tolower or
// toupper as negative values.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

// HOME wins when set and non-empty, then the password entry of the effective user; empty when
// neither gives one, so callers such as specialFolder must check.
std::string homeDir() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = getpwuid(geteuid())) return pw->pw_dir;
    return {};
}

bool isDriveSpec(const std::string& p) {
    // Only the first two characters are checked, so "c:", "D:\\x" and the drive-relative "C:foo"
    // all count.
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// The host folder of a drive letter (lower case): Z: is the root, C: is
// dosdevices/c: or else drive_c, any other letter its dosdevices entry.
std::string driveRoot(char drive) {
    if (drive == 'z') return "/";
    const std::string prefix = winePrefix();
    // With prefix /home/u/.wine and drive 'd' this gives /home/u/.wine/dosdevices/d:.
    const std::string dos = prefix + "/dosdevices/" + std::string(1, drive) + ":";
    std::error_code ec;
    // C: falls back to drive_c only when its dosdevices link is absent; other letters return the
    // dosdevices path even if it is missing, which pathError then reports.
    if (drive == 'c' && !fs::exists(dos, ec)) return prefix + "/drive_c";
    return dos;
}

// Follows each component case-insensitively when the exact name is missing,
// as Wine does on a case-sensitive file system.
std::string resolveCase(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::error_code ec;
    // An exact match needs no directory scans.
    if (fs::exists(path, ec)) return path;
    std::string out;
    // pos indexes the first character after each slash. Example: /Home/User on a host with
    // /home/user finds no /Home, scans / and takes "home", then scans /home and takes "user".
    std::size_t pos = 1;
    bool resolving = true;
    while (pos <= path.size()) {
        std::size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string comp = path.substr(pos, next - pos);
        std::string dir = out.empty() ? "/" : out;
        // Only a missing component triggers a scan of its parent; empty components from doubled
        // slashes are appended unchanged.
        if (resolving && !comp.empty() && !fs::exists(dir + (out.empty() ? "" : "/") + comp, ec)) {
            bool found = false;
            for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                std::string name = it->path().filename().string();
                if (lower(name) == lower(comp)) {
                    comp = name;
                    found = true;
                    break;
                }
            }
            // After the first component with no case-insensitive match, later components are
            // appended as given, since their parent cannot be scanned.
            if (!found) resolving = false;
        }
        out += "/" + comp;
        pos = next + 1;
    }
    if (out.size() > 1 && path.back() == '/' && out.back() != '/') out += '/';
    return out;
}

// Child-process handle over a pid. The exit code is cached once read because waitpid can collect a
// child only once.
class PosixProcess : public Process {
public:
    explicit PosixProcess(pid_t pid) : FPid(pid) {
#ifdef SYS_pidfd_open
        // A pidfd becomes readable when the child exits, letting waitFor block in poll. Without
        // the syscall FPidFd stays -1 and waitFor sleeps instead.
        FPidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    }
    ~PosixProcess() override {
        if (FPidFd >= 0) close(FPidFd);
        if (!FCode) {
            // Not waited for: reap it in the background so it leaves no zombie.
            pid_t pid = FPid;
            // The thread captures only the pid by value, so it never touches this object after
            // destruction.
            std::thread([pid] { int st; waitpid(pid, &st, 0); }).detach();
        }
    }
    // Non-blocking. A normal exit gives its status, death by a signal gives 128 plus the signal
    // number (signal 9 gives 137), and a running child gives kStillActive.
    std::uint32_t exitCode() override {
        if (FCode) return *FCode;
        int st = 0;
        pid_t r = waitpid(FPid, &st, WNOHANG);
        if (r == FPid) {
            FCode = WIFEXITED(st) ? static_cast<std::uint32_t>(WEXITSTATUS(st))
                                  : static_cast<std::uint32_t>(128 + WTERMSIG(st));
            return *FCode;
        }
        // ECHILD means the pid can no longer be waited on, for instance because it was already
        // collected elsewhere. Recording 0 also stops the destructor from starting a reaper
        // thread.
        if (r < 0 && errno == ECHILD) {
            FCode = 0;
            return 0;
        }
        return kStillActive;
    }
    // The poll result is ignored and exitCode is asked again, so any wakeup is judged by the
    // actual child state.
    bool waitFor(int timeoutMs) override {
        if (exitCode() != kStillActive) return true;
        if (FPidFd >= 0) {
            pollfd p{FPidFd, POLLIN, 0};
            ::poll(&p, 1, timeoutMs);
        } else {
            // Without a pidfd a single call waits at most 10 ms, whatever timeoutMs asks for.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 10)));
        }
        return exitCode() != kStillActive;
    }

private:
    pid_t FPid;
    int FPidFd = -1;
    // Empty until a status has been read; it also decides whether the destructor must reap.
    std::optional<std::uint32_t> FCode;
};

} // namespace

int spawnProgram(const std::vector<std::string>& argv, bool keepStorageSettings) {
    std::vector<char*> args;
    // The pointers borrow argv's buffers, which live until posix_spawnp has used them.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Wine's own diagnostics stay quiet unless the caller asked for them. The
    // storage settings (credentials among them) stay with this process.
    std::vector<std::string> envStore;
    // Entries starting with the 12-character storage prefix are dropped unless the caller keeps
    // them.
    for (char** e = environ; e && *e; ++e)
        if (keepStorageSettings || std::strncmp(*e, "DORVENTA_S3_", 12) != 0) envStore.emplace_back(*e);
    // A WINEDEBUG the caller already set is passed through untouched.
    if (!std::getenv("WINEDEBUG")) envStore.emplace_back("WINEDEBUG=-all");
    std::vector<char*> env;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH when args[0] has no slash; a nonzero result means no child was
    // created, reported as -1.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return -1;
    return pid;
}

namespace {

// Escapes a value for a quoted argument of a desktop entry's Exec key.
std::string execQuote(const std::string& s) {
    // Example: a$b becomes "a\\$b" with two backslashes, and one backslash becomes four, because
    // the Exec value is unescaped first as a string and then as a quoted argument.
    std::string q;
    for (char c : s) {
        if (c == '"' || c == '`' || c == '$') q += "\\\\";  // escaped for the argument, then for the string
        if (c == '\\') { q += "\\\\\\\\"; continue; }
        q += c;
    }
    return "\"" + q + "\"";
}

// Escapes for a desktop entry string value: newline as \n and backslash as \\, so a multi-line
// description stays on one key line.
std::string desktopValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

// ShellLink that only stores its fields through the setters and writes them as an executable
// .desktop file when save is called. The platform reference resolves the link and
// working-directory paths.
class DesktopLink : public ShellLink {
public:
    explicit DesktopLink(PosixPlatform& p) : FPlatform(p) {}
    void setDescription(const std::string& t) override { FDescription = t; }
    void setPath(const std::string& t) override { FPath = t; }
    void setArguments(const std::string& a) override { FArgs = a; }
    void setWorkingDirectory(const std::string& f) override { FWorkDir = f; }
    bool save(const std::string& linkPath) override {
        // A bad Windows name or missing drive fails before any file is touched.
        if (FPlatform.pathError(linkPath)) return false;
        fs::path host = FPlatform.hostPath(linkPath);
        // The shown name is the stem taken before the extension swap, so ...\\Report.lnk is shown
        // as Report.
        std::string name = host.stem().string();
        // Only .lnk or no extension becomes .desktop; any other extension is kept as given.
        if (lower(host.extension().string()) == ".lnk" || host.extension().empty()) host.replace_extension(".desktop");
        // Exec pins the current Wine prefix, so the launcher uses it whatever environment it is
        // opened from.
        std::string exec = "env WINEPREFIX=" + execQuote(winePrefix()) + " wine " + execQuote(FPath);
        // Arguments are re-split the Windows way and quoted one by one.
        for (const auto& a : splitCommandLine(FArgs)) exec += " " + execQuote(a);
        std::ostringstream out;
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Version=1.0\n"
            << "Name=" << desktopValue(name) << "\n"
            << "Comment=" << desktopValue(FDescription) << "\n"
            << "Exec=" << exec << "\n";
        if (!FWorkDir.empty()) out << "Path=" << desktopValue(FPlatform.hostPath(FWorkDir)) << "\n";
        out << "Terminal=false\n"
            << "X-Windows-Target=" << desktopValue(FPath) << "\n";
        std::error_code ec;
        // The text goes to a .tmp sibling that is renamed over the target, so an existing launcher
        // is replaced whole or not at all.
        fs::path tmp = host;
        tmp += ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            if (!f) return false;
            f << out.str();
            f.flush();
            // A failed write removes the partial temporary file.
            if (!f) { fs::remove(tmp, ec); return false; }
        }
        // Adds execute bits to whatever the umask allowed; an error here goes unchecked because
        // rename overwrites ec.
        fs::permissions(tmp, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, ec);
        fs::rename(tmp, host, ec);
        // On a failed rename the temporary file is removed and any earlier launcher stays in
        // place.
        if (ec) { fs::remove(tmp, ec); return false; }
        return true;
    }

private:
    PosixPlatform& FPlatform;
    std::string FDescription, FPath, FArgs, FWorkDir;
};

// First non-empty line of the systemd machine id file, else of the D-Bus copy. nullopt when
// neither is readable, which makes protectData and unprotectData fail.
std::optional<std::string> machineId() {
    for (const char* f : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(f);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    return std::nullopt;
}

// Header that isProtectedData looks for; a 12-byte GCM IV, the ciphertext and a 16-byte tag follow
// it.
constexpr char kMagic[4] = {'D', 'P', 'A', '1'};
constexpr int kIvLen = 12, kTagLen = 16;

// HKDF-SHA256 with the machine id as input key material and fixed salt and info strings, giving 32
// bytes for AES-256. The same id always derives the same key, so a blob opens only where the id
// matches.
std::optional<std::string> protectionKey() {
    auto id = machineId();
    if (!id) return std::nullopt;
    std::string key(32, '\0');
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
    static const char salt[] = "dorventa-erp machine data protection";
    static const char info[] = "aes-256-gcm key v1";
    // derive takes the wanted output length and writes back the produced length.
    size_t len = key.size();
    bool ok = ctx && EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) > 0 &&
              EVP_PKEY_CTX_set1_hkdf_salt(ctx, reinterpret_cast<const unsigned char*>(salt), sizeof salt - 1) > 0 &&
              EVP_PKEY_CTX_set1_hkdf_key(ctx, reinterpret_cast<const unsigned char*>(id->data()), static_cast<int>(id->size())) > 0 &&
              EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(info), sizeof info - 1) > 0 &&
              EVP_PKEY_derive(ctx, reinterpret_cast<unsigned char*>(key.data()), &len) > 0;
    // Freed on every path; OpenSSL accepts a null context here.
    EVP_PKEY_CTX_free(ctx);
    if (!ok) return std::nullopt;
    return key;
}

} // namespace

// An empty WINEPREFIX counts as unset.
std::string winePrefix() {
    if (const char* p = std::getenv("WINEPREFIX"); p && *p) {
        std::string s = p;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    return homeDir() + "/.wine";
}

// Quotes toggle grouping anywhere in a word, so x"y z"w is one argument, xy zw. Backslashes have
// no escape meaning. Example: a "b c" "" gives a, b c and an empty argument.
std::vector<std::string> splitCommandLine(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    bool inQuotes = false, any = false;
    for (char c : text) {
        if (c == '"') { inQuotes = !inQuotes; any = true; continue; }
        if (!inQuotes && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
        any = true;
    }
    if (any) out.push_back(cur);
    return out;
}

// Tries each PATH entry in order and returns the first file this process may execute. Empty
// entries are skipped rather than read as the current directory, and an unset PATH searches
// /usr/bin and /bin.
std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        std::string f = dir + "/" + program;
        if (access(f.c_str(), X_OK) == 0) return f;
    }
    return {};
}

std::string PosixPlatform::hostPath(const std::string& path) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.rfind("//", 0) == 0) return p;  // UNC: left as it stands
    if (!isDriveSpec(p)) return p;
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(p[0])));
    std::string rest = p.substr(2);
    // Drive-relative text such as C:foo is treated as C:\\foo.
    if (!rest.empty() && rest[0] != '/') rest = "/" + rest;
    // Z: maps straight onto the host root, so Z: alone gives "/".
    if (drive == 'z') return resolveCase(rest.empty() ? "/" : rest);
    return resolveCase(driveRoot(drive) + rest);
}

// Only text reaching the component loop is checked; existence of the file itself is never tested.
// Empty, ".", and ".." components are skipped, and every other must pass isValidWindowsName.
std::optional<SystemError> PosixPlatform::pathError(const std::string& path) {
    if (path.empty() || path[0] == '/') return std::nullopt;  // a host path: nothing to check
    std::string rest = path;
    if (isDriveSpec(path)) {
        std::error_code ec;
        const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        if (!fs::exists(driveRoot(drive), ec))
            return SystemError{kErrorPathNotFound, "The system cannot find the path specified."};
        rest = path.substr(2);
    }
    std::replace(rest.begin(), rest.end(), '/', '\\');
    std::stringstream parts(rest);
    for (std::string part; std::getline(parts, part, '\\');) {
        if (part.empty() || part == "." || part == "..") continue;
        if (!isValidWindowsName(part))
            return SystemError{kErrorInvalidName, "The filename, directory name, or volume label syntax is incorrect."};
    }
    return std::nullopt;
}

std::string PosixPlatform::windowsPath(const std::string& host) {
    const std::string driveC = winePrefix() + "/drive_c";
    std::string w;
    // The match needs drive_c followed by "/" or the end, so a sibling folder named drive_cx is
    // not taken as C:.
    if (host == driveC || host.rfind(driveC + "/", 0) == 0) w = "C:" + host.substr(driveC.size());
    else if (!host.empty() && host[0] == '/') w = "Z:" + host;
    else w = host;
    std::replace(w.begin(), w.end(), '/', '\\');
    // A bare drive gets its root slash. Example with prefix /h/.wine: /h/.wine/drive_c gives C:\\,
    // and /tmp/a gives Z:\\tmp\\a.
    if (w.size() == 2 && w[1] == ':') w += '\\';
    return w;
}

std::optional<std::string> PosixPlatform::specialFolder(SpecialFolder kind) {
    // Every kind other than Windows is answered with the desktop folder.
    if (kind == SpecialFolder::Windows) {
        std::error_code ec;
        // The Windows folder is reported in Windows form, and only when the prefix's windows
        // folder exists.
        const std::string win = hostPath("C:\\windows");
        if (!fs::is_directory(win, ec)) return std::nullopt;
        return std::string("C:\\windows");
    }
    const std::string home = homeDir();
    if (home.empty()) return std::nullopt;
    std::string desktop = home + "/Desktop";
    // XDG user folders: XDG_DESKTOP_DIR="$HOME/Área de Trabalho"
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A missing file leaves the loop empty. The last XDG_DESKTOP_DIR line wins, and values that
    // are not absolute after $HOME expansion are ignored, keeping ~/Desktop.
    std::ifstream dirs((xdg && *xdg ? std::string(xdg) : home + "/.config") + "/user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        if (line.rfind("XDG_DESKTOP_DIR=", 0) != 0) continue;
        std::string v = line.substr(16);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        if (!v.empty() && v[0] == '/') desktop = v;
    }
    while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
    std::string w = windowsPath(desktop);
    while (w.size() > 3 && w.back() == '\\') w.pop_back();
    return w;
}

std::uint16_t PosixPlatform::nativeProcessorArchitecture() {
    utsname u{};
    if (uname(&u) != 0) return ArchUnknown;
    const std::string m = u.machine;
    if (m == "x86_64" || m == "amd64") return ArchAmd64;
    if (m == "aarch64" || m == "arm64") return ArchArm64;
    if (m == "ia64") return ArchIA64;
    // The 64-bit ARM names are tested earlier, so only the remaining arm* names count as 32-bit
    // ARM.
    if (m.rfind("arm", 0) == 0) return ArchArm;
    // Matches i386 through i686 and any other i?86 name.
    if (m.size() == 4 && m[0] == 'i' && m.substr(2) == "86") return ArchIntel;
    return ArchUnknown;
}

std::vector<std::string> PosixPlatform::commandFor(const std::string& file, const std::string& parameters) {
    if (pathError(file)) return {};
    const std::string host = hostPath(file);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec)) return {};
    const std::string ext = lower(fs::path(host).extension().string());
    std::vector<std::string> argv;
    // Drive paths reach Wine as the caller wrote them; host paths go through windowsPath so Wine
    // sees a path in its own namespace.
    const std::string winFile = isDriveSpec(file) ? file : windowsPath(host);
    if (ext == ".exe" || ext == ".bat" || ext == ".cmd" || ext == ".msi") {
        const std::string wine = findOnPath("wine");
        if (wine.empty()) return {};
        argv.push_back(wine);
        // A batch file goes to Wine as it is: Wine hands it to cmd /s /c with the
        // quoting Windows' shell uses ("wine cmd /c" breaks on a quoted path followed
        // by quoted parameters).
        if (ext == ".msi") { argv.push_back("msiexec"); argv.push_back("/i"); }
        argv.push_back(winFile);
    } else {
        // Other files must carry execute permission and run directly as host programs; no
        // file-type association is looked up.
        if (access(host.c_str(), X_OK) != 0) return {};
        argv.push_back(host);
    }
    for (auto& a : splitCommandLine(parameters)) argv.push_back(a);
    return argv;
}

std::unique_ptr<Process> PosixPlatform::shellExecute(const std::string& file, const std::string& parameters) {
    auto argv = commandFor(file, parameters);
    if (argv.empty()) return nullptr;
    // Storage settings are never passed to programs started this way.
    pid_t pid = spawnProgram(argv, false);
    if (pid < 0) return nullptr;
    return std::make_unique<PosixProcess>(pid);
}

bool PosixPlatform::shellOpen(const std::string& file, int /*showCommand*/, bool keepStorageSettings) {
    // Windows' show states have no meaning for the programs started here.
    auto argv = commandFor(file, "");
    if (argv.empty()) return false;
    const pid_t pid = spawnProgram(argv, keepStorageSettings);
    if (pid < 0) return false;
    // No exit code is read, so the destructor starts the background reaper as soon as this handle
    // leaves scope.
    PosixProcess started(pid);   // not waited for: reaped when it ends
    return true;
}

// The returned handle is dropped at once, so the child is reaped in the background.
bool PosixPlatform::shellExecuteNoWait(const std::string& /*verb*/, const std::string& file) {
    // The process already has the rights it will get; "runas" adds nothing here.
    return shellExecute(file, "") != nullptr;
}

bool PosixPlatform::fileExists(const std::string& path) {
    if (pathError(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(hostPath(path), ec);
}

bool PosixPlatform::directoryExists(const std::string& path) {
    if (pathError(path)) return false;
    std::error_code ec;
    return fs::is_directory(hostPath(path), ec);
}

bool PosixPlatform::deleteFile(const std::string& path) {
    if (pathError(path)) return false;
    const std::string h = hostPath(path);
    std::error_code ec;
    // Directories are refused up front; unlink removes a symlink itself, not its target.
    if (fs::is_directory(h, ec)) return false;
    return ::unlink(h.c_str()) == 0;
}

bool PosixPlatform::copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    // Both paths are checked before any I/O.
    if (pathError(from) || pathError(to)) return false;
    std::error_code ec;
    const std::string src = hostPath(from), dst = hostPath(to);
    if (!fs::is_regular_file(src, ec)) return false;
    if (fs::is_directory(dst, ec)) return false;
    // With failIfExists an existing destination makes copy_file report an error; otherwise it is
    // overwritten.
    auto opt = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    return fs::copy_file(src, dst, opt, ec) && !ec;
}

// Creates one level only, so a missing parent or an existing entry fails. Mode 0777 is narrowed by
// the umask.
bool PosixPlatform::createDirectory(const std::string& path) {
    if (pathError(path)) return false;
    std::string h = hostPath(path);
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    return ::mkdir(h.c_str(), 0777) == 0;
}

bool PosixPlatform::forceDirectories(const std::string& path) {
    if (pathError(path)) return false;
    std::error_code ec;
    const std::string h = hostPath(path);
    // Success is judged by whether the directory exists afterwards, so an existing one returns
    // true even when creation reported an error.
    fs::create_directories(h, ec);
    return fs::is_directory(h, ec);
}

bool PosixPlatform::removeDirectory(const std::string& path) {
    if (pathError(path)) return false;
    std::string h = hostPath(path);
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    // rmdir removes only an empty directory.
    return ::rmdir(h.c_str()) == 0;
}

// A missing or unreadable directory gives an empty list, and an error partway stops with the
// entries read so far.
std::vector<DirEntry> PosixPlatform::listDirectory(const std::string& path) {
    std::vector<DirEntry> out;
    if (pathError(path)) return out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(hostPath(path), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        DirEntry e;
        e.name = it->path().filename().string();
        std::error_code ec2;
        e.isDirectory = it->is_directory(ec2);
        // Hidden means a leading dot, and read-only means this process lacks write access.
        e.isHidden = !e.name.empty() && e.name[0] == '.';
        e.isReadOnly = access(it->path().c_str(), W_OK) != 0;
        // Sizes are read only for non-directories.
        if (!e.isDirectory) e.size = it->file_size(ec2);
        out.push_back(std::move(e));
    }
    // Byte-wise order, so upper-case names sort before lower-case ones.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

// The link holds a reference to this platform, so it must not outlive it.
std::unique_ptr<ShellLink> PosixPlatform::createShellLink() { return std::make_unique<DesktopLink>(*this); }

std::optional<std::string> PosixPlatform::programResource(const std::string& name) {
    return resourceFromProvider(name);
}

std::string PosixPlatform::localAddress() {
    std::string found = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) {
            found = text;
            break;
        }
    }
    ::freeifaddrs(list);
    return found;
}

std::string PosixPlatform::userName() {
    // The password entry of the effective user takes precedence over USER.
    if (const passwd* pw = getpwuid(geteuid())) return pw->pw_name;
    if (const char* u = std::getenv("USER")) return u;
    return {};
}

std::string PosixPlatform::computerName() {
    char buf[256] = {};
    // One byte is held back so the name stays terminated even when truncated.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    std::string h = buf;
    if (auto dot = h.find('.'); dot != std::string::npos) h.resize(dot);
    // Short host name in upper case; for example box.local gives BOX.
    return upper(h);
}

std::string PosixPlatform::executablePath() {
    std::error_code ec;
    // /proc/self/exe is Linux procfs; where it cannot be read the result is empty.
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : windowsPath(p.string());
}

// A fresh random IV per call makes sealing the same text twice give different blobs. Five plain
// bytes give 4 + 12 + 5 + 16 = 37 bytes.
std::optional<std::string> PosixPlatform::protectData(const std::string& plain) {
    auto key = protectionKey();
    if (!key) return std::nullopt;
    std::string out(kMagic, sizeof kMagic);
    std::string iv(kIvLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kIvLen) != 1) return std::nullopt;
    out += iv;
    // GCM adds no padding; the 16 spare bytes give Final room and are cut off by the resize below.
    std::string ct(plain.size() + 16, '\0');
    std::string tag(kTagLen, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                        reinterpret_cast<const unsigned char*>(key->data()),
                                        reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(ct.data()), &len,
                                reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(ct.data()) + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // The key is wiped on success and failure alike.
    OPENSSL_cleanse(key->data(), key->size());
    if (!ok) return std::nullopt;
    ct.resize(static_cast<std::size_t>(total));
    return out + ct + tag;
}

bool PosixPlatform::isProtectedData(const std::string& blob) {
    // Checks the header only, not the length or integrity.
    return blob.size() >= sizeof kMagic && blob.compare(0, sizeof kMagic, kMagic, sizeof kMagic) == 0;
}

std::optional<std::string> PosixPlatform::unprotectData(const std::string& blob) {
    // Anything shorter than 32 bytes, the header, IV and tag together, is refused before any key
    // work.
    if (blob.size() < sizeof kMagic + kIvLen + kTagLen || !isProtectedData(blob)) return std::nullopt;
    auto key = protectionKey();
    if (!key) return std::nullopt;
    const std::string iv = blob.substr(sizeof kMagic, kIvLen);
    const std::string ct = blob.substr(sizeof kMagic + kIvLen, blob.size() - sizeof kMagic - kIvLen - kTagLen);
    std::string tag = blob.substr(blob.size() - kTagLen);
    std::string plain(ct.size() + 16, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                        reinterpret_cast<const unsigned char*>(key->data()),
                                        reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                                reinterpret_cast<const unsigned char*>(ct.data()), static_cast<int>(ct.size())) == 1;
    total = len;
    // The tag must be set before Final, which then fails on any changed byte or a different
    // machine key, giving nullopt instead of altered text.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key->data(), key->size());
    if (!ok) return std::nullopt;
    plain.resize(static_cast<std::size_t>(total));
    return plain;
}

} // namespace platform::posix

namespace platform {
std::unique_ptr<Platform> createNative() { return std::make_unique<posix::PosixPlatform>(); }

// Non-dumpable stops core files and same-user ptrace attachment, and the zero core limit backs
// that up; results of both calls are ignored.
void protectProcessMemory() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// Only regular files are accepted. On Linux it starts writeback of offset..offset+length without
// waiting, then waits for waitFrom..offset to reach the device. For example, waitFrom 0, offset
// 4096 and length 4096 start bytes 4096 to 8191 and wait for 0 to 4095. Elsewhere it does nothing
// and still returns true.
bool writeBehind(int fd, std::int64_t waitFrom, std::int64_t offset, std::int64_t length) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
#ifdef __linux__
    if (length > 0) ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
    if (offset > waitFrom)
        ::sync_file_range(fd, waitFrom, offset - waitFrom,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    (void)waitFrom;
    (void)offset;
    (void)length;
#endif
    return true;
}
} // namespace platform
