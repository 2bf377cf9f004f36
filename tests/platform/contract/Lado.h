#pragma once
// The contract tests of the platform layer run twice: natively against the POSIX side
// and, cross-built, under Wine against the Win32 side. What must differ between the
// two sides is declared here once and defined in lado_posix.cpp / lado_win32.cpp.
#include "Platform.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lado {

// Paths are native (hostPath is the identity) on Windows and mapped into the Wine
// prefix on POSIX.
extern const bool kCaminhosNativos;

// Makes an entry hidden the way the side knows hidden entries (the hidden attribute,
// or a leading dot): returns the Windows-form path it then has.
std::string TornarOculto(const std::string& pPasta, const std::string& pNome);

// A saved shell link read back: through IShellLinkW on Windows, from the launcher on POSIX.
struct TAtalhoLido {
    std::string alvo, argumentos, pasta, descricao;
};
std::optional<TAtalhoLido> LerAtalho(const std::string& pCaminho);

// Makes the program resource "DADOS" available (a provider on POSIX; on Windows it is
// compiled into the program) and gives its bytes.
std::string PrepararRecurso();

// Windows-form path of a sample program of the Windows build (versao.exe, versao32.exe,
// programa.exe): beside the test program on Windows, in the build's windows/ folder on POSIX.
std::string ProgramaDeExemplo(const std::string& pNome);

// True when the process is kept out of crash dumps (after protectProcessMemory).
bool MemoriaProtegida();

// The name the system gives the current user, asked the side's other way.
std::string UsuarioEsperado();

// The exit code a terminated process reports: 0 on Windows; on POSIX the program under
// Wine ends by a signal and there is no exit code to compare.
extern const std::optional<std::uint32_t> kCodigoAoTerminar;

// Sets (or, with an empty value, removes) a variable of this process's environment.
void DefinirVariavel(const std::string& pNome, const std::string& pValor);

// Makes a keyboard available to press (on POSIX the X server of scripts/services/x11.sh);
// false when there is none.
bool PrepararTeclado();
// Presses or releases the key of a virtual-key code the way the system's input does.
void Pressionar(std::uint16_t pTecla, bool pBaixo);

} // namespace lado

// A fresh empty folder for one test, removed afterwards; `win` is its Windows-form path
// with a trailing backslash.
class TPastaTeste {
public:
    TPastaTeste();
    ~TPastaTeste();
    TPastaTeste(const TPastaTeste&) = delete;
    TPastaTeste& operator=(const TPastaTeste&) = delete;
    std::string win;

    // File contents through the host path of a Windows-form path.
    static void Gravar(const std::string& pCaminho, const std::string& pBytes);
    static std::string Ler(const std::string& pCaminho);

private:
    std::string FHost;
};
