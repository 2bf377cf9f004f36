// A program for the process tests, driven by its environment (a restarted copy gets no
// arguments): QEL_AUX_PASTA is a folder for its marks, QEL_AUX_MODO what it does.
//   espera     marks "pronto-<pid>" and waits a minute (exit 3)
//   finalizar  marks "pronto-<pid>", waits for "vai", ends every process of its own
//              name, itself included; marks "sobreviveu" and exits 5 if it is still running
//   reiniciar  appends "<pid> <DORVENTA_S3_TESTE>" to "inicios"; the first copy restarts
//              the program and runs its event loop until asked to end (exit 0)
#include "Platform.h"
#include "uTSistema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
QString Pasta() { return qEnvironmentVariable("QEL_AUX_PASTA") + u'/'; }

void Marcar(const QString& pNome, const QByteArray& pTexto = {}) {
    QFile f(Pasta() + pNome);
    if (f.open(QIODevice::Append)) f.write(pTexto);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray modo = qgetenv("QEL_AUX_MODO");
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    if (modo == "espera") {
        Marcar(QStringLiteral("pronto-") + QString::fromLatin1(pid));
        QThread::sleep(60);
        return 3;
    }
    if (modo == "finalizar") {
        Marcar(QStringLiteral("pronto-") + QString::fromLatin1(pid));
        for (int i = 0; i < 600 && !QFile::exists(Pasta() + QStringLiteral("vai")); ++i) QThread::msleep(100);
        TSistema::FinalizarProcesso(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        Marcar(QStringLiteral("sobreviveu"));
        return 5;
    }
    if (modo == "reiniciar") {
        const bool primeiro = !QFile::exists(Pasta() + QStringLiteral("inicios"));
        Marcar(QStringLiteral("inicios"), pid + ' ' + qgetenv("DORVENTA_S3_TESTE") + '\n');
        if (!primeiro) return 0;
        TSistema::ReiniciarAplicacao();
        return app.exec();
    }
    return 2;
}
