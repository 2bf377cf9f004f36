// Shell execution of a batch file: the process runs, reports STILL_ACTIVE until it
// ends, gets its parameters and gives its exit code; a start that cannot happen fails.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoProcessos, ExecutaEsperaECodigoDeSaida) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    const std::string bat = d.win + "tarefa ção.bat";
    TPastaTeste::Gravar(bat,
                        "@echo off\r\n"
                        "echo %~1^|%2> \"%~dp0argumentos.txt\"\r\n"
                        ":espera\r\n"
                        "if not exist \"%~dp0continua\" goto espera\r\n"
                        "exit /b 7\r\n");
    auto proc = p.shellExecute(bat, "\"um dois\" tres");
    ASSERT_NE(proc, nullptr);
    EXPECT_FALSE(proc->waitFor(200));
    EXPECT_EQ(proc->exitCode(), platform::kStillActive);
    TPastaTeste::Gravar(d.win + "continua", "");
    EXPECT_TRUE(proc->waitFor(120000));
    EXPECT_EQ(proc->exitCode(), 7u);
    EXPECT_EQ(TPastaTeste::Ler(d.win + "argumentos.txt"), "um dois|tres\r\n");
}

TEST(ContratoProcessos, InicioImpossivelFalha) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    EXPECT_EQ(p.shellExecute(d.win + "nao existe.exe", ""), nullptr);
    EXPECT_FALSE(p.shellExecuteNoWait("runas", d.win + "nao existe.exe"));
}
