// The PE version-resource reader on arbitrary bytes: it never reads outside them, and
// what it finds comes back as valid UTF-8.
#include "PosixVersao.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
void Exigir(bool ok) {
    if (!ok) std::abort();
}

bool Utf8Valido(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view imagem(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> nomes = {"QelScript", "QelDesenvolvedor", "FileVersion"};
    const auto v = platform::posix::parseVersionResource(imagem, nomes);
    if (v) {
        for (const auto& [nome, valor] : v->strings) {
            Exigir(std::find(nomes.begin(), nomes.end(), nome) != nomes.end());
            Exigir(Utf8Valido(valor));
        }
    }
    return 0;
}
