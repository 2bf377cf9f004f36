// The current user's registry on POSIX: a folder per key under
// $XDG_CONFIG_HOME/dorventa/hkcu (default ~/.config). A key's folder is named after the
// key with its case folded (Windows compares key names without case), keeps the name as
// created in ".nome", and holds its values in ".valores", one per line:
//   TYPE <tab> NAME <tab> DATA      s text, d decimal number, b hex bytes
// with \\, \t, \n and \r escaped in names and texts. A write replaces the file under an
// flock of the key's folder, through a temporary file renamed over it.
#include "PosixPlatform.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform::posix {
namespace {

fs::path root() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (xdg && *xdg) base = xdg;
    else if (const char* h = std::getenv("HOME"); h && *h) base = fs::path(h) / ".config";
    else base = "/tmp";
    return base / "dorventa" / "hkcu";
}

// Case folding as the registry compares: ASCII and the Latin-1 letters (UTF-8 C3 80..9E).
std::string fold(const std::string& s) {
    std::string out = s;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < out.size()) {
            const auto d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

std::vector<std::string> components(const std::string& key) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : key + "\\") {
        if (c != '\\') { cur += c; continue; }
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
    }
    return out;
}

std::string folderName(const std::string& component) {
    std::string out;
    const std::string f = fold(component);
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '/' || c == '%' || (i == 0 && c == '.')) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

fs::path keyPath(const std::vector<std::string>& parts) {
    fs::path p = root();
    for (const auto& c : parts) p /= folderName(c);
    return p;
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) { out += s[i]; continue; }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct Entry {
    std::string name;
    RegistryValue value;
};

std::vector<Entry> readValues(const fs::path& dir) {
    std::vector<Entry> out;
    std::ifstream f(dir / ".valores", std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        const auto t1 = line.find('\t');
        const auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        Entry e;
        e.name = unescape(line.substr(t1 + 1, t2 - t1 - 1));
        const std::string data = line.substr(t2 + 1), type = line.substr(0, t1);
        if (type == "d") {
            e.value.type = RegistryType::DWord;
            e.value.number = static_cast<std::uint32_t>(std::strtoul(data.c_str(), nullptr, 10));
        } else if (type == "b") {
            e.value.type = RegistryType::Binary;
            for (std::size_t i = 0; i + 1 < data.size(); i += 2)
                e.value.data += static_cast<char>(std::stoi(data.substr(i, 2), nullptr, 16));
        } else {
            e.value.type = RegistryType::String;
            e.value.data = unescape(data);
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool writeValues(const fs::path& dir, const std::vector<Entry>& entries) {
    std::ostringstream out;
    for (const auto& e : entries) {
        if (e.value.type == RegistryType::DWord) {
            out << "d\t" << escape(e.name) << '\t' << e.value.number << '\n';
        } else if (e.value.type == RegistryType::Binary) {
            out << "b\t" << escape(e.name) << '\t';
            for (unsigned char c : e.value.data) {
                char buf[3];
                std::snprintf(buf, sizeof buf, "%02x", c);
                out << buf;
            }
            out << '\n';
        } else {
            out << "s\t" << escape(e.name) << '\t' << escape(e.value.data) << '\n';
        }
    }
    const fs::path tmp = dir / (".valores." + std::to_string(::getpid()));
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << out.str();
        f.flush();
        if (!f) return false;
    }
    std::error_code ec;
    fs::rename(tmp, dir / ".valores", ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// An flock on the key's folder for a read-modify-write.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir) : FFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (FFd >= 0) ::flock(FFd, LOCK_EX);
    }
    ~FolderLock() {
        if (FFd >= 0) ::close(FFd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool ok() const { return FFd >= 0; }

private:
    int FFd;
};

std::string displayName(const fs::path& dir) {
    std::ifstream f(dir / ".nome", std::ios::binary);
    std::string name;
    if (std::getline(f, name) && !name.empty()) return name;
    return dir.filename().string();
}

} // namespace

bool PosixPlatform::registryCreateKey(const std::string& key) {
    const auto parts = components(key);
    if (parts.empty()) return false;
    fs::path p = root();
    std::error_code ec;
    fs::create_directories(p, ec);
    for (const auto& c : parts) {
        p /= folderName(c);
        if (fs::is_directory(p, ec)) continue;
        if (!fs::create_directory(p, ec) && !fs::is_directory(p, ec)) return false;
        std::ofstream(p / ".nome", std::ios::binary) << c;
    }
    return true;
}

bool PosixPlatform::registryKeyExists(const std::string& key) {
    const auto parts = components(key);
    std::error_code ec;
    return !parts.empty() && fs::is_directory(keyPath(parts), ec);
}

std::optional<RegistryValue> PosixPlatform::registryRead(const std::string& key, const std::string& name) {
    const auto parts = components(key);
    if (parts.empty()) return std::nullopt;
    const std::string wanted = fold(name);
    for (auto& e : readValues(keyPath(parts)))
        if (fold(e.name) == wanted) return std::move(e.value);
    return std::nullopt;
}

bool PosixPlatform::registryWrite(const std::string& key, const std::string& name, const RegistryValue& value) {
    if (!registryCreateKey(key)) return false;
    const fs::path dir = keyPath(components(key));
    FolderLock lock(dir);
    if (!lock.ok()) return false;
    auto entries = readValues(dir);
    const std::string wanted = fold(name);
    bool replaced = false;
    for (auto& e : entries)
        if (fold(e.name) == wanted) {
            e.value = value;   // the name keeps the case it was created with
            replaced = true;
        }
    if (!replaced) entries.push_back({name, value});
    return writeValues(dir, entries);
}

std::vector<std::string> PosixPlatform::registryValueNames(const std::string& key) {
    std::vector<std::string> out;
    const auto parts = components(key);
    if (parts.empty()) return out;
    for (const auto& e : readValues(keyPath(parts))) out.push_back(e.name);
    return out;
}

std::vector<std::string> PosixPlatform::registrySubkeys(const std::string& key) {
    std::vector<std::string> out;
    const auto parts = components(key);
    const fs::path dir = parts.empty() ? root() : keyPath(parts);
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && it->path().filename().string()[0] != '.') out.push_back(displayName(it->path()));
    return out;
}

bool PosixPlatform::registryDeleteTree(const std::string& key) {
    const auto parts = components(key);
    if (parts.empty()) return false;   // never the whole store
    std::error_code ec;
    fs::remove_all(keyPath(parts), ec);
    return !fs::exists(keyPath(parts), ec);
}

} // namespace platform::posix
