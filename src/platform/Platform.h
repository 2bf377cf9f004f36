#pragma once
// The operating-system layer. Standard C++ only (no Qt), so the Win32 side
// builds with mingw-w64 alone. Paths are UTF-8 text in Windows form
// ("C:\Dorventa\exe\"); the POSIX side maps them to host paths underneath.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kStillActive = 259;

// Processor architecture numbers as GetNativeSystemInfo reports them.
enum ProcessorArchitecture : std::uint16_t {
    ArchIntel = 0,
    ArchArm = 5,
    ArchIA64 = 6,
    ArchAmd64 = 9,
    ArchArm64 = 12,
    ArchUnknown = 0xFFFF,
};

enum class SpecialFolder { Desktop, Windows };

// Window show commands as ShowWindow numbers them.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;

// One entry of a process snapshot. exeName is the name the system lists: the file name
// on Windows; on POSIX the Windows-form path of the program ("Z:\usr\bin\sleep"), or
// for a Windows program running under Wine its Windows path ("C:\windows\notepad.exe").
struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string exeName;
};

// A started process. exitCode() is kStillActive while it runs.
class Process {
public:
    virtual ~Process() = default;
    virtual std::uint32_t exitCode() = 0;
    // Waits at most timeoutMs for the end; true when the process has ended.
    virtual bool waitFor(int timeoutMs) = 0;
};

// A system error as Windows reports it: its code and its text.
struct SystemError {
    std::uint32_t code = 0;
    std::string message;
};
inline constexpr std::uint32_t kErrorPathNotFound = 3;   // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kErrorInvalidName = 123;  // ERROR_INVALID_NAME

// True when Windows accepts the text as one file or folder name: not empty, none
// of <>:"/\|?* nor a control character, not a device name (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, CONIN$, CONOUT$, with or without an extension), not ending in
// a dot or a blank.
bool isValidWindowsName(const std::string& name);

// A registry value: text (REG_SZ), a whole number (REG_DWORD) or bytes (REG_BINARY).
enum class RegistryType { String, DWord, Binary };
struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::string data;           // String: UTF-8 text; Binary: the bytes
    std::uint32_t number = 0;   // DWord
    bool operator==(const RegistryValue&) const = default;
};

struct DirEntry {
    std::string name;        // entry name, without folder
    bool isDirectory = false;
    bool isHidden = false;
    bool isReadOnly = false;
    std::uint64_t size = 0;
};

// An executable's version resource: the fixed block (VS_FIXEDFILEINFO) when it has one,
// and the asked-for values of its string table for language 0409, code page 04E4.
struct FixedFileVersion {
    std::array<std::uint16_t, 4> file{};      // major, minor, release, build
    std::array<std::uint16_t, 4> product{};
    bool operator==(const FixedFileVersion&) const = default;
};
struct VersionResource {
    std::optional<FixedFileVersion> fixed;
    std::map<std::string, std::string> strings;   // name asked for -> UTF-8 value, when present
    bool operator==(const VersionResource&) const = default;
};

// The shell link object: set its fields, then save it to a ".lnk" path.
class ShellLink {
public:
    virtual ~ShellLink() = default;
    virtual void setDescription(const std::string& text) = 0;
    virtual void setPath(const std::string& target) = 0;
    virtual void setArguments(const std::string& args) = 0;
    virtual void setWorkingDirectory(const std::string& folder) = 0;
    // Writes the link; false when it cannot be written.
    virtual bool save(const std::string& linkPath) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Special folders: the full path without a trailing backslash, or nullopt on failure.
    virtual std::optional<std::string> specialFolder(SpecialFolder kind) = 0;
    virtual std::uint16_t nativeProcessorArchitecture() = 0;

    // Shell execution with the default action for the file; the parameters text
    // is handed over as the command line. nullptr when the start fails. Started
    // programs get this process's environment without the storage settings
    // (DORVENTA_S3_*): what the installer starts comes from the bucket.
    virtual std::unique_ptr<Process> shellExecute(const std::string& file, const std::string& parameters) = 0;
    // Shell execution with a verb ("runas"), hidden, not waited for; false when it fails to start.
    virtual bool shellExecuteNoWait(const std::string& verb, const std::string& file) = 0;
    // Opens a file or program with the shell's default action, without parameters, in the
    // window state showCommand (kShow*); not waited for; false when it cannot start. With
    // keepStorageSettings the program gets this process's whole environment (for a new
    // copy of the running program).
    virtual bool shellOpen(const std::string& file, int showCommand, bool keepStorageSettings) = 0;

    // Processes.
    // The running processes in the system's order (ended ones not waited for are not listed).
    virtual std::vector<ProcessEntry> processes() = 0;
    // Ends the process at once: TerminateProcess with exit code 0; SIGKILL on POSIX, where
    // the calling process itself ends with exit code 0. false when it cannot be ended.
    virtual bool terminateProcess(std::uint32_t pid) = 0;
    // Hands the process's unused memory back to the system (the working set trimmed;
    // on POSIX the free heap released). false when the system refuses.
    virtual bool trimWorkingSet() = 0;
    // True while the key of the virtual-key code (VK_*) is down, as the system sees the
    // keyboard and mouse now: GetAsyncKeyState on Windows; on POSIX the X server's key
    // map and pointer buttons, false without a display.
    virtual bool keyIsDown(std::uint16_t virtualKey) = 0;

