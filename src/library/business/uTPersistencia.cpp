/*
 * Supplies the shared persistence pieces: failure sets, the way a failure is turned into a message
 * and reported, and TComandoSQL, which wraps one query on the calling thread's connection. A
 * caller builds the command from its SQL lines and binds parameters through the typed setters,
 * which decide when a value becomes NULL. It runs the command with Inserir, Executar or Abrir, and
 * may then call Registrar to hand the statement that ran to the integration sender.
 */
#include "uTPersistencia.h"

#include "uDmConexao.h"
#include "uTIntegradorEnvio.h"

namespace {

// The platform's day zero: dates on or before it count as no value.
const QDate kDiaZero(1899, 12, 30);

TFDConnection* ConexaoDaThread() {
    // Checked so that use before the connection module exists fails with a database error instead
    // of dereferencing null.
    if (!dmConexao) throw EDatabaseError(QStringLiteral("O módulo de conexão não foi criado"));
    return dmConexao->getConexaoThread();
}

} // namespace

const TFalhasCadastro& FalhasCadastro() {
    // A function-local static, built once on the first call and shared by every caller.
    static const TFalhasCadastro f{{TEstiloFalha::Levantar, QStringLiteral("Erro ao gravar!\r\n")},
                                   {TEstiloFalha::Levantar, QStringLiteral("Erro ao alterar!\r\n")},
                                   {TEstiloFalha::Levantar, QStringLiteral("Erro ao excluir!\r\n")},
                                   {TEstiloFalha::Levantar, QStringLiteral("Erro ao carregar!\r\n")}};
    return f;
}

QString MensagemFalha(const TFalha& pFalha, const Exception& pErro) {
    // Only the error text is upper-cased, so each mark must already be in capitals. The first
    // matching translation wins, and when none matches the prefix is put before the original text.
    const QString maiusculas = pErro.Message().toUpper();
    for (const TTraducaoErro& t : pFalha.traducoes)
        if (maiusculas.contains(QLatin1String(t.marca))) return t.mensagem;
    return pFalha.prefixo + pErro.Message();
}

void ReportarFalha(const TFalha& pFalha, const Exception& pErro) {
    if (!pFalha.classeLog.isEmpty()) TSistema::GravarLogErro(pErro, pFalha.classeLog, pFalha.metodoLog);
    const QString mensagem = MensagemFalha(pFalha, pErro);
    switch (pFalha.estilo) {
    case TEstiloFalha::Levantar:
        throw Exception(mensagem);
    case TEstiloFalha::CaixaEAbortar:
        TSistema::QELMensagem(mensagem, TMsgDlgType::mtError, mbOK, 0, 0, true);
        throw EAbort();
    // The only style that returns: the caller continues after the box as if nothing had failed.
    case TEstiloFalha::SoCaixa:
        TSistema::QELMensagem(mensagem, TMsgDlgType::mtError, mbOK, 0, 0, true);
        return;
    }
}

void InformarSucesso(const QString& pMensagem) {
    TSistema::QELMensagem(pMensagem, TMsgDlgType::mtInformation, mbOK, 0, 0, true);
}

// ---------------------------------------------------------------- command

TComandoSQL::TComandoSQL(TSQL pLinhas) : FQuery(std::make_unique<TFDQuery>(ConexaoDaThread())) {
    for (const char* linha : pLinhas) FQuery->SQL().Add(QString::fromUtf8(linha));
}

TComandoSQL::TComandoSQL(const QStringList& pLinhas) : FQuery(std::make_unique<TFDQuery>(ConexaoDaThread())) {
    for (const QString& linha : pLinhas) FQuery->SQL().Add(linha);
}

TComandoSQL::~TComandoSQL() = default;

void TComandoSQL::Chave(const QString& pNome, int pValor, TAcao pAcao) {
    // Inserir sends a null integer so that the statement's RETURNING supplies the key; any other
    // action binds the value.
    if (pAcao == TAcao::Inserir) Param(pNome).Clear(ftInteger);
    else Param(pNome).set_AsInteger(pValor);
}

