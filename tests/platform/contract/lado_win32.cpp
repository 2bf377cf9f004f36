// The Win32 side: native paths, the hidden attribute, .lnk files read through
// IShellLinkW, an RCDATA resource compiled into the program, the error mode.
#ifndef UNICODE
#define UNICODE
#endif
#include "Lado.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>

namespace lado {

const bool kCaminhosNativos = true;

namespace {
std::wstring Largo(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
    return w;
}
std::string Utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
    return s;
}
} // namespace

std::string TornarOculto(const std::string& pPasta, const std::string& pNome) {
    const std::string caminho = pPasta + pNome;
    TPastaTeste::Gravar(caminho, "");
    SetFileAttributesW(Largo(caminho).c_str(), FILE_ATTRIBUTE_HIDDEN);
    return caminho;
}

std::optional<TAtalhoLido> LerAtalho(const std::string& pCaminho) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<TAtalhoLido> r;
    IShellLinkW* link = nullptr;
    IPersistFile* arquivo = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&arquivo))) &&
        SUCCEEDED(arquivo->Load(Largo(pCaminho).c_str(), STGM_READ))) {
        wchar_t buf[MAX_PATH * 2];
        TAtalhoLido a;
        if (SUCCEEDED(link->GetPath(buf, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) a.alvo = Utf8(buf);
        if (SUCCEEDED(link->GetArguments(buf, MAX_PATH * 2))) a.argumentos = Utf8(buf);
        if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH * 2))) a.pasta = Utf8(buf);
        if (SUCCEEDED(link->GetDescription(buf, MAX_PATH * 2))) a.descricao = Utf8(buf);
        r = a;
    }
    if (arquivo) arquivo->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return r;
}

std::string PrepararRecurso() { return std::string("conte\xC3\xBA" "do\0bin\xE1rio", 17); }

std::string ProgramaDeExemplo(const std::string& pNome) {
    const std::string exe = platform::current().executablePath();
    return exe.substr(0, exe.find_last_of('\\') + 1) + pNome;
}

bool MemoriaProtegida() { return (GetErrorMode() & SEM_NOGPFAULTERRORBOX) != 0; }

const std::optional<std::uint32_t> kCodigoAoTerminar = 0u;

void DefinirVariavel(const std::string& pNome, const std::string& pValor) {
    SetEnvironmentVariableW(Largo(pNome).c_str(), pValor.empty() ? nullptr : Largo(pValor).c_str());
}

bool PrepararTeclado() { return true; }

void Pressionar(std::uint16_t pTecla, bool pBaixo) {
    INPUT entrada{};
    entrada.type = INPUT_KEYBOARD;
    entrada.ki.wVk = pTecla;
    entrada.ki.dwFlags = pBaixo ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &entrada, sizeof entrada);
}

std::string UsuarioEsperado() {
    const char* u = std::getenv("USERNAME");
    return u ? u : "";
}

} // namespace lado
