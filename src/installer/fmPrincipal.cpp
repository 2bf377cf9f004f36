#include "fmPrincipal.h"

#include "Exceptions.h"
#include "Platform.h"
#include "TMemTable.h"
#include "uArmazenamento.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kErroDesktop = QStringLiteral("Não foi possível obter o local dos  Meus Documentos.");

// Message boxes and the save dialog of the running program.
class TInteracaoJanelas : public TInteracao {
public:
    explicit TInteracaoJanelas(QWidget* owner) : FOwner(owner) {}
    void erro(const QString& texto) override {
        QMessageBox::critical(FOwner, QApplication::applicationDisplayName(), texto);
    }
    void aviso(const QString& texto) override {
        QMessageBox::warning(FOwner, QApplication::applicationDisplayName(), texto);
    }
    void avisoTitulo(const QString& texto, const QString& titulo) override {
        QMessageBox::warning(FOwner, titulo, texto);
    }
    void mensagem(const QString& texto) override {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), texto, QMessageBox::Ok, FOwner);
        box.exec();
    }
    bool erroTentarNovamente(const QString& texto) override {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), texto,
                        QMessageBox::Retry | QMessageBox::Cancel, FOwner);
        box.button(QMessageBox::Retry)->setText(QStringLiteral("&Tentar novamente"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
        box.setDefaultButton(QMessageBox::Retry);
        return box.exec() == QMessageBox::Retry;
    }
    bool perguntaErroSimNao(const QString& texto) override {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), texto,
                        QMessageBox::Yes | QMessageBox::No, FOwner);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
        return box.exec() == QMessageBox::Yes;
    }
    QString escolherArquivo(QWidget* parent, const QString& nomeArquivo, const QString& pPastaInicial) override {
        QFileDialog dlg(parent);
        dlg.setObjectName(QStringLiteral("SaveDialog"));
        dlg.setDirectory(pPastaInicial);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        dlg.selectFile(nomeArquivo);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        return dlg.selectedFiles().first();
    }

private:
    QWidget* FOwner;
};

QPixmap imagemAbertura() {
    QPixmap pix(295, 111);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 295, 111);
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0x2e, 0x86, 0xc1));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 8, 287, 95), 10, 10);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(4, 14, 287, 50), Qt::AlignCenter, QStringLiteral("DORVENTA ERP"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(4, 60, 287, 30), Qt::AlignCenter, QStringLiteral("Instalador do Sistema"));
    return pix;
}

template <typename T>
T* place(QWidget* parent, const char* name, int x, int y, int w = -1, int h = -1) {
    auto* c = new T(parent);
    c->setObjectName(QString::fromLatin1(name));
    if (w < 0) {
        c->adjustSize();
        c->move(x, y);
    } else {
        c->setGeometry(x, y, w, h);
    }
    return c;
}

// A captioned control at its place, sized to its caption.
template <typename T>
T* captioned(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* c = new T(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->adjustSize();
    c->move(x, y);
    return c;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y) {
    return captioned<QLabel>(parent, name, text, x, y);
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y) {
    return captioned<QCheckBox>(parent, name, text, x, y);
}

} // namespace

std::unique_ptr<TInteracao> criarInteracaoJanelas(QWidget* owner) {
    return std::make_unique<TInteracaoJanelas>(owner);
}

// ---------------------------------------------------------------- TPageControl

TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FTabs = new QTabBar(this);
    FTabs->setObjectName(QStringLiteral("pgcPrincipalTabs"));
    FTabs->setDrawBase(false);
    FTabs->setExpanding(false);
    FTabs->setFocusPolicy(Qt::NoFocus);
    // Flat-button tabs: the one visible tab names the current step.
    FTabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { background: #f0f0f0; border: 1px solid #c8c8c8; border-radius: 2px;"
        " padding: 3px 10px; margin: 2px; }"
        "QTabBar::tab:selected { background: #e5f1fb; border-color: #0078d7; }"));
    FStack = new QStackedWidget(this);
    lay->addWidget(FTabs);
    lay->addWidget(FStack, 1);
}

QWidget* TPageControl::addPage(const QString& objectName, const QString& caption) {
    auto* page = new QWidget(FStack);
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    FStack->addWidget(page);
    FTabs->addTab(caption);
    FPages << page;
    FVisible << true;
    refresh();
    return page;
}

