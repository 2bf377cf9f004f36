// Processes: shell execution of a batch file (the process runs, reports STILL_ACTIVE
// until it ends, gets its parameters and gives its exit code; a start that cannot
// happen fails), the shell's default action, the process snapshot and termination,
// memory handed back, and the key state.
#include "Lado.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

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

namespace {
// The file-name part of a snapshot's executable name, in upper case.
std::string NomeDoArquivo(const std::string& pNome) {
    std::string nome = pNome.substr(pNome.find_last_of("\\/") + 1);
    for (char& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return nome;
}

std::vector<std::uint32_t> Listados(const std::string& pNome) {
    std::vector<std::uint32_t> pids;
    for (const auto& e : platform::current().processes())
        if (NomeDoArquivo(e.exeName) == NomeDoArquivo(pNome)) pids.push_back(e.pid);
    return pids;
}

// Waits up to 60 s for the count of listed processes of that name.
bool EsperarListados(const std::string& pNome, std::size_t pQuantos) {
    for (int i = 0; i < 600; ++i) {
        if (Listados(pNome).size() == pQuantos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
} // namespace

// Two copies of a Windows program are listed under its name (on POSIX the program runs
// under Wine and is listed by its Windows name), with the calling program; both end
// when terminated, and leave the list.
TEST(ContratoProcessos, InstantaneoETerminoDeDoisProgramas) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    const std::string nome = "Espera-" + std::to_string(std::random_device()()) + ".exe";
    TPastaTeste::Gravar(d.win + nome, TPastaTeste::Ler(lado::ProgramaDeExemplo("espera.exe")));
    auto primeiro = p.shellExecute(d.win + nome, "");
    auto segundo = p.shellExecute(d.win + nome, "");
    ASSERT_TRUE(primeiro && segundo);
    ASSERT_TRUE(EsperarListados(nome, 2));

    const std::string exe = p.executablePath();
    EXPECT_FALSE(Listados(exe.substr(exe.rfind('\\') + 1)).empty()) << exe;

    for (std::uint32_t pid : Listados(nome)) EXPECT_TRUE(p.terminateProcess(pid)) << pid;
    EXPECT_TRUE(primeiro->waitFor(60000));
    EXPECT_TRUE(segundo->waitFor(60000));
    if (lado::kCodigoAoTerminar) {
        EXPECT_EQ(primeiro->exitCode(), *lado::kCodigoAoTerminar);
        EXPECT_EQ(segundo->exitCode(), *lado::kCodigoAoTerminar);
    }
    EXPECT_TRUE(EsperarListados(nome, 0));
}

// The default action of the shell, not waited for; the storage settings reach the
// program only when asked for.
TEST(ContratoProcessos, AbrirComAcaoPadrao) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    const std::string ambiente = TPastaTeste::Ler(lado::ProgramaDeExemplo("ambiente.exe"));
    lado::DefinirVariavel("DORVENTA_S3_CONTRATO", "valor");
    for (const bool manter : {false, true}) {
        SCOPED_TRACE(manter);
        const std::string nome = manter ? "com" : "sem";
        TPastaTeste::Gravar(d.win + nome + ".exe", ambiente);
        ASSERT_TRUE(p.shellOpen(d.win + nome + ".exe", platform::kShowNormal, manter));
        const std::string saida = d.win + nome + "-ambiente.txt";
        for (int i = 0; i < 600 && !p.fileExists(saida); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(TPastaTeste::Ler(saida), manter ? "[valor]" : "[]");
    }
    lado::DefinirVariavel("DORVENTA_S3_CONTRATO", "");
    EXPECT_FALSE(p.shellOpen(d.win + "nao existe.exe", platform::kShowNormal, false));
}

TEST(ContratoProcessos, MemoriaDevolvidaAoSistema) {
    { std::vector<std::string> blocos(20000, std::string(200, 'x')); }
    EXPECT_TRUE(platform::current().trimWorkingSet());
}

// A key pressed as the system's input would press it is down until released; the
// mouse's left button is not down meanwhile.
TEST(ContratoProcessos, TeclaPressionada) {
    ASSERT_TRUE(lado::PrepararTeclado()) << "no keyboard to press: on POSIX start scripts/services/x11.sh";
    platform::Platform& p = platform::current();
    constexpr std::uint16_t kShift = 0x10, kLShift = 0xA0, kA = 'A', kBotaoEsquerdo = 0x01;
    EXPECT_FALSE(p.keyIsDown(kShift));
    lado::Pressionar(kLShift, true);
    EXPECT_TRUE(p.keyIsDown(kShift));
    EXPECT_TRUE(p.keyIsDown(kLShift));
    EXPECT_FALSE(p.keyIsDown(kA));
    EXPECT_FALSE(p.keyIsDown(kBotaoEsquerdo));
    lado::Pressionar(kLShift, false);
    EXPECT_FALSE(p.keyIsDown(kShift));
}
