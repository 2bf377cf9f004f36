#include "Platform.h"

#include <array>
#include <cctype>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Platform>& slot() {
    static std::unique_ptr<Platform> p;
    return p;
}

ResourceProvider& provider() {
    static ResourceProvider p;
    return p;
}

bool isDeviceName(std::string base) {
    // The device is the part before the first dot, trailing blanks ignored.
    base = base.substr(0, base.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (auto d : kFixed)
        if (base == d) return true;
    if (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0) return false;
    const std::string_view digit = std::string_view(base).substr(3);
    if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
    // Superscript one, two and three (UTF-8) count as digits too.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

} // namespace

bool isValidWindowsName(const std::string& name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
    }
    return !isDeviceName(name);
}

Platform& current() {
    std::lock_guard g(lock());
    auto& p = slot();
    if (!p) p = createNative();
    return *p;
}

std::unique_ptr<Platform> setCurrent(std::unique_ptr<Platform> p) {
    std::lock_guard g(lock());
    auto previous = std::move(slot());
    slot() = std::move(p);
    return previous;
}

void setResourceProvider(ResourceProvider p) {
    std::lock_guard g(lock());
    provider() = std::move(p);
}

std::optional<std::string> resourceFromProvider(const std::string& name) {
    ResourceProvider p;
    {
        std::lock_guard g(lock());
        p = provider();
    }
    if (!p) return std::nullopt;
    return p(name);
}

} // namespace platform