void TComandoSQL::Texto(const QString& pNome, const QString& pValor) {
    if (pValor.isEmpty()) Param(pNome).Clear(ftString);
    else Param(pNome).set_AsString(pValor);
}

void TComandoSQL::TextoAparado(const QString& pNome, const QString& pValor) {
    // Whitespace-only counts as empty, but a non-empty value is sent untrimmed.
    if (pValor.trimmed().isEmpty()) Param(pNome).Clear(ftString);
    else Param(pNome).set_AsString(pValor);
}

void TComandoSQL::TextoExato(const QString& pNome, const QString& pValor) { Param(pNome).set_AsString(pValor); }

void TComandoSQL::Id(const QString& pNome, int pValor) {
    if (pValor <= 0) Param(pNome).Clear(ftInteger);
    else Param(pNome).set_AsInteger(pValor);
}

void TComandoSQL::Referencia(const QString& pNomeId, const QString& pNomeEmp, int pId, int pEmpId) {
    if (pId <= 0) {
        Param(pNomeId).Clear(ftInteger);
        Param(pNomeEmp).Clear(ftInteger);
        return;
    }
    Param(pNomeId).set_AsInteger(pId);
    Id(pNomeEmp, pEmpId);
}

void TComandoSQL::Inteiro(const QString& pNome, int pValor) { Param(pNome).set_AsInteger(pValor); }

void TComandoSQL::Numero(const QString& pNome, double pValor) { Param(pNome).set_AsFloat(pValor); }

void TComandoSQL::Valor(const QString& pNome, double pValor) {
    // Zero and negatives become NULL: 0 and -3.5 both store NULL, while ValorOuZero stores 0.0 for
    // them.
    if (pValor > 0) Param(pNome).set_AsFloat(pValor);
    else Param(pNome).Clear(ftFloat);
}

void TComandoSQL::ValorOuZero(const QString& pNome, double pValor) { Param(pNome).set_AsFloat(pValor > 0 ? pValor : 0.0); }

void TComandoSQL::Data(const QString& pNome, const QDate& pValor) {
    // Day zero itself counts as no value: 1899-12-30 stores NULL and 1899-12-31 stores the date.
    if (pValor.isValid() && pValor > kDiaZero) Param(pNome).set_AsDate(pValor);
    else Param(pNome).Clear(ftDate);
}

void TComandoSQL::DataHora(const QString& pNome, const QDateTime& pValor) {
    if (pValor.isValid() && pValor > kDiaZero.startOfDay()) Param(pNome).set_AsDateTime(pValor);
    else Param(pNome).Clear(ftDateTime);
}

void TComandoSQL::Booleano(const QString& pNome, bool pValor) { Param(pNome).set_AsBoolean(pValor); }

int TComandoSQL::Inserir(const QString& pChave) {
    FQuery->Open();
    // The statement must yield a row, which an INSERT does only with a RETURNING clause; the key
    // parameter is then set to the new id so that Registrar carries it.
    if (FQuery->IsEmpty()) throw EDatabaseError(QStringLiteral("O comando não devolveu a chave do registro"));
    const int chave = FQuery->Fields(0).AsInteger();
    if (!pChave.isEmpty())
        if (TFDParam* p = FQuery->FindParam(pChave)) p->set_AsInteger(chave);
    return chave;
}

void TComandoSQL::Executar() { FQuery->ExecSQL(); }

bool TComandoSQL::Abrir() {
    FQuery->Open();
    // Reports whether any row came back; PrimeiroInteiro uses this to return 0 for an empty
    // result.
    FQuery->First();
    return !FQuery->IsEmpty();
}

int TComandoSQL::PrimeiroInteiro() { return Abrir() ? FQuery->Fields(0).AsInteger() : 0; }

void TComandoSQL::Registrar() { RegistrarEnvioIntegrador(*FQuery); }
