// The installer's entry: the wizard window and its message loop, or, with
// --unattended, the same installation without windows.
#include "fmPrincipal.h"
#include "uAplicacao.h"
#include "uRecursosPrograma.h"

#include "Exceptions.h"
#include "Platform.h"
#include "TMemTable.h"
#include "TextFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Exit codes of the unattended mode.
enum Saida {
    kSucesso = 0,          // installed, no message but the success one
    kFalha = 1,            // the run stopped (the failure question was answered "No")
    kArgumentos = 2,       // bad options, unknown version or executable
    kComAvisos = 3,        // installed, but something was not (listed in the last message)
};

const char* const kAjuda =
    "\n"
    "Without options the program is the installation wizard.\n"
    "\n"
    "With --unattended it performs the same installation without windows: the\n"
    "choices come from the options below, the failure question is answered \"No\",\n"
    "and what the message boxes would have said goes to stderr and to the log file.\n"
    "\n"
    "Exit codes of --unattended:\n"
    "  0  installed\n"
    "  1  the installation failed\n"
    "  2  bad options, or a version or executable that the release does not have\n"
    "  3  installed, but not everything: executables or scripts not downloaded,\n"
    "     programs that could not start, shortcuts not written (the last message lists them)\n"
    "\n"
    "The release bucket is reached with the storage settings of the environment\n"
    "(DORVENTA_S3_ACCESS_KEY_ID, DORVENTA_S3_SECRET_ACCESS_KEY, ...).\n";

// Message boxes as log lines: stderr and, when given, a log file (Windows-1252, CR LF).
class TInteracaoSemJanelas : public TInteracao {
public:
    explicit TInteracaoSemJanelas(const QString& arquivoLog) : FLog(arquivoLog) {}
    int erros = 0;
    int avisos = 0;

    void linha(const QString& tipo, const QString& texto) {
        QString t = texto;
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(u'\n', QStringLiteral(" / "));
        const QString l = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                          QStringLiteral(" ") + tipo + QStringLiteral(": ") + t;
        std::fprintf(stderr, "%s\n", l.toUtf8().constData());
        if (FLog.isEmpty()) return;
        QFile f(FLog);
        if (f.open(QIODevice::Append)) f.write(TextFiles::toWindows1252(l + QStringLiteral("\r\n")));
    }
    void erro(const QString& t) override {
        ++erros;
        linha(QStringLiteral("ERRO"), t);
    }
    void aviso(const QString& t) override {
        ++avisos;
        linha(QStringLiteral("AVISO"), t);
    }
    void avisoTitulo(const QString& t, const QString& titulo) override {
        ++avisos;
        linha(QStringLiteral("AVISO"), titulo + QStringLiteral(" ") + t);
    }
    void mensagem(const QString& t) override { linha(QStringLiteral("MENSAGEM"), t); }
    bool perguntaErroSimNao(const QString& t) override {
        linha(QStringLiteral("PERGUNTA"), t + QStringLiteral(" -> Não"));
        return false;
    }
    QString escolherArquivo(QWidget*, const QString&, const QString&) override { return {}; }
    void registro(const QString& t) override { linha(QStringLiteral("INFO"), t); }

private:
    QString FLog;
};

struct Opcoes {
    QCommandLineOption semJanelas{QStringLiteral("unattended"), QStringLiteral("Install without windows.")};
    QCommandLineOption pasta{QStringLiteral("folder"),
                             QStringLiteral("Installation folder, Windows form (default C:\\Dorventa\\)."),
                             QStringLiteral("folder")};
    QCommandLineOption tipo{QStringLiteral("type"),
                            QStringLiteral("Installation type: compacta (default), completa or personalizada."),
                            QStringLiteral("type")};
    QCommandLineOption versao{QStringLiteral("release"),
                              QStringLiteral("Release version folder (default: the last one listed)."),
                              QStringLiteral("folder")};
    QCommandLineOption firebird{QStringLiteral("firebird"), QStringLiteral("Install Firebird 3.0.")};
    QCommandLineOption ibexpert{QStringLiteral("ibexpert"), QStringLiteral("Download IBExpert.")};
    QCommandLineOption scripts{QStringLiteral("scripts"), QStringLiteral("Download the database scripts.")};
    QCommandLineOption capicom{QStringLiteral("capicom"), QStringLiteral("Install CAPICOM.")};
    QCommandLineOption executavel{QStringLiteral("executable"),
                                  QStringLiteral("Tick an executable of the release (repeatable, or a comma-separated list)."),
                                  QStringLiteral("name")};
    QCommandLineOption log{QStringLiteral("log"), QStringLiteral("Append the messages to this file too."),
                           QStringLiteral("file")};
    QCommandLineOption ajuda{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                             QStringLiteral("Show this help.")};

    void adicionar(QCommandLineParser& p) const {
        p.setApplicationDescription(QStringLiteral("Dorventa ERP installer."));
        for (const auto* o : {&semJanelas, &pasta, &tipo, &versao, &firebird, &ibexpert, &scripts, &capicom,
                              &executavel, &log, &ajuda})
            p.addOption(*o);
    }
};

