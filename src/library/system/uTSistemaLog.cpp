// TSistema: the system error log beside the executable.
#include "uTLog.h"
#include "uTSistema.h"

#include "Platform.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <mutex>

namespace {

// "<folder>temp\logs\<name without .exe>- LogErros.txt"
QString ArquivoLogSistema() {
    const QString exe = uTLog::CaminhoExecutavel();
    const QString pasta = uTLog::PastaExecutavel();
    QString nome = exe.mid(pasta.size());
    static const QRegularExpression ponto(QStringLiteral("\\.exe"), QRegularExpression::CaseInsensitiveOption);
    nome.remove(ponto);
    return pasta + QStringLiteral("temp\\logs\\") + nome + QStringLiteral("- LogErros.txt");
}

// Short date and long time of the product's locale (Brazilian Portuguese).
QString DataHora(const QDateTime& pMomento) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(pMomento.date(), QLocale::ShortFormat) + u' ' +
           pMomento.time().toString(QStringLiteral("HH:mm:ss"));
}

std::mutex& TravaLogSistema() {
    static std::mutex m;
    return m;
}

} // namespace

void TSistema::GravarLogErro(const Exception& pExcept, const QString& pClasse, const QString& pMetodo) {
    // Entries of different threads are kept whole.
    std::lock_guard trava(TravaLogSistema());
    const QString arquivo = ArquivoLogSistema();
    auto& plataforma = platform::current();
    if (!plataforma.fileExists(arquivo.toStdString())) {
        const QString pasta = arquivo.left(arquivo.lastIndexOf(u'\\') + 1);
        if (!plataforma.directoryExists(pasta.toStdString()) && !plataforma.forceDirectories(pasta.toStdString()))
            throw EInOutError(QStringLiteral("Não é possível criar a pasta \"%1\".").arg(pasta));
    }
    const QString tracos(70, u'-');
    const QString linha = DataHora(QDateTime::currentDateTime()) + QStringLiteral(": Classe : ") + pClasse + u'.' +
                          pMetodo + QStringLiteral("  ") + pExcept.Message();
    uTLog::AcrescentarAnsi(arquivo, QStringLiteral("\r\n") + tracos + QStringLiteral("\r\n") + linha +
                                        QStringLiteral("\r\n") + tracos + QStringLiteral("\r\n"));
}
