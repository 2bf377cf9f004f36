// TSistema: processes, programs, memory and keys, through the platform layer.
#include "uTSistema.h"

#include "Platform.h"
#include "uProcessarMensagens.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Upper case of the letters a to z only.
std::string Maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The listed name matches by its file-name part or as a whole.
bool Corresponde(const std::string& pListado, const std::string& pNomeMaiusculo) {
    const std::string todo = Maiusculas(pListado);
    const std::size_t barra = todo.find_last_of("\\/");
    const std::string arquivo = barra == std::string::npos ? todo : todo.substr(barra + 1);
    return arquivo == pNomeMaiusculo || todo == pNomeMaiusculo;
}

} // namespace

bool TSistema::ProcessoAberto(const QString& pNomePreocesso) {
    const std::string nome = Maiusculas(pNomePreocesso.toStdString());
    for (const platform::ProcessEntry& e : platform::current().processes())
        if (Corresponde(e.exeName, nome)) return true;
    return false;
}

void TSistema::FinalizarProcesso(const QString& pProcesso) {
    platform::Platform& p = platform::current();
    const std::string nome = Maiusculas(pProcesso.toStdString());
    const auto proprio = static_cast<std::uint32_t>(QCoreApplication::applicationPid());
    bool incluiProprio = false;
    for (const platform::ProcessEntry& e : p.processes()) {
        if (!Corresponde(e.exeName, nome)) continue;
        if (e.pid == proprio) incluiProprio = true;
        else p.terminateProcess(e.pid);
    }
    // The calling process last: ended first, it would leave the others running.
    if (incluiProprio) p.terminateProcess(proprio);
}

void TSistema::AbrirPrograma(const QString& pPrograma, int showcmd) {
    platform::current().shellOpen(pPrograma.toStdString(), showcmd, false);
}

void TSistema::ReiniciarAplicacao() {
    platform::Platform& p = platform::current();
    p.shellOpen(p.executablePath(), platform::kShowNormal, true);
    // Asked, not forced: the event loop ends when it next runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TSistema::LiberarMemoria() {
    platform::current().trimWorkingSet();
    ProcessarMensagensPendentes();
}

bool TSistema::KeyIsDown(int Key) {
    if (Key <= 0 || Key > 0xFF) return false;
    return platform::current().keyIsDown(static_cast<std::uint16_t>(Key));
}