void TPageControl::showPage(QWidget* page) {
    for (qsizetype i = 0; i < FPages.size(); ++i) FVisible[i] = FPages[i] == page;
    FStack->setCurrentWidget(page);
    refresh();
}

void TPageControl::hidePage(QWidget* page) {
    const qsizetype i = FPages.indexOf(page);
    if (i < 0) return;
    FVisible[i] = false;
    if (FStack->currentWidget() == page) {
        for (qsizetype j = 0; j < FPages.size(); ++j)
            if (FVisible[j]) {
                FStack->setCurrentWidget(FPages[j]);
                break;
            }
    }
    refresh();
}

void TPageControl::setActivePage(QWidget* page) {
    FStack->setCurrentWidget(page);
    refresh();
}

QWidget* TPageControl::activePage() const { return FStack->currentWidget(); }

bool TPageControl::isPageVisible(QWidget* page) const {
    const qsizetype i = FPages.indexOf(page);
    return i >= 0 && FVisible[i];
}

QString TPageControl::tabCaption() const {
    const int i = FTabs->currentIndex();
    return i >= 0 && FTabs->isTabVisible(i) ? FTabs->tabText(i) : QString();
}

void TPageControl::refresh() {
    const int cur = static_cast<int>(FPages.indexOf(FStack->currentWidget()));
    for (int i = 0; i < FPages.size(); ++i) FTabs->setTabVisible(i, FVisible[i]);
    if (cur >= 0) {
        const QSignalBlocker b(FTabs);
        FTabs->setCurrentIndex(cur);
    }
}

// ---------------------------------------------------------------- TfrmPrincipal

TfrmPrincipal::TfrmPrincipal(QWidget* parent, TInteracao* interacao) : QWidget(parent) {
    if (interacao) {
        FInteracao = interacao;
    } else {
        FInteracaoPropria = criarInteracaoJanelas(this);
        FInteracao = FInteracaoPropria.get();
    }
    criarControles();
    criarClienteFTP();
    protegido([this] { FormCreate(); });
}

TfrmPrincipal::~TfrmPrincipal() = default;

