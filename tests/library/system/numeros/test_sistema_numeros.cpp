// TSistema: rounding, check digits and barcodes, conversions, conditionals and the
// text scramblers. Expected values are worked out by hand from each rule; the exact
// binary value of a literal is noted where the rule depends on it.
#include "uTSistema.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <cmath>
#include <iomanip>
#include <limits>

namespace {

// ---------------------------------------------------------------- Arredondar

struct CasoArredondar {
    double valor;
    const char* mascara;
    double esperado;
};

TEST(Arredondar, RoundsTheEighteenDigitDecimalHalfAwayFromZero) {
    const CasoArredondar casos[] = {
        // binary value below the tie, visible within 18 digits: rounds down
        {2.675, "0.00", 2.67},       // 2.67499999999999982
        {1.005, "0.00", 1.00},       // 1.00499999999999989
        {0.285, "0.00", 0.28},       // 0.284999999999999976
        {1.15, "0.0", 1.1},          // 1.14999999999999991
        {1.255, "0.00", 1.25},       // 1.25499999999999989
        {-2.675, "0.00", -2.67},
        {0.155, "0.00", 0.15},       // 0.154999999999999999 (17 digits would reach the tie)
        {0.995, "0.00", 0.99},       // 0.994999999999999996
        // the exact binary value is below the tie, its 18 digits are not: 1000.00499999999999545...
        {1000.005, "0.00", 1000.01},  // 1000.00500000000000
        {-1000.005, "0.00", -1000.01},
        // above the tie within 18 digits
        {12.345, "#.##", 12.35},     // 12.3450000000000001
        {123456789012.345, "0.00", 123456789012.35},
        // exact ties go away from zero
        {0.125, "0.00", 0.13},
        {-0.125, "0.00", -0.13},
        {2.5, "0", 3.0},
        {-2.5, "0", -3.0},
        {0.49999999999999994, "0", 0.0},  // 0.499999999999999944
        // optional places, separators that still read back, sections
        {2.5, "0.##", 2.5},
        {2.004, "0.##", 2.0},
        {0.5, "#.00", 0.5},           // ",50"
        {1234.5678, "0.000", 1234.568},
        {999.994, "#,##0.00", 999.99},
        {-0.001, "0.00", 0.0},
        {-1.256, "0.00;-0.0", -1.3},
        {-1.25, "0.00;0.00", 1.25},   // the negative section carries no sign of its own
        {0.001, "0.00;-0.00;0", 0.0},
        // scientific notation: as many significant digits as placeholders
        {1234.5, "0.00E+00", 1230.0},    // "1,23E+03"
        {0.000123456, "0.00E+00", 0.000123},
        {9.996, "0.00E+00", 10.0},       // "1,00E+01"
        {12345, "00.0E+0", 12300.0},     // "12,3E+3"
        {-98765, "0.0E-0", -99000.0},    // "-9,9E4"
        {0.0, "0.00E+00", 0.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " \"" << c.mascara << '"');
        EXPECT_EQ(TSistema::Arredondar(c.valor, QString::fromLatin1(c.mascara)), c.esperado);
    }
}

TEST(Arredondar, TextThatDoesNotReadBackIsAConversionError) {
    const std::pair<double, const char*> casos[] = {
        {1234.5, "#,##0.00"},    // "1.234,50"
        {999.995, "#,##0.00"},   // rounds up into the thousands: "1.000,00"
        {-1000, "#,##0"},
        {1.5, "R$ 0.00"},
        {1.5, "0.00%"},
    };
    for (const auto& [valor, mascara] : casos) {
        SCOPED_TRACE(mascara);
        EXPECT_THROW(TSistema::Arredondar(valor, QString::fromLatin1(mascara)), EConvertError);
    }
    try {
        TSistema::Arredondar(1234.5, QStringLiteral("#,##0.00"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'1.234,50' is not a valid floating point value"));
    }
}

// ---------------------------------------------------------------- ArredondarABNT

TEST(ArredondarABNT, RoundsTheDecimalDigitsByNbr5891) {
    const std::pair<double, double> casos[] = {
        {2.345, 2.34},    // 5 then zeros, even digit stays
        {2.355, 2.36},    // 5 then zeros, odd digit goes up
        {2.3451, 2.35},   // 5 then a non-zero digit
        {2.675, 2.68},    // decimal 2.675, not its binary 2.67499999...
        {1.005, 1.00},
        {0.285, 0.28},
        {1.135, 1.14},
        {1.145, 1.14},
        {0.015, 0.02},
        {0.005, 0.00},
        {0.995, 1.00},
        {9.995, 10.00},
        {123456.785, 123456.78},
        {2.346, 2.35},
        {2.344, 2.34},
        {2.3449999, 2.34},
        {1.15, 1.15},
        // digits below 0.00001 count as zeros
        {2.345000001, 2.34},
        {2.34501, 2.35},
        // binary noise from arithmetic: 3.5250000000000004 is 3.525
        {2.35 * 1.5, 3.52},
        {3 * 1.15, 3.45},
        // by magnitude, sign kept
        {-2.675, -2.68},
        {-2.345, -2.34},
        {-0.285, -0.28},
        {-2.3451, -2.35},
        {0.0, 0.0},
    };
    for (const auto& [valor, esperado] : casos) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << valor);
        EXPECT_EQ(TSistema::ArredondarABNT(valor), esperado);
    }
    EXPECT_FALSE(std::signbit(TSistema::ArredondarABNT(-0.001)));
}

// ---------------------------------------------------------------- Truncar

TEST(Truncar, CutsCentsOfTheBinaryProduct) {
    const std::pair<double, std::int64_t> casos[] = {
        {1.15, 11400},    // 1.15 * 100 = 114.99999999999999
        {1.25, 12500},
        {0.29, 2800},     // 28.999999999999996
        {0.57, 5600},     // 56.99999999999999
        {4.35, 43400},    // 434.99999999999994
        {19.99, 199800},  // 1998.9999999999998
        {1.005, 10000},   // 100.49999999999999
        {2.675, 26700},   // 267.5
        {-1.15, -11400},  // towards zero
        {-0.29, -2800},
        {-0.001, 0},
        {0.0, 0},
        {123456789.99, 1234567899900},
        {9.2e14, 9200000000000000000},
    };
    for (const auto& [valor, dezMilesimos] : casos) {
        SCOPED_TRACE(testing::Message() << valor);
        EXPECT_EQ(TSistema::Truncar(valor).Scaled(), dezMilesimos);
    }
    EXPECT_THROW(TSistema::Truncar(1e15), Exception);
    EXPECT_THROW(TSistema::Truncar(-1e15), Exception);
    EXPECT_THROW(TSistema::Truncar(std::numeric_limits<double>::quiet_NaN()), Exception);
}

// ---------------------------------------------------------------- barcodes

// Barcodes printed on real products and books.
const char* const kEan13Reais[] = {
    "4006381333931", "5901234123457", "9780306406157", "9780131103627", "9780201633610", "5449000000996",
    "7894900011517", "7891000100103", "3017620422003", "8076800195057", "7622210449283",
};
const char* const kEan8Reais[] = {"96385074", "73513537", "40170725", "55123457"};

TEST(GerarDigitoEan13, MatchesRealBarcodes) {
    for (const char* codigo : kEan13Reais) {
        SCOPED_TRACE(codigo);
        const QString c = QString::fromLatin1(codigo);
        const int esperado = c.back().digitValue();
        EXPECT_EQ(TSistema::GerarDigitoEan13(c.left(12)), esperado);
        EXPECT_EQ(TSistema::GerarDigitoEan13(c), esperado);   // the 13th character is ignored
    }
    EXPECT_EQ(TSistema::GerarDigitoEan13(QStringLiteral("789300000015X")), 5);
}

TEST(GerarDigitoEan13, NonDigitOrShortCodeIsAConversionError) {
    for (const char* codigo : {"7891000A0010", "78910001001", "", " 89100010010", "7891000100-1"}) {
        SCOPED_TRACE(codigo);
        EXPECT_THROW(TSistema::GerarDigitoEan13(QString::fromLatin1(codigo)), EConvertError);
    }
}

TEST(GerarGtin13, PrefixPaddedIdAndCheckDigit) {
    const std::tuple<const char*, const char*, const char*> casos[] = {
        {"15", "7893", "7893000000155"},         // weighted sum 65
        {"123456789", "7893", "7893123456785"},  // the id is cut to its first 8 characters
        {"", "7893", "7893000000001"},
        {"00100310", "7891", "7891001003106"},   // weighted sum 54
    };
    for (const auto& [id, inicio, esperado] : casos) {
        EXPECT_EQ(TSistema::GerarGtin13(QString::fromLatin1(id), QString::fromLatin1(inicio)),
                  QString::fromLatin1(esperado));
    }
    EXPECT_THROW(TSistema::GerarGtin13(QStringLiteral("15"), QStringLiteral("789")), EConvertError);
    EXPECT_THROW(TSistema::GerarGtin13(QStringLiteral("1A"), QStringLiteral("7893")), EConvertError);
}

TEST(CalcularDv, BuildsGtin8) {
    const std::pair<const char*, const char*> casos[] = {
        {"123", "70001235"},
        {"3", "70000030"},   // sum 30: digit 0
        {"", "70000009"},
        {"999999", "79999991"},
        {"000123", "70001235"},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(TSistema::CalcularDv(QString::fromLatin1(codigo)), QString::fromLatin1(esperado)) << codigo;
    for (const char* real : kEan8Reais) {
        const QString c = QString::fromLatin1(real);
        EXPECT_EQ(TSistema::CalcularDv(c.left(7)), c);
    }
}

TEST(CalcularDv, Errors) {
    try {
        TSistema::CalcularDv(QStringLiteral("12345678"));
        FAIL();
    } catch (const EConvertError&) {
        FAIL() << "not a conversion error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Id de Produto maior que o padrao de gerador de codigo de barras, verifique!"));
    }
    EXPECT_THROW(TSistema::CalcularDv(QStringLiteral("12a")), EConvertError);
    EXPECT_THROW(TSistema::CalcularDv(QStringLiteral("963850X")), EConvertError);
}

