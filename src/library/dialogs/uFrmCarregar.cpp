#include "uFrmCarregar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// The pointer is a function-local static, so it exists before any window does and is null until
// Garantir sets it.
TfrmCarregar*& Instancia() {
    static TfrmCarregar* janela = nullptr;
    return janela;
}

// The "working" animation: a ring of dots, one of them lit, turning.
class TAnimacao : public QWidget {
public:
    explicit TAnimacao(QWidget* parent) : QWidget(parent) {
        auto* relogio = new QTimer(this);
        relogio->setInterval(100);
        // Every 100 ms the lit dot moves one of the 12 places, so one full turn takes 1.2 s.
        connect(relogio, &QTimer::timeout, this, [this] {
            FPasso = (FPasso + 1) % kPontos;
            update();
        });
        relogio->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // The margin of 8 leaves room for the dots' radius of 6; the 80-pixel widget gives a ring
        // radius of 32.
        const double raio = qMin(width(), height()) / 2.0 - 8;
        for (int i = 0; i < kPontos; ++i) {
            // idade is how many steps ago dot i was lit: 0 gives alpha 255, and 11 gives 255 −
            // 2200/12 = 72, so the ring fades behind the lit dot.
            const int idade = (FPasso - i + kPontos) % kPontos;
            p.setBrush(QColor(0, 94, 187, 255 - idade * 200 / kPontos));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(0, -raio), 6, 6);
            // Rotations add up, so every dot is drawn at the top of a frame turned a further 30°.
            p.rotate(360.0 / kPontos);
        }
    }

private:
    static constexpr int kPontos = 12;
    int FPasso = 0;
};

// Heights are counted with the designed frame (a tool window's caption and borders: 210
// outside for a client of 172), whatever frame the window system draws.
constexpr int kMoldura = 210 - 172;

} // namespace

TfrmCarregar* frmCarregar() { return Instancia(); }

TfrmCarregar::TfrmCarregar(QWidget* parent) : TfmBaseNormal(parent) {
    setObjectName(QStringLiteral("frmCarregar"));
    setWindowTitle(QStringLiteral("Processando..."));
    // The customize hint with only the title hint gives a caption with no close button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblMsg = new QLabel(QStringLiteral("lblMsg"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(0, 0, 328, 58);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont fonte(QStringLiteral("Segoe UI Light"));
    fonte.setPixelSize(16);
    fonte.setBold(true);
    lblMsg->setFont(fonte);

    imgGif = new TAnimacao(this);
    imgGif->setObjectName(QStringLiteral("imgGif"));
    imgGif->setGeometry(139, 64, 80, 80);

    imgQRCode = new QLabel(this);
    imgQRCode->setObjectName(QStringLiteral("imgQRCode"));
    // At y 200 the QR label lies below the 172-pixel client, so it is seen only once
    // set_Altura(510) gives a client of 472.
    imgQRCode->setGeometry(48, 200, 257, 257);
    imgQRCode->setAlignment(Qt::AlignCenter);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(3000);
    // The timeout closes the window, which ends a modal exec() and, through WA_DeleteOnClose,
    // frees the window.
    connect(Timer, &QTimer::timeout, this, &QWidget::close);

    resize(328, 172);
}

TfrmCarregar::~TfrmCarregar() {
    // The pointer is cleared only while it still names this window, so a newer window's pointer is
    // kept.
    if (Instancia() == this) Instancia() = nullptr;
}

// For example, a client of 172 reports 210.
int TfrmCarregar::Altura() const { return height() + kMoldura; }

void TfrmCarregar::set_Altura(int pAltura) { resize(width(), pAltura - kMoldura); }

void TfrmCarregar::showEvent(QShowEvent* event) {
    TfmBaseNormal::showEvent(event);
    // The window is placed once; later shows leave it where it is.
    if (FPosicionada) return;
    FPosicionada = true;
    // over the main window, or the screen's centre without one
    QWidget* principal = QApplication::activeWindow();
    // The active window is used unless it is this one. Without that window or a screen, the area
    // is an empty QRect and the window is not moved.
    const QRect area = principal && principal != this ? principal->frameGeometry()
                                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
}

