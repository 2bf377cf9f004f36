#pragma once
// The installer's wizard window. Its step routines live in units by concern:
//   fmPrincipal.cpp            window, controls, creation/show, Próximo/Voltar, summary, folder chooser
//   fmPrincipalCatalogo.cpp    release catalogue (version list, executables table)
//   fmPrincipalDownloads.cpp   downloads and unpack
//   fmPrincipalScripts.cpp     batch files, the runner, CAPICOM, data resources
//   fmPrincipalAtalhos.cpp     desktop shortcuts
//   fmPrincipalInstalacao.cpp  the installation run
//   fmPrincipalFTP.cpp         FTP transfer with progress
#include "ClienteFTP.h"
#include "uFasesInstalacao.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabBar;
class QStackedWidget;
class QKeyEvent;
class QFileDialog;
class TMemTable;
class TArmazenamento;

// The page control: pages in order, only the current page's tab visible, tabs
// not switchable by clicking.
class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
    QWidget* addPage(const QString& objectName, const QString& caption);
    // Showing a page makes it the current and only visible page.
    void showPage(QWidget* page);
    void hidePage(QWidget* page);
    void setActivePage(QWidget* page);
    QWidget* activePage() const;
    bool isPageVisible(QWidget* page) const;
    QString tabCaption() const;  // the caption shown on the one visible tab

private:
    void refresh();
    QTabBar* FTabs;
    QStackedWidget* FStack;
    QList<QWidget*> FPages;
    QList<bool> FVisible;
};

// What the window shows as a message box; tests and the unattended mode replace it.
struct TInteracao {
    virtual ~TInteracao() = default;
    // The application's error display (an error box with OK).
    virtual void erro(const QString& texto) = 0;
    // A warning box with OK.
    virtual void aviso(const QString& texto) = 0;
    // A plain box with OK.
    virtual void mensagem(const QString& texto) = 0;
    // An error-type box with Yes and No; true for Yes.
    virtual bool perguntaErroSimNao(const QString& texto) = 0;
    // The folder chooser, opened at pPastaInicial (a host folder): returns the chosen
    // file path, or an empty text when cancelled.
    virtual QString escolherArquivo(QWidget* parent, const QString& nomeArquivo, const QString& pPastaInicial) = 0;
    // The error display with a retry: true when the user asks to try again.
    virtual bool erroTentarNovamente(const QString& texto) {
        erro(texto);
        return false;
    }
    // A warning box with OK and its own caption.
    virtual void avisoTitulo(const QString& texto, const QString& titulo) {
        (void)titulo;
        aviso(texto);
    }
    // A line of the run's record (no box); the unattended mode writes it to its log.
    virtual void registro(const QString& texto) { (void)texto; }
};

// The interaction of the running program: message boxes and the save dialog.
std::unique_ptr<TInteracao> criarInteracaoJanelas(QWidget* owner);

