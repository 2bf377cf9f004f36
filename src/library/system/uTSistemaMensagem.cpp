// TSistema: the message box.
#include "uTExibidor.h"
#include "uTMensagem.h"

#include <QCoreApplication>

namespace {

struct TBotaoPlataforma {
    TMsgDlgBtn botao;
    const char* nome;
    const char* caption;
    int modalResult;
};

// The standard dialog's buttons, in its order, with its captions and results.
const TBotaoPlataforma kBotoes[] = {
    {mbYes, "Yes", "&Yes", mrYes},          {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOk},               {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "&Abort", mrAbort},  {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore}, {mbAll, "All", "&All", mrAll},
    {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll}, {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
    {mbHelp, "Help", "&Help", 0},           {mbClose, "Close", "&Close", mrClose},
};

} // namespace

void set_ExibidorMensagem(IExibidorMensagem* pExibidor) { TExibidorInstalado<IExibidorMensagem>::Instalar(pExibidor); }
IExibidorMensagem* ExibidorMensagem() { return TExibidorInstalado<IExibidorMensagem>::Atual(); }

TDialogoMensagem MontarDialogoMensagem(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                       int IndiceHelp, int DefButtons, bool Portugues) {
    TDialogoMensagem d;
    d.Msg = Msg;
    d.AType = AType;
    d.IndiceHelp = IndiceHelp;
    switch (AType) {
    case TMsgDlgType::mtWarning: d.Caption = QStringLiteral("Warning"); break;
    case TMsgDlgType::mtError: d.Caption = QStringLiteral("Error"); break;
    case TMsgDlgType::mtInformation: d.Caption = QStringLiteral("Information"); break;
    case TMsgDlgType::mtConfirmation: d.Caption = QStringLiteral("Confirm"); break;
    case TMsgDlgType::mtCustom: d.Caption = QCoreApplication::applicationName(); break;
    }
    for (const TBotaoPlataforma& b : kBotoes)
        if (AButtons & b.botao) d.Botoes.push_back({QString::fromLatin1(b.nome), QString::fromLatin1(b.caption), b.modalResult});

    // Enter presses OK, else Yes, else Retry; Esc presses Cancel, else No, else OK.
    auto indice = [&d](const char* nome) {
        for (std::size_t i = 0; i < d.Botoes.size(); ++i)
            if (d.Botoes[i].Nome == QLatin1String(nome)) return static_cast<int>(i);
        return -1;
    };
    d.BotaoPadrao = indice("OK") >= 0 ? indice("OK") : (indice("Yes") >= 0 ? indice("Yes") : indice("Retry"));
    d.BotaoCancelar = indice("Cancel") >= 0 ? indice("Cancel") : (indice("No") >= 0 ? indice("No") : indice("OK"));

    // Every button whose result equals DefButtons becomes the active control in turn.
    for (std::size_t i = 0; i < d.Botoes.size(); ++i)
        if (d.Botoes[i].ModalResult == DefButtons) d.BotaoAtivo = static_cast<int>(i);

    if (Portugues) {
        switch (AType) {
        case TMsgDlgType::mtConfirmation: d.Caption = QStringLiteral("Confirmacao"); break;
        case TMsgDlgType::mtWarning: d.Caption = QStringLiteral("Aviso"); break;
        case TMsgDlgType::mtError: d.Caption = QStringLiteral("Erro"); break;
        case TMsgDlgType::mtInformation: d.Caption = QStringLiteral("Informacao"); break;
        case TMsgDlgType::mtCustom: break;
        }
        static const std::pair<const char*, const char*> kPortugues[] = {
            {"YES", "&Sim"}, {"NO", "&Nao"}, {"CANCEL", "&Cancelar"}, {"ABORT", "&Abortar"},
            {"RETRY", "&Repetir"}, {"IGNORE", "&Ignorar"}, {"ALL", "&Todos"}, {"HELP", "A&juda"},
        };
        for (const auto& [nome, caption] : kPortugues)
            for (TBotaoMensagem& b : d.Botoes)
                if (b.Nome.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) b.Caption = QString::fromUtf8(caption);
    }
    return d;
}

std::uint16_t TSistema::QELMensagem(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int IndiceHelp,
                                    int DefButtons, bool Portugues) {
    IExibidorMensagem* exibidor = ExibidorMensagem();
    if (!exibidor) return mrNone;
    const TDialogoMensagem d = MontarDialogoMensagem(Msg, AType, AButtons, IndiceHelp, DefButtons, Portugues);
    return static_cast<std::uint16_t>(exibidor->Exibir(d));
}
