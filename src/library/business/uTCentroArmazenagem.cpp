/*
 * Persists a company's storage centres through the persistencia helpers, each operation keyed by
 * centre id and company id. Vincular binds the shared columns for insert and update. When the code
 * is blank, Vincular takes the code from company parameter 195 through ProximoCodigo and writes
 * the following code back to that parameter. Carregar copies a found row into the fields.
 */
#include "uTCentroArmazenagem.h"

#include "uTParametro.h"
#include "uTPersistencia.h"

#include <climits>

namespace {

const QString kChave = QStringLiteral("CENTRO_ARMAZENAGEM_ID");
const QString kEmpresa = QStringLiteral("EMPRESA_ID");
// Company parameter holding the next automatic code; Vincular reads it and rewrites it after
// taking a code.
constexpr int kParametroProximoCodigo = 195;

} // namespace

TCentroArmazenagem::TCodigos TCentroArmazenagem::ProximoCodigo(const QString& pGuardado) {
    const QString atual = pGuardado.isEmpty() ? QStringLiteral("1") : pGuardado;
    bool ok = false;
    const qint64 numero = atual.toLongLong(&ok);
    // Values of INT_MAX and above are refused, so numero + 1 still fits an int; text that is not a
    // number also ends here.
    if (!ok || numero < INT_MIN || numero >= INT_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(atual));
    qsizetype largura = atual.size();
    // Without leading zeros the next code may grow by a digit.
    if (QString::number(numero).size() == largura) largura = QString::number(numero + 1).size();
    return {atual, QStringLiteral("%1").arg(numero + 1, static_cast<int>(largura), 10, QLatin1Char('0'))};
}

void TCentroArmazenagem::Vincular(TComandoSQL& c, TAcao pAcao) {
    c.Chave(kChave, FCentroArmazenagemId, pAcao);
    c.Inteiro(kEmpresa, FEmpresaId);
    // ProximoCodigo runs before the parameter is written, so a stored code that throws leaves both
    // the parameter and FCodigo unchanged. The code taken stays in FCodigo, so a later call binds
    // it instead of drawing another one.
    if (FCodigo.trimmed().isEmpty()) {
        const TCodigos codigos =
            ProximoCodigo(TParametro::RetornaValorParametroEmpresa(kParametroProximoCodigo, FEmpresaId));
        FCodigo = codigos.atual;
        c.TextoExato(QStringLiteral("CODIGO"), FCodigo);
        TParametro::AlterarValorParametroEmpresa(kParametroProximoCodigo, FEmpresaId, codigos.proximo);
    } else {
        // A non-blank code is bound as given, untrimmed.
        c.TextoExato(QStringLiteral("CODIGO"), FCodigo);
    }
    c.Texto(QStringLiteral("DESCRICAO"), FDescricao);
    c.Booleano(QStringLiteral("CUSTO_MEDIO_UNICO"), FCustoMedioUnico);
}

void TCentroArmazenagem::Gravar() {
    // The key returned by RETURNING replaces FCentroArmazenagemId.
    FCentroArmazenagemId = persistencia::Gravar(
        FalhasCadastro().gravar,
        {" INSERT INTO CENTRO_ARMAZENAGEM (", " CENTRO_ARMAZENAGEM_ID, EMPRESA_ID, CODIGO, DESCRICAO, CUSTO_MEDIO_UNICO ",
         " ) VALUES ( ", " :CENTRO_ARMAZENAGEM_ID, :EMPRESA_ID, :CODIGO, :DESCRICAO, :CUSTO_MEDIO_UNICO ", " )",
         " RETURNING CENTRO_ARMAZENAGEM.CENTRO_ARMAZENAGEM_ID"},
        kChave, [&](TComandoSQL& c) { Vincular(c, TAcao::Inserir); });
}

void TCentroArmazenagem::Alterar() {
    // The SET list rewrites CENTRO_ARMAZENAGEM_ID with the same parameter the WHERE matches, so
    // the row keeps its key; a row of another company is not touched.
    persistencia::Executar(
        FalhasCadastro().alterar,
        {" UPDATE CENTRO_ARMAZENAGEM SET", " CENTRO_ARMAZENAGEM_ID = :CENTRO_ARMAZENAGEM_ID,",
         " EMPRESA_ID = :EMPRESA_ID, CODIGO = :CODIGO, DESCRICAO = :DESCRICAO, CUSTO_MEDIO_UNICO = :CUSTO_MEDIO_UNICO ",
         " WHERE CENTRO_ARMAZENAGEM.CENTRO_ARMAZENAGEM_ID = :CENTRO_ARMAZENAGEM_ID",
         " AND CENTRO_ARMAZENAGEM.EMPRESA_ID = :EMPRESA_ID"},
        [&](TComandoSQL& c) { Vincular(c, TAcao::Alterar); });
}

void TCentroArmazenagem::Excluir() {
    persistencia::Executar(FalhasCadastro().excluir,
                           {" DELETE FROM CENTRO_ARMAZENAGEM",
                            " WHERE CENTRO_ARMAZENAGEM.CENTRO_ARMAZENAGEM_ID = :CENTRO_ARMAZENAGEM_ID",
                            " AND CENTRO_ARMAZENAGEM.EMPRESA_ID = :EMPRESA_ID"},
                           [&](TComandoSQL& c) {
                               c.Inteiro(kChave, FCentroArmazenagemId);
                               c.Inteiro(kEmpresa, FEmpresaId);
                           });
}

void TCentroArmazenagem::Carregar() {
    const bool achou = persistencia::Carregar(
        FalhasCadastro().carregar,
        {" SELECT", " CENTRO_ARMAZENAGEM_ID, EMPRESA_ID, CODIGO, DESCRICAO, CUSTO_MEDIO_UNICO ", " FROM CENTRO_ARMAZENAGEM",
         " WHERE CENTRO_ARMAZENAGEM.CENTRO_ARMAZENAGEM_ID = :CENTRO_ARMAZENAGEM_ID",
         " AND CENTRO_ARMAZENAGEM.EMPRESA_ID = :EMPRESA_ID"},
        [&](TComandoSQL& c) {
            c.Inteiro(kChave, FCentroArmazenagemId);
            c.Inteiro(kEmpresa, FEmpresaId);
        },
        [&](TFDQuery& q) {
            FCentroArmazenagemId = q.FieldByName(kChave).AsInteger();
            FEmpresaId = q.FieldByName(kEmpresa).AsInteger();
            FCodigo = q.FieldByName(QStringLiteral("CODIGO")).AsString();
            FDescricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
            FCustoMedioUnico = q.FieldByName(QStringLiteral("CUSTO_MEDIO_UNICO")).AsBoolean();
        });
    // Only descricao is cleared; the id, company, code and flag keep whatever they held before the
    // call.
    if (!achou) FDescricao.clear();
}
