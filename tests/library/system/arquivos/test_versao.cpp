// Version resources of Windows programs: the product version and build, the product's
// own values, the running program's version texts.
#include "Apoio.h"
#include "BancoTeste.h"
#include "uTSistema.h"

#include <gtest/gtest.h>

TEST(Versao, ProgramasDe64E32Bits) {
    for (const char* programa : {"versao.exe", "versao32.exe"}) {
        SCOPED_TRACE(programa);
        const QString exe = ProgramaDeExemplo(QString::fromLatin1(programa));
        EXPECT_EQ(TSistema::GetFileVersion(exe, false), QStringLiteral("1.0.24.03"));
        EXPECT_EQ(TSistema::GetFileVersion(exe, true), QStringLiteral("103"));
        EXPECT_EQ(TSistema::GetQelInfo(exe, QStringLiteral("QelScript")), QStringLiteral("57"));
        EXPECT_EQ(TSistema::GetQelInfo(exe, QStringLiteral("QelDesenvolvedor")), QStringLiteral("João Conceição €"));
        EXPECT_EQ(TSistema::GetQelInfo(exe, QStringLiteral("CompanyName")), QStringLiteral("Dorventa"));
        EXPECT_EQ(TSistema::GetQelInfo(exe, QStringLiteral("NaoExiste")), QString());
    }
}

TEST(Versao, SemRecursoOuSemArquivoDaVazio) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("texto.exe"), "MZ nada");
    for (const QString& arquivo : {ProgramaDeExemplo(QStringLiteral("programa.exe")), pasta.win + QStringLiteral("texto.exe"),
                                   pasta.win + QStringLiteral("nao-existe.exe"), QString()}) {
        SCOPED_TRACE(arquivo.toStdString());
        EXPECT_EQ(TSistema::GetFileVersion(arquivo, false), QString());
        EXPECT_EQ(TSistema::GetFileVersion(arquivo, true), QString());
        EXPECT_EQ(TSistema::GetQelInfo(arquivo, QStringLiteral("QelScript")), QString());
    }
}

namespace {
// A layer that reports a chosen version resource for every file.
class TVersaoEscolhida : public TPlataformaTeste {
public:
    explicit TVersaoEscolhida(platform::VersionResource pVersao) : TPlataformaTeste("C:\\qel.exe"), FVersao(std::move(pVersao)) {}
    std::optional<platform::VersionResource> versionResource(const std::string&, const std::vector<std::string>& pNomes) override {
        platform::VersionResource r = FVersao;
        std::erase_if(r.strings, [&](const auto& par) { return std::find(pNomes.begin(), pNomes.end(), par.first) == pNomes.end(); });
        return r;
    }
    platform::VersionResource FVersao;
};
} // namespace

// Release and build get two digits: a leading zero for one, the first two of three or more.
TEST(Versao, VersaoDoProdutoComDoisDigitos) {
    struct Caso {
        std::array<std::uint16_t, 4> produto;
        const char* texto;
    };
    const Caso casos[] = {{{1, 0, 24, 3}, "1.0.24.03"},  {{2, 10, 5, 123}, "2.10.05.12"},     {{1, 0, 0, 0}, "1.0.00.00"},
                          {{0, 0, 123, 45}, "0.0.12.45"}, {{65535, 9, 65535, 99}, "65535.9.65.99"}, {{3, 1, 10, 9999}, "3.1.10.99"}};
    for (const Caso& c : casos) {
        platform::ScopedPlatform p(std::make_unique<TVersaoEscolhida>(
            platform::VersionResource{platform::FixedFileVersion{{9, 9, 9, 4321}, c.produto}, {}}));
        EXPECT_EQ(TSistema::GetFileVersion(QStringLiteral("C:\\qel.exe"), false), QString::fromLatin1(c.texto));
        EXPECT_EQ(TSistema::GetFileVersion(QStringLiteral("C:\\qel.exe"), true), QStringLiteral("4321"));
    }
    // a resource without the fixed block has no version, though it may have strings
    platform::ScopedPlatform p(std::make_unique<TVersaoEscolhida>(
        platform::VersionResource{std::nullopt, {{"QelScript", "\t 12 \r\n"}}}));
    EXPECT_EQ(TSistema::GetFileVersion(QStringLiteral("C:\\qel.exe"), false), QString());
    EXPECT_EQ(TSistema::GetFileVersion(QStringLiteral("C:\\qel.exe"), true), QString());
    EXPECT_EQ(TSistema::GetQelInfo(QStringLiteral("C:\\qel.exe"), QStringLiteral("QelScript")), QStringLiteral("12"));
}

// Computed once per process, from the running executable.
TEST(Versao, TextosDoProgramaEmExecucao) {
    platform::ScopedPlatform p(std::make_unique<TPlataformaTeste>(ProgramaDeExemplo(QStringLiteral("versao.exe")).toStdString()));
    EXPECT_EQ(TSistema::VersaoSistema(), QStringLiteral("QEL 1.0.24.03 V103"));
    EXPECT_EQ(TSistema::VersaoScript(), 57);
    EXPECT_EQ(TSistema::Desenvolvedor(), QStringLiteral("João Conceição €"));
}
