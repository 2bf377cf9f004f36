// The two desktop shortcuts, through the platform's shell link object.
#include "fmPrincipal.h"

#include "Exceptions.h"
#include "Platform.h"

void TfrmPrincipal::CriarAtalho() {
    TFasesInstalacao::Medida m(FFases, TFasesInstalacao::Atalhos, QString());
    auto link = platform::current().createShellLink();
    if (!link) throw EOSError(QStringLiteral("Não foi possível criar o objeto de atalho do Windows."));
    // The folder is upper-cased and loses every "EXE\", so an installation folder
    // that is itself an exe folder still yields ...\EXE\DorventaERP.exe one level up.
    const QString pasta = Pasta().toUpper().remove(QStringLiteral("EXE\\"), Qt::CaseSensitive);
    auto atalho = [&](const QString& descricao, const QString& parte, const QString& nome) {
        const QString alvo = pasta + parte;
        link->setDescription(descricao.toStdString());
        link->setPath(alvo.toStdString());
        link->setArguments(std::string());
        link->setWorkingDirectory(alvo.left(alvo.lastIndexOf(u'\\') + 1).toStdString());
        // A failed save leaves the shortcut missing; the run goes on and lists it.
        const QString arquivo = DirDesktop + QStringLiteral("\\") + nome + QStringLiteral(".lnk");
        if (!link->save(arquivo.toStdString())) FNaoInstalados << arquivo;
    };
    atalho(QStringLiteral("DORVENTA"), QStringLiteral("EXE\\DorventaERP.exe"), QStringLiteral("DORVENTA ERP"));
    atalho(QStringLiteral("SUPORTE SISTEMA"), QStringLiteral("util\\SUPORTE SISTEMA.exe"), QStringLiteral("SUPORTE SISTEMA"));
}
