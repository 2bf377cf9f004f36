// The platform layer on Windows: the shell, file, COM, resource, version, identity and
// data protection calls themselves. UTF-8 at the interface, UTF-16 (the W calls) inside.
#ifndef UNICODE
#define UNICODE
#endif
#include "Platform.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wincrypt.h>
#include <winver.h>
#include <tlhelp32.h>

#include <io.h>
#include <cctype>
#include <optional>
#include <cstring>
#include <utility>
#include <vector>

// werapi.h of mingw-w64 does not compile on its own; the one function used here:
extern "C" HRESULT WINAPI WerAddExcludedApplication(PCWSTR pwzExeName, BOOL bAllUsers);

namespace platform {
namespace win32 {
namespace {

std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string utf8(const wchar_t* w, std::size_t len) {
    if (len == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
    return s;
}

std::string withoutTrailingBackslash(std::string s) {
    while (s.size() > 3 && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
}

// COM on the calling thread for one scope, balanced when this scope started it.
class ComScope {
public:
    ComScope() : FResult(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(FResult)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT FResult;
};

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (FPtr) FPtr->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** put() { return &FPtr; }
    T* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }

private:
    T* FPtr = nullptr;
};

// Settings of the storage service: programs started here come from the bucket and
// must not inherit them. The process's own environment is what ShellExecuteEx hands
// down, so they are taken out for the start and put back after it.
class StorageSettingsHidden {
public:
    StorageSettingsHidden() {
        LPWCH block = GetEnvironmentStringsW();
        if (!block) return;
        for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
            const std::wstring entry = e;
            if (entry.rfind(L"DORVENTA_S3_", 0) != 0) continue;
            const std::size_t eq = entry.find(L'=');
            if (eq == std::wstring::npos) continue;
            FSaved.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
        }
        FreeEnvironmentStringsW(block);
        for (const auto& [name, value] : FSaved) SetEnvironmentVariableW(name.c_str(), nullptr);
    }
    ~StorageSettingsHidden() {
        for (auto& [name, value] : FSaved) {
            SetEnvironmentVariableW(name.c_str(), value.c_str());
            SecureZeroMemory(value.data(), value.size() * sizeof(wchar_t));
        }
    }
    StorageSettingsHidden(const StorageSettingsHidden&) = delete;
    StorageSettingsHidden& operator=(const StorageSettingsHidden&) = delete;

private:
    std::vector<std::pair<std::wstring, std::wstring>> FSaved;
};

class Win32Process : public Process {
public:
    explicit Win32Process(HANDLE h) : FHandle(h) {}
    ~Win32Process() override { CloseHandle(FHandle); }
    std::uint32_t exitCode() override {
        DWORD code = kStillActive;
        if (!GetExitCodeProcess(FHandle, &code)) return kStillActive;
        return code;
    }
    bool waitFor(int timeoutMs) override {
        return WaitForSingleObject(FHandle, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
    }

private:
    HANDLE FHandle;
};

class Win32ShellLink : public ShellLink {
public:
    explicit Win32ShellLink(Platform& p) : FPlatform(p) {}
    void setDescription(const std::string& t) override { FDescription = wide(t); }
    void setPath(const std::string& t) override { FPath = wide(t); }
    void setArguments(const std::string& a) override { FArgs = wide(a); }
    void setWorkingDirectory(const std::string& f) override { FWorkDir = wide(f); }
    bool save(const std::string& linkPath) override {
        if (FPlatform.pathError(linkPath)) return false;
        ComScope com;
        ComPtr<IShellLinkW> link;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(link.put()))))
            return false;
        link->SetDescription(FDescription.c_str());
        link->SetPath(FPath.c_str());
        link->SetArguments(FArgs.c_str());
        link->SetWorkingDirectory(FWorkDir.c_str());
        ComPtr<IPersistFile> file;
        if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put())))) return false;
        return SUCCEEDED(file->Save(wide(linkPath).c_str(), FALSE));
    }

private:
    Platform& FPlatform;
    std::wstring FDescription, FPath, FArgs, FWorkDir;
};

// The system's own text for an error code.
SystemError systemError(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message = n ? utf8(text, n) : std::string();
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return SystemError{code, message};
}

// The header of every blob CryptProtectData makes: version 1, then the provider's GUID,
// {df9d8cd0-1501-11d1-8c7a-00c04fc297eb} on Windows; Wine writes its own marker there.
constexpr unsigned char kDpapiVersion[] = {0x01, 0x00, 0x00, 0x00};
constexpr unsigned char kDpapiProviders[][16] = {
    {0xD0, 0x8C, 0x9D, 0xDF, 0x01, 0x15, 0xD1, 0x11, 0x8C, 0x7A, 0x00, 0xC0, 0x4F, 0xC2, 0x97, 0xEB},
    {'W', 'i', 'n', 'e', ' ', 'C', 'r', 'y', 'p', 't', '3', '2', ' ', 'o', 'k', 0}};

