#include "ClienteFTP.h"

#include "ArquivoSubstituto.h"
#include "SecureWipe.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>

namespace {

// Progress events at most this often, so that a display that repaints on each one
// stays smooth without slowing the transfer.
constexpr qint64 kIntervaloEventoMs = 20;

CURL* Handle(void* p) { return static_cast<CURL*>(p); }

bool InicioDeResposta(const QString& linha) {
    const auto digito = [&](int i) { return linha[i] >= u'0' && linha[i] <= u'9'; };
    return linha.size() >= 4 && digito(0) && digito(1) && digito(2) && (linha[3] == u' ' || linha[3] == u'-');
}

// A path relative to the login folder, or absolute, without doubled or trailing slashes.
QString Combinar(const QString& pBase, const QString& pCaminho) {
    QString c = pCaminho.startsWith(u'/') || pBase.isEmpty() ? pCaminho : pBase + u'/' + pCaminho;
    const bool absoluto = c.startsWith(u'/');
    c = c.split(u'/', Qt::SkipEmptyParts).join(u'/');
    return absoluto ? u'/' + c : c;
}

} // namespace

void TRespostasFTP::Linha(QByteArrayView pLinha) {
    QString linha = QString::fromUtf8(pLinha).trimmed();
    const bool inicio = InicioDeResposta(linha);
    if (FCodigo.isEmpty()) {
        if (!inicio) return;
        FCodigo = linha.left(3);
    }
    if (!inicio || linha[3] != u' ' || linha.left(3) != FCodigo) return;
    FCodigo.clear();
    linha.truncate(kMaximo);
    for (QChar& ch : linha)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) ch = u' ';
    FUltima = linha;
}

void TRespostasFTP::Limpar() {
    FCodigo.clear();
    FUltima.clear();
}

class TClienteFTP::TTransferencia {
public:
    QByteArray* Buffer = nullptr;
    TArquivoSubstituto* Arquivo = nullptr;
    qint64 Recebidos = 0;
    qint64 Notificado = -1;  // the count of the last event
    QElapsedTimer Relogio;
    std::exception_ptr Erro;

    void Notificar(const TEventoTrabalho& pEvento) {
        Notificado = Recebidos;
        Relogio.restart();
        if (pEvento) pEvento(wmRead, Recebidos);
    }
};

TClienteFTP::TClienteFTP() = default;

TClienteFTP::~TClienteFTP() {
    Desconectar();
    secureWipe(FSenha);
}

void TClienteFTP::setSenha(const QString& pSenha) {
    secureWipe(FSenha);
    FSenha = pSenha;
}

void TClienteFTP::Conectar() {
    Desconectar();
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    if (Host.isEmpty()) throw EErroFTP(QStringLiteral("Servidor FTP não configurado."));
    if (!nome.match(Host).hasMatch() && !ipv6.match(Host).hasMatch())
        throw EErroFTP(QStringLiteral("Servidor FTP inválido: \"%1\".").arg(Host));
    if (Porta < 1 || Porta > 65535) throw EErroFTP(QStringLiteral("Porta FTP inválida: %1.").arg(Porta));

    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* c = curl_easy_init();
    if (!c) throw EErroFTP(QStringLiteral("Não foi possível iniciar o cliente FTP."));
    FCurl = c;
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, FErro);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TempoConexaoMs));
    curl_easy_setopt(c, CURLOPT_FTPPORT, Passivo ? static_cast<const char*>(nullptr) : "-");
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
    QByteArray usuario = Usuario.toUtf8(), senha = FSenha.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());  // copied by the library
    secureWipe(senha);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &TClienteFTP::AoReceberResposta);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &TClienteFTP::AoReceberDados);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TClienteFTP::AoProgredir);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    FPasta.clear();
    try {
        Executar(Url(QString(), true), true, nullptr);  // logs in, nothing more
    } catch (...) {
        Desconectar();
        throw;
    }
}

void TClienteFTP::Desconectar() noexcept {
    if (!FCurl) return;
    curl_easy_cleanup(Handle(FCurl));  // sends QUIT on a live session
    FCurl = nullptr;
    FPasta.clear();
}

QByteArray TClienteFTP::Url(const QString& pCaminho, bool pPasta) const {
    for (const QChar ch : pCaminho)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            throw EErroFTP(QStringLiteral("Nome inválido para o servidor FTP: contém caracteres de controle."));
    const bool ipv6 = Host.contains(u':');
    QByteArray url = "ftp://" + (ipv6 ? '[' + Host.toLatin1() + ']' : Host.toLatin1()) + ':' + QByteArray::number(Porta) + '/';
    const QStringList partes = pCaminho.split(u'/', Qt::SkipEmptyParts);
    // a first segment "%2F" makes the library change to the root folder first
    if (pCaminho.startsWith(u'/')) url += partes.isEmpty() ? "%2F/" : "%2F";
    for (qsizetype i = 0; i < partes.size(); ++i) {
        url += QUrl::toPercentEncoding(partes[i]);
        if (pPasta || i + 1 < partes.size()) url += '/';
    }
    return url;
}

