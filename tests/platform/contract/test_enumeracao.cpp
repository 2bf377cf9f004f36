// Enumeration of a folder: every entry whatever its attributes, without "." and "..".
#include "Lado.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ContratoEnumeracao, TodasAsEntradasComAtributos) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    TPastaTeste::Gravar(d.win + "cinco.bin", "12345");
    TPastaTeste::Gravar(d.win + "vazio ção.txt", "");
    ASSERT_TRUE(p.createDirectory(d.win + "sub"));
    TPastaTeste::Gravar(d.win + "sub\\dentro.txt", "x");
    const std::string oculto = lado::TornarOculto(d.win, "oculto.txt");
    const std::string nomeOculto = oculto.substr(oculto.rfind('\\') + 1);

    auto entradas = p.listDirectory(d.win);
    std::sort(entradas.begin(), entradas.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::vector<std::string> nomes;
    for (const auto& e : entradas) nomes.push_back(e.name);
    std::vector<std::string> esperados = {"cinco.bin", nomeOculto, "sub", "vazio ção.txt"};
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(nomes, esperados);
    for (const auto& e : entradas) {
        EXPECT_EQ(e.isDirectory, e.name == "sub") << e.name;
        EXPECT_EQ(e.isHidden, e.name == nomeOculto) << e.name;
        if (e.name == "cinco.bin") {
            EXPECT_EQ(e.size, 5u);
        }
    }
    EXPECT_TRUE(p.listDirectory(d.win + "nao existe").empty());
}
