// The document validator against numbers published by the states and the federal
// revenue as examples of their rules; every check digit changed must be refused.
#include "uValidadorDocumento.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ValidadorDocumento;

namespace {

struct TIEValida {
    const char* uf;
    const char* ie;
    std::vector<int> dvs;  // positions (from 0) of the check digits
};

// Published examples of each state's rule, a few real registrations and, where the
// state's page has no example for a prefix, a number computed by hand from the rule.
const TIEValida kIEsValidas[] = {
    {"AC", "0100482300112", {11, 12}},
    {"AL", "240000048", {8}},
    {"AP", "030123459", {8}},
    {"AM", "999999990", {8}},
    {"BA", "12345663", {6, 7}},        // 8 digits, modulus 10
    {"BA", "61234557", {6, 7}},        // 8 digits, modulus 11
    {"BA", "123456748", {7, 8}},       // 9 digits, modulus 10
    {"BA", "162345651", {7, 8}},       // 9 digits, modulus 11
    {"BA", "077028884", {7, 8}},
    {"CE", "060000015", {8}},
    {"DF", "0730000100109", {11, 12}},
    {"DF", "0830000100172", {11, 12}},
    {"ES", "999999990", {8}},
    {"GO", "109876547", {8}},
    {"MA", "120000385", {8}},
    {"MA", "125247133", {8}},
    {"MT", "00130000019", {10}},
    {"MT", "130000019", {8}},          // the same without leading zeros
    {"MS", "283121238", {8}},
    {"MG", "0623079040081", {11, 12}},
    {"MG", "7029855470002", {11, 12}},
    {"PA", "159999995", {8}},
    {"PA", "759999996", {8}},
    {"PB", "060000015", {8}},
    {"PR", "1234567850", {8, 9}},
    {"PR", "9025821693", {8, 9}},
    {"PE", "032141840", {7, 8}},
    {"PE", "18100100000049", {13}},
    {"PI", "193016567", {8}},
    {"RJ", "99999993", {7}},
    {"RN", "200400401", {8}},
    {"RN", "2000400400", {9}},
    {"RS", "2243658792", {9}},
    {"RS", "8002497099", {9}},
    {"RO", "101625213", {8}},
    {"RO", "00000000625213", {13}},
    {"RR", "240066281", {8}},
    {"SC", "251040852", {8}},
    {"SP", "110042490114", {8, 11}},
    {"SP", "P011004243002", {9}},
    {"SE", "271234563", {8}},
    {"TO", "29010227836", {10}},
    {"TO", "290227836", {8}},
};

TEST(ValidadorIE, ExemplosPublicadosValidosEDigitosTrocadosRecusados) {
    for (const TIEValida& c : kIEsValidas) {
        const QString ie = QString::fromLatin1(c.ie);
        const QString uf = QString::fromLatin1(c.uf);
        EXPECT_EQ(ValidarIE(ie, uf), QString()) << c.uf << ' ' << c.ie;
        for (int pos : c.dvs) {
            for (char16_t outro = u'0'; outro <= u'9'; ++outro) {
                if (ie[pos] == QChar(outro)) continue;
                QString errada = ie;
                errada[pos] = QChar(outro);
                EXPECT_EQ(ValidarIE(errada, uf), QStringLiteral("Dígito verificador da Inscrição Estadual inválido"))
                    << c.uf << ' ' << qPrintable(errada);
            }
        }
    }
}

TEST(ValidadorIE, TamanhosPrefixosEFormasRecusados) {
    struct TCaso {
        const char* uf;
        const char* ie;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {"AC", "0200482300112", "Inscrição Estadual de AC deve começar com 01"},
        {"AC", "010048230011", "Inscrição Estadual de AC deve ter 13 dígitos"},
        {"AL", "250000048", "Inscrição Estadual de AL deve começar com 24"},
        {"AP", "040123459", "Inscrição Estadual de AP deve começar com 03"},
        {"DF", "0930000100109", "Inscrição Estadual de DF deve começar com 07 ou 08"},
        {"GO", "159876547", "Inscrição Estadual de GO deve começar com 10, 11 ou 20 a 29"},
        {"MA", "130000385", "Inscrição Estadual de MA deve começar com 12"},
        {"MS", "293121238", "Inscrição Estadual de MS deve começar com 28"},
        {"PA", "169999995", "Inscrição Estadual de PA deve começar com 15 ou 75"},
        {"RN", "210400401", "Inscrição Estadual de RN deve começar com 20"},
        {"RR", "250066281", "Inscrição Estadual de RR deve começar com 24"},
        {"BA", "1234566", "Inscrição Estadual de BA deve ter 8 ou 9 dígitos"},
        {"PE", "0321418400", "Inscrição Estadual de PE deve ter 9 ou 14 dígitos"},
        {"RO", "0000000062521", "Inscrição Estadual de RO deve ter 9 ou 14 dígitos"},
        {"MT", "13000001", "Inscrição Estadual de MT deve ter 9 a 11 dígitos"},
        {"RJ", "999999930", "Inscrição Estadual de RJ deve ter 8 dígitos"},
        {"SP", "11004249011", "Inscrição Estadual de SP deve ter 12 dígitos"},
        {"SP", "P01100424300", "Inscrição Estadual de produtor rural de SP deve ter \"P\" e 12 dígitos"},
        {"SP", "P0110042430A2", "Inscrição Estadual de produtor rural de SP deve ter \"P\" e 12 dígitos"},
        {"SP", "11004249011X", "Inscrição Estadual deve conter apenas dígitos"},
        {"MG", "P011004243002", "Inscrição Estadual deve conter apenas dígitos"},  // rural form is SP's only
        {"TO", "29040227836", "Inscrição Estadual de TO com 11 dígitos deve ter 01, 02, 03 ou 99 no 3º e 4º dígitos"},
        {"SC", "25104085", "Inscrição Estadual de SC deve ter 9 dígitos"},
        {"SC", "", "Inscrição Estadual não informada"},
        {"XX", "251040852", "UF inválida: \"XX\""},
        {"", "251040852", "UF inválida: \"\""},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(ValidarIE(QString::fromLatin1(c.ie), QString::fromLatin1(c.uf)), QString::fromUtf8(c.mensagem))
            << c.uf << ' ' << c.ie;
}

TEST(ValidadorIE, IsentoEmTodosOsEstadosEUFSemCaixa) {
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"}) {
        EXPECT_EQ(ValidarIE(QStringLiteral("ISENTO"), QString::fromLatin1(uf)), QString()) << uf;
        EXPECT_EQ(ValidarIE(QStringLiteral("isento"), QString::fromLatin1(uf)), QString()) << uf;
    }
    EXPECT_EQ(ValidarIE(QStringLiteral("251040852"), QStringLiteral("sc")), QString());
    EXPECT_EQ(ValidarIE(QStringLiteral("ISENTOS"), QStringLiteral("SC")),
              QStringLiteral("Inscrição Estadual deve conter apenas dígitos"));
}

// The range where GO's older rule gives 1 for remainder 1 takes 0 or 1; elsewhere only 0.
TEST(ValidadorIE, GoiasRestoUm) {
    // 10103105: weighted sum 45, remainder 1.
    EXPECT_EQ(ValidarIE(QStringLiteral("101031050"), QStringLiteral("GO")), QString());
    EXPECT_EQ(ValidarIE(QStringLiteral("101031051"), QStringLiteral("GO")), QString());
    // 11094402 is the published exception: 0 or 1.
    EXPECT_EQ(ValidarIE(QStringLiteral("110944020"), QStringLiteral("GO")), QString());
    EXPECT_EQ(ValidarIE(QStringLiteral("110944021"), QStringLiteral("GO")), QString());
    EXPECT_NE(ValidarIE(QStringLiteral("110944022"), QStringLiteral("GO")), QString());
}

TEST(ValidadorCPF, DigitosTamanhoERepetidos) {
    struct TCaso {
        const char* cpf;
        const char* mensagem;  // empty for valid
    };
    const TCaso casos[] = {
        {"11144477735", ""},
        {"52998224725", ""},
        {"00000000191", ""},
        {"11144477736", "Dígito verificador do CPF inválido"},
        {"11144477745", "Dígito verificador do CPF inválido"},
        {"52998224726", "Dígito verificador do CPF inválido"},
        {"00000000000", "CPF inválido: todos os dígitos iguais"},
        {"11111111111", "CPF inválido: todos os dígitos iguais"},
        {"99999999999", "CPF inválido: todos os dígitos iguais"},
        {"1114447773", "CPF deve ter 11 dígitos"},
        {"111444777350", "CPF deve ter 11 dígitos"},
        {"", "CPF deve ter 11 dígitos"},
        {"1114447773A", "CPF deve conter apenas dígitos"},
    };
    for (const TCaso& c : casos) EXPECT_EQ(ValidarCPF(QString::fromLatin1(c.cpf)), QString::fromUtf8(c.mensagem)) << c.cpf;
}

// Alphanumeric CNPJs (issued from July 2026) use the same weights on the character
// codes minus 48; 12ABC34501DE35 is the federal revenue's published example.
TEST(ValidadorCNPJ, NumericoAlfanumericoERepetidos) {
    struct TCaso {
        const char* cnpj;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {"11222333000181", ""},
        {"12ABC34501DE35", ""},
        {"11222333000182", "Dígito verificador do CNPJ inválido"},
        {"11222333000191", "Dígito verificador do CNPJ inválido"},
        {"12ABC34501DE36", "Dígito verificador do CNPJ inválido"},
        {"12ABC34501DF35", "Dígito verificador do CNPJ inválido"},
        {"00000000000000", "CNPJ inválido: todos os dígitos iguais"},
        {"11111111111111", "CNPJ inválido: todos os dígitos iguais"},
        {"1122233300018", "CNPJ deve ter 14 caracteres"},
        {"", "CNPJ deve ter 14 caracteres"},
        {"12abc34501de35", "CNPJ deve ter letras maiúsculas ou dígitos nas 12 primeiras posições e dígitos nas 2 últimas"},
        {"12ABC34501DE3A", "CNPJ deve ter letras maiúsculas ou dígitos nas 12 primeiras posições e dígitos nas 2 últimas"},
        {"12ABC34501DE*5", "CNPJ deve ter letras maiúsculas ou dígitos nas 12 primeiras posições e dígitos nas 2 últimas"},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(ValidarCNPJ(QString::fromLatin1(c.cnpj)), QString::fromUtf8(c.mensagem)) << c.cnpj;
}

TEST(ValidadorCEP, FaixasDosEstados) {
    struct TCaso {
        const char* cep;
        const char* uf;
        const char* mensagem;
    };
    const TCaso casos[] = {
        {"01001000", "SP", ""},  {"19999999", "SP", ""},  {"20000000", "SP", "CEP 20000000 não pertence a SP"},
        {"00999999", "SP", "CEP 00999999 não pertence a SP"},
        {"20040020", "RJ", ""},  {"29000000", "ES", ""},  {"30130010", "MG", ""},  {"40020000", "BA", ""},
        {"49000000", "SE", ""},  {"50030230", "PE", ""},  {"57020000", "AL", ""},  {"58000000", "PB", ""},
        {"59000000", "RN", ""},  {"60000000", "CE", ""},  {"63999999", "CE", ""},  {"64000000", "PI", ""},
        {"65000000", "MA", ""},  {"66000000", "PA", ""},  {"68899999", "PA", ""},  {"68900000", "AP", ""},
        {"68900000", "PA", "CEP 68900000 não pertence a PA"},
        {"69000000", "AM", ""},  {"69400000", "AM", ""},  {"69300000", "RR", ""},
        {"69300000", "AM", "CEP 69300000 não pertence a AM"},
        {"69900000", "AC", ""},  {"70040010", "DF", ""},  {"73000000", "DF", ""},  {"72800000", "GO", ""},
        {"72800000", "DF", "CEP 72800000 não pertence a DF"},
        {"73700000", "GO", ""},  {"74000000", "GO", ""},  {"76800000", "RO", ""},
        {"76800000", "GO", "CEP 76800000 não pertence a GO"},
        {"77000000", "TO", ""},  {"78000000", "MT", ""},  {"78900000", "MT", "CEP 78900000 não pertence a MT"},
        {"79000000", "MS", ""},  {"80000000", "PR", ""},  {"88000000", "SC", ""},  {"90000000", "RS", ""},
        {"99999999", "RS", ""},  {"90000000", "rs", ""},
        {"01001000", "", ""},    {"00000000", "", "CEP 00000000 fora das faixas dos estados"},
        {"0100100", "SP", "CEP deve ter 8 dígitos"},   {"010010000", "SP", "CEP deve ter 8 dígitos"},
        {"0100100A", "SP", "CEP deve conter apenas dígitos"},
        {"01001000", "XX", "UF inválida: \"XX\""},
    };
    for (const TCaso& c : casos)
        EXPECT_EQ(ValidarCEP(QString::fromLatin1(c.cep), QString::fromLatin1(c.uf)), QString::fromUtf8(c.mensagem))
            << c.cep << ' ' << c.uf;
}

TEST(Validador, OutrosTiposPassamSemVerificacao) {
    for (TACBrValTipoDocto t : {docPIS, docGTIN, docEmail})
        EXPECT_EQ(Validar(t, QStringLiteral("qualquer coisa"), QString()), QString());
    EXPECT_EQ(Validar(docCPF, QStringLiteral("11144477735"), QString()), QString());
    EXPECT_EQ(Validar(docInscEst, QStringLiteral("251040852"), QStringLiteral("SC")), QString());
}

} // namespace
