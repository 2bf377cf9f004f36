#pragma once
// The library's toolbox: a field-less class of class operations. Its operations
// are implemented in separate units by concern (uTSistema*.cpp).
#include "Exceptions.h"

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

    // ---- numbers, codes and values (uTSistemaNumeros.cpp)

    // ---- files, archives and version information (uTSistemaArquivos.cpp)
};