void TfrmPrincipal::criarControles() {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Instalador 01/10/2024 novo s3"));
    setFixedSize(470, 378);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Panel2 = place<QWidget>(this, "Panel2", 0, 378 - 38, 470, 38);
    Panel2->setAutoFillBackground(true);
    btnVoltar = place<QPushButton>(Panel2, "btnVoltar", 9, 2, 75, 25);
    btnVoltar->setText(QStringLiteral("Voltar"));
    btnProximo = place<QPushButton>(Panel2, "btnProximo", 90, 2, 75, 25);
    btnProximo->setText(QStringLiteral("Próximo"));
    btnInstalar = place<QPushButton>(Panel2, "btnInstalar", 226, 2, 75, 25);
    btnInstalar->setText(QStringLiteral("Instalar"));
    btnFechar = place<QPushButton>(Panel2, "btnFechar", 307, 2, 75, 25);
    btnFechar->setText(QStringLiteral("Fechar"));
    connect(btnProximo, &QPushButton::clicked, this, [this] { protegido([this] { btnProximoClick(); }); });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { protegido([this] { btnVoltarClick(); }); });
    connect(btnInstalar, &QPushButton::clicked, this, [this] { protegido([this] { btnInstalarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
    for (auto* b : {btnVoltar, btnProximo, btnInstalar, btnFechar}) b->installEventFilter(this);

    pgcPrincipal = new TPageControl(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    pgcPrincipal->setGeometry(0, 0, 470, 340);
    tbsPasso1 = pgcPrincipal->addPage(QStringLiteral("tbsPasso1"), QStringLiteral("Padroes"));
    tbsTarefas = pgcPrincipal->addPage(QStringLiteral("tbsTarefas"), QStringLiteral("Tarefas Adicionais"));
    tbsExecutaveis = pgcPrincipal->addPage(QStringLiteral("tbsExecutaveis"), QStringLiteral("Executaveis"));
    tbsPronto = pgcPrincipal->addPage(QStringLiteral("tbsPronto"), QStringLiteral("Pronto para Instalar"));
    tbsInstalando = pgcPrincipal->addPage(QStringLiteral("tbsInstalando"), QStringLiteral("Instalando..."));
    pgcPrincipal->setActivePage(tbsPasso1);

    // Padroes
    Label1 = label(tbsPasso1, "Label1", QStringLiteral("Diretório de Instalação do Sistema"), 3, 10);
    edtDiretorioSistema = place<QLineEdit>(tbsPasso1, "edtDiretorioSistema", 3, 29, 367, 21);
    edtDiretorioSistema->setText(QStringLiteral("C:\\Dorventa\\"));
    auto* escolher = edtDiretorioSistema->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                    QLineEdit::TrailingPosition);
    escolher->setObjectName(QStringLiteral("edtDiretorioSistemaRightButton"));
    connect(escolher, &QAction::triggered, this,
            [this] { protegido([this] { edtDiretorioSistemaRightButtonClick(); }); });
    edtDiretorioSistema->installEventFilter(this);
    Label2 = label(tbsPasso1, "Label2", QStringLiteral("Selecione Componentes:"), 3, 69);
    cbbComponentes = place<QComboBox>(tbsPasso1, "cbbComponentes", 3, 88, 367, 21);
    cbbComponentes->addItems({QStringLiteral("Instalação Compacta"), QStringLiteral("Instalação Completa"),
                              QStringLiteral("Instalação Personalizada")});
    cbbComponentes->setCurrentIndex(0);
    Label8 = label(tbsPasso1, "Label8", QStringLiteral("Selecione Versao:"), 3, 117);
    cbbVersao = place<QComboBox>(tbsPasso1, "cbbVersao", 3, 136, 367, 21);
    cbbVersao->installEventFilter(this);
    btnRecarregar = place<QPushButton>(tbsPasso1, "btnRecarregar", 374, 135, 90, 23);
    btnRecarregar->setText(QStringLiteral("Recarregar"));
    btnRecarregar->setVisible(false);
    btnRecarregar->installEventFilter(this);
    connect(btnRecarregar, &QPushButton::clicked, this, [this] { carregarListas(); });
    JvImage1 = place<QLabel>(tbsPasso1, "JvImage1", 0, 198, 295, 111);
    JvImage1->setPixmap(imagemAbertura());
    JvImage1->setScaledContents(false);
    JvImage1->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    // Tarefas Adicionais
    Label3 = label(tbsTarefas, "Label3",
                   QStringLiteral("Selecione as tarefas adicionais que você gostaria que o Intalador executasse \n"
                                  "enquanto instala o Sistema, então clique em Próximo."),
                   4, 3);
    Label5 = label(tbsTarefas, "Label5", QStringLiteral("Banco de Dados"), 3, 48);
    chkFirebird = check(tbsTarefas, "chkFirebird", QStringLiteral("Instalar Firebird 3.0"), 10, 67);
    chkIbExpert = check(tbsTarefas, "chkIbExpert", QStringLiteral("Baixa IbExpert"), 10, 85);
    chkScript = check(tbsTarefas, "chkScript", QStringLiteral("Baixa Script"), 10, 103);
    Label4 = label(tbsTarefas, "Label4", QStringLiteral("Biblioteca de Certificados"), 3, 132);
    chkCapicom = check(tbsTarefas, "chkCapicom", QStringLiteral("Instalar Capicom"), 10, 151);

    // Executaveis
    mmtExecutaveis = new TMemTable(this);
    mmtExecutaveis->setObjectName(QStringLiteral("mmtExecutaveis"));
    grdScript = new QTableView(tbsExecutaveis);
    grdScript->setObjectName(QStringLiteral("grdScript"));
    auto* lay = new QVBoxLayout(tbsExecutaveis);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(grdScript);
    grdScript->setModel(mmtExecutaveis);
    grdScript->setColumnWidth(TMemTable::colCHECKBOX, 32);
    grdScript->setColumnWidth(TMemTable::colNOME, 300);
    grdScript->verticalHeader()->setVisible(false);
    grdScript->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdScript->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdScript->installEventFilter(this);
    grdScript->setTabKeyNavigation(false);  // arrows move between rows; Tab leaves the grid

    // Pronto para Instalar
    Label6 = label(tbsPronto, "Label6",
                   QStringLiteral("Clique em Instalar para continuar com a instalação, ou clique em Voltar se você quer \n"
                                  "revisar ou mudar quaisquer configurações"),
                   4, 0);
    mmPronto = place<QPlainTextEdit>(tbsPronto, "mmPronto", 3, 32, 401, 195);
    // Disabled text as Windows draws it in a disabled memo, readable, not the faint default.
    QPalette memo = mmPronto->palette();
    memo.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6d, 0x6d, 0x6d));
    mmPronto->setPalette(memo);

    // Instalando...
    lblDownload = label(tbsInstalando, "lblDownload", QStringLiteral("Progresso..."), 24, 70);
    lblDownload->setVisible(false);
    pbDownload = place<QProgressBar>(tbsInstalando, "pbDownload", 24, 89, 561, 24);
    pbDownload->setVisible(false);
    lblFechamento = label(tbsInstalando, "lblFechamento",
                          QStringLiteral("A janela será fechada quando a instalação terminar."), 24, 130);
    lblFechamento->setVisible(false);

    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmPrincipal::protegido(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        FInteracao->erro(e.Message());
    }
}

QString TfrmPrincipal::Pasta() const { return edtDiretorioSistema->text(); }

void TfrmPrincipal::FormCreate() {
    pgcPrincipal->hidePage(tbsExecutaveis);
    pgcPrincipal->hidePage(tbsTarefas);
    pgcPrincipal->hidePage(tbsPronto);
    btnVoltar->setVisible(false);
    btnInstalar->setVisible(false);
    pgcPrincipal->hidePage(tbsInstalando);
    pgcPrincipal->setActivePage(tbsPasso1);
    DirDesktop = Desktop();
    criarModuloArmazenamento();
}

void TfrmPrincipal::FormShow() {
    F64 = Sistema64Bits();
    ListarVersao();
    CarregarExe();
}

void TfrmPrincipal::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (FMostrado) return;
    FMostrado = true;
    carregarListas();
}

