// The PE resource section walked by hand: headers, the section holding the resource
// directory, the RT_VERSION / id 1 / first language leaf, then the VS_VERSIONINFO blocks.
#include "PosixPlatform.h"
#include "PosixVersao.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace platform::posix {
namespace {

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kVsVersionInfo = 1;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::size_t kFixedSize = 52;            // VS_FIXEDFILEINFO
constexpr std::size_t kMaxVersionData = 0xFFFF;   // wLength is 16-bit
constexpr std::uint32_t kMaxEntries = 0xFFFF * 2;

std::uint16_t u16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Section {
    std::uint32_t virtualAddress, rawSize, rawOffset;
};

class Image {
public:
    explicit Image(const ByteReader& read) : FRead(read) {}

    bool open() {
        unsigned char dos[64];
        if (!FRead(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
        const std::uint64_t pe = u32(dos + 0x3C);
        unsigned char file[24];
        if (!FRead(pe, sizeof file, file) || std::memcmp(file, "PE\0\0", 4) != 0) return false;
        const std::uint16_t sections = u16(file + 6);
        const std::uint16_t optionalSize = u16(file + 20);
        unsigned char opt[240] = {};
        const std::size_t optRead = std::min<std::size_t>(optionalSize, sizeof opt);
        if (optRead < 2 || !FRead(pe + 24, optRead, opt)) return false;
        std::size_t countAt, dirsAt;
        switch (u16(opt)) {
        case kMagicPe32: countAt = 92; dirsAt = 96; break;
        case kMagicPe32Plus: countAt = 108; dirsAt = 112; break;
        default: return false;
        }
        const std::size_t resourceAt = dirsAt + 2 * 8;   // data directory 2: resources
        if (optRead < resourceAt + 8 || u32(opt + countAt) <= 2) return false;
        FResourceRva = u32(opt + resourceAt);
        if (FResourceRva == 0) return false;
        const std::uint64_t table = pe + 24 + optionalSize;
        for (std::uint16_t i = 0; i < sections; ++i) {
            unsigned char s[40];
            if (!FRead(table + 40ull * i, sizeof s, s)) return false;
            FSections.push_back({u32(s + 12), u32(s + 16), u32(s + 20)});
        }
        return true;
    }

    // Bytes at a relative virtual address, when a section holds them in the file.
    bool readRva(std::uint64_t rva, std::size_t size, unsigned char* out) const {
        for (const Section& s : FSections) {
            if (rva < s.virtualAddress) continue;
            const std::uint64_t at = rva - s.virtualAddress;
            if (at > s.rawSize || size > s.rawSize - at) continue;
            return FRead(s.rawOffset + at, size, out);
        }
        return false;
    }

    // The entry of a resource directory (offset from the resource root) with that id,
    // or the first entry when id is nullopt; its OffsetToData.
    std::optional<std::uint32_t> entry(std::uint32_t directory, std::optional<std::uint32_t> id) const {
        unsigned char head[16];
        if (!readRva(FResourceRva + std::uint64_t{directory}, sizeof head, head)) return std::nullopt;
        const std::uint32_t named = u16(head + 12), ids = u16(head + 14);
        const std::uint32_t count = std::min(named + ids, kMaxEntries);
        for (std::uint32_t i = id ? named : 0; i < count; ++i) {
            unsigned char e[8];
            if (!readRva(FResourceRva + std::uint64_t{directory} + 16 + 8ull * i, sizeof e, e)) return std::nullopt;
            if (!id || (!(u32(e) & 0x80000000u) && u32(e) == *id)) return u32(e + 4);
        }
        return std::nullopt;
    }

    std::optional<std::string> versionData() const {
        const auto type = entry(0, kRtVersion);
        if (!type || !(*type & 0x80000000u)) return std::nullopt;
        const auto name = entry(*type & 0x7FFFFFFFu, kVsVersionInfo);
        if (!name || !(*name & 0x80000000u)) return std::nullopt;
        const auto language = entry(*name & 0x7FFFFFFFu, std::nullopt);
        if (!language || (*language & 0x80000000u)) return std::nullopt;
        unsigned char leaf[16];
        if (!readRva(FResourceRva + std::uint64_t{*language}, sizeof leaf, leaf)) return std::nullopt;
        const std::size_t size = std::min<std::size_t>(u32(leaf + 4), kMaxVersionData);
        std::string data(size, '\0');
        if (!readRva(u32(leaf), size, reinterpret_cast<unsigned char*>(data.data()))) return std::nullopt;
        return data;
    }

private:
    const ByteReader& FRead;
    std::uint32_t FResourceRva = 0;
    std::vector<Section> FSections;
};

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16LE text up to its terminating zero or the end; unpaired surrogates become U+FFFD.
std::string utf8(const unsigned char* p, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = u16(p + 2 * i);
        if (c == 0) break;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && u16(p + 2 * i + 2) >= 0xDC00 && u16(p + 2 * i + 2) < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u16(p + 2 * i + 2) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// One block of a version resource: wLength, wValueLength, wType, the key (UTF-16,
// zero-ended), padding, the value, padding, the children.
struct Block {
    const unsigned char* base = nullptr;
    std::size_t length = 0;   // within the parent
    std::string key;
    std::size_t valueAt = 0, valueBytes = 0, childrenAt = 0;
    bool text = false;
    std::uint16_t valueLength = 0;

    static std::optional<Block> at(const unsigned char* p, std::size_t available) {
        if (available < 6) return std::nullopt;
        Block b;
        b.base = p;
        b.length = std::min<std::size_t>(u16(p), available);
        if (b.length < 6) return std::nullopt;
        b.valueLength = u16(p + 2);
        b.text = u16(p + 4) == 1;
        std::size_t end = 6;
        while (end + 2 <= b.length && u16(p + end) != 0) end += 2;
        if (end + 2 > b.length) return std::nullopt;
        b.key = utf8(p + 6, (end - 6) / 2);
        b.valueAt = std::min(align4(end + 2), b.length);
        b.valueBytes = std::min<std::size_t>(b.text ? 2u * b.valueLength : b.valueLength, b.length - b.valueAt);
        b.childrenAt = std::min(align4(b.valueAt + b.valueBytes), b.length);
        return b;
    }

    std::optional<Block> child(const std::string& name) const {
        for (std::size_t at = childrenAt; at + 6 <= length;) {
            const auto c = Block::at(base + at, length - at);
            if (!c) return std::nullopt;
            if (sameName(c->key, name)) return c;
            at = align4(at + c->length);
        }
        return std::nullopt;
    }

    std::string textValue() const { return valueLength == 0 ? std::string() : utf8(base + valueAt, valueBytes / 2); }
};

std::optional<VersionResource> parseVersionInfo(const std::string& data, const std::vector<std::string>& names) {
    const auto root = Block::at(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    if (!root) return std::nullopt;
    VersionResource r;
    if (root->valueBytes >= kFixedSize && u32(root->base + root->valueAt) == kFixedSignature) {
        const unsigned char* f = root->base + root->valueAt;
        const auto four = [](std::uint32_t ms, std::uint32_t ls) {
            return std::array<std::uint16_t, 4>{static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms),
                                                static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls)};
        };
        r.fixed = FixedFileVersion{four(u32(f + 8), u32(f + 12)), four(u32(f + 16), u32(f + 20))};
    }
    if (const auto info = root->child("StringFileInfo")) {
        if (const auto table = info->child("040904E4")) {
            for (const std::string& name : names) {
                if (name.empty() || name.find('\\') != std::string::npos) continue;   // a value's name, not a path
                if (const auto value = table->child(name)) r.strings[name] = value->textValue();
            }
        }
    }
    return r;
}

} // namespace

std::optional<VersionResource> parseVersionResource(const ByteReader& read, const std::vector<std::string>& names) {
    Image image(read);
    if (!image.open()) return std::nullopt;
    const auto data = image.versionData();
    if (!data) return std::nullopt;
    return parseVersionInfo(*data, names);
}

std::optional<VersionResource> parseVersionResource(std::string_view bytes, const std::vector<std::string>& names) {
    const ByteReader read = [bytes](std::uint64_t offset, std::size_t size, unsigned char* out) {
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, size);
        return true;
    };
    return parseVersionResource(read, names);
}

std::optional<VersionResource> PosixPlatform::versionResource(const std::string& path,
                                                              const std::vector<std::string>& names) {
    if (pathError(path)) return std::nullopt;
    const int fd = ::open(hostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const ByteReader read = [fd](std::uint64_t offset, std::size_t size, unsigned char* out) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    auto r = parseVersionResource(read, names);
    ::close(fd);
    return r;
}

} // namespace platform::posix