class Win32Platform : public Platform {
public:
    std::optional<std::string> specialFolder(SpecialFolder kind) override {
        const KNOWNFOLDERID& id = kind == SpecialFolder::Desktop ? FOLDERID_Desktop : FOLDERID_Windows;
        PWSTR path = nullptr;
        const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
        std::optional<std::string> r;
        if (SUCCEEDED(hr) && path) r = withoutTrailingBackslash(utf8(path, std::wcslen(path)));
        CoTaskMemFree(path);
        return r;
    }

    std::uint16_t nativeProcessorArchitecture() override {
        SYSTEM_INFO si{};
        GetNativeSystemInfo(&si);
        return si.wProcessorArchitecture;
    }

    std::unique_ptr<Process> shellExecute(const std::string& file, const std::string& parameters) override {
        if (refused(file)) return nullptr;
        const std::wstring f = wide(file), p = wide(parameters);
        SHELLEXECUTEINFOW sei{};
        sei.cbSize = sizeof sei;
        sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        sei.lpFile = f.c_str();
        sei.lpParameters = p.empty() ? nullptr : p.c_str();
        sei.nShow = SW_SHOWMINIMIZED;
        BOOL ok = FALSE;
        {
            StorageSettingsHidden hidden;
            ok = ShellExecuteExW(&sei);
        }
        if (!ok || !sei.hProcess) return nullptr;
        return std::make_unique<Win32Process>(sei.hProcess);
    }

