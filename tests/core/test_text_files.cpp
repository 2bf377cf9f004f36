#include "Exceptions.h"
#include "ArquivoPerfil.h"
#include "LimiteTamanhoArquivo.h"
#include "TextFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <utility>

TEST(TextFiles, Windows1252RoundTrip) {
    const QString text = QStringLiteral("Instalação Compacta – “€” ÿ Œ");
    const QByteArray bytes = TextFiles::toWindows1252(text);
    EXPECT_EQ(bytes, QByteArray("Instala\xe7\xe3o Compacta \x96 \x93\x80\x94 \xff \x8c"));
    EXPECT_EQ(TextFiles::fromWindows1252(bytes), text);
    EXPECT_EQ(TextFiles::toWindows1252(QStringLiteral("日本")), QByteArray("??"));
}

// Every byte read comes back unchanged, the code page's five unassigned ones included
// (a UTF-8 "Á" is C3 81 read as two characters).
TEST(TextFiles, EveryByteReadIsWrittenBack) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    EXPECT_EQ(TextFiles::toWindows1252(TextFiles::fromWindows1252(all)), all);
    const QByteArray utf8 = QStringLiteral("ÁÍÏÐÝ São").toUtf8();
    EXPECT_EQ(TextFiles::toWindows1252(TextFiles::fromWindows1252(utf8)), utf8);
}

// Characters outside the code page get the nearest letter, as the system's best fit does.
TEST(TextFiles, NearestLetterOutsideTheCodePage) {
    const std::pair<const char*, const char*> casos[] = {
        {"Łódź", "L\xf3" "dz"}, {"Kraków – Gdańsk", "Krak\xf3w \x96 Gdansk"}, {"Đakovo ħ ı", "Dakovo h i"},
        {"Ｆｕｌｌ ﬁm", "Full fim"}, {"ŞĂȚ", "SAT"}, {"x−y", "x-y"}, {"😀!", "?!"}, {"Ω", "?"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(TextFiles::toWindows1252(QString::fromUtf8(texto)), QByteArray(esperado)) << texto;
}

TEST(TextFiles, ListTextEndsEveryLineWithCrLf) {
    EXPECT_EQ(TextFiles::listText({}), QString());
    EXPECT_EQ(TextFiles::listText({QString(), QStringLiteral("a")}), QStringLiteral("\r\na\r\n"));
    EXPECT_EQ(TextFiles::splitLines(QStringLiteral("a\r\nb\nc\rd\r\n")),
              (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(TextFiles::splitLines(QStringLiteral("\r\nx\r\n\r\n")), (QStringList{"", "x", ""}));
}

TEST(TextFiles, SavesAnsiLinesAndReadsThemBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instalacao.bat"));
    TextFiles::saveAnsiLines(path, {QStringLiteral("\"C:\\Dorventa\\7za.exe\" x"), QStringLiteral("ção")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"C:\\Dorventa\\7za.exe\" x\r\n\xe7\xe3o\r\n"));
    EXPECT_EQ(TextFiles::loadLines(path), (QStringList{"\"C:\\Dorventa\\7za.exe\" x", "ção"}));

    // UTF-16 with a byte-order mark is read as such.
    QFile u(dir.filePath(QStringLiteral("u16.ini")));
    ASSERT_TRUE(u.open(QIODevice::WriteOnly));
    u.write(QByteArray("\xff\xfe[\0A\0]\0\r\0\n\0\xe7\0", 14));
    u.close();
    EXPECT_EQ(TextFiles::loadText(u.fileName()), QStringLiteral("[A]\r\nç"));

    // Only the first U+FEFF is the byte-order mark; one after it is text.
    for (const QByteArray& bom : {QByteArray("\xff\xfe\xff\xfex\0", 6), QByteArray("\xfe\xff\xfe\xff\0x", 6),
                                  QByteArray("\xef\xbb\xbf\xef\xbb\xbfx")}) {
        ASSERT_TRUE(u.open(QIODevice::WriteOnly | QIODevice::Truncate));
        u.write(bom);
        u.close();
        EXPECT_EQ(TextFiles::loadText(u.fileName()), QString(QChar(0xFEFF)) + QLatin1Char('x')) << bom.toHex().constData();
    }
}

TEST(TextFiles, FailuresRaiseFileErrors) {
    EXPECT_THROW(TextFiles::saveAnsiLines(QStringLiteral("/nao/existe/x.bat"), {QStringLiteral("a")}), EFCreateError);
    EXPECT_THROW(TextFiles::loadText(QStringLiteral("/nao/existe/x.ini")), EFOpenError);
    try {
        TextFiles::loadText(QStringLiteral("/nao/existe/x.ini"));
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("/nao/existe/x.ini")));
    }
}

// The settings-file reader gives back what it read, a second U+FEFF after the mark included.
TEST(ArquivoPerfil, DevolveOQueLeu) {
    for (const QByteArray& bytes : {QByteArray("\xfe\xff\xfe\xff\xfe\xff\0\r\0\n", 10), QByteArray("\xff\xfe\xff\xfe[\0A\0]\0\r\0\n\0", 14),
                                    QByteArray("[A]\r\nk=\x81\x8d\r\n")})
        EXPECT_EQ(TArquivoPerfil::DeBytes(bytes).Bytes(), bytes) << bytes.toHex().constData();
}

// A writer stopped short by the device reports the system's reason (the file-size limit
// stands in for a full disk) and leaves the file it was replacing as it was.
TEST(TextFiles, ShortWritesGiveTheSystemsReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QEL.ini"));
    const QString grande = QStringLiteral("x=").append(QString(150000, QLatin1Char('y')));
    const std::pair<const char*, std::function<void()>> escritores[] = {
        {"saveAnsiText", [&] { TextFiles::saveAnsiText(path, grande); }},
        {"TArquivoPerfil", [&] {
             TArquivoPerfil a;
             a.Escrever(QStringLiteral("S"), QStringLiteral("x"), grande);
             a.Salvar(path);
         }},
    };
    for (const auto& [nome, escrever] : escritores) {
        TextFiles::saveAnsiText(path, QStringLiteral("antigo"));
        QString erro;
        try {
            TLimiteTamanhoArquivo limite(100000);
            escrever();
        } catch (const EFCreateError& e) {
            erro = e.Message();
        }
        EXPECT_TRUE(erro.endsWith(QString::fromLocal8Bit(std::strerror(EFBIG)))) << nome << ": " << erro.toStdString();
        EXPECT_EQ(TextFiles::loadText(path), QStringLiteral("antigo")) << nome;
    }
}
