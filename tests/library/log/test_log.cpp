/*
 * Checks the error log by pointing the platform's executable path into a temporary directory,
 * through ExecutavelEm, and reading the files written there. TSistema::GravarLogErro appends
 * dashed entries to temp/logs/<program>- LogErros.txt. Log().GravarLogErro writes <LOG> blocks to
 * two daily files named after the program and the date, and EnviarLogsErrosDiasAnteriores deletes
 * the log files that are not kept. Usar must run before any log call so the paths resolve inside
 * FDir, and file contents are compared as Windows-1252 bytes.
 */
#include "uTLog.h"
#include "uTSistema.h"

#include "ExecutavelEm.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {


// Returns an empty array when the file cannot be opened, so a missing log shows up as a failed
// match.
QByteArray Ler(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The content defaults to "x"; a failed open stops only this helper.
void Criar(const QString& caminho, const QByteArray& dados = "x") {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

class LogTest : public ::testing::Test {
protected:
    void Usar(const QString& nomeExe) {
        // Ends the previous platform scope before the new one is built. Plain assignment would
        // destroy the old scope only after the new one existed.
        FPlataforma.reset();
        FPlataforma = std::make_unique<platform::ScopedPlatform>(
            std::make_unique<ExecutavelEm>(FDir.filePath(nomeExe).toStdString()));
    }
    QString Arquivo(const QString& nome) const { return FDir.filePath(nome); }

    // FPlataforma is declared after FDir, so it is destroyed first and the platform scope ends
    // before the directory is removed.
    QTemporaryDir FDir;
    std::unique_ptr<platform::ScopedPlatform> FPlataforma;
};

TEST_F(LogTest, SystemLogCreatesFolderAndAppendsEntries) {
    struct Caso {
        const char* exe;
        const char* log;
    };
    // The program name comes from the executable name with ".exe" removed in any letter case and
    // wherever it appears: "a.exe.b.Exe" becomes "a.b", and "servidor" stays as is.
    for (const Caso& c : {Caso{"DorventaERP.exe", "temp/logs/DorventaERP- LogErros.txt"},
                          Caso{"QEL.EXE", "temp/logs/QEL- LogErros.txt"},
                          Caso{"a.exe.b.Exe", "temp/logs/a.b- LogErros.txt"},
                          Caso{"servidor", "temp/logs/servidor- LogErros.txt"}}) {
        SCOPED_TRACE(c.exe);
        Usar(QString::fromLatin1(c.exe));
        TSistema::GravarLogErro(Exception(QStringLiteral("Falha na operação")), QStringLiteral("TdmAmazon"),
                                QStringLiteral("UploadObject"));
        TSistema::GravarLogErro(Exception(QStringLiteral("segunda")), QStringLiteral("TPerfilUsuario"), QString());

        const QByteArray dados = Ler(Arquivo(QString::fromLatin1(c.log)));
        const QByteArray tracos(70, '-');
        // Each entry is CRLF, 70 dashes, a "dd/MM/yyyy hh:mm:ss" timestamp, "Classe :
        // Class.Method" plus two spaces and the message, then dashes again. An empty method leaves
        // a trailing dot ("TPerfilUsuario."), and the ^...$ anchors show that the second call
        // appended to the first.
        const QRegularExpression entrada(QStringLiteral(
            "^\r\n-{70}\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: Classe : TdmAmazon\\.UploadObject  "
            "Falha na opera\u00e7\u00e3o\r\n-{70}\r\n"
            "\r\n-{70}\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: Classe : TPerfilUsuario\\.  segunda\r\n-{70}\r\n$"));
        EXPECT_TRUE(entrada.match(QString::fromLatin1(dados)).hasMatch()) << dados.toStdString();
        // Windows-1252: "ç" and "ã" are single bytes.
        EXPECT_TRUE(dados.contains("Falha na opera\xe7\xe3o"));
        EXPECT_TRUE(dados.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1()));
        // Deleting temp makes each case start without the folder, so its creation is tested every
        // time.
        QDir(Arquivo(QStringLiteral("temp"))).removeRecursively();
    }
}

TEST_F(LogTest, SystemLogFailureReachesCaller) {
    Usar(QStringLiteral("QEL.exe"));
    // A plain file named temp blocks creating the folder, and the failure reaches the caller as
    // EInOutError.
    Criar(Arquivo(QStringLiteral("temp")));  // a file where the folder belongs
    EXPECT_THROW(TSistema::GravarLogErro(Exception(QStringLiteral("e")), QStringLiteral("T"), QStringLiteral("m")),
                 EInOutError);
}

TEST_F(LogTest, DailyMessageAndExceptionBlocks) {
    Usar(QStringLiteral("DorventaERP.exe"));
    Log().GravarLogErro(QStringLiteral("primeira linha\r\nsegunda"));
    Log().GravarLogErro(QStringLiteral("outra"));
    Log().GravarLogErro(Exception(QStringLiteral("falhou")), QStringLiteral("TLog"));
    Log().GravarLogErro(Exception(QStringLiteral("falhou 2")), QStringLiteral("TEmpresa"), QStringLiteral("Gravar"),
                        QStringLiteral("ao gravar"));

    // Plain messages go to <program>yyyyMMddErros.txt and exceptions to
    // <program>yyyyMMdd_Erros.txt. The timestamp inside a block is "yyyy/MM/dd hh:mm:ss.zzz", and
    // CRLFs inside a message are kept.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString data = QStringLiteral("DATA E HORA: \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\r\n");
    const QRegularExpression mensagens(QStringLiteral("^\r\n<LOG>\r\n") + data +
                                       QStringLiteral("\r\nprimeira linha\r\nsegunda\r\n</LOG>\r\n\r\n"
                                                      "\r\n<LOG>\r\n") +
                                       data + QStringLiteral("\r\noutra\r\n</LOG>\r\n\r\n$"));
    const QByteArray m = Ler(Arquivo(QStringLiteral("DorventaERP") + hoje + QStringLiteral("Erros.txt")));
    EXPECT_TRUE(mensagens.match(QString::fromLatin1(m)).hasMatch()) << m.toStdString();

    // An exception block has CLASSE, then NOME DA FUNÇÃO and MENSAGEM DO PROGRAMADOR only when
    // they are given (the TLog entry has neither), with ERRO between them.
    const QRegularExpression excecoes(
        QStringLiteral("^\r\n<LOG>\r\n") + data + QStringLiteral("\r\nCLASSE : TLog\r\n\r\nERRO: falhou\r\n</LOG>\r\n\r\n") +
        QStringLiteral("\r\n<LOG>\r\n") + data +
        QStringLiteral("\r\nCLASSE : TEmpresa\r\n\r\nNOME DA FUN\u00c7\u00c3O : Gravar\r\n\r\nERRO: falhou 2\r\n"
                       "\r\nMENSAGEM DO PROGRAMADOR: ao gravar\r\n</LOG>\r\n\r\n$"));
    const QByteArray e = Ler(Arquivo(QStringLiteral("DorventaERP") + hoje + QStringLiteral("_Erros.txt")));
    EXPECT_TRUE(excecoes.match(QString::fromLatin1(e)).hasMatch()) << e.toStdString();
    EXPECT_TRUE(e.contains("FUN\xc7\xc3O"));  // Windows-1252
}

TEST_F(LogTest, DailyBlocksOfThreadsNeverInterleave) {
    Usar(QStringLiteral("QEL.exe"));
    std::vector<std::thread> threads;
    // 6 threads each write 40 two-line blocks, so 240 blocks are expected.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 40; ++i) Log().GravarLogErro(QStringLiteral("t%1 linha a\r\nt%1 linha b").arg(t));
        });
    for (auto& th : threads) th.join();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString texto = QString::fromLatin1(Ler(Arquivo(QStringLiteral("QEL") + hoje + QStringLiteral("Erros.txt"))));
    static const QRegularExpression bloco(QStringLiteral(
        "\r\n<LOG>\r\nDATA E HORA: [^\r]+\r\n\r\nt(\\d) linha a\r\nt\\1 linha b\r\n</LOG>\r\n\r\n"));
    int blocos = 0;
    qsizetype pos = 0;
    // Each match must start exactly where the previous one ended. An interleaved block breaks the
    // chain, leaving the count below 240 and pos short of the text's end.
    for (auto m = bloco.match(texto); m.hasMatch() && m.capturedStart() == pos; m = bloco.match(texto, pos)) {
        pos = m.capturedEnd();
        ++blocos;
    }
    EXPECT_EQ(blocos, 240);
    EXPECT_EQ(pos, texto.size());
}

