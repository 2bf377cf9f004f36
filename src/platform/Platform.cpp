#include "Platform.h"

#include <mutex>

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

} // namespace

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
