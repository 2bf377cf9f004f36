#pragma once
// Daily error logs beside the running executable, and the helpers shared with
// the system error log of TSistema.
#include "Exceptions.h"

#include <QDateTime>
#include <QString>
#include <mutex>

class TLog {
public:
    TLog();
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Message form: one block with the message, into today's "<exe>YYYYMMDDErros.txt".
    void GravarLogErro(const QString& pMensagem);
    // Exception form: class, optional function name, the error and an optional
    // programmer message, into today's "<exe>YYYYMMDD_Erros.txt".
    void GravarLogErro(const Exception& pExcept, const QString& pClasse, const QString& pNomeFuncao = QString(),
                       const QString& pMensagem = QString());
    // Deletes the "QEL*Erros.txt" logs of the executable's folder that are not today's
    // logs of the product's four programs. Never raises; its own errors are logged.
    void EnviarLogsErrosDiasAnteriores();

    // File names, for the given moment (exposed for callers that show or collect them).
    static QString ArquivoMensagem(const QDateTime& pMomento);
    static QString ArquivoExcecao(const QDateTime& pMomento);

private:
    void Gravar(const QString& pArquivo, const QStringList& pLinhas);
    std::mutex FLock;
};

// The process-wide instance, created on first use.
TLog& Log();

namespace uTLog {

// Windows-form path of the running executable and its folder (ending with "\").
QString CaminhoExecutavel();
QString PastaExecutavel();
// Host path of a Windows-form path.
QString CaminhoHost(const QString& pCaminho);
// Appends the text, in Windows-1252, to the file at a Windows-form path; creates the
// file when missing. Raises EInOutError (the file is closed in every case).
void AcrescentarAnsi(const QString& pCaminho, const QString& pTexto);

} // namespace uTLog