void TClienteFTP::Executar(const QByteArray& pUrl, bool pSemDados, TTransferencia* pTransferencia) {
    CURL* c = Handle(FCurl);
    curl_easy_setopt(c, CURLOPT_URL, pUrl.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, pSemDados ? 1L : 0L);
    FErro[0] = 0;
    FRespostas.Limpar();
    FTransferencia = pTransferencia;
    if (pTransferencia) pTransferencia->Relogio.start();
    const CURLcode r = curl_easy_perform(c);
    FTransferencia = nullptr;
    if (pTransferencia && pTransferencia->Erro) std::rethrow_exception(pTransferencia->Erro);
    if (r != CURLE_OK) Falhar(r);
}

void TClienteFTP::Falhar(int pCodigo) {
    // the server's refusal when there is one, else what the transport says
    const QString& resposta = FRespostas.Ultima();
    if (resposta.startsWith(u'4') || resposta.startsWith(u'5')) throw EErroFTP(resposta);
    const QString motivo = FErro[0] ? QString::fromUtf8(FErro) : QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(pCodigo)));
    throw EErroFTP(motivo);
}

void TClienteFTP::MudarPasta(const QString& pPasta) {
    const QString nova = Combinar(FPasta, pPasta);
    const QByteArray url = Url(nova, true);
    if (!Conectado()) Conectar();
    Executar(url, true, nullptr);  // changes folder, nothing more
    FPasta = nova;
}

QStringList TClienteFTP::Listar() {
    const QByteArray url = Url(FPasta, true);
    if (!Conectado()) Conectar();
    QByteArray corpo;
    TTransferencia t;
    t.Buffer = &corpo;
    Executar(url, false, &t);
    if (t.Recebidos != t.Notificado) t.Notificar(OnWork);
    return QString::fromUtf8(corpo).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

qint64 TClienteFTP::Tamanho(const QString& pArquivo) {
    const QString caminho = Combinar(FPasta, pArquivo);
    if (pArquivo.isEmpty() || pArquivo.endsWith(u'/'))
        throw EErroFTP(QStringLiteral("Nome de arquivo FTP vazio."));
    const QByteArray url = Url(caminho, false);
    if (!Conectado()) Conectar();
    Executar(url, true, nullptr);
    curl_off_t tamanho = -1;
    curl_easy_getinfo(Handle(FCurl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &tamanho);
    return tamanho;
}

void TClienteFTP::Baixar(const QString& pArquivo, const QString& pDestinoHost, const QString& pNomeDestino) {
    if (pArquivo.isEmpty() || pArquivo.endsWith(u'/'))
        throw EErroFTP(QStringLiteral("Nome de arquivo FTP vazio."));
    const QByteArray url = Url(Combinar(FPasta, pArquivo), false);
    if (!Conectado()) Conectar();
    TArquivoSubstituto arquivo(pNomeDestino, pDestinoHost);
    TTransferencia t;
    t.Arquivo = &arquivo;
    Executar(url, false, &t);
    // The library checks the size announced by SIZE or the 150 reply; this covers a
    // server that announces none but whose transfer still ended short of it.
    curl_off_t anunciado = -1;
    curl_easy_getinfo(Handle(FCurl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    if (anunciado >= 0 && anunciado != t.Recebidos)
        throw EErroFTP(QStringLiteral("Transferência incompleta de \"%1\": recebidos %2 de %3 bytes.")
                           .arg(pArquivo)
                           .arg(t.Recebidos)
                           .arg(anunciado));
    if (t.Recebidos != t.Notificado) t.Notificar(OnWork);
    arquivo.Concluir();
}

size_t TClienteFTP::AoReceberResposta(char* b, size_t size, size_t n, void* self) {
    const size_t total = size * n;
    static_cast<TClienteFTP*>(self)->FRespostas.Linha(QByteArrayView(b, static_cast<qsizetype>(total)));
    return total;
}

size_t TClienteFTP::AoReceberDados(char* b, size_t size, size_t n, void* self) {
    auto* c = static_cast<TClienteFTP*>(self);
    const size_t total = size * n;
    TTransferencia* t = c->FTransferencia;
    if (!t) return total;
    try {
        if (t->Arquivo) t->Arquivo->Escrever(b, static_cast<qint64>(total));
        else t->Buffer->append(b, static_cast<qsizetype>(total));
    } catch (...) {
        t->Erro = std::current_exception();
        return 0;  // ends the transfer
    }
    t->Recebidos += static_cast<qint64>(total);
    return total;
}

int TClienteFTP::AoProgredir(void* self, long long, long long, long long, long long) {
    auto* c = static_cast<TClienteFTP*>(self);
    TTransferencia* t = c->FTransferencia;
    if (!t || t->Recebidos == 0 || t->Recebidos == t->Notificado) return 0;
    if (t->Notificado >= 0 && t->Relogio.elapsed() < kIntervaloEventoMs) return 0;
    try {
        t->Notificar(c->OnWork);
    } catch (...) {
        t->Erro = std::current_exception();
        return 1;  // ends the transfer
    }
    return 0;
}
