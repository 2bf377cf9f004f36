// TSistema: the running program replaced by the copy published for its version. The
// copy is downloaded and checked first; only then is the program moved to the day's
// backup name and the copy put in its place. Whatever fails, the program stays (or is
// put back) under its name, and the user is told what failed.
#include "uTFonteAtualizacao.h"
#include "uTLog.h"
#include "uTSistema.h"

#include "Platform.h"
#include "uProcessarMensagens.h"

#include <QDate>
#include <QDir>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

IFonteAtualizacao*& Fonte() {
    static IFonteAtualizacao* fonte = nullptr;
    return fonte;
}

fs::path Host(const QString& pCaminho) {
    const QByteArray h = uTLog::CaminhoHost(pCaminho).toUtf8();
    return fs::path(std::u8string(h.begin(), h.end()));
}

QString Sistema(const std::error_code& ec) { return QString::fromLocal8Bit(ec.message().c_str()); }

// The downloaded copy at novo replaces the program at exe; the program becomes backup.
void Substituir(const QString& exe, const QString& novo, const QString& backup) {
    const fs::path hExe = Host(exe), hNovo = Host(novo), hBackup = Host(backup);
    std::error_code ec;
    // The program's permissions (on POSIX, the right to run it) carry over to the copy.
    fs::permissions(hNovo, fs::status(hExe, ec).permissions(), ec);
    fs::remove(hBackup, ec);
    if (ec)
        throw EInOutError(QStringLiteral("Não é possível excluir a cópia anterior \"%1\". %2").arg(backup, Sistema(ec)));
    fs::rename(hExe, hBackup, ec);
    if (ec)
        throw EInOutError(
            QStringLiteral("Não é possível mover o programa para \"%1\". %2").arg(backup, Sistema(ec)));
    fs::rename(hNovo, hExe, ec);
    if (ec) {
        const QString causa = Sistema(ec);
        std::error_code volta;
        fs::rename(hBackup, hExe, volta);
        throw EInOutError(QStringLiteral("Não é possível colocar a nova versão em \"%1\". %2").arg(exe, causa));
    }
}

} // namespace

void set_FonteAtualizacao(IFonteAtualizacao* pFonte) { Fonte() = pFonte; }
IFonteAtualizacao* FonteAtualizacao() { return Fonte(); }

void TSistema::AtualizarVersaoExecutavel() {
    platform::Platform& p = platform::current();
    const QString exe = QString::fromStdString(p.executablePath());
    const QString versao = GetFileVersion(exe, false);
    if (versao.isEmpty()) return;
    ProcessarMensagensPendentes();

    const QString nome = exe.mid(exe.lastIndexOf(u'\\') + 1);
    const QString novo = exe + QStringLiteral(".atualizacao");

    QString falha;
    try {
        const QString atual = QDir::currentPath();
        if (atual.isEmpty()) throw EInOutError(QStringLiteral("A pasta atual não existe mais."));
        QString pasta = QString::fromStdString(p.windowsPath(atual.toStdString()));
        if (!pasta.endsWith(u'\\')) pasta += u'\\';
        const QString backup = pasta + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'_' + nome;
        IFonteAtualizacao* fonte = FonteAtualizacao();
        if (!fonte) throw Exception(QStringLiteral("Nenhuma origem de atualização configurada."));
        fonte->Baixar(versao, nome, novo);
        Substituir(exe, novo, backup);
    } catch (const Exception& e) {
        falha = e.Message();
        std::error_code ec;
        fs::remove(Host(novo), ec);
    }

    ProcessarMensagensPendentes();
    if (falha.isEmpty())
        QELMensagem(QStringLiteral("Sistema Atualizado, fecha e abra para obter a nova versaa!"), TMsgDlgType::mtInformation,
                    mbOK, 0, 0, true);
    else
        QELMensagem(QStringLiteral("Não foi possível atualizar o sistema; a versão em uso foi mantida.\r\n") + falha,
                    TMsgDlgType::mtError, mbOK, 0, 0, true);
}
