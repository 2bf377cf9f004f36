/*
 * TFrmMensagem builds an optional standard icon chosen from AType, the wrapped plain-text message,
 * and a centred row of buttons from d.Botoes. TExibidorMensagemQt::Exibir shows it modally, raised
 * and activated. It returns exec()'s result: the ModalResult of the button pressed, or FCancelar
 * when the dialog is rejected.
 */
#include "uFrmMensagem.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

class TFrmMensagem : public QDialog {
public:
    // FCancelar starts as mrCancel, so Esc gives mrCancel when BotaoCancelar matches no button.
    explicit TFrmMensagem(const TDialogoMensagem& d) : FCancelar(mrCancel) {
        setWindowTitle(d.Caption);
        setObjectName(QStringLiteral("frmMensagem"));
        auto* principal = new QVBoxLayout(this);
        auto* topo = new QHBoxLayout;
        QStyle::StandardPixmap icone = QStyle::SP_MessageBoxInformation;
        bool temIcone = true;
        switch (d.AType) {
        case TMsgDlgType::mtWarning: icone = QStyle::SP_MessageBoxWarning; break;
        case TMsgDlgType::mtError: icone = QStyle::SP_MessageBoxCritical; break;
        case TMsgDlgType::mtConfirmation: icone = QStyle::SP_MessageBoxQuestion; break;
        case TMsgDlgType::mtInformation: break;
        // With mtCustom there is no icon, and the text takes the whole row.
        case TMsgDlgType::mtCustom: temIcone = false; break;
        }
        if (temIcone) {
            auto* imagem = new QLabel(this);
            imagem->setObjectName(QStringLiteral("Image"));
            // The icon's size comes from the style's message-box metric, so it matches the
            // platform's own boxes.
            const int lado = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            imagem->setPixmap(style()->standardIcon(icone, nullptr, this).pixmap(lado, lado));
            imagem->setAlignment(Qt::AlignTop);
            topo->addWidget(imagem);
        }
        auto* texto = new QLabel(d.Msg, this);
        texto->setObjectName(QStringLiteral("Message"));
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        topo->addWidget(texto, 1);
        principal->addLayout(topo);

        auto* linha = new QHBoxLayout;
        linha->addStretch(1);
        for (std::size_t i = 0; i < d.Botoes.size(); ++i) {
            const TBotaoMensagem& b = d.Botoes[i];
            auto* botao = new QPushButton(b.Caption, this);
            botao->setObjectName(b.Nome);
            // Enter presses the focused button; without one, the default button
            botao->setAutoDefault(true);
            const int resultado = b.ModalResult;
            // Help does not close the dialog
            if (resultado != 0) connect(botao, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
            // The indices are compared one by one, so an index outside 0..size−1 marks no button.
            if (static_cast<int>(i) == d.BotaoPadrao) botao->setDefault(true);
            // Esc returns this button's ModalResult, even when that value is 0.
            if (static_cast<int>(i) == d.BotaoCancelar) FCancelar = resultado;
            linha->addWidget(botao);
            if (static_cast<int>(i) == d.BotaoAtivo) FAtivo = botao;
        }
        linha->addStretch(1);
        principal->addLayout(linha);
        // Focus is set after every button exists; because of autoDefault, Enter then presses
        // FAtivo.
        if (FAtivo) FAtivo->setFocus(Qt::OtherFocusReason);
    }

    // Esc and the close box both end the dialog with FCancelar.
    void reject() override { done(FCancelar); }

private:
    int FCancelar;
    QPushButton* FAtivo = nullptr;
};

} // namespace

int TExibidorMensagemQt::Exibir(const TDialogoMensagem& pDialogo) {
    TFrmMensagem janela(pDialogo);
    // show(), raise() and activateWindow() bring the box to the front before exec() blocks.
    janela.setModal(true);
    janela.show();
    janela.raise();
    janela.activateWindow();
    return janela.exec();
}

void InstalarExibidorMensagemQt() {
    // The static displayer outlives every call, so the registered address stays valid.
    static TExibidorMensagemQt exibidor;
    set_ExibidorMensagem(&exibidor);
}
