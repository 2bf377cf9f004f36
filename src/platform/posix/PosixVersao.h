#pragma once
// Version resources of Windows executables read from the PE file itself: Linux has no
// call for them. The parser works on any bytes and never reads outside them.
#include "Platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace platform::posix {

// Reads `size` bytes at `offset` into `out`; false when they are not all there.
using ByteReader = std::function<bool(std::uint64_t offset, std::size_t size, unsigned char* out)>;

// The version resource (RT_VERSION, VS_VERSION_INFO) of a 32- or 64-bit PE image, with
// the named values of StringFileInfo\040904E4; nullopt when it is not a PE image, has
// no version resource or the resource cannot be reached.
std::optional<VersionResource> parseVersionResource(const ByteReader& read, const std::vector<std::string>& names);
std::optional<VersionResource> parseVersionResource(std::string_view image, const std::vector<std::string>& names);

} // namespace platform::posix
