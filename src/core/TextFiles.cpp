#include "TextFiles.h"

#include "Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <array>

namespace TextFiles {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encodeOne(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) out.append(encodeOne(ch.unicode()));
    return out;
}

QString fromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u <= 0x9F) {
            const char16_t c = kHigh[u - 0x80];
            out.append(QChar(c != 0 ? c : char16_t(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
    }
    return out;
}

QString listText(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

QStringList splitLines(const QString& text) {
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out << cur;
            cur.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty()) out << cur;
    return out;
}

void saveAnsiText(const QString& hostPath, const QString& text) {
    QSaveFile f(hostPath);
    const QByteArray data = toWindows1252(text);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2")
                                .arg(hostPath, f.errorString()));
}

void saveAnsiLines(const QString& hostPath, const QStringList& lines) {
    saveAnsiText(hostPath, listText(lines));
}

QString loadText(const QString& hostPath) {
    QFile f(hostPath);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2")
                              .arg(hostPath, f.errorString()));
    const QByteArray data = f.readAll();
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF") || data.startsWith("\xEF\xBB\xBF")) {
        auto enc = QStringConverter::encodingForData(data);
        QStringDecoder dec(enc.value_or(QStringConverter::Utf8));
        QString s = dec(data);
        if (!s.isEmpty() && s[0] == QChar(0xFEFF)) s.remove(0, 1);
        return s;
    }
    return fromWindows1252(data);
}

QStringList loadLines(const QString& hostPath) { return splitLines(loadText(hostPath)); }

} // namespace TextFiles
