#pragma once
// Overwrites a secret's bytes before its buffer is freed (the compiler may not drop
// the writes), then empties the holder. A shared buffer is detached first, so only
// this holder's copy is wiped.
#include <QByteArray>
#include <QString>

#include <string>

void secureWipe(void* data, std::size_t size) noexcept;
void secureWipe(QByteArray& b) noexcept;
void secureWipe(QString& s) noexcept;
void secureWipe(std::string& s) noexcept;