TEST_F(LogTest, CleanUpKeepsOnlyTodaysLogsOfTheFourPrograms) {
    Usar(QStringLiteral("QEL.exe"));
    const QDate hoje = QDate::currentDate();
    auto d = [](QDate dia) { return dia.toString(QStringLiteral("yyyyMMdd")); };
    // Kept: today's plain files of QEL, QEL_PDV, QEL_SERVIDOR and QEL_REPLICADOR, QEL's today
    // "_Erros" file, and files not starting with QEL, even an old DorventaERP log.
    const QStringList mantidos = {
        QStringLiteral("QEL") + d(hoje) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL_PDV") + d(hoje) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL_SERVIDOR") + d(hoje) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL_REPLICADOR") + d(hoje) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL") + d(hoje) + QStringLiteral("_Erros.txt"),
        QStringLiteral("DorventaERP") + d(hoje.addDays(-3)) + QStringLiteral("Erros.txt"),  // not QEL*
        QStringLiteral("QEL.exe"),
        QStringLiteral("leia.txt"),
    };
    // Deleted: older dates, a lower-case "qel" prefix, any other QEL_ program, and an undated QEL
    // name.
    const QStringList excluidos = {
        QStringLiteral("QEL") + d(hoje.addDays(-1)) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL_PDV") + d(hoje.addDays(-16)) + QStringLiteral("Erros.txt"),
        QStringLiteral("QEL") + d(hoje.addDays(-1)) + QStringLiteral("_Erros.txt"),
        QStringLiteral("qel") + d(hoje) + QStringLiteral("Erros.txt"),        // letter case differs
        QStringLiteral("QEL_OUTRO") + d(hoje) + QStringLiteral("Erros.txt"),  // not one of the four
        QStringLiteral("QELErros.TXT"),
    };
    for (const QString& n : mantidos + excluidos) Criar(Arquivo(n));
    // The current directory is moved elsewhere first; the last check shows that the cleanup leaves
    // it at the executable's folder.
    QDir::setCurrent(QDir::tempPath());

    Log().EnviarLogsErrosDiasAnteriores();

    for (const QString& n : mantidos) EXPECT_TRUE(QFile::exists(Arquivo(n))) << n.toStdString();
    for (const QString& n : excluidos) EXPECT_FALSE(QFile::exists(Arquivo(n))) << n.toStdString();
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(FDir.path()).canonicalPath());
}

} // namespace
