// The running program replaced by its published copy from the release bucket of the
// local RADOS Gateway: a real Windows program with a version resource stands for the
// running executable.
#include "StorageSupport.h"
#include "uDmAmazon.h"
#include "uFonteAtualizacaoAmazon.h"
#include "uTMensagem.h"
#include "uTSistema.h"

#include <QCoreApplication>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace teste;

namespace {

class TExibidorGravado : public IExibidorMensagem {
public:
    int Exibir(const TDialogoMensagem& pDialogo) override {
        Exibidos.push_back(pDialogo);
        return mrOk;
    }
    std::vector<TDialogoMensagem> Exibidos;
};

const QString kVersao = QStringLiteral("1.0.24.03");   // the product version of versao.exe
const QString kAtualizado = QStringLiteral("Sistema Atualizado, fecha e abra para obter a nova versaa!");

class Atualizacao : public ::testing::Test {
protected:
    void SetUp() override {
        REQUER_S3();
        FOriginal = LerArquivo(QStringLiteral(QEL_WINDOWS_DIR "/versao.exe"));
        ASSERT_FALSE(FOriginal.isEmpty());
        FNome = QStringLiteral("prog-%1-%2.exe").arg(QCoreApplication::applicationPid()).arg(++FContador);
        FExe = FPasta.filePath(QStringLiteral("exe/") + FNome);
        ASSERT_TRUE(QDir().mkpath(FPasta.filePath(QStringLiteral("exe"))));
        ASSERT_TRUE(QDir().mkpath(FPasta.filePath(QStringLiteral("trabalho"))));
        GravarArquivo(FExe, FOriginal);
        QFile::setPermissions(FExe, QFile::permissions(FExe) | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
        FBackup = FPasta.filePath(QStringLiteral("trabalho/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                  u'_' + FNome);
        FAnterior = QDir::currentPath();
        QDir::setCurrent(FPasta.filePath(QStringLiteral("trabalho")));
        FEscopo.emplace(std::make_unique<ExecutavelEm>(FExe.toStdString()));
        FDm = std::make_unique<TdmAmazon>(nullptr);
        FFonte = std::make_unique<TFonteAtualizacaoAmazon>(*FDm);
        set_FonteAtualizacao(FFonte.get());
        set_ExibidorMensagem(&FExibidor);
    }
    void TearDown() override {
        set_ExibidorMensagem(nullptr);
        set_FonteAtualizacao(nullptr);
        FEscopo.reset();
        if (!FAnterior.isEmpty()) QDir::setCurrent(FAnterior);
    }
    // Publishes a new copy of the program for its version.
    QByteArray Publicar(const QByteArray& pMarca) {
        const QByteArray copia = FOriginal + pMarca;   // still the same program with its version
        Enviar(*FDm->S3, FDm->FBucketName, kVersao + u'/' + FNome, copia);
        return copia;
    }
    // The one message shown, and that nothing was left beside the program.
    TDialogoMensagem Mensagem() {
        EXPECT_EQ(FExibidor.Exibidos.size(), 1u);
        EXPECT_EQ(QDir(FPasta.filePath(QStringLiteral("exe"))).entryList(QDir::Files), QStringList{FNome});
        return FExibidor.Exibidos.empty() ? TDialogoMensagem() : FExibidor.Exibidos.back();
    }

    static inline int FContador = 0;
    QTemporaryDir FPasta;
    QByteArray FOriginal;
    QString FNome, FExe, FBackup, FAnterior;
    std::optional<platform::ScopedPlatform> FEscopo;
    std::unique_ptr<TdmAmazon> FDm;
    std::unique_ptr<TFonteAtualizacaoAmazon> FFonte;
    TExibidorGravado FExibidor;
};

// Twice on one day: the published copy takes the program's place, still runnable; the
// program becomes the day's backup, whose earlier copy the second update replaces.
TEST_F(Atualizacao, DuasVezesNoMesmoDia) {
    const QByteArray primeira = Publicar("-primeira");
    TSistema::AtualizarVersaoExecutavel();
    EXPECT_EQ(LerArquivo(FExe), primeira);
    EXPECT_EQ(LerArquivo(FBackup), FOriginal);
    EXPECT_TRUE(QFile::permissions(FExe) & QFileDevice::ExeOwner);
    const TDialogoMensagem m = Mensagem();
    EXPECT_EQ(m.Msg, kAtualizado);
    EXPECT_EQ(m.AType, TMsgDlgType::mtInformation);

    FExibidor.Exibidos.clear();
    const QByteArray segunda = Publicar("-segunda");
    TSistema::AtualizarVersaoExecutavel();
    EXPECT_EQ(LerArquivo(FExe), segunda);
    EXPECT_EQ(LerArquivo(FBackup), primeira);
    EXPECT_EQ(Mensagem().Msg, kAtualizado);
}

// Whatever fails, the program stays as it was under its name, the day's backup is not
// touched, and the message says what failed.
TEST_F(Atualizacao, FalhaMantemOPrograma) {
    GravarArquivo(FBackup, "backup anterior");
    struct Caso {
        const char* descricao;
        std::function<void()> preparar;
        const char* causa;
    };
    std::optional<VariavelAmbiente> conexao;
    const Caso casos[] = {
        {"no published copy", [] {}, "NoSuchKey"},
        {"no storage service",
         [&] {
             Publicar("-nova");
             conexao.emplace("DORVENTA_S3_CONNECT_TO", QStringLiteral("::127.0.0.1:%1").arg(PortaFechada()).toUtf8());
             FDm = std::make_unique<TdmAmazon>(nullptr);
             FFonte = std::make_unique<TFonteAtualizacaoAmazon>(*FDm);
             set_FonteAtualizacao(FFonte.get());
         },
         "Couldn't connect to server"},
        {"no source", [] { set_FonteAtualizacao(nullptr); }, "Nenhuma origem de atualização configurada."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        FExibidor.Exibidos.clear();
        c.preparar();
        TSistema::AtualizarVersaoExecutavel();
        EXPECT_EQ(LerArquivo(FExe), FOriginal);
        EXPECT_EQ(LerArquivo(FBackup), QByteArray("backup anterior"));
        const TDialogoMensagem m = Mensagem();
        EXPECT_EQ(m.AType, TMsgDlgType::mtError);
        EXPECT_TRUE(m.Msg.startsWith(QStringLiteral("Não foi possível atualizar o sistema; a versão em uso foi mantida.\r\n")))
            << m.Msg.toStdString();
        EXPECT_TRUE(m.Msg.contains(QString::fromUtf8(c.causa))) << m.Msg.toStdString();
        EXPECT_FALSE(m.Msg.contains(qEnvironmentVariable("DORVENTA_S3_SECRET_ACCESS_KEY")));
    }
}

// Downloaded, but the day's backup cannot be replaced (a folder stands under its name):
// the program stays and the downloaded copy is removed.
TEST_F(Atualizacao, CopiaAnteriorQueNaoPodeSerExcluidaMantemOPrograma) {
    Publicar("-nova");
    ASSERT_TRUE(QDir().mkpath(FBackup + QStringLiteral("/ocupado")));
    TSistema::AtualizarVersaoExecutavel();
    EXPECT_EQ(LerArquivo(FExe), FOriginal);
    const TDialogoMensagem m = Mensagem();
    EXPECT_EQ(m.AType, TMsgDlgType::mtError);
    EXPECT_TRUE(m.Msg.contains(QStringLiteral("Não é possível excluir a cópia anterior"))) << m.Msg.toStdString();
}

// A program without a version resource is left alone, silently.
TEST_F(Atualizacao, ProgramaSemVersaoNaoEAtualizado) {
    const QByteArray semVersao = LerArquivo(QStringLiteral(QEL_WINDOWS_DIR "/programa.exe"));
    GravarArquivo(FExe, semVersao);
    Publicar("-nova");
    TSistema::AtualizarVersaoExecutavel();
    EXPECT_EQ(LerArquivo(FExe), semVersao);
    EXPECT_FALSE(QFile::exists(FBackup));
    EXPECT_TRUE(FExibidor.Exibidos.empty());
}

} // namespace