    // Files and folders. A path Windows would refuse (see pathError) names nothing:
    // tests for it are false and operations on it fail.
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool directoryExists(const std::string& path) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    // Copies without overwriting when failIfExists; false on any failure.
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    virtual bool createDirectory(const std::string& path) = 0;    // one level
    virtual bool forceDirectories(const std::string& path) = 0;   // the whole path
    virtual bool removeDirectory(const std::string& path) = 0;    // only when empty
    // Every entry of the folder whatever its attributes, without "." and "..".
    virtual std::vector<DirEntry> listDirectory(const std::string& path) = 0;
    // The error Windows gives for a path that can name no file or folder: a drive
    // that does not exist (kErrorPathNotFound), a component that is not a valid
    // name (kErrorInvalidName; "." and ".." are navigation). nullopt when valid.
    virtual std::optional<SystemError> pathError(const std::string& path) = 0;

    virtual std::unique_ptr<ShellLink> createShellLink() = 0;

    // The program's data resource of that name (RCDATA), or nullopt when there is none.
    virtual std::optional<std::string> programResource(const std::string& name) = 0;

    // The version resource of an executable (32- or 64-bit PE) with the named string
    // values; nullopt when the file cannot be read or has no version resource.
    virtual std::optional<VersionResource> versionResource(const std::string& path,
                                                           const std::vector<std::string>& names) = 0;

    // Host path of a Windows-form path (identity on Windows).
    virtual std::string hostPath(const std::string& path) = 0;
    // Windows-form path of a host path (identity on Windows).
    virtual std::string windowsPath(const std::string& hostPath) = 0;

    // Machine and user.
    // The machine's local IPv4 address: the first of an interface that is up and not
    // the loopback, else "127.0.0.1".
    virtual std::string localAddress() = 0;
    virtual std::string userName() = 0;
    virtual std::string computerName() = 0;
    virtual std::string executablePath() = 0;   // Windows-form path of the running program

    // Machine-bound data protection. unprotect gives nullopt when the data is not
    // something protect made on this machine.
    virtual std::optional<std::string> protectData(const std::string& plain) = 0;
    virtual std::optional<std::string> unprotectData(const std::string& blob) = 0;
    // True when the data carries the protection's own header, whether or not it can
    // be unprotected here (protected on another machine, or damaged).
    virtual bool isProtectedData(const std::string& blob) = 0;

    // The current user's registry (HKEY_CURRENT_USER; on POSIX a per-user typed store).
    // Keys are paths below it with backslashes ("DORVENTA_ERP\frmVenda"); key and value
    // names ignore case and keep the case they were created with.
    // Opens the key, creating it and its parents when missing; false when it cannot.
    virtual bool registryCreateKey(const std::string& key) = 0;
    virtual bool registryKeyExists(const std::string& key) = 0;
    // nullopt when the key or the value does not exist.
    virtual std::optional<RegistryValue> registryRead(const std::string& key, const std::string& name) = 0;
    // Writes (replaces) the value, creating the key when missing; false on failure.
    virtual bool registryWrite(const std::string& key, const std::string& name, const RegistryValue& value) = 0;
    virtual std::vector<std::string> registryValueNames(const std::string& key) = 0;
    virtual std::vector<std::string> registrySubkeys(const std::string& key) = 0;
    // Removes the key with all it holds; true when it no longer exists.
    virtual bool registryDeleteTree(const std::string& key) = 0;
};

// The process-wide layer. Tests replace it with setCurrent and get the previous one back.
Platform& current();
std::unique_ptr<Platform> setCurrent(std::unique_ptr<Platform> p);

// Resources are supplied by the program (on POSIX there is no resource section);
// the provider answers a name with its bytes.
using ResourceProvider = std::function<std::optional<std::string>(const std::string& name)>;
void setResourceProvider(ResourceProvider provider);
std::optional<std::string> resourceFromProvider(const std::string& name);

// Keeps the process's memory out of core dumps and away from other processes of the
// same user (programs that hold secrets call it at start). Process-wide.
void protectProcessMemory();

// Write-behind for a file written from start to end: starts writing the range
// [offset, offset + length) of its cached data to the device, and waits until the
// range before it, from waitFrom, is written. Little unwritten data piles up, and
// the file's final flush finds little left. Only advice: durability still comes from
// that flush. fd is a C runtime file descriptor; false when it is not an open file.
// Windows has no such call (its cache manager writes behind on its own): there the
// descriptor is only checked.
bool writeBehind(int fd, std::int64_t waitFrom, std::int64_t offset, std::int64_t length);

// The native implementation of this build.
std::unique_ptr<Platform> createNative();

// Replaces the current layer for one scope.
class ScopedPlatform {
public:
    explicit ScopedPlatform(std::unique_ptr<Platform> p) : FPrevious(setCurrent(std::move(p))) {}
    ~ScopedPlatform() { setCurrent(std::move(FPrevious)); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    std::unique_ptr<Platform> FPrevious;
};

} // namespace platform