class TfrmPrincipal : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr, TInteracao* interacao = nullptr);
    ~TfrmPrincipal() override;

    // Controls, public as the form's published fields.
    QWidget* Panel2 = nullptr;
    QPushButton* btnVoltar = nullptr;
    QPushButton* btnProximo = nullptr;
    QPushButton* btnInstalar = nullptr;
    QPushButton* btnFechar = nullptr;
    TPageControl* pgcPrincipal = nullptr;
    QWidget* tbsPasso1 = nullptr;
    QWidget* tbsTarefas = nullptr;
    QWidget* tbsExecutaveis = nullptr;
    QWidget* tbsPronto = nullptr;
    QWidget* tbsInstalando = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtDiretorioSistema = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbbComponentes = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* cbbVersao = nullptr;
    QPushButton* btnRecarregar = nullptr;  // shown beside the version box while the lists could not be loaded
    QLabel* JvImage1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label5 = nullptr;
    QCheckBox* chkFirebird = nullptr;
    QCheckBox* chkIbExpert = nullptr;
    QCheckBox* chkScript = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* chkCapicom = nullptr;
    QTableView* grdScript = nullptr;   // the executables grid
    TMemTable* mmtExecutaveis = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* mmPronto = nullptr;
    QLabel* lblDownload = nullptr;
    QProgressBar* pbDownload = nullptr;
    QLabel* lblFechamento = nullptr;   // says that a close asked for during the run waits for its end

    // Event handlers.
    void FormCreate();
    void FormShow();
    void btnProximoClick();
    void btnVoltarClick();
    void btnInstalarClick();
    void btnFecharClick();
    void edtDiretorioSistemaRightButtonClick();
    void edtDiretorioSistemaKeyDown(int key, Qt::KeyboardModifiers shift);
    void cbbVersaoExit();

    // Release catalogue.
    void ListarVersao();
    void CarregarExe();
    void CarregarExeS3();
    void LimparCds(TMemTable* pClientDataSet);

    // Downloads and unpack.
    void BaixarS3(const QString& pArquivo, const QString& pPasta);
    void BaixarSistema();
    void BaixarFB();
    void BaixarIbExpert();
    void BaixarInstalar(const QString& pNomeArquivo);
    void BaixarExecutaveis();
    void BaixarScript();
    void BaixarAtualizarexe();
    void InstalarMonitor();
    QString ListarArquivosPasta(const QString& pPasta);
    // Why a name from a bucket key may not become a local path below a folder
    // (it would leave it, or Windows would refuse it), or an empty text when it may.
    static QString MotivoNomeRecusado(const QString& pNome);

    // Batch files, the runner, CAPICOM, data resources.
    bool ExecutarAguardar(const QString& pArquivo);
    QString PastaWindows();
    void InstalarCapicom();
    void SalvarArquivo(const QString& pNomeArquivo, const QString& pExtensao);

    // Desktop shortcuts.
    void CriarAtalho();

    // FTP transfer with progress. The caller sets the client's server and login;
    // BaixarArquivo connects it when it is not connected, and the connection stays
    // for later transfers. pDestino is a Windows-form local path, replaced only once
    // the whole file has arrived.
    std::unique_ptr<TClienteFTP> FIdFTP;
    void BaixarArquivo(const QString& pOrigem, const QString& pDestino, const QString& pUrl);
    void FIdFTPWork(TClienteFTP* ASender, TClienteFTP::TModoTrabalho AWorkMode, std::int64_t AWorkCount);

    // The user's desktop folder, as the shell gives it.
    QString Desktop();
    // The 64-bit test of the native system.
    static bool Sistema64Bits();

    // State read by tests and by the steps.
    QString FPastaExecutavel;
    bool F64 = false;
    QString DirDesktop;
    QString FPastaScript;
    QString FNomeArquivo;
    bool FAtualizado = false;
    bool FBaixandoArquivo = false;
    // 64-bit, so that a file past 2 GiB still shows its size and progress.
    std::int64_t FTamanhoArquivo = 0;
    // What the run did not install (executables, scripts, programs that could not
    // be started), listed at its end instead of the success message.
    QStringList FNaoInstalados;
    // Executables of the version that the table could not hold: its loading stopped.
    QStringList FExecutaveisNaoCarregados;
    // The time of each phase of the listings and the run.
    TFasesInstalacao FFases;

    // The installation folder text ({F}).
    QString Pasta() const;
    // The host folder the folder chooser opens at: the folder typed in the box or
    // its nearest existing parent, otherwise C:\.
    QString PastaInicialEscolha() const;
    TInteracao& Interacao() { return *FInteracao; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void criarControles();
    void montarResumo();
    // FormShow, offering to try again while the lists cannot be loaded.
    void carregarListas();
    // After a page change: when the control that had the focus was hidden or
    // disabled, the focus goes to the button the user is about to press.
    void focarBotaoSeguinte(QWidget* pAntes);
    void criarModuloArmazenamento();
    void criarClienteFTP();
    void limparProgressoFTP();
    // Runs an event handler; an error that escapes it is shown by the error display.
    void protegido(const std::function<void()>& handler);
    std::unique_ptr<TInteracao> FInteracaoPropria;
    TInteracao* FInteracao = nullptr;
    bool FMostrado = false;

    // Steps' helpers.
    TArmazenamento& Armazenamento();
    void gravarBat(const QString& pNome, const QStringList& pLinhas);
    // Raises the file-creation error Windows gives for a path it would refuse.
    static void verificarCaminho(const QString& pCaminho);
    void mostrarProgresso(const QString& pNome, std::int64_t pRecebidos, std::int64_t pTotal);
    void esconderProgresso();
    std::unique_ptr<TArmazenamento> FArmazenamento;  // owned when this window created it
    QElapsedTimer FProgresso;
    bool FInstalando = false;
    bool FFecharPedido = false;
};
