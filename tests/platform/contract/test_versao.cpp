// Version resources of Windows programs: the fixed block and the string table 040904E4.
#include "Lado.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {
using Quatro = std::array<std::uint16_t, 4>;
using Textos = std::map<std::string, std::string>;
} // namespace

TEST(ContratoVersao, ProgramasDe64E32Bits) {
    for (const char* programa : {"versao.exe", "versao32.exe"}) {
        SCOPED_TRACE(programa);
        const auto v = platform::current().versionResource(
            lado::ProgramaDeExemplo(programa), {"QelScript", "QelDesenvolvedor", "fileversion", "Vazio", "NaoExiste", "", "Vazio\\X"});
        ASSERT_TRUE(v.has_value());
        ASSERT_TRUE(v->fixed.has_value());
        EXPECT_EQ(v->fixed->file, (Quatro{1, 0, 24, 103}));
        EXPECT_EQ(v->fixed->product, (Quatro{1, 0, 24, 3}));
        // names ignore case; the Brazilian table listed first is not the one read; a name
        // is never a path into the resource
        EXPECT_EQ(v->strings, (Textos{{"QelScript", "57"},
                                      {"QelDesenvolvedor", "  Jo\xC3\xA3o Concei\xC3\xA7\xC3\xA3o \xE2\x82\xAC  "},
                                      {"fileversion", "1.0.24.103"},
                                      {"Vazio", ""}}));
    }
}

TEST(ContratoVersao, SemRecursoDanificadoOuNaoProgramaNaoHaVersao) {
    TPastaTeste pasta;
    const std::string completo = TPastaTeste::Ler(lado::ProgramaDeExemplo("versao.exe"));
    const std::string chave("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
    const std::size_t bloco = completo.find(chave);
    ASSERT_NE(bloco, std::string::npos);
    TPastaTeste::Gravar(pasta.win + "cortado-no-recurso.exe", completo.substr(0, bloco + 60));
    TPastaTeste::Gravar(pasta.win + "so-cabecalhos.exe", completo.substr(0, 512));
    TPastaTeste::Gravar(pasta.win + "texto.exe", "MZ n\xC3\xA3o \xC3\xA9 um programa");
    TPastaTeste::Gravar(pasta.win + "vazio.exe", "");

    platform::Platform& p = platform::current();
    for (const std::string& caminho :
         {lado::ProgramaDeExemplo("programa.exe"), pasta.win + "cortado-no-recurso.exe", pasta.win + "so-cabecalhos.exe",
          pasta.win + "texto.exe", pasta.win + "vazio.exe", pasta.win + "nao-existe.exe", pasta.win + "con.exe"}) {
        SCOPED_TRACE(caminho);
        EXPECT_EQ(p.versionResource(caminho, {"QelScript"}), std::nullopt);
    }
}
