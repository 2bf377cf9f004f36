#pragma once
// The library's toolbox: a field-less class of class operations. Its operations
// are implemented in separate units by concern (uTSistema*.cpp).
#include "Exceptions.h"
#include "uValidadorDocumento.h"

#include <QDate>
#include <QString>
#include <cstdint>

// Message kinds and buttons of the standard message dialog, in the platform's order.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint32_t {
    mbYes = 1u << 0, mbNo = 1u << 1, mbOK = 1u << 2, mbCancel = 1u << 3, mbAbort = 1u << 4, mbRetry = 1u << 5,
    mbIgnore = 1u << 6, mbAll = 1u << 7, mbNoToAll = 1u << 8, mbYesToAll = 1u << 9, mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using TMsgDlgButtons = std::uint32_t;  // a set of TMsgDlgBtn

// Modal results in the platform's numbering.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

class TSistema {
public:
    TSistema() = delete;

    // Appends one entry to the system error log beside the executable.
    static void GravarLogErro(const Exception& pExcept, const QString& pClasse, const QString& pMetodo);

    // The library's message box, with Portuguese captions when Portugues is true.
    static std::uint16_t QELMensagem(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                     int IndiceHelp, int DefButtons, bool Portugues);

    // ---- text and document utilities (uTSistemaTexto.cpp)
    static QString RemoveNumeros(const QString& aString);
    // Trims blanks and control characters at both ends, then drops every character of aChars.
    static QString RemoveChars(const QString& aString, const QString& aChars);
    static QString RemoverAcentos(const QString& aString);
    static bool ValidarCaracter(const QString& Texto);
    static QString PrimeiraLetraMaiscula(const QString& pString);
    static QString PrimeiraPalavra(const QString& pString);
    static QString Negrito(const QString& pString);
    static QString FormatarCPF(const QString& aCpf);
    static QString FormatarCNPJ(const QString& aCNPJ);
    // Empty when valid; raises Exception with the kind's prefix otherwise.
    static QString ValidarDocumento(const QString& pValor, TACBrValTipoDocto pTipoDoc, const QString& pUF);
    static bool ValidarDocumentoBoolean(const QString& pValor, TACBrValTipoDocto pTipoDoc, const QString& pUF);
    static void FiltrarEndereco(const QString& pEndereco, QString& pTipoLogradouro, QString& pLogradouro);
    // Raises EConvertError when a number does not convert; both outputs stay 0 then.
    static void TratarTabelaPrecoQuantidade(const QString& pString, double& pQuantidade, double& pValorUnitario);
    static QString NumeroOrdinalExtense(int pNumero);
    static QString DiaExtensoOfData(const QDate& aData);
    static QString ExtractHostFromUrl(const QString& pUrl);
    static QString ExtractUrlFileName(const QString& AUrl);

    // ---- numbers, codes and values (uTSistemaNumeros.cpp)

    // ---- files, archives and version information (uTSistemaArquivos.cpp)
};