void TfrmPrincipal::carregarListas() {
    // Without a connection the lists stay empty: the user may try again at once,
    // or later with the button beside the version box.
    for (;;) {
        try {
            FormShow();
            if (btnRecarregar->hasFocus()) cbbVersao->setFocus(Qt::OtherFocusReason);
            btnRecarregar->setVisible(false);
            return;
        } catch (const EAbort&) {
            return;
        } catch (const Exception& ex) {
            if (!FInteracao->erroTentarNovamente(ex.Message())) {
                btnRecarregar->setVisible(true);
                return;
            }
        }
    }
}

QString TfrmPrincipal::Desktop() {
    auto pasta = platform::current().specialFolder(platform::SpecialFolder::Desktop);
    if (!pasta) throw Exception(kErroDesktop);
    return QString::fromStdString(*pasta).left(261);
}

bool TfrmPrincipal::Sistema64Bits() {
    const auto arq = platform::current().nativeProcessorArchitecture();
    return arq == platform::ArchAmd64 || arq == platform::ArchIA64;
}

void TfrmPrincipal::btnProximoClick() {
    QWidget* const antes = focusWidget();
    QWidget* atual = pgcPrincipal->activePage();
    const int tipo = cbbComponentes->currentIndex();
    if (atual == tbsPasso1) {
        const QString pasta = Pasta();
        if (!pasta.isEmpty()) {
            auto& so = platform::current();
            if (!so.directoryExists(pasta.toStdString())) so.createDirectory(pasta.toStdString());
            pgcPrincipal->hidePage(tbsPasso1);
            pgcPrincipal->showPage(tbsTarefas);
            btnVoltar->setVisible(true);
        }
    } else if (atual == tbsTarefas) {
        pgcPrincipal->hidePage(tbsTarefas);
        if (tipo == 2) {
            pgcPrincipal->showPage(tbsExecutaveis);
        } else {
            pgcPrincipal->showPage(tbsPronto);
            btnProximo->setVisible(false);
            btnInstalar->setVisible(true);
        }
    } else if (atual == tbsExecutaveis) {
        pgcPrincipal->hidePage(tbsExecutaveis);
        pgcPrincipal->showPage(tbsPronto);
        btnProximo->setVisible(false);
        btnInstalar->setVisible(true);
    }
    focarBotaoSeguinte(antes);
    montarResumo();
}

