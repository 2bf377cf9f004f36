#pragma once
// The library's toolbox: a field-less class of class operations. Its operations
// are implemented in separate units by concern (uTSistema*.cpp).
#include "Currency.h"
#include "Exceptions.h"
#include "uTTipos.h"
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

// Set by programs that run without a login: the identity getters then answer 1.
extern bool UsarIdsFixos;

// The current company code for screens that bind to it; one per process.
class TInfoSS {
public:
    static TInfoSS& getInstancia();
    int CodigoEmpresaAtual() const { return FIdempresa; }
    void set_CodigoEmpresaAtual(int v) { FIdempresa = v; }

private:
    TInfoSS() = default;
    int FIdempresa = 0;
};

class TSistema {
public:
    TSistema() = delete;

    // Appends one entry to the system error log beside the executable.
    static void GravarLogErro(const Exception& pExcept, const QString& pClasse, const QString& pMetodo);

    // The library's message box, with Portuguese captions when Portugues is true.
    static std::uint16_t QELMensagem(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                     int IndiceHelp, int DefButtons, bool Portugues);

    // ---- confirmation and input box (uTSistemaDialogos.cpp)

    // The large confirmation window; true when the user confirmed. With
    // pUsarTimerConfirmar, Confirmar is held back for five seconds.
    static bool QELConfirmacao(const QString& pTitulo, const QString& pTexto, bool pUsarTimerConfirmar);
    // One value typed into the field-entry window, with the touch keyboard (numeric
    // pad or standard layout) when pTecladoNumerico and a masked field when pSenha.
    // True when the user pressed OK; pValorRetorno gets the typed text in every case.
    static bool QELImputBox(const QString& pTitulo, const QString& pLabel, const QString& pValorDefault,
                            QString& pValorRetorno, bool pTecladoNumerico, bool pPadraoNumPad, bool pSenha);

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
    // The form an address text is searched in: trimmed, without "ºª", a to z upper-cased
    // and the capitals Ç Ã Õ É Ó Ú Í without their marks (other letters unchanged).
    static QString NormalizarEndereco(const QString& pEndereco);
    // Raises EConvertError when a number does not convert; both outputs stay 0 then.
    static void TratarTabelaPrecoQuantidade(const QString& pString, double& pQuantidade, double& pValorUnitario);
    static QString NumeroOrdinalExtense(int pNumero);
    static QString DiaExtensoOfData(const QDate& aData);
    static QString ExtractHostFromUrl(const QString& pUrl);
    static QString ExtractUrlFileName(const QString& AUrl);

    // ---- numbers, codes and values (uTSistemaNumeros.cpp)

    // Colour value: red in the lowest byte, then green, then blue.
    using TColor = std::uint32_t;
    // Visibility of a toolbar item.
    enum TdxBarItemVisible { ivNever, ivInCustomizing, ivAlways };

    // Formats with the mask (rounding the value's 18 significant digits half away from
    // zero) and reads the text back as pt_BR; EConvertError when it does not read back.
    static double Arredondar(double aValor, const QString& aMask);
    // Two decimal places by ABNT NBR 5891, on the value's 15 significant decimal digits.
    static double ArredondarABNT(double pValor);
    // Cents cut towards zero after multiplying by 100 in binary floating point.
    static Currency Truncar(double pValor);

    // GS1 check digit of the first 12 digits; EConvertError for a non-digit or a short code.
    static std::uint8_t GerarDigitoEan13(const QString& aCode);
    static QString GerarGtin13(const QString& pId, const QString& pInicio);
    // GTIN-8 of an internal product code of up to 7 digits.
    static QString CalcularDv(const QString& ACodigoGTIN);

    static TColor HexadecialParaCor(const QString& aCor);
    static QString BooleanToStr(bool aBoolean);
    static QString BooleanToSimNao(bool pBoolean);
    static bool StrToBoolean(const QString& pString);
    static bool BooleanBDQelToCheckBox(const QString& aInfoBD);
    static bool SimNaoToCheckBox(const QString& pSimNao);
    static TdxBarItemVisible SimNaoToDxBarItem(const QString& pSimNao);

    static QString IfThen(bool AValue, const QString& ATrue, const QString& AFalse);
    static bool IfThen(bool AValue);
    static int IfThenI(bool AValue, int ATrue, int AFalse);
    static QVariant IIF(bool pCondicao, const QVariant& pResulTrue, const QVariant& pResultFalse);
    static QVariant iff(bool aCondicao, const QVariant& aRTrue, const QVariant& aRFalse);
    // The first value that is not null; the integer 0 when there is none.
    static QVariant COALESCE(const QVariantList& pValues);
    template <class T>
    static void LiberarObjeto(T*& pObjeto) {
        delete pObjeto;
        pObjeto = nullptr;
    }

    // Reversible scramblers, not encryption.
    static QString Criptografia(const QString& mStr);
    // Hexadecimal text when pCriptografar, the restored text otherwise (EConvertError
    // for a text of two characters or less or a pair that is not hexadecimal).
    static QString CriptografiaNova(bool pCriptografar, const QString& pTexto);

    // ---- screen state (uTSistemaTela.cpp)

    // Remembers one field of a screen under HKEY_CURRENT_USER\DORVENTA_ERP\<screen>:
    // ttcBool as a whole number (StrToBoolean: "V" is true), ttcString as text,
    // ttcInteger as a whole number (a text that is not one raises EConvertError).
    // Nothing is written when the key cannot be opened.
    static void SalvarCampoRegistro(const QString& pNomeTela, const QString& pNomeCampo, const QString& pValorCampo,
                                    TTipoCampo pTipoCampo);
    // The stored field: "-1"/"0", the text, or the number in decimal; when missing
    // "false", "" or "0"; "" when the key cannot be opened. A value stored with another
    // type raises ERegistryException.
    static QString CarregarCampoRegistro(const QString& pNomeTela, const QString& pNomeCampo, TTipoCampo pTipoCampo);

