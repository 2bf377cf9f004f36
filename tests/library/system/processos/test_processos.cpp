// Finding and ending processes, starting programs, restarting, memory and keys, with
// real processes on this machine.
#include "Platform.h"
#include "uTSistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include "TecladoX11.h"   // last: Xlib defines plain-named macros

namespace {

QString Windows(const QString& pHost) {
    return QString::fromStdString(platform::current().windowsPath(pHost.toStdString()));
}

// Waits up to 60 s for the condition.
bool Esperar(const std::function<bool()>& pCondicao) {
    for (int i = 0; i < 600; ++i) {
        if (pCondicao()) return true;
        QThread::msleep(100);
    }
    return pCondicao();
}

// A copy of a program under a name no other process has.
QString Copiar(const QTemporaryDir& pPasta, const QString& pOrigem, const QString& pNome) {
    const QString destino = pPasta.filePath(pNome);
    EXPECT_TRUE(QFile::copy(pOrigem, destino)) << pOrigem.toStdString();
    QFile::setPermissions(destino, QFile::permissions(pOrigem) | QFileDevice::ExeOwner);
    return destino;
}

QString Unico(const char* pPrefixo) {
    return QString::fromLatin1(pPrefixo) + QString::number(QCoreApplication::applicationPid());
}

} // namespace

// Two processes of one program: found by file name in any letter case or by the whole
// name, not by a part of the name; both ended by one call. The calling program finds itself.
TEST(Processos, DoisDoMesmoNomeEncontradosEFinalizados) {
    QTemporaryDir pasta;
    const QString nome = Unico("qel-dorme-");
    const QString programa = Copiar(pasta, QStringLiteral("/bin/sleep"), nome);
    QProcess um, dois;
    for (QProcess* p : {&um, &dois}) {
        p->start(programa, {QStringLiteral("60")});
        ASSERT_TRUE(p->waitForStarted());
    }
    EXPECT_TRUE(TSistema::ProcessoAberto(nome.toUpper()));
    EXPECT_TRUE(TSistema::ProcessoAberto(Windows(programa).toLower()));
    EXPECT_FALSE(TSistema::ProcessoAberto(QStringLiteral("qel-dorme-")));
    EXPECT_FALSE(TSistema::ProcessoAberto(nome + QStringLiteral(".exe")));
    EXPECT_TRUE(TSistema::ProcessoAberto(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    TSistema::FinalizarProcesso(nome);
    for (QProcess* p : {&um, &dois}) {
        EXPECT_TRUE(p->waitForFinished(30000));
        EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);
    }
    EXPECT_FALSE(TSistema::ProcessoAberto(nome));
}

// A process that matches its own argument ends with exit code 0, after the other
// process of its name, although that one is listed after it.
TEST(Processos, OProprioProcessoTerminaPorUltimo) {
    QTemporaryDir pasta;
    const QString programa = Copiar(pasta, QStringLiteral(QEL_AUXILIAR), Unico("qel-aux-"));
    auto iniciar = [&](QProcess& p, const char* modo) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QEL_AUX_PASTA"), pasta.path());
        env.insert(QStringLiteral("QEL_AUX_MODO"), QString::fromLatin1(modo));
        p.setProcessEnvironment(env);
        p.start(programa, {});
        ASSERT_TRUE(p.waitForStarted());
        const QString marca = pasta.filePath(QStringLiteral("pronto-%1").arg(p.processId()));
        ASSERT_TRUE(Esperar([&] { return QFile::exists(marca); }));
    };
    QProcess finalizador, outro;
    iniciar(finalizador, "finalizar");   // started first: listed first
    iniciar(outro, "espera");
    ASSERT_LT(finalizador.processId(), outro.processId());
    QFile(pasta.filePath(QStringLiteral("vai"))).open(QIODevice::WriteOnly);

    EXPECT_TRUE(finalizador.waitForFinished(30000));
    EXPECT_EQ(finalizador.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(finalizador.exitCode(), 0);
    EXPECT_TRUE(outro.waitForFinished(30000));
    EXPECT_EQ(outro.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("sobreviveu"))));
}

