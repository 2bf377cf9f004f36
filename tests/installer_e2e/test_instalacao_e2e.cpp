// An installation driven through the real wizard like a user would (clicks and
// keys, message boxes answered as they appear) against the local radosgw holding
// the sample release, unpacking and running the sample programs under Wine in the
// test Wine prefix, then a reinstall over it with CAPICOM. Needs the services of
// scripts/test.sh (s3, wine).
#include "Platform.h"
#include "TMemTable.h"
#include "fmPrincipal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente: " + caminho.toUtf8() + ">");
}

// Records what the progress label and bar showed each time they were painted.
class Pintura : public QObject {
public:
    QStringList textos;
    QLabel* rotulo = nullptr;
    QProgressBar* barra = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o == rotulo)
            textos << rotulo->text() + QStringLiteral(" | %1/%2").arg(barra->value()).arg(barra->maximum());
        return false;
    }
};

TEST(InstalacaoPontaAPonta, WizardInstallsTheSampleReleaseFromTheBucketUnderWineThenReinstallsWithCapicom) {
    QApplication::setApplicationDisplayName(QStringLiteral("instalador_sistema"));
    for (const char* v : {"DORVENTA_S3_ACCESS_KEY_ID", "QEL_S3_HTTP_PORT", "WINEPREFIX"})
        ASSERT_FALSE(qEnvironmentVariableIsEmpty(v)) << v << " is not set: run through scripts/test.sh (services s3, wine)";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());

    // The sample release in the bucket; its tree on disk holds every object's bytes.
    const QString arvore = tmp.path() + "/arvore";
    QProcess semear;
    semear.setProcessChannelMode(QProcess::MergedChannels);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QEL_AMOSTRA_BUILD", QStringLiteral(QEL_BINARY_DIR) + "/amostra");
    semear.setProcessEnvironment(env);
    semear.start("bash", {QStringLiteral(QEL_SOURCE_DIR) + "/scripts/seed-release.sh", arvore});
    ASSERT_TRUE(semear.waitForFinished(300000));
    ASSERT_EQ(semear.exitCode(), 0) << semear.readAll().toStdString();
    auto objeto = [&](const QString& chave) { return ler(arvore + "/" + chave); };

    // The desktop of this test; the installation folder in the Wine prefix, with a blank.
    const QByteArray casaAntiga = qgetenv("HOME");
    qputenv("HOME", (tmp.path() + "/home").toUtf8());
    QDir().mkpath(tmp.path() + "/home/Desktop");
    auto& so = platform::current();
    auto host = [&](const QString& w) { return QString::fromStdString(so.hostPath(w.toStdString())); };
    const QString F = "C:\\Dorventa E2E\\";
    QDir(host(F)).removeRecursively();
    // A fresh Windows folder for the first installation; the second one replaces its files.
    for (const char* n : {"msxml5r.dll", "msxml5.dll", "capicom.dll", "instala.bat", "capicom-registrado.txt"})
        QFile::remove(host(QString("C:\\windows\\SysWOW64\\") + n));

    TfrmPrincipal janela;  // the program's own message boxes
    Pintura pintura;
    pintura.rotulo = janela.lblDownload;
    pintura.barra = janela.pbDownload;
    janela.lblDownload->installEventFilter(&pintura);

    // Message boxes are answered as a user would: OK, and "Não" to the question.
    QStringList caixas;
    QTimer atendente;
    QObject::connect(&atendente, &QTimer::timeout, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible()) return;
        caixas << caixa->windowTitle() + ": " + caixa->text();
        QAbstractButton* b = caixa->button(QMessageBox::No) ? caixa->button(QMessageBox::No) : caixa->button(QMessageBox::Ok);
        QTest::mouseClick(b, Qt::LeftButton);
    });
    atendente.start(20);

    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    ASSERT_TRUE(caixas.isEmpty()) << caixas.join("\n").toStdString();
    ASSERT_EQ(janela.cbbVersao->count(), 2);
    EXPECT_EQ(janela.cbbVersao->currentText(), "20.24.10.01");

    // First page: folder typed, type "Instalação Personalizada".
    QTest::mouseClick(janela.edtDiretorioSistema, Qt::LeftButton);
    QTest::keyClick(janela.edtDiretorioSistema, Qt::Key_Delete);
    QTest::keyClicks(janela.edtDiretorioSistema, F);
    EXPECT_EQ(janela.edtDiretorioSistema->text(), F);
    janela.cbbComponentes->setFocus();
    QTest::keyClick(janela.cbbComponentes, Qt::Key_Down);
    QTest::keyClick(janela.cbbComponentes, Qt::Key_Down);
    ASSERT_EQ(janela.cbbComponentes->currentText(), "Instalação Personalizada");
    QTest::mouseClick(janela.btnProximo, Qt::LeftButton);

    // Tasks: all four.
    ASSERT_EQ(janela.pgcPrincipal->activePage(), janela.tbsTarefas);
    for (QCheckBox* c : {janela.chkFirebird, janela.chkIbExpert, janela.chkScript, janela.chkCapicom}) {
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    }
    QTest::mouseClick(janela.btnProximo, Qt::LeftButton);

    // Executables: two ticked in the grid.
    ASSERT_EQ(janela.pgcPrincipal->activePage(), janela.tbsExecutaveis);
    QStringList nomes;
    for (int r = 0; r < janela.mmtExecutaveis->RecordCount(); ++r) nomes << janela.mmtExecutaveis->Nome(r);
    EXPECT_EQ(nomes, (QStringList{"Monitor NFe.exe", "PDV.exe", "Retaguarda.exe", "atualizar.exe"}));
    for (const QString nome : {"PDV.exe", "Monitor NFe.exe"}) {
        const int r = static_cast<int>(nomes.indexOf(nome));
        const QRect celula = janela.grdScript->visualRect(janela.mmtExecutaveis->index(r, TMemTable::colCHECKBOX));
        QTest::mouseClick(janela.grdScript->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_TRUE(janela.mmtExecutaveis->Checkbox(r)) << nome.toStdString();
    }
    QTest::mouseClick(janela.btnProximo, Qt::LeftButton);
    ASSERT_EQ(janela.pgcPrincipal->activePage(), janela.tbsPronto);
    EXPECT_TRUE(janela.mmPronto->toPlainText().contains("       Instalar Capicom"));

    QTest::mouseClick(janela.btnInstalar, Qt::LeftButton);
    atendente.stop();

    EXPECT_EQ(caixas, QStringList{"instalador_sistema: Sistema Instalado com Sucesso!"});
    EXPECT_EQ(janela.btnFechar->text(), "Concluir");
    EXPECT_FALSE(janela.btnInstalar->isEnabled());

    // Progress was on screen for the downloads, with the object's 64-bit size.
    const QString tamanho = QString::number(objeto("20.24.10.01/DorventaERP.exe").size());
    EXPECT_TRUE(pintura.textos.filter("Baixando DorventaERP.exe: " + tamanho + " de " + tamanho).size() > 0)
        << pintura.textos.join("\n").toStdString();
    EXPECT_TRUE(janela.lblDownload->isHidden());

    // Every downloaded file holds the object's bytes.
    const QStringList baixados = {"instalacao/7za.exe",          "instalacao/instalacao.zip",
                                  "instalacao/firebird/firebird-3.0.64.exe", "instalacao/firebird/ibexpert.zip"};
    for (const QString& chave : baixados)
        EXPECT_TRUE(ler(host(F + chave.section('/', -1))) == objeto(chave)) << chave.toStdString();
    for (const QString n : {"DorventaERP.exe", "PDV.exe", "Monitor NFe.exe", "atualizar.exe"})
        EXPECT_TRUE(ler(host(F + "exe\\" + n)) == objeto("20.24.10.01/" + n)) << n.toStdString();
    for (const QString n : {"001-tabelas.sql", "002-dados.sql", "003-indices.sql"})
        EXPECT_EQ(ler(host(F + "exe\\script\\" + n)), objeto("script/" + n));
    EXPECT_FALSE(QFile::exists(host(F + "exe\\Retaguarda.exe")));  // not ticked

    // The package was unpacked by the sample 7za.exe under Wine; IBExpert too.
    EXPECT_EQ(ler(host(F + "exe\\config.ini")), "[Sistema]\r\nBanco=localhost:C:\\Dorventa\\dados\\DORVENTA.FDB\r\n");
    EXPECT_TRUE(QFile::exists(host(F + "util\\SUPORTE SISTEMA.exe")));
    EXPECT_TRUE(QFile::exists(host(F + "ibexpert\\IBExpert.exe")));
    // The copies in exe\util\ of the downloaded executables were refreshed, the others kept.
    EXPECT_TRUE(ler(host(F + "exe\\util\\PDV.exe")) == objeto("20.24.10.01/PDV.exe"));
    EXPECT_TRUE(ler(host(F + "exe\\util\\DorventaERP.exe")) == objeto("20.24.10.01/DorventaERP.exe"));
    EXPECT_TRUE(ler(host(F + "exe\\util\\Retaguarda.exe")).contains("QEL-AMOSTRA pacote/util/Retaguarda.exe"));

    // Batch files, the setup's arguments, CAPICOM copied and registered.
    EXPECT_EQ(ler(host(F + "instalacao.bat")),
              "\"C:\\Dorventa E2E\\7za.exe\" x \"C:\\Dorventa E2E\\ibexpert.zip\" -o\"C:\\Dorventa E2E\\\\ibexpert\"\r\n");
    EXPECT_EQ(ler(host(F + "copyfiles.bat")),
              "xcopy \"C:\\Dorventa E2E\\util\\capicom\\msxml5r.dll\"  \"C:\\windows\\SysWOW64\\\" /Y\r\n"
              "xcopy \"C:\\Dorventa E2E\\util\\capicom\\msxml5.dll\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n"
              "xcopy \"C:\\Dorventa E2E\\util\\capicom\\capicom.dll\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n"
              "xcopy \"C:\\Dorventa E2E\\util\\capicom\\instala.bat\"   \"C:\\windows\\SysWOW64\\\" /Y\r\n");
    EXPECT_EQ(ler(host(F + "firebird-3.0.64-argumentos.txt")), "/SP- /VERYSILENT /COPYFBCLIEN /NORESTART");
    EXPECT_TRUE(ler(host("C:\\windows\\SysWOW64\\capicom.dll")) == ler(host(F + "util\\capicom\\capicom.dll")));
    EXPECT_TRUE(ler(host("C:\\windows\\SysWOW64\\capicom-registrado.txt")).startsWith("CAPICOM registrado"));

    // The two launchers start their targets through Wine.
    const QByteArray erp = ler(tmp.path() + "/home/Desktop/DORVENTA ERP.desktop");
    const QByteArray suporte = ler(tmp.path() + "/home/Desktop/SUPORTE SISTEMA.desktop");
    EXPECT_TRUE(erp.contains("X-Windows-Target=C:\\\\DORVENTA E2E\\\\EXE\\\\DorventaERP.exe\n")) << erp.toStdString();
    EXPECT_TRUE(erp.contains(" wine \"C:\\\\\\\\DORVENTA E2E\\\\\\\\EXE\\\\\\\\DorventaERP.exe\"\n")) << erp.toStdString();
    EXPECT_TRUE(suporte.contains("X-Windows-Target=C:\\\\DORVENTA E2E\\\\util\\\\SUPORTE SISTEMA.exe\n"))
        << suporte.toStdString();

    // A reinstall over it with CAPICOM: the files already in the system folder are
    // replaced without a question and registered again.
    QFile::remove(host("C:\\windows\\SysWOW64\\capicom-registrado.txt"));
    {
        QFile antiga(host("C:\\windows\\SysWOW64\\capicom.dll"));
        ASSERT_TRUE(antiga.open(QIODevice::WriteOnly | QIODevice::Truncate));
        antiga.write("versao antiga");
    }
    caixas.clear();
    TfrmPrincipal reinstalacao;
    reinstalacao.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reinstalacao));
    atendente.start(20);
    QTest::mouseClick(reinstalacao.edtDiretorioSistema, Qt::LeftButton);
    QTest::keyClick(reinstalacao.edtDiretorioSistema, Qt::Key_Delete);
    QTest::keyClicks(reinstalacao.edtDiretorioSistema, F);
    QTest::mouseClick(reinstalacao.btnProximo, Qt::LeftButton);
    ASSERT_EQ(reinstalacao.pgcPrincipal->activePage(), reinstalacao.tbsTarefas);
    QTest::mouseClick(reinstalacao.chkCapicom, Qt::LeftButton, {}, QPoint(6, reinstalacao.chkCapicom->height() / 2));
    ASSERT_TRUE(reinstalacao.chkCapicom->isChecked());
    QTest::mouseClick(reinstalacao.btnProximo, Qt::LeftButton);
    ASSERT_EQ(reinstalacao.pgcPrincipal->activePage(), reinstalacao.tbsPronto);
    QTest::mouseClick(reinstalacao.btnInstalar, Qt::LeftButton);
    atendente.stop();
    EXPECT_EQ(caixas, QStringList{"instalador_sistema: Sistema Instalado com Sucesso!"});
    EXPECT_EQ(reinstalacao.btnFechar->text(), "Concluir");
    for (const QString n : {"msxml5r.dll", "msxml5.dll", "capicom.dll", "instala.bat"})
        EXPECT_TRUE(ler(host("C:\\windows\\SysWOW64\\" + n)) == ler(host(F + "util\\capicom\\" + n))) << n.toStdString();
    EXPECT_TRUE(ler(host("C:\\windows\\SysWOW64\\capicom-registrado.txt")).startsWith("CAPICOM registrado"));

    qputenv("HOME", casaAntiga);
}

} // namespace
