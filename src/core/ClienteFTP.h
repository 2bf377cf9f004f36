#pragma once
// An FTP client over libcurl: passive data connections, binary transfers (TYPE I),
// one control connection kept from command to command. Commands work in the remote
// folder set by MudarPasta and connect first when the client is not connected.
#include "Exceptions.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// A refusal of the server (its reply, such as "550 Can't change directory to x") or
// a transport failure (the library's description).
class EErroFTP : public Exception {
    using Exception::Exception;
};

// The server's replies as their lines arrive: one line "ddd text", or the lines from
// "ddd-text" to "ddd text" with the same code. Lines outside a reply (the transfer
// library's own headers) are ignored. Keeps the last line of the last whole reply,
// without control characters and at most kMaximo characters long.
class TRespostasFTP {
public:
    static constexpr qsizetype kMaximo = 512;
    void Linha(QByteArrayView pLinha);
    void Limpar();
    const QString& Ultima() const { return FUltima; }

private:
    QString FCodigo;  // of the reply being read; empty between replies
    QString FUltima;
};

class TClienteFTP {
public:
    enum TModoTrabalho { wmRead, wmWrite };
    // Raised while data moves: the bytes of the current transfer so far, a few times a
    // second and once more when it ends.
    using TEventoTrabalho = std::function<void(TModoTrabalho pModo, qint64 pContagem)>;

    TClienteFTP();
    ~TClienteFTP();
    TClienteFTP(const TClienteFTP&) = delete;
    TClienteFTP& operator=(const TClienteFTP&) = delete;

    // Settings, used by the next connection.
    QString Host;
    int Porta = 21;
    QString Usuario;
    void setSenha(const QString& pSenha);
    int TempoConexaoMs = 0;  // 0: the library's default
    bool Passivo = true;
    TEventoTrabalho OnWork;

    // Connects and logs in.
    void Conectar();
    // Ends the session (QUIT); never raises.
    void Desconectar() noexcept;
    bool Conectado() const { return FCurl != nullptr; }

    // The remote folder, relative to the current one or absolute ("/pub"); the
    // current one stays when the server refuses.
    void MudarPasta(const QString& pPasta);
    QString Pasta() const { return FPasta; }
    // The lines of the folder's listing (LIST).
    QStringList Listar();
    // The size the server reports (SIZE), or -1 when it does not tell.
    qint64 Tamanho(const QString& pArquivo);
    // Retrieves a file of the current folder (RETR, never resumed) into pDestinoHost,
    // replacing it only once the whole file has arrived; pNomeDestino names it in
    // messages.
    void Baixar(const QString& pArquivo, const QString& pDestinoHost, const QString& pNomeDestino);

private:
    class TTransferencia;
    QByteArray Url(const QString& pCaminho, bool pPasta) const;
    // One exchange on the session; raises EErroFTP on failure.
    void Executar(const QByteArray& pUrl, bool pSemDados, TTransferencia* pTransferencia);
    [[noreturn]] void Falhar(int pCodigo);
    static size_t AoReceberResposta(char* b, size_t size, size_t n, void* self);
    static size_t AoReceberDados(char* b, size_t size, size_t n, void* self);
    static int AoProgredir(void* self, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

    void* FCurl = nullptr;
    QString FSenha;
    QString FPasta;
    TRespostasFTP FRespostas;
    char FErro[256] = {};
    TTransferencia* FTransferencia = nullptr;
};
