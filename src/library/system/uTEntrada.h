#pragma once
// The field-entry window as TSistema::QELImputBox describes it to the installed
// displayer (the Qt window of library/dialogs, or a test's).
#include <QString>

// Layouts of the touch keyboard.
inline const char* const kLayoutStandard = "Standard";
inline const char* const kLayoutNumPad = "NumPad";

struct TDialogoEntrada {
    QString Caption;
    QString Label;
    QString Valor;            // the field's text when shown
    int TipoCampo = 0;
    bool VoltarVisivel = true;
    int AlturaCliente = 411;
    bool TecladoVisivel = false;
    QString LayoutTeclado = QString::fromLatin1(kLayoutStandard);
    bool Senha = false;       // the field shows "*" for every character
};

struct TRespostaEntrada {
    int ModalResult = 0;
    QString Texto;            // the field's text when the window closed, in clear
};

class IExibidorEntrada {
public:
    virtual ~IExibidorEntrada() = default;
    // Shows the window modally in its field mode.
    virtual TRespostaEntrada Exibir(const TDialogoEntrada& pDialogo) = 0;
};

// Without a displayer QELImputBox shows nothing and answers false with an empty text.
void set_ExibidorEntrada(IExibidorEntrada* pExibidor);
IExibidorEntrada* ExibidorEntrada();

TDialogoEntrada MontarDialogoEntrada(const QString& pTitulo, const QString& pLabel, const QString& pValorDefault,
                                     bool pTecladoNumerico, bool pPadraoNumPad, bool pSenha);
