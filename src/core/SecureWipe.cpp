#include "SecureWipe.h"

void secureWipe(void* data, std::size_t size) noexcept {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

void secureWipe(QByteArray& b) noexcept {
    if (!b.isEmpty()) secureWipe(b.data(), static_cast<std::size_t>(b.size()));
    b.clear();
}

void secureWipe(QString& s) noexcept {
    if (!s.isEmpty()) secureWipe(s.data(), static_cast<std::size_t>(s.size()) * sizeof(QChar));
    s.clear();
}

void secureWipe(std::string& s) noexcept {
    if (!s.empty()) secureWipe(s.data(), s.size());
    s.clear();
}