// A Windows program running under Wine is found and ended by its Windows file name.
TEST(Processos, ProgramaWindowsSobWine) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("WINEPREFIX")) << "start scripts/services/wine.sh and eval its env";
    QTemporaryDir pasta;
    const QString nome = Unico("ESPERA-") + QStringLiteral(".EXE");
    const QString programa = Copiar(pasta, QStringLiteral(QEL_WINDOWS_DIR "/espera.exe"), nome);
    auto processo = platform::current().shellExecute(Windows(programa).toStdString(), "");
    ASSERT_NE(processo, nullptr);
    ASSERT_TRUE(Esperar([&] { return TSistema::ProcessoAberto(nome.toLower()); }));

    TSistema::FinalizarProcesso(nome.left(1) + nome.mid(1).toLower());
    EXPECT_TRUE(processo->waitFor(60000));
    EXPECT_TRUE(Esperar([&] { return !TSistema::ProcessoAberto(nome); }));
}

// A program opened through the shell runs without the storage settings; a restarted
// copy of the running program runs with them, and the first copy's event loop ends.
TEST(Processos, AbrirEReiniciarPrograma) {
    QTemporaryDir pasta;
    qputenv("DORVENTA_S3_TESTE", "credencial");
    const QString script = pasta.filePath(QStringLiteral("abre.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"aberto [$DORVENTA_S3_TESTE]\" > \"$(dirname \"$0\")/saida.tmp\"\n"
                "mv \"$(dirname \"$0\")/saida.tmp\" \"$(dirname \"$0\")/saida.txt\"\n");
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    TSistema::AbrirPrograma(Windows(script), platform::kShowNormal);
    const QString saida = pasta.filePath(QStringLiteral("saida.txt"));
    ASSERT_TRUE(Esperar([&] { return QFile::exists(saida); }));
    QFile lido(saida);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("aberto []\n"));
    TSistema::AbrirPrograma(Windows(pasta.filePath(QStringLiteral("nao-existe.exe"))), platform::kShowNormal);

    QProcess primeiro;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QEL_AUX_PASTA"), pasta.path());
    env.insert(QStringLiteral("QEL_AUX_MODO"), QStringLiteral("reiniciar"));
    primeiro.setProcessEnvironment(env);
    primeiro.start(QStringLiteral(QEL_AUXILIAR), {});
    ASSERT_TRUE(primeiro.waitForStarted());
    const qint64 pid = primeiro.processId();
    ASSERT_TRUE(primeiro.waitForFinished(30000));
    EXPECT_EQ(primeiro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(primeiro.exitCode(), 0);
    qunsetenv("DORVENTA_S3_TESTE");
    QList<QByteArray> inicios;
    ASSERT_TRUE(Esperar([&] {
        QFile f(pasta.filePath(QStringLiteral("inicios")));
        inicios = f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
        return inicios.size() == 3;   // two lines and the empty rest
    }));
    EXPECT_EQ(inicios[0], QByteArray::number(pid) + " credencial");
    EXPECT_TRUE(inicios[1].endsWith(" credencial"));
    EXPECT_NE(inicios[0], inicios[1]);
}

TEST(Processos, LiberarMemoriaProcessaOsEventosPendentes) {
    bool executado = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { executado = true; }, Qt::QueuedConnection);
    TSistema::LiberarMemoria();
    EXPECT_TRUE(executado);
}

// Keys pressed on a real X server, by virtual-key code: either key of a pair counts for
// the generic code, not for the other side's.
TEST(Processos, TeclasPressionadas) {
    ASSERT_TRUE(TTecladoX11::Preparar()) << "start scripts/services/x11.sh and eval its env";
    TTecladoX11 teclado;
    struct Caso {
        const char* tecla;
        int vk;
        int outroLado;   // a code that must stay up, or 0
    };
    const Caso casos[] = {
        {"Control_R", 0x11, 0xA2}, {"Control_R", 0xA3, 0},  {"Shift_L", 0x10, 0xA1}, {"Alt_L", 0x12, 0},
        {"F5", 0x74, 0x75},        {"q", 'Q', 'W'},         {"7", '7', 0},          {"KP_Enter", 0x0D, 0},
        {"Return", 0x0D, 0},       {"KP_3", 0x63, 0x62},    {"Escape", 0x1B, 0},    {"Left", 0x25, 0x27},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecla);
        EXPECT_FALSE(TSistema::KeyIsDown(c.vk));
        teclado.Pressionar(c.tecla, true);
        EXPECT_TRUE(TSistema::KeyIsDown(c.vk));
        if (c.outroLado) {
            EXPECT_FALSE(TSistema::KeyIsDown(c.outroLado));
        }
        teclado.Pressionar(c.tecla, false);
        EXPECT_FALSE(TSistema::KeyIsDown(c.vk));
    }
    for (int invalido : {0, -1, 0x100, 0x10010}) EXPECT_FALSE(TSistema::KeyIsDown(invalido));
}
