#pragma once
// POSIX side of the platform layer: Windows-form paths mapped the way Wine maps
// them, Windows programs and batch files started through Wine, shell links
// written as freedesktop launchers.
#include "Platform.h"

namespace platform::posix {

// The Wine prefix: $WINEPREFIX, or ~/.wine.
std::string winePrefix();
// Splits a Windows command-line text into arguments (blanks separate, double quotes group).
std::vector<std::string> splitCommandLine(const std::string& text);
// Full path of a program found on PATH, or empty.
std::string findOnPath(const std::string& program);
// Starts the argument vector; the storage settings (DORVENTA_S3_*) stay with this
// process unless keepStorageSettings. The process id, or -1 when it cannot start.
int spawnProgram(const std::vector<std::string>& argv, bool keepStorageSettings);

class PosixPlatform : public Platform {
public:
    std::optional<std::string> specialFolder(SpecialFolder kind) override;
    std::uint16_t nativeProcessorArchitecture() override;
    std::unique_ptr<Process> shellExecute(const std::string& file, const std::string& parameters) override;
    bool shellExecuteNoWait(const std::string& verb, const std::string& file) override;
    bool shellOpen(const std::string& file, int showCommand, bool keepStorageSettings) override;
    // Processes: PosixProcessos.cpp
    std::vector<ProcessEntry> processes() override;
    bool terminateProcess(std::uint32_t pid) override;
    bool trimWorkingSet() override;
    // X11 key map: PosixTeclado.cpp
    bool keyIsDown(std::uint16_t virtualKey) override;
    bool fileExists(const std::string& path) override;
    bool directoryExists(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool createDirectory(const std::string& path) override;
    bool forceDirectories(const std::string& path) override;
    bool removeDirectory(const std::string& path) override;
    std::vector<DirEntry> listDirectory(const std::string& path) override;
    std::optional<SystemError> pathError(const std::string& path) override;
    std::unique_ptr<ShellLink> createShellLink() override;
    std::optional<std::string> programResource(const std::string& name) override;
    // Version resources: PosixVersao.cpp
    std::optional<VersionResource> versionResource(const std::string& path,
                                                   const std::vector<std::string>& names) override;
    std::string hostPath(const std::string& path) override;
    std::string windowsPath(const std::string& hostPath) override;
    std::string localAddress() override;
    std::string userName() override;
    std::string computerName() override;
    std::string executablePath() override;
    std::optional<std::string> protectData(const std::string& plain) override;
    std::optional<std::string> unprotectData(const std::string& blob) override;
    bool isProtectedData(const std::string& blob) override;
    // The registry: PosixRegistry.cpp
    bool registryCreateKey(const std::string& key) override;
    bool registryKeyExists(const std::string& key) override;
    std::optional<RegistryValue> registryRead(const std::string& key, const std::string& name) override;
    bool registryWrite(const std::string& key, const std::string& name, const RegistryValue& value) override;
    std::vector<std::string> registryValueNames(const std::string& key) override;
    std::vector<std::string> registrySubkeys(const std::string& key) override;
    bool registryDeleteTree(const std::string& key) override;

    // The argument vector that starts a file the way the shell's default action
    // would, or empty when it cannot be started (missing file, no Wine, not executable).
    std::vector<std::string> commandFor(const std::string& file, const std::string& parameters);
};

} // namespace platform::posix