void TfrmPrincipal::btnVoltarClick() {
    QWidget* const antes = focusWidget();
    QWidget* atual = pgcPrincipal->activePage();
    const int tipo = cbbComponentes->currentIndex();
    if (atual == tbsTarefas) {
        btnVoltar->setVisible(false);
        pgcPrincipal->hidePage(tbsTarefas);
        pgcPrincipal->showPage(tbsPasso1);
    } else if (atual == tbsExecutaveis) {
        pgcPrincipal->hidePage(tbsExecutaveis);
        pgcPrincipal->showPage(tbsTarefas);
        btnProximo->setVisible(true);
    } else if (atual == tbsPronto) {
        pgcPrincipal->showPage(tipo == 2 ? tbsExecutaveis : tbsTarefas);
        pgcPrincipal->hidePage(tbsPronto);
        btnProximo->setVisible(true);
        btnInstalar->setVisible(false);
    }
    focarBotaoSeguinte(antes);
}

void TfrmPrincipal::focarBotaoSeguinte(QWidget* pAntes) {
    if (!pAntes || (pAntes->isVisibleTo(this) && pAntes->isEnabled())) return;
    // Hiding a focused button hands the focus down the chain, onto Fechar, where a
    // second Space would close the installer.
    for (QPushButton* b : {btnInstalar, btnProximo})
        if (b->isVisibleTo(this) && b->isEnabled()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
}

void TfrmPrincipal::montarResumo() {
    QStringList l;
    l << QString() << QStringLiteral("Tipo de instalação:") << QStringLiteral("    ") + cbbComponentes->currentText()
      << QString() << QStringLiteral("Tarefas adicionais:") << QStringLiteral("    Banco de Dados");
    if (chkFirebird->isChecked()) l << QStringLiteral("       Instalar Firebird 3.0 ");
    l << QStringLiteral("    Biblioteca de Certificados ");
    if (chkCapicom->isChecked()) l << QStringLiteral("       Instalar Capicom");
    l << QString();
    mmPronto->setEnabled(true);
    mmPronto->setPlainText(l.join(u'\n'));
    mmPronto->setEnabled(false);
}

void TfrmPrincipal::btnFecharClick() { close(); }

QString TfrmPrincipal::PastaInicialEscolha() const {
    auto& so = platform::current();
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:\\\\"));
    QString pasta = Pasta().trimmed();
    while (unidade.match(pasta).hasMatch()) {
        if (so.directoryExists(pasta.toStdString())) return QString::fromStdString(so.hostPath(pasta.toStdString()));
        if (pasta.size() <= 3) break;  // the drive itself is missing
        pasta.chop(1);
        pasta = pasta.left(pasta.lastIndexOf(u'\\') + 1);
    }
    return QString::fromStdString(so.hostPath("C:\\"));
}

void TfrmPrincipal::edtDiretorioSistemaRightButtonClick() {
    const QString escolhido =
        FInteracao->escolherArquivo(this, QStringLiteral("Caminho da Insatalacao"), PastaInicialEscolha());
    if (escolhido.isEmpty()) return;
    // The dialog answers with a host path; the installer keeps Windows-form paths.
    QString w = QString::fromStdString(platform::current().windowsPath(escolhido.toStdString()));
    edtDiretorioSistema->setText(w.left(w.lastIndexOf(u'\\') + 1));
}

void TfrmPrincipal::edtDiretorioSistemaKeyDown(int key, Qt::KeyboardModifiers shift) {
    const auto mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier)
        edtDiretorioSistemaRightButtonClick();
    else if (key == Qt::Key_Delete)
        edtDiretorioSistema->clear();
}

bool TfrmPrincipal::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        // Enter presses the focused button, as on Windows.
        auto* botao = qobject_cast<QPushButton*>(obj);
        if (botao && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            if (!k->isAutoRepeat() && botao->isEnabled()) botao->click();
            return true;
        }
        // Space ticks the current row, whichever of its cells has the cursor.
        if (obj == grdScript && k->key() == Qt::Key_Space && mods == Qt::NoModifier) {
            const QModelIndex atual = grdScript->currentIndex();
            if (atual.isValid() && !k->isAutoRepeat())
                mmtExecutaveis->SetCheckbox(atual.row(), !mmtExecutaveis->Checkbox(atual.row()));
            return true;
        }
    }
    if (obj == edtDiretorioSistema && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool enterCtrl = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::ControlModifier;
        if (enterCtrl || k->key() == Qt::Key_Delete) {
            protegido([&] { edtDiretorioSistemaKeyDown(k->key(), k->modifiers()); });
            return true;
        }
    }
    if (obj == cbbVersao && e->type() == QEvent::FocusOut) protegido([this] { cbbVersaoExit(); });
    return QWidget::eventFilter(obj, e);
}