int instalarSemJanelas(const QCommandLineParser& p, const Opcoes& o, const QElapsedTimer& pInicio) {
    TInteracaoSemJanelas saida(p.value(o.log));
    auto recusar = [&](const QString& texto) {
        saida.linha(QStringLiteral("ERRO"), texto);
        return kArgumentos;
    };

    int tipo = 0;
    if (p.isSet(o.tipo)) {
        const QStringList tipos{QStringLiteral("compacta"), QStringLiteral("completa"), QStringLiteral("personalizada")};
        tipo = static_cast<int>(tipos.indexOf(p.value(o.tipo).toLower()));
        if (tipo < 0) return recusar(QStringLiteral("Tipo de instalação desconhecido: ") + p.value(o.tipo));
    }
    QString pasta = p.isSet(o.pasta) ? p.value(o.pasta) : QStringLiteral("C:\\Dorventa\\");
    if (pasta.isEmpty()) return recusar(QStringLiteral("A pasta de instalação está vazia."));
    // Every path is the folder text followed by a name: it must end with a backslash.
    if (!pasta.endsWith(u'\\')) pasta += u'\\';

    TfrmPrincipal janela(nullptr, &saida);  // FormCreate: errors are logged as errors
    if (saida.erros > 0) return kFalha;
    janela.FFases.Iniciar(pInicio);
    janela.FFases.Adicionar(TFasesInstalacao::Inicio, QString(), pInicio.nsecsElapsed());
    janela.edtDiretorioSistema->setText(pasta);
    try {
        janela.FormShow();
    } catch (const Exception& e) {
        saida.erro(e.Message());
        return kFalha;
    }

    if (p.isSet(o.versao)) {
        const QString versao = p.value(o.versao);
        const int i = janela.cbbVersao->findText(versao);
        if (i >= 0) {
            janela.cbbVersao->setCurrentIndex(i);
        } else if (janela.cbbVersao->isEditable()) {
            janela.cbbVersao->setEditText(versao);
        } else {
            QStringList versoes;
            for (int j = 0; j < janela.cbbVersao->count(); ++j) versoes << janela.cbbVersao->itemText(j);
            return recusar(QStringLiteral("Versão %1 não encontrada; versões: %2").arg(versao, versoes.join(u' ')));
        }
        janela.cbbVersaoExit();
        // The executables are those of the chosen version.
        janela.CarregarExe();
    }
    saida.registro(QStringLiteral("Versão %1 em %2").arg(janela.FPastaExecutavel, pasta));

    QStringList nomes;
    for (const QString& v : p.values(o.executavel))
        for (const QString& n : v.split(u',', Qt::SkipEmptyParts)) nomes << n.trimmed();
    for (const QString& nome : nomes) {
        int linha = -1;
        for (int r = 0; r < janela.mmtExecutaveis->RecordCount(); ++r)
            if (janela.mmtExecutaveis->Nome(r) == nome) linha = r;
        if (linha < 0) {
            QStringList todos;
            for (int r = 0; r < janela.mmtExecutaveis->RecordCount(); ++r) todos << janela.mmtExecutaveis->Nome(r);
            return recusar(QStringLiteral("Executável %1 não encontrado; executáveis: %2").arg(nome, todos.join(QStringLiteral(", "))));
        }
        janela.mmtExecutaveis->SetCheckbox(linha, true);
    }

    janela.cbbComponentes->setCurrentIndex(tipo);
    janela.chkFirebird->setChecked(p.isSet(o.firebird));
    janela.chkIbExpert->setChecked(p.isSet(o.ibexpert));
    janela.chkScript->setChecked(p.isSet(o.scripts));
    janela.chkCapicom->setChecked(p.isSet(o.capicom));

    janela.btnInstalarClick();
    for (const QString& linha : janela.FFases.Resumo()) saida.registro(linha);
    if (janela.btnFechar->text() != QStringLiteral("Concluir")) return kFalha;
    const std::string local = platform::current().hostPath(pasta.toStdString());
    saida.registro(QStringLiteral("Instalado em %1 (%2)").arg(pasta, QString::fromStdString(local)));
    return saida.avisos > 0 || !janela.FNaoInstalados.isEmpty() ? kComAvisos : kSucesso;
}

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer inicio;  // the run's record counts from here
    inicio.start();
    platform::protectProcessMemory();   // the storage secret lives in this process
    QStringList argumentos;
    for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    Opcoes o;
    QCommandLineParser p;
    o.adicionar(p);
    const bool semJanelas = argumentos.size() > 1;
    if (semJanelas) {
        if (!p.parse(argumentos)) {
            std::fprintf(stderr, "%s\n\n%s", p.errorText().toUtf8().constData(), p.helpText().toUtf8().constData());
            return kArgumentos;
        }
        if (p.isSet(o.ajuda)) {
            std::printf("%s%s", p.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("instalador_sistema")).toUtf8().constData(), kAjuda);
            return kSucesso;
        }
        if (!p.isSet(o.semJanelas)) {
            std::fprintf(stderr, "Options are for --unattended; without options the wizard opens.\n\n%s",
                         p.helpText().toUtf8().constData());
            return kArgumentos;
        }
        // Without windows there is no display to ask for.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    ConfigurarAplicacao();
    RegistrarRecursosPrograma();
    if (semJanelas) return instalarSemJanelas(p, o, inicio);

    TfrmPrincipal frmPrincipal;
    frmPrincipal.show();
    return app.exec();
}