// ---------------------------------------------------------------- conversions

TEST(HexadecialParaCor, RedInTheLowestByte) {
    const std::pair<const char*, TSistema::TColor> casos[] = {
        {"FF0000", 0x0000FF}, {"00FF00", 0x00FF00}, {"0000FF", 0xFF0000},
        {"1a2B3c", 0x3C2B1A}, {"000000", 0},        {"FFFFFF", 0xFFFFFF},
    };
    for (const auto& [texto, cor] : casos) EXPECT_EQ(TSistema::HexadecialParaCor(QString::fromLatin1(texto)), cor) << texto;
    for (const char* texto : {"GG0000", "#FF000", "FFF", "", "FF 000", "FF00-1"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(TSistema::HexadecialParaCor(QString::fromLatin1(texto)), EConvertError);
    }
}

TEST(Conversoes, BooleanTextsAreExactAndCaseSensitive) {
    EXPECT_EQ(TSistema::BooleanToStr(true), QStringLiteral("V"));
    EXPECT_EQ(TSistema::BooleanToStr(false), QStringLiteral("F"));
    EXPECT_EQ(TSistema::BooleanToSimNao(true), QStringLiteral("SIM"));
    EXPECT_EQ(TSistema::BooleanToSimNao(false), QStringLiteral("NAO"));
    for (const char* t : {"V", "F", "v", "SIM", "Sim", "sim", "NAO", "", " V", "V ", "SIM "}) {
        const QString s = QString::fromLatin1(t);
        const bool v = s == QLatin1String("V"), sim = s == QLatin1String("SIM");
        SCOPED_TRACE(t);
        EXPECT_EQ(TSistema::StrToBoolean(s), v);
        EXPECT_EQ(TSistema::BooleanBDQelToCheckBox(s), v);
        EXPECT_EQ(TSistema::SimNaoToCheckBox(s), sim);
        EXPECT_EQ(TSistema::SimNaoToDxBarItem(s), sim ? TSistema::ivAlways : TSistema::ivNever);
    }
}

// ---------------------------------------------------------------- conditionals and values

TEST(Condicionais, ChooseByTheCondition) {
    EXPECT_EQ(TSistema::IfThen(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_EQ(TSistema::IfThen(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_TRUE(TSistema::IfThen(true));
    EXPECT_FALSE(TSistema::IfThen(false));
    EXPECT_EQ(TSistema::IfThenI(true, 1, 2), 1);
    EXPECT_EQ(TSistema::IfThenI(false, 1, 2), 2);
    EXPECT_EQ(TSistema::IIF(true, 5, QStringLiteral("x")), QVariant(5));
    EXPECT_EQ(TSistema::IIF(false, 5, QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(TSistema::iff(false, 5, QVariant()), QVariant());
    EXPECT_EQ(TSistema::iff(true, 5.5, 1), QVariant(5.5));
}

TEST(COALESCE, FirstValueThatIsNotNull) {
    const QVariant nulo;
    const std::pair<QVariantList, QVariant> casos[] = {
        {{nulo, nulo, 5, 7}, 5},
        {{nulo}, 0},
        {{}, 0},
        {{nulo, QStringLiteral("abc")}, QStringLiteral("abc")},
        {{QString(), 5}, QString()},   // an empty text is a value
        {{0, 5}, 0},
        {{QVariant::fromValue(nullptr), 2.5}, 2.5},
    };
    for (const auto& [valores, esperado] : casos) {
        const QVariant r = TSistema::COALESCE(valores);
        EXPECT_EQ(r, esperado);
        EXPECT_EQ(r.typeId(), esperado.typeId());
    }
}

TEST(LiberarObjeto, FreesAndForgets) {
    struct TContado {
        int* contador;
        ~TContado() { ++*contador; }
    };
    int liberados = 0;
    auto* objeto = new TContado{&liberados};
    TSistema::LiberarObjeto(objeto);
    EXPECT_EQ(liberados, 1);
    EXPECT_EQ(objeto, nullptr);
    TSistema::LiberarObjeto(objeto);
    EXPECT_EQ(liberados, 1);
}

// ---------------------------------------------------------------- scramblers

TEST(Criptografia, TwiceGivesTheTextBack) {
    const QString textos[] = {
        QString(),
        QStringLiteral("senha123"),
        QStringLiteral("Ação é ótima — ünïcode € 𝄞"),
        QStringLiteral("um texto bem mais longo que a chave, para dar a volta nela várias vezes"),
        QStringLiteral("\r\n\t\x7f"),
    };
    for (const QString& t : textos) {
        const QString c = TSistema::Criptografia(t);
        EXPECT_EQ(c.size(), t.size());
        if (!t.isEmpty()) {
            EXPECT_NE(c, t);
        }
        EXPECT_EQ(TSistema::Criptografia(c), t);
    }
    // Each character XOR the key's; a character equal to the key's stays.
    EXPECT_EQ(TSistema::Criptografia(QStringLiteral("a")), QStringLiteral("*"));   // 0x61 ^ 0x4B
    EXPECT_EQ(TSistema::Criptografia(QStringLiteral("K7#")), QStringLiteral("K7#"));
    EXPECT_EQ(TSistema::Criptografia(QStringLiteral("KaK")), QStringLiteral("KV") + QChar(0x68));
}

bool SoHexMaiusculo(const QString& t) {
    for (const QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

TEST(CriptografiaNova, ScramblesToHexAndRestores) {
    const QString abc = TSistema::CriptografiaNova(true, QStringLiteral("abc"));
    EXPECT_EQ(abc.size(), 8);
    EXPECT_TRUE(SoHexMaiusculo(abc)) << abc.toStdString();
    EXPECT_EQ(TSistema::CriptografiaNova(false, abc), QStringLiteral("abc"));

    QString latin1;
    for (char16_t c = 1; c < 256; ++c) latin1 += QChar(c);
    const QString textos[] = {
        QStringLiteral("Açúcar, pão, feijão e óleo: R$ 12,50"),
        latin1,   // longer than the key, every code that comes back
        QStringLiteral("\x01\xff\x01\xff"),
    };
    // The start value is random: repeat so that every start is likely drawn.
    for (const QString& t : textos)
        for (int i = 0; i < 400; ++i) {
            const QString c = TSistema::CriptografiaNova(true, t);
            ASSERT_EQ(c.size(), 2 + 2 * t.size());
            ASSERT_EQ(TSistema::CriptografiaNova(false, c), t) << c.toStdString();
        }
}

TEST(CriptografiaNova, FixedKeyAndChain) {
    // Start F0, "a": (F0 + 61) mod 256 = 51, XOR the key's first character '-' = 7C;
    // "b": (7C + 62) mod 256 = DE, XOR '3' = ED.
    EXPECT_EQ(TSistema::CriptografiaNova(false, QStringLiteral("F07CED")), QStringLiteral("ab"));
    EXPECT_EQ(TSistema::CriptografiaNova(false, QStringLiteral("f07ced")), QStringLiteral("ab"));
}

TEST(CriptografiaNova, LineBreaksAreDropped) {
    const std::pair<const char*, const char*> casos[] = {
        {"linha 1\r\nlinha 2\r\n", "linha 1linha 2"},
        {"a\r\r\n\nb", "ab"},   // the second scan removes the pair the first one made
        {"a\r\r\r\n\n\nb", "a\r\nb"},
        {"a\nb\rc", "a\nb\rc"},
    };
    for (const auto& [texto, esperado] : casos) {
        const QString c = TSistema::CriptografiaNova(true, QString::fromLatin1(texto));
        EXPECT_EQ(TSistema::CriptografiaNova(false, c), QString::fromLatin1(esperado));
    }
    // Breaks inside the scrambled text are dropped before restoring.
    const QString c = TSistema::CriptografiaNova(true, QStringLiteral("abc"));
    EXPECT_EQ(TSistema::CriptografiaNova(false, c.left(4) + QStringLiteral("\r\n") + c.mid(4)), QStringLiteral("abc"));
}

TEST(CriptografiaNova, RestoringErrorsAndLimits) {
    for (const char* t : {"", "A", "AB", "\r\nAB", "ZZ00", "00G1", "00 1"}) {
        SCOPED_TRACE(t);
        EXPECT_THROW(TSistema::CriptografiaNova(false, QString::fromLatin1(t)), EConvertError);
    }
    // Nothing left to scramble still gives the start value, which cannot be restored.
    EXPECT_EQ(TSistema::CriptografiaNova(true, QStringLiteral("\r\n")).size(), 2);
    // Code 0 and codes from 256 on do not come back.
    for (const QString& t : {QString(QChar(0)), QStringLiteral("€")}) {
        const QString c = TSistema::CriptografiaNova(true, t);
        EXPECT_NE(TSistema::CriptografiaNova(false, c), t);
    }
}

} // namespace
