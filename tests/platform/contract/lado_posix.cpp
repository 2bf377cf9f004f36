// The POSIX side: paths mapped into the Wine prefix, dot files, launchers, a resource
// provider, a process that cannot be dumped.
#include "Lado.h"
#include "TecladoX11.h"

#include <sys/prctl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace lado {

const bool kCaminhosNativos = false;

std::string TornarOculto(const std::string& pPasta, const std::string& pNome) {
    const std::string caminho = pPasta + "." + pNome;
    TPastaTeste::Gravar(caminho, "");
    return caminho;
}

namespace {
// A desktop entry's string value: \\, \n, \s, \t, \r escapes.
std::string Valor(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) { out += s[i]; continue; }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 's' ? ' ' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}
// The arguments of an Exec value: blanks separate, double quotes group, a backslash
// in quotes takes the next character as it is.
std::vector<std::string> Argumentos(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    bool aspas = false, tem = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (aspas && c == '\\' && i + 1 < s.size()) { cur += s[++i]; continue; }
        if (c == '"') { aspas = !aspas; tem = true; continue; }
        if (c == ' ' && !aspas) {
            if (tem || !cur.empty()) out.push_back(cur);
            cur.clear();
            tem = false;
            continue;
        }
        cur += c;
    }
    if (tem || !cur.empty()) out.push_back(cur);
    return out;
}
} // namespace

std::optional<TAtalhoLido> LerAtalho(const std::string& pCaminho) {
    platform::Platform& p = platform::current();
    std::string host = p.hostPath(pCaminho);
    host = host.substr(0, host.rfind('.')) + ".desktop";
    std::ifstream f(host);
    if (!f) return std::nullopt;
    TAtalhoLido r;
    std::string linha;
    while (std::getline(f, linha)) {
        const auto eq = linha.find('=');
        if (eq == std::string::npos) continue;
        const std::string chave = linha.substr(0, eq), valor = Valor(linha.substr(eq + 1));
        if (chave == "Comment") r.descricao = valor;
        else if (chave == "Path") r.pasta = p.windowsPath(valor);
        else if (chave == "Exec") {
            // env WINEPREFIX=... wine TARGET ARGS...
            const auto args = Argumentos(valor);
            std::size_t i = 0;
            while (i < args.size() && args[i] != "wine") ++i;
            if (i + 1 < args.size()) r.alvo = args[i + 1];
            for (std::size_t k = i + 2; k < args.size(); ++k) r.argumentos += (k > i + 2 ? " " : "") + args[k];
        }
    }
    return r;
}

std::string PrepararRecurso() {
    static const std::string bytes("conte\xC3\xBA" "do\0bin\xE1rio", 17);
    platform::setResourceProvider([](const std::string& nome) -> std::optional<std::string> {
        if (nome == "DADOS") return bytes;
        return std::nullopt;
    });
    return bytes;
}

std::string ProgramaDeExemplo(const std::string& pNome) {
    return platform::current().windowsPath(std::string(QEL_WINDOWS_DIR) + "/" + pNome);
}

bool MemoriaProtegida() { return ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0; }

const std::optional<std::uint32_t> kCodigoAoTerminar;

void DefinirVariavel(const std::string& pNome, const std::string& pValor) {
    if (pValor.empty()) ::unsetenv(pNome.c_str());
    else ::setenv(pNome.c_str(), pValor.c_str(), 1);
}

bool PrepararTeclado() { return TTecladoX11::Preparar(); }

void Pressionar(std::uint16_t pTecla, bool pBaixo) {
    static const std::map<std::uint16_t, std::string> simbolos = {{0x10, "Shift_L"}, {0xA0, "Shift_L"}, {'A', "a"}};
    static TTecladoX11 teclado;
    teclado.Pressionar(simbolos.at(pTecla), pBaixo);
}

std::string UsuarioEsperado() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

} // namespace lado
