// User, computer and the running program.
#include "Lado.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(ContratoIdentidade, UsuarioComputadorEPrograma) {
    platform::Platform& p = platform::current();
    EXPECT_EQ(p.userName(), lado::UsuarioEsperado());
    EXPECT_FALSE(p.computerName().empty());
    const std::string exe = p.executablePath();
    const std::string nome = exe.substr(exe.rfind('\\') + 1);
    EXPECT_TRUE(nome == "test_platform_contract" || nome == "test_platform_contract.exe") << exe;
    EXPECT_TRUE(p.fileExists(exe)) << exe;
}

// The local IPv4 address: four numbers; the loopback only when there is nothing else.
TEST(ContratoIdentidade, EnderecoLocal) {
    const std::string ip = platform::current().localAddress();
    int partes[4] = {-1, -1, -1, -1};
    char resto = 0;
    ASSERT_EQ(std::sscanf(ip.c_str(), "%d.%d.%d.%d%c", &partes[0], &partes[1], &partes[2], &partes[3], &resto), 4) << ip;
    for (int p : partes) EXPECT_TRUE(p >= 0 && p <= 255) << ip;
    EXPECT_TRUE(ip == "127.0.0.1" || partes[0] != 127) << ip;   // the loopback only as the last resort
}