    bool shellExecuteNoWait(const std::string& verb, const std::string& file) override {
        StorageSettingsHidden hidden;
        const auto r = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, wide(verb).c_str(), wide(file).c_str(), nullptr, nullptr, SW_HIDE));
        return r > 32;
    }

    bool shellOpen(const std::string& file, int showCommand, bool keepStorageSettings) override {
        std::optional<StorageSettingsHidden> hidden;
        if (!keepStorageSettings) hidden.emplace();
        const auto r = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, nullptr, wide(file).c_str(), nullptr, nullptr, showCommand));
        return r > 32;
    }

    std::vector<ProcessEntry> processes() override {
        std::vector<ProcessEntry> out;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return out;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            out.push_back(ProcessEntry{entry.th32ProcessID, utf8(entry.szExeFile, std::wcslen(entry.szExeFile))});
        CloseHandle(snapshot);
        return out;
    }

    bool terminateProcess(std::uint32_t pid) override {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
        if (!process) return false;
        const bool ok = TerminateProcess(process, 0) != 0;
        CloseHandle(process);
        return ok;
    }

    bool trimWorkingSet() override {
        return SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)) != 0;
    }

    bool keyIsDown(std::uint16_t virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

    std::vector<std::string> enumerate(const std::string& key, bool subkeys) {
        std::vector<std::string> out;
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return out;
        wchar_t name[16384];
        for (DWORD i = 0;; ++i) {
            DWORD len = 16384;
            const LSTATUS r = subkeys ? RegEnumKeyExW(h, i, name, &len, nullptr, nullptr, nullptr, nullptr)
                                      : RegEnumValueW(h, i, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (r != ERROR_SUCCESS) break;
            out.push_back(utf8(name, len));
        }
        RegCloseKey(h);
        return out;
    }

    // Windows refuses some of these names and silently drops trailing dots and blanks
    // from others; both sides of the layer refuse them all.
    bool refused(const std::string& path) {
        const auto e = pathError(path);
        if (e) SetLastError(e->code);
        return e.has_value();
    }

    bool fileExists(const std::string& path) override {
        if (refused(path)) return false;
        const DWORD a = GetFileAttributesW(wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool directoryExists(const std::string& path) override {
        if (refused(path)) return false;
        const DWORD a = GetFileAttributesW(wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool deleteFile(const std::string& path) override { return !refused(path) && DeleteFileW(wide(path).c_str()) != 0; }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override {
        if (refused(from) || refused(to)) return false;
        return CopyFileW(wide(from).c_str(), wide(to).c_str(), failIfExists ? TRUE : FALSE) != 0;
    }
    bool createDirectory(const std::string& path) override {
        return !refused(path) && CreateDirectoryW(wide(path).c_str(), nullptr) != 0;
    }
    bool forceDirectories(const std::string& path) override {
        const std::string p = withoutTrailingBackslash(path);
        if (p.empty() || refused(p)) return false;
        if (directoryExists(p)) return true;
        const std::size_t cut = p.find_last_of("\\/");
        if (cut != std::string::npos && cut > 0) {
            const std::string parent = p.substr(0, cut + (cut == 2 && p[1] == ':' ? 1 : 0));
            if (parent != p && !forceDirectories(parent)) return false;
        }
        return CreateDirectoryW(wide(p).c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
    }
    bool removeDirectory(const std::string& path) override {
        return !refused(path) && RemoveDirectoryW(wide(path).c_str()) != 0;
    }

    std::vector<DirEntry> listDirectory(const std::string& path) override {
        std::vector<DirEntry> out;
        if (refused(path)) return out;
        std::string pattern = path;
        if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
        pattern += '*';
        WIN32_FIND_DATAW fd{};
        HANDLE h = FindFirstFileW(wide(pattern).c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            if (std::wcscmp(fd.cFileName, L".") == 0 || std::wcscmp(fd.cFileName, L"..") == 0) continue;
            DirEntry e;
            e.name = utf8(fd.cFileName, std::wcslen(fd.cFileName));
            e.isDirectory = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            e.isHidden = (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
            e.isReadOnly = (fd.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
            e.size = (static_cast<std::uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
            out.push_back(std::move(e));
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return out;
    }

    std::optional<SystemError> pathError(const std::string& path) override {
        std::string rest = path;
        if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
            const wchar_t root[] = {static_cast<wchar_t>(path[0]), L':', L'\\', L'\0'};
            if (GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) return systemError(ERROR_PATH_NOT_FOUND);
            rest = path.substr(2);
        } else if (path.rfind("\\\\", 0) == 0) {
            return std::nullopt;   // a share: the server judges its names
        }
        std::size_t start = 0;
        while (start <= rest.size()) {
            std::size_t end = rest.find_first_of("\\/", start);
            if (end == std::string::npos) end = rest.size();
            const std::string part = rest.substr(start, end - start);
            if (!part.empty() && part != "." && part != ".." && !isValidWindowsName(part))
                return systemError(ERROR_INVALID_NAME);
            start = end + 1;
        }
        return std::nullopt;
    }

    std::unique_ptr<ShellLink> createShellLink() override { return std::make_unique<Win32ShellLink>(*this); }

    std::optional<std::string> programResource(const std::string& name) override {
        HRSRC res = FindResourceW(nullptr, wide(name).c_str(), MAKEINTRESOURCEW(10));   // RT_RCDATA
        if (!res) return resourceFromProvider(name);
        HGLOBAL data = LoadResource(nullptr, res);
        const void* bytes = data ? LockResource(data) : nullptr;
        if (!bytes) return std::nullopt;
        return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, res));
    }

    std::optional<VersionResource> versionResource(const std::string& path,
                                                   const std::vector<std::string>& names) override {
        if (refused(path)) return std::nullopt;
        const std::wstring file = wide(path);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
        if (size == 0) return std::nullopt;
        std::vector<unsigned char> data(size);
        if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return std::nullopt;
        VersionResource r;
        void* value = nullptr;
        UINT length = 0;
        if (VerQueryValueW(data.data(), L"\\", &value, &length) && value && length >= sizeof(VS_FIXEDFILEINFO)) {
            const auto* f = static_cast<const VS_FIXEDFILEINFO*>(value);
            if (f->dwSignature == 0xFEEF04BD)
                r.fixed = FixedFileVersion{
                    {HIWORD(f->dwFileVersionMS), LOWORD(f->dwFileVersionMS), HIWORD(f->dwFileVersionLS),
                     LOWORD(f->dwFileVersionLS)},
                    {HIWORD(f->dwProductVersionMS), LOWORD(f->dwProductVersionMS), HIWORD(f->dwProductVersionLS),
                     LOWORD(f->dwProductVersionLS)}};
        }
        for (const std::string& name : names) {
            if (name.empty() || name.find('\\') != std::string::npos) continue;   // a value's name, not a path
            const std::wstring query = L"\\StringFileInfo\\040904E4\\" + wide(name);
            if (!VerQueryValueW(data.data(), query.c_str(), &value, &length) || !value) continue;
            const auto* text = static_cast<const wchar_t*>(value);
            std::size_t chars = 0;
            while (chars < length && text[chars] != L'\0') ++chars;
            r.strings[name] = utf8(text, chars);
        }
        return r;
    }

    std::string hostPath(const std::string& path) override { return path; }
    std::string windowsPath(const std::string& hostPath) override { return hostPath; }

    std::string localAddress() override {
        ULONG size = 16384;
        std::vector<unsigned char> buf(size);
        auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data());
        ULONG r = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                       nullptr, list, &size);
        if (r == ERROR_BUFFER_OVERFLOW) {
            buf.resize(size);
            list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buf.data());
            r = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                     nullptr, list, &size);
        }
        if (r != NO_ERROR) return "127.0.0.1";
        for (const IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
            if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
            for (const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress; u; u = u->Next) {
                const auto* in = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
                if (in->sin_family != AF_INET) continue;
                const unsigned char* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
                if (b[0] == 127) continue;
                return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                       std::to_string(b[3]);
            }
        }
        return "127.0.0.1";
    }

    std::string userName() override {
        wchar_t buf[257];
        DWORD n = 257;
        if (!GetUserNameW(buf, &n) || n == 0) return {};
        return utf8(buf, n - 1);   // n counts the terminating zero
    }
    std::string computerName() override {
        wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
        DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
        if (!GetComputerNameW(buf, &n)) return {};
        return utf8(buf, n);
    }
    std::string executablePath() override {
        std::wstring buf(MAX_PATH, L'\0');
        for (;;) {
            const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
            if (n == 0) return {};
            if (n < buf.size()) return utf8(buf.data(), n);
            buf.resize(buf.size() * 2);
        }
    }

    std::optional<std::string> protectData(const std::string& plain) override {
        DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                              CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        std::string r(reinterpret_cast<const char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return r;
    }
    std::optional<std::string> unprotectData(const std::string& blob) override {
        DATA_BLOB in{static_cast<DWORD>(blob.size()), reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()))};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        std::string r(reinterpret_cast<const char*>(out.pbData), out.cbData);
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        return r;
    }
    bool registryCreateKey(const std::string& key) override {
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    bool registryKeyExists(const std::string& key) override {
        HKEY h = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
        RegCloseKey(h);
        return true;
    }
    std::optional<RegistryValue> registryRead(const std::string& key, const std::string& name) override {
        const std::wstring k = wide(key), n = wide(name);
        DWORD type = 0, size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::string bytes(size, '\0');
        if (RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, bytes.data(),
                         &size) != ERROR_SUCCESS)
            return std::nullopt;
        bytes.resize(size);
        RegistryValue v;
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            v.type = RegistryType::DWord;
            std::memcpy(&v.number, bytes.data(), sizeof(DWORD));
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            v.type = RegistryType::String;
            std::size_t chars = size / sizeof(wchar_t);
            const auto* w = reinterpret_cast<const wchar_t*>(bytes.data());
            while (chars > 0 && w[chars - 1] == L'\0') --chars;
            v.data = utf8(w, chars);
        } else {
            v.type = RegistryType::Binary;
            v.data = bytes;
        }
        return v;
    }
    bool registryWrite(const std::string& key, const std::string& name, const RegistryValue& value) override {
        HKEY h = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) !=
            ERROR_SUCCESS)
            return false;
        LSTATUS r;
        const std::wstring n = wide(name);
        if (value.type == RegistryType::DWord) {
            const DWORD d = value.number;
            r = RegSetValueExW(h, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
        } else if (value.type == RegistryType::String) {
            const std::wstring t = wide(value.data);
            r = RegSetValueExW(h, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(t.c_str()),
                               static_cast<DWORD>((t.size() + 1) * sizeof(wchar_t)));
        } else {
            r = RegSetValueExW(h, n.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data.data()),
                               static_cast<DWORD>(value.data.size()));
        }
        RegCloseKey(h);
        return r == ERROR_SUCCESS;
    }
    std::vector<std::string> registryValueNames(const std::string& key) override { return enumerate(key, false); }
    std::vector<std::string> registrySubkeys(const std::string& key) override { return enumerate(key, true); }
    bool registryDeleteTree(const std::string& key) override {
        const std::wstring k = wide(key);
        if (k.empty()) return false;   // never the whole hive
        const LSTATUS r = RegDeleteTreeW(HKEY_CURRENT_USER, k.c_str());
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return false;
        RegDeleteKeyW(HKEY_CURRENT_USER, k.c_str());
        return !registryKeyExists(key);
    }

    bool isProtectedData(const std::string& blob) override {
        if (blob.size() < 20 || std::memcmp(blob.data(), kDpapiVersion, 4) != 0) return false;
        for (const auto& provider : kDpapiProviders)
            if (std::memcmp(blob.data() + 4, provider, 16) == 0) return true;
        return false;
    }
};

} // namespace
} // namespace win32

std::unique_ptr<Platform> createNative() { return std::make_unique<win32::Win32Platform>(); }

bool writeBehind(int fd, std::int64_t, std::int64_t, std::int64_t) {
    if (fd < 0) return false;
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK;
}

void protectProcessMemory() {
    // no crash box and no crash report (with its memory dump) for this program
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (n > 0 && n < MAX_PATH) WerAddExcludedApplication(exe, FALSE);
}

} // namespace platform