void TfrmCarregar::keyPressEvent(QKeyEvent* event) {
    // Either case of I, from any key that yields it, only sets the print request; the window stays
    // open.
    if (event->text().compare(QLatin1String("I"), Qt::CaseInsensitive) == 0) {
        FImprimirQrcode = true;
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // closing frees the window: keep the procedure to run it afterwards
        const std::function<void()> proc = FProcedure;
        TfmBaseNormal::keyPressEvent(event);
        if (proc) proc();
        return;
    }
    TfmBaseNormal::keyPressEvent(event);
}

void TfrmCarregar::closeEvent(QCloseEvent* event) {
    TfmBaseNormal::closeEvent(event);
    // A close that is refused leaves the window registered.
    if (event->isAccepted() && Instancia() == this) Instancia() = nullptr;
}

bool TJanelaCarregarQt::Existe() const { return Instancia() != nullptr; }

void TJanelaCarregarQt::Garantir() {
    // The window is created without a parent.
    if (!Instancia()) Instancia() = new TfrmCarregar;
}

QString TJanelaCarregarQt::Mensagem() const { return Instancia() ? Instancia()->lblMsg->text() : QString(); }

namespace {

// Stopping Timer keeps a countdown left from ProcessarPorTempo from closing a non-modal window.
// repaint() paints at once instead of waiting for the event loop.
void MostrarSemEsperar(TfrmCarregar* janela) {
    janela->Timer->stop();
    janela->imgGif->setVisible(true);
    janela->show();
    janela->repaint();
}

} // namespace

void TJanelaCarregarQt::Processar(const QString& pMensagem, std::function<void()> pProc) {
    Garantir();
    TfrmCarregar* janela = Instancia();
    janela->lblMsg->setText(pMensagem);
    // The new procedure replaces any earlier one; it runs only when Esc closes the window.
    janela->set_Procedure(std::move(pProc));
    MostrarSemEsperar(janela);
}

void TJanelaCarregarQt::ProcessarPorTempo(int pSegundos, const QString& pMsg) {
    Garantir();
    TfrmCarregar* janela = Instancia();
    janela->lblMsg->setText(pMsg);
    // Seconds become milliseconds: 5 gives 5000.
    janela->Timer->setInterval(pSegundos * 1000);
    janela->Timer->start();
    janela->imgGif->setVisible(true);
    // a window already up without waiting becomes modal: hidden first, then shown modally
    if (janela->isVisible()) janela->hide();
    // exec() blocks until Timer or Esc closes the window.
    janela->exec();
}

void TJanelaCarregarQt::LimparQRCode() {
    // No window is created here when none exists.
    if (TfrmCarregar* janela = Instancia()) janela->imgQRCode->clear();
}

void TJanelaCarregarQt::MostrarQRCode(const QImage& pImagem) {
    Garantir();
    TfrmCarregar* janela = Instancia();
    if (pImagem.isNull()) {
        janela->imgQRCode->clear();
    } else {
        // module edges stay sharp for a reader
        janela->imgQRCode->setPixmap(QPixmap::fromImage(
            pImagem.scaled(janela->imgQRCode->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    }
    // The window grows to 510 so that the QR label at y 200 is inside the client area.
    janela->set_Altura(kAlturaCarregarQRCode);
    // The window is centred again after growing, using the new height.
    if (QScreen* tela = janela->screen()) janela->move(tela->availableGeometry().center() - janela->rect().center());
    janela->repaint();
    MostrarSemEsperar(janela);
}

void TJanelaCarregarQt::FecharQrCode() {
    Garantir();
    TfrmCarregar* janela = Instancia();
    janela->imgQRCode->clear();
    // Back to 210: the QR area falls outside the client again, and the window is shown once more.
    janela->set_Altura(kAlturaCarregar);
    MostrarSemEsperar(janela);
}

void TJanelaCarregarQt::Terminar() {
    TfrmCarregar* janela = Instancia();
    if (!janela) return;
    janela->imgQRCode->clear();
    janela->set_Altura(kAlturaCarregar);
    // close() clears the pointer in closeEvent and, through WA_DeleteOnClose, frees the window.
    janela->close();
}

bool TJanelaCarregarQt::LerImprimirQrCode() {
    TfrmCarregar* janela = Instancia();
    if (!janela) return false;
    const bool pedido = janela->ImprimirQrcode();
    janela->set_ImprimirQrcode(false);
    return pedido;
}

void InstalarJanelaCarregarQt() {
    // The static instance lives for the whole process, so the registered address stays valid.
    static TJanelaCarregarQt janela;
    set_JanelaCarregar(&janela);
}
