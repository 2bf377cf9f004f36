#include "uTLog.h"

#include "Platform.h"
#include "TextFiles.h"
#include "WriteAll.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace uTLog {

QString CaminhoExecutavel() { return QString::fromStdString(platform::current().executablePath()); }

QString PastaExecutavel() {
    const QString exe = CaminhoExecutavel();
    const qsizetype i = std::max(exe.lastIndexOf(u'\\'), exe.lastIndexOf(u':'));
    return exe.left(i + 1);
}

QString CaminhoHost(const QString& pCaminho) {
    return QString::fromStdString(platform::current().hostPath(pCaminho.toStdString()));
}

void AcrescentarAnsi(const QString& pCaminho, const QString& pTexto) {
    QFile f(CaminhoHost(pCaminho));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EInOutError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(pCaminho, f.errorString()));
    const QByteArray dados = TextFiles::toWindows1252(pTexto);
    const bool escrito = Files::writeAll(f, dados);
    const QString erro = f.errorString();
    f.close();
    if (!escrito || f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Erro de escrita no arquivo \"%1\". %2").arg(pCaminho, erro));
}

} // namespace uTLog

namespace {

// ChangeFileExt: replaces the extension of the file-name part (or appends).
QString TrocarExtensao(const QString& pCaminho, const QString& pExtensao) {
    const qsizetype delim = std::max(pCaminho.lastIndexOf(u'\\'), pCaminho.lastIndexOf(u':'));
    const qsizetype ponto = pCaminho.lastIndexOf(u'.');
    return (ponto > delim ? pCaminho.left(ponto) : pCaminho) + pExtensao;
}

QString Hoje(const QDateTime& pMomento) { return pMomento.toString(QStringLiteral("yyyyMMdd")); }

} // namespace

TLog::TLog() = default;
TLog::~TLog() = default;

TLog& Log() {
    static TLog instancia;
    return instancia;
}

QString TLog::ArquivoMensagem(const QDateTime& pMomento) {
    return TrocarExtensao(uTLog::CaminhoExecutavel(), Hoje(pMomento) + QStringLiteral("Erros.txt"));
}

QString TLog::ArquivoExcecao(const QDateTime& pMomento) {
    return TrocarExtensao(uTLog::CaminhoExecutavel(), Hoje(pMomento) + QStringLiteral("_Erros.txt"));
}

void TLog::Gravar(const QString& pArquivo, const QStringList& pLinhas) {
    // The block is the list's text plus one more line end.
    uTLog::AcrescentarAnsi(pArquivo, TextFiles::listText(pLinhas) + QStringLiteral("\r\n"));
}

void TLog::GravarLogErro(const QString& pMensagem) {
    std::lock_guard trava(FLock);
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList linhas;
    linhas << QString() << QStringLiteral("<LOG>")
           << QStringLiteral("DATA E HORA: ") + agora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"))
           << QString() << pMensagem << QStringLiteral("</LOG>");
    Gravar(ArquivoMensagem(agora), linhas);
}

void TLog::GravarLogErro(const Exception& pExcept, const QString& pClasse, const QString& pNomeFuncao,
                         const QString& pMensagem) {
    std::lock_guard trava(FLock);
    const QDateTime agora = QDateTime::currentDateTime();
    QStringList linhas;
    linhas << QString() << QStringLiteral("<LOG>")
           << QStringLiteral("DATA E HORA: ") + agora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"));
    linhas << QString() << QStringLiteral("CLASSE : ") + pClasse;
    if (!pNomeFuncao.isEmpty()) linhas << QString() << QStringLiteral("NOME DA FUNÇÃO : ") + pNomeFuncao;
    linhas << QString() << QStringLiteral("ERRO: ") + pExcept.Message();
    if (!pMensagem.isEmpty()) linhas << QString() << QStringLiteral("MENSAGEM DO PROGRAMADOR: ") + pMensagem;
    linhas << QStringLiteral("</LOG>");
    Gravar(ArquivoExcecao(agora), linhas);
}

void TLog::EnviarLogsErrosDiasAnteriores() {
    static const QString kFuncao = QStringLiteral("EnviarEmailDeErrosDoDiaAnterior");
    try {
        const QString pasta = uTLog::PastaExecutavel();
        QDir::setCurrent(uTLog::CaminhoHost(pasta));

        const QString hoje = Hoje(QDateTime::currentDateTime());
        QStringList manter;
        for (const char* nome : {"QEL", "QEL_PDV", "QEL_SERVIDOR", "QEL_REPLICADOR"}) {
            // Today's exception-form logs are kept as well: they may still be written to.
            manter << QString::fromLatin1(nome) + hoje + QStringLiteral("Erros.txt")
                   << QString::fromLatin1(nome) + hoje + QStringLiteral("_Erros.txt");
        }

        // The shell's wildcard match ignores letter case; the names kept are compared exactly.
        static const QRegularExpression padrao(QStringLiteral("^QEL.*Erros\\.txt$"),
                                               QRegularExpression::CaseInsensitiveOption);
        QStringList excluir;
        for (const auto& entrada : platform::current().listDirectory(pasta.toStdString())) {
            if (entrada.isDirectory) continue;
            const QString nome = QString::fromStdString(entrada.name);
            if (padrao.match(nome).hasMatch() && !manter.contains(nome)) excluir << pasta + nome;
        }
        for (const QString& arquivo : excluir) {
            try {
                platform::current().deleteFile(arquivo.toStdString());
            } catch (const Exception& e) {
                try {
                    GravarLogErro(e, QStringLiteral("TLog"), kFuncao, QStringLiteral("Erro ao excluir: ") + arquivo);
                } catch (const Exception&) {
                }
            }
        }
    } catch (const Exception& e) {
        try {
            GravarLogErro(e, QStringLiteral("TLog"), kFuncao);
        } catch (const Exception&) {
            // The clean-up never raises.
        }
    }
}
