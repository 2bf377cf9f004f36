#include "uTChaveInstalacao.h"

#include "SecureWipe.h"
#include "uDmConexao.h"
#include "uTConfiguracaoSistema.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <mutex>

namespace {

QByteArray Hmac(const QByteArray& pChave, const QByteArray& pDados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (!HMAC(EVP_sha256(), pChave.constData(), static_cast<int>(pChave.size()),
              reinterpret_cast<const unsigned char*>(pDados.constData()), static_cast<size_t>(pDados.size()), md, &len))
        throw Exception(QStringLiteral("Falha ao calcular o HMAC."));
    return QByteArray(reinterpret_cast<const char*>(md), static_cast<qsizetype>(len));
}

const QByteArray kVerificacao("verificacao da chave da instalacao");

struct TEstado {
    std::mutex trava;
    QByteArray chave;   // the installation key, once loaded and checked
};

TEstado& Estado() {
    static TEstado e;
    return e;
}

QString Verificador(const QByteArray& pChave) { return QString::fromLatin1(Hmac(pChave, kVerificacao).toHex()); }

[[noreturn]] void Recusar(const QString& pMotivo) {
    throw Exception(QStringLiteral("A chave da instalação (\"chave_instalacao\" da seção [SISTEMA] de QEL.ini) ") + pMotivo +
                    QStringLiteral(" Informe nesta máquina o mesmo valor das outras máquinas da instalação."));
}

// The fingerprint kept in the database, empty when there is none yet. A database made
// before the table existed gets it here.
QString VerificadorDoBanco(TFDConnection* pConexao) {
    TFDQuery q(pConexao);
    q.SQL().Add(QStringLiteral("SELECT VERIFICACAO FROM INSTALACAO_CHAVE WHERE INSTALACAO_CHAVE_ID = 1"));
    try {
        q.Open();
    } catch (const EFDDBEngineException& e) {
        if (!e.Message().contains(QLatin1String("Table unknown"), Qt::CaseInsensitive)) throw;
        TFDQuery ddl(pConexao);
        ddl.SQL().Add(QStringLiteral("CREATE TABLE INSTALACAO_CHAVE (INSTALACAO_CHAVE_ID INTEGER NOT NULL, "
                                     "VERIFICACAO VARCHAR(64) NOT NULL, "
                                     "CONSTRAINT PK_INSTALACAO_CHAVE PRIMARY KEY (INSTALACAO_CHAVE_ID))"));
        try {
            ddl.ExecSQL();
        } catch (const EFDDBEngineException&) {
            // another machine created it meanwhile
        }
        return QString();
    }
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

// Stores the fingerprint unless another machine stored one first; returns the one kept.
QString GuardarVerificador(TFDConnection* pConexao, const QString& pVerificador) {
    try {
        TFDQuery q(pConexao);
        q.SQL().Add(QStringLiteral("INSERT INTO INSTALACAO_CHAVE (INSTALACAO_CHAVE_ID, VERIFICACAO) VALUES (1, :VERIFICACAO)"));
        q.ParamByName(QStringLiteral("VERIFICACAO")).set_AsString(pVerificador);
        q.ExecSQL();
        return pVerificador;
    } catch (const EFDDBEngineException&) {
        const QString existente = VerificadorDoBanco(pConexao);
        if (existente.isEmpty()) throw;
        return existente;
    }
}

QByteArray CarregarChave() {
    if (!dmConexao) throw EDatabaseError(QStringLiteral("O módulo de conexão não foi criado"));
    TFDConnection* conexao = dmConexao->getConexaoThread();
    TConfiguracaoSistema& cfg = ConfiguracaoSistema();
    if (cfg.SegredoIlegivel(QStringLiteral("chave_instalacao"))) throw ESegredoIlegivel({QStringLiteral("chave_instalacao")});
    const QString noBanco = VerificadorDoBanco(conexao);
    QString texto = cfg.sistema_chave_instalacao();
    if (texto.isEmpty()) {
        if (!noBanco.isEmpty()) Recusar(QStringLiteral("não está configurada nesta máquina."));
        // first machine of the installation: a new random key, saved protected
        QByteArray aleatorio(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(aleatorio.data()), static_cast<int>(aleatorio.size())) != 1)
            throw Exception(QStringLiteral("Falha ao gerar a chave da instalação."));
        texto = QString::fromLatin1(aleatorio.toBase64());
        secureWipe(aleatorio);
        cfg.set_sistema_chave_instalacao(texto);
        cfg.AlterarRegistro(QStringLiteral("SISTEMA"), QStringLiteral("chave_instalacao"), texto);
    }
    QByteArray chave = texto.toUtf8();
    const QString meu = Verificador(chave);
    const QString valido = noBanco.isEmpty() ? GuardarVerificador(conexao, meu) : noBanco;
    if (valido != meu) {
        secureWipe(chave);
        Recusar(QStringLiteral("desta máquina não é a mesma do banco de dados."));
    }
    return chave;
}

} // namespace

QByteArray TChaveInstalacao::Derivada(const QByteArray& pFinalidade) {
    TEstado& e = Estado();
    std::lock_guard trava(e.trava);
    if (e.chave.isEmpty()) e.chave = CarregarChave();
    return Hmac(e.chave, pFinalidade);
}

void TChaveInstalacao::Esquecer() {
    TEstado& e = Estado();
    std::lock_guard trava(e.trava);
    secureWipe(e.chave);
    e.chave.clear();
}

bool TSenhaSegura::EstaNaForma(const QString& pTexto) {
    const QLatin1String prefixo(kPrefixo);
    if (!pTexto.startsWith(prefixo)) return false;
    const auto digest = QByteArray::fromBase64Encoding(pTexto.mid(prefixo.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    return digest && digest.decoded.size() == 32 && pTexto.size() == prefixo.size() + 44;
}

QString TSenhaSegura::Calcular(const QString& pSenha) {
    static const QByteArray kFinalidade("USUARIO.SENHA");
    QByteArray chave = TChaveInstalacao::Derivada(kFinalidade);
    const QString r = QLatin1String(kPrefixo) + QString::fromLatin1(Hmac(chave, pSenha.toUtf8()).toBase64());
    secureWipe(chave);
    return r;
}
