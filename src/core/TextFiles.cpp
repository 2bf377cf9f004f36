#include "TextFiles.h"

#include "Exceptions.h"
#include "WriteAll.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <array>
#include <utility>

namespace TextFiles {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a character of the code page, or -1. The five unassigned bytes come back
// from the reader as U+0081, U+008D, U+008F, U+0090 and U+009D and go out unchanged.
int encodeExact(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == 0 ? c == 0x80 + i : kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// Letters with no decomposition, as the system's best-fit mapping gives them.
constexpr std::pair<char32_t, char> kBestFit[] = {
    {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x0141, 'L'}, {0x0142, 'l'},
    {0x0166, 'T'}, {0x0167, 't'}, {0x0180, 'b'}, {0x0197, 'I'}, {0x01B5, 'Z'}, {0x01B6, 'z'}, {0x01E4, 'G'},
    {0x01E5, 'g'}, {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'}, {0x2015, '-'}, {0x2032, '\''}, {0x2035, '`'},
    {0x2212, '-'}, {0x2215, '/'}, {0x2216, '\\'}, {0x2217, '*'}, {0x2223, '|'}, {0x2236, ':'}, {0x223C, '~'},
};

// A character outside the code page: its compatibility decomposition without accents
// ("Ł" has none: a table), else '?'.
void encodeNearest(char32_t c, QByteArray& out) {
    for (const auto& [from, to] : kBestFit)
        if (from == c) {
            out.append(to);
            return;
        }
    const QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    QByteArray near;
    for (QChar ch : d) {
        if (ch.isMark()) continue;
        const int b = encodeExact(ch.unicode());
        if (b < 0 || ch.isHighSurrogate() || ch.isLowSurrogate()) {
            near.clear();
            break;
        }
        near.append(static_cast<char>(b));
    }
    out.append(near.isEmpty() ? QByteArray(1, '?') : near);
}

} // namespace

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]), ++i;
        const int b = encodeExact(c);
        if (b >= 0) out.append(static_cast<char>(b));
        else encodeNearest(c, out);
    }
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
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !Files::writeAll(f, data) || !f.commit())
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
        // the mark is removed below, once: a second U+FEFF is text
        QStringDecoder dec(enc.value_or(QStringConverter::Utf8), QStringConverter::Flag::ConvertInitialBom);
        QString s = dec(data);
        if (!s.isEmpty() && s[0] == QChar(0xFEFF)) s.remove(0, 1);
        return s;
    }
    return fromWindows1252(data);
}

QStringList loadLines(const QString& hostPath) { return splitLines(loadText(hostPath)); }

} // namespace TextFiles