    // ---- current company and user (uTSistemaIdentidade.cpp)

    // 1 when UsarIdsFixos; otherwise the current company's id, the current user's id and
    // the user's company. Without a current company or user they raise a clear error.
    static int getIdEmpresaAtual();
    static int getIdUsuarioAtual();
    static int getUsuarioEmpIdAtual();
    static QString getTipoUsuario();
    static QString getCnpjEmpresaAtual();
    // The companies a multi-company user may see ("3,5,8", for an IN list), or empty.
    static QString getIdMultiEmpresa();

    // ---- machine (uTSistemaMaquina.cpp)

    // The computer's NetBIOS name (at most 15 characters), the calling thread's user
    // (at most 99, what a buffer of 100 holds) and the machine's local IPv4 address.
    static QString BuscarNomeComputador();
    static QString BuscarUsuarioComputador();
    static QString BuscarIpComputador();

    // ---- processes and programs (uTSistemaProcessos.cpp)

    // True when a running process's program has that file name, or that whole name
    // (letters a-z compared without case).
    static bool ProcessoAberto(const QString& pNomePreocesso);
    // Ends every process that matches as ProcessoAberto does, the calling process
    // itself last when it matches. Processes that cannot be ended are left.
    static void FinalizarProcesso(const QString& pProcesso);
    // Opens a file or program with the shell's default action, without parameters, in
    // the window state showcmd (SW_* number). A failure to start is not reported.
    static void AbrirPrograma(const QString& pPrograma, int showcmd);
    // Starts a new copy of the running program (normal window) and asks the
    // application's event loop to end.
    static void ReiniciarAplicacao();
    // Hands the process's unused memory back to the system, then lets pending events
    // run. Never raises.
    static void LiberarMemoria();
    // True while the key of the virtual-key code (VK_*) is down.
    static bool KeyIsDown(int Key);

    // ---- self-update (uTSistemaAtualizacao.cpp)

    // Replaces the running program by the copy published for its product version, from
    // the installed source (uTFonteAtualizacao.h); the program moves to
    // "<yyyymmdd>_<name>" in the current folder, replacing the day's earlier backup. A
    // program without a version resource is left alone. The copy is downloaded and
    // checked before anything is moved; when anything fails the program stays under its
    // name and the message says what failed.
    static void AtualizarVersaoExecutavel();

    // ---- FTP (uTSistemaFTP.cpp)

    // Fetches pOrigem of the remote folder pUrl from the FTP server of the settings file
    // (section [FTP]; passive, binary) into pDestino, which is replaced only once the
    // whole file has arrived. Raises EErroFTP with the server's reply, or the local
    // file's error; the old pDestino then stays as it was.
    static void BaixarArquivo(const QString& pOrigem, const QString& pDestino, const QString& pUrl);

    // ---- files, archives and version information (uTSistemaArquivos.cpp)
    // Paths are Windows-form ("C:\Dorventa\exe\"). Folder arguments end with "\".

    // Size in bytes; EFOpenError when the file cannot be opened.
    static qint64 GetFileSize(const QString& pFileName);
    // From the version resource: the build number (pBuild) or the product version as
    // "1.0.24.03"; empty when there is no version resource. Never raises.
    static QString GetFileVersion(const QString& FileName, bool pBuild);
    // A value of the version resource's string table 040904E4, trimmed; empty when missing.
    static QString GetQelInfo(const QString& pExeName, const QString& pProperty);
    // Of the running executable, computed on first use: "QEL " + product version + " V" +
    // build; the value "QelScript" as a whole number (0 when missing); "QelDesenvolvedor".
    static QString VersaoSistema();
    static int VersaoScript();
    static QString Desenvolvedor();

    // Every entry of the folder (not "." and ".."), each the folder and its name, ended by CR LF.
    static QString GetListFilesForDirectory(const QString& pDirectory);
    // Deletes the folder's files; what cannot be deleted stays, silently.
    static void LimparPasta(const QString& pDestino);
    // The parent folder with its trailing "\": "C:\a\b\c.txt" and "C:\a\b\" give "C:\a\".
    static QString DiretorioAnterior(const QString& pDiretorio);
    // Writes every entry of a pack file into the folder. An entry is written whole or not
    // at all; a refused name, a damaged or truncated pack raise Exception.
    static void DescompactarArquivoZIP(const QString& ArquivoZip, const QString& DiretorioDestino);
    // A ZIP archive (Deflate) of the folder's files ("PASTA"), of one file ("ARQUIVO", named
    // without ".FBK") or of a database backup ("BACKUP", named pNomeZip); its path, or empty
    // for another pTipo. The sources are deleted only once the archive is written whole;
    // on failure they stay and there is no archive.
    static QString GerarZip(const QString& pTipo, const QString& pDiretorio, const QString& pNomeArquivo,
                            const QString& pNomeZip);
    // Loads a ".JPG"/".JPEG" or ".PNG" picture into pBMP and returns it; nullptr (pBMP
    // unchanged) for another extension; Exception when the picture cannot be read.
    static class QImage* TratarImagem(class QImage* pBMP, const QString& pFileName);
    // Appends one record to "<executable>_PDV_log.txt" (Windows-1252, CR LF).
    static void GravarLogPdv(int pUsuarioId, int pUsuarioEmpId, int pPdvFuncoesId, int pPdvId, int pPdvEmpId,
                             const QString& pObs, double pValor);
};
