/*
 * Turns a write that a query has just run into a row of the integrator's queue.
 * RegistrarEnvioIntegrador upper-cases the query's text and has MontarSQLEnvio inline each
 * parameter through ValorParametroSQL. ProcurarTabela then finds the target table, the current
 * date and time are stamped, and Gravar inserts the row on the thread's connection. Gravar reads
 * the new key back through RETURNING.
 */
#include "uTIntegradorEnvio.h"

#include "uDmConexao.h"
#include "uTSistemaAtual.h"

#include <QDateTime>
#include <QHash>

namespace {

// Drops every leading and trailing character at or below a space, control characters included, so
// "\r\n PRODUTO \t" gives "PRODUTO".
QString TrimControle(const QString& s) {
    qsizetype i = 0, e = s.size();
    while (i < e && s[i] <= QLatin1Char(' ')) ++i;
    while (e > i && s[e - 1] <= QLatin1Char(' ')) --e;
    return s.mid(i, e - i);
}

// Upper case of the letters a to z only.
QString MaiusculasAZ(QString s) {
    // Other letters keep their case: "ação" becomes "AçãO".
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return s;
}

} // namespace

// Each type gets its own literal form: the text O'Brien becomes 'O''Brien', true becomes True, and
// dates are quoted month first. Any type not listed replays as NULL.
QString TIntegradorEnvio::ValorParametroSQL(const TFDParam& pParam) {
    QString literal;
    // A NULL of any type replays as NULL.
    if (!pParam.IsNull()) {
        const QVariant v = pParam.Value();
        switch (pParam.DataType()) {
        case ftString: case ftWideString:
            // doubled, so that the replayed row keeps the text as it was written
            literal = QLatin1Char('\'') + pParam.AsString().replace(QLatin1Char('\''), QLatin1String("''")) +
                      QLatin1Char('\'');
            break;
        case ftInteger:
            literal = QString::number(v.toInt());
            break;
        case ftBoolean:
            literal = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        case ftFloat: case ftCurrency:
            // Fifteen significant digits: 0.1 gives 0.1 and 1e20 gives 1e+20, and any comma
            // becomes a dot.
            literal = QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char(','), QLatin1Char('.'));
            break;
        case ftDate:
            literal = QLatin1Char('\'') + pParam.AsDate().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
            break;
        case ftTime: {
            // A time parameter may carry a whole date-time; only its time of day is written.
            const QTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
            literal = QLatin1Char('\'') + t.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
            break;
        }
        case ftDateTime: case ftTimeStamp:
            literal = QLatin1Char('\'') + pParam.AsDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) +
                      QLatin1Char('\'');
            break;
        case ftBlob: {
            // Blob bytes are read as UTF-8 text, then quoted and doubled like a string.
            const QString texto = v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
            literal = QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QLatin1String("''")) +
                      QLatin1Char('\'');
            break;
        }
        default:
            literal = QStringLiteral("NULL");
            break;
        }
    }
    // A null parameter leaves the literal empty, and this turns it into NULL.
    if (literal.trimmed().isEmpty()) literal = QStringLiteral("NULL");
    return literal;
}

QString TIntegradorEnvio::MontarSQLEnvio(TFDQuery& pQry) {
    QString texto = pQry.SQL().Text();
    // Everything from the first RETURNING on, in any case, is cut away, so the queued statement
    // ends at its write.
    if (texto.toUpper().contains(QLatin1String("RETURNING")))
        texto.truncate(texto.indexOf(QLatin1String("RETURNING"), 0, Qt::CaseInsensitive));
    // The padding makes every marker end at a space: "(:ID,:NOME)" becomes "(:ID , :NOME ) " once
    // the final space is added.
    texto.replace(QLatin1Char(','), QLatin1String(" , "));
    texto.replace(QLatin1Char(')'), QLatin1String(" ) "));
    texto.replace(QLatin1String("\r\n"), QLatin1String(" \r\n"));
    texto += QLatin1Char(' ');

    // Every ":NAME " is replaced by its literal in one pass, so that a value that
    // happens to contain another parameter's marker is left as it is.
    QHash<QString, QString> literais;
    // The names are upper-cased, and the lookup below matches them exactly. It finds them because
    // RegistrarEnvioIntegrador has already upper-cased the text. Only the first parameter of a
    // name is used, and only names that appear in the text.
    for (int i = 0; i < pQry.ParamCount(); ++i) {
        const TFDParam& p = pQry.Params(i);
        const QString nome = p.Name().toUpper();
        if (!literais.contains(nome) && texto.contains(QLatin1Char(':') + nome))
            literais.insert(nome, ValorParametroSQL(p));
    }
    QString saida;
    saida.reserve(texto.size() * 2);
    qsizetype i = 0;
    while (i < texto.size()) {
        if (texto[i] == QLatin1Char(':')) {
            // The name runs up to the next space. A colon with no known name after it, or with no
            // space after it (fim -1), is copied as it stands.
            qsizetype fim = texto.indexOf(QLatin1Char(' '), i + 1);
            if (fim > i + 1) {
                const QString nome = texto.mid(i + 1, fim - i - 1);
                auto it = literais.constFind(nome);
                if (it != literais.constEnd()) {
                    saida += it.value();
                    // The space that ended the marker is consumed with it.
                    i = fim + 1;
                    continue;
                }
            }
        }
        saida += texto[i];
        ++i;
    }
    return saida;
}

QString TIntegradorEnvio::ProcurarTabela(TFDQuery& pQry) {
    // The spaces around the text let " UPDATE " match at its start. For "UPDATE PRODUTO SET X = 1"
    // the text is cut before SET and UPDATE is removed, which leaves PRODUTO. Text with none of
    // the marks comes back whole, only trimmed.
    QString t = QLatin1Char(' ') + MaiusculasAZ(pQry.SQL().Text()) + QLatin1Char(' ');
    // the part before the mark; nothing when the mark is absent
    auto antes = [&t](const QString& marca) { t.truncate(std::max<qsizetype>(t.indexOf(marca), 0)); };
    // UPDATE OR INSERT is tested first, because such a statement also contains " UPDATE ".
    if (t.contains(QLatin1String("UPDATE OR INSERT "))) {
        antes(QStringLiteral("("));
        t.remove(QLatin1String("UPDATE OR INSERT"));
        t.remove(QLatin1String("INTO"));
    } else if (t.contains(QLatin1String(" UPDATE "))) {
        antes(QStringLiteral("SET"));
        t.remove(QLatin1String("UPDATE"));
    } else if (t.contains(QLatin1String(" DELETE "))) {
        antes(QStringLiteral("WHERE"));
        t.remove(QLatin1String("DELETE"));
        t.remove(QLatin1String("FROM"));
    } else if (t.contains(QLatin1String(" INSERT "))) {
        antes(QStringLiteral("("));
        t.remove(QLatin1String("INSERT"));
        t.remove(QLatin1String("INTO"));
    }
    return TrimControle(t);
}

void TIntegradorEnvio::PreencherParametros(TFDQuery& pQry) const {
    pQry.ParamByName(QStringLiteral("EMPRESA_ID")).set_AsInteger(FEmpresaId);
    pQry.ParamByName(QStringLiteral("SQL")).set_AsString(FSql);
    pQry.ParamByName(QStringLiteral("DATA")).set_AsDate(FData);
    pQry.ParamByName(QStringLiteral("HORA")).set_AsTime(FHora);
    pQry.ParamByName(QStringLiteral("PROCESSADO")).set_AsString(FProcessado);
    pQry.ParamByName(QStringLiteral("TABELA")).set_AsString(FTabela);
}

void TIntegradorEnvio::Gravar() {
    try {
        if (!dmConexao) throw EDatabaseError(QStringLiteral("O módulo de conexão não foi criado"));
        // Open rather than a plain execution, because the RETURNING clause yields one row whose
        // first field is the new key.
        TFDQuery q(dmConexao->getConexaoThread());
        q.SQL().Add(QStringLiteral(" INSERT INTO INTEGRADOR_ENVIO ("));
        q.SQL().Add(QStringLiteral(" EMPRESA_ID, SQL, DATA, PROCESSADO, HORA, TABELA "));
        q.SQL().Add(QStringLiteral(" ) VALUES ( "));
        q.SQL().Add(QStringLiteral(" :EMPRESA_ID, :SQL, :DATA, :PROCESSADO, :HORA, :TABELA "));
        q.SQL().Add(QStringLiteral(" )"));
        q.SQL().Add(QStringLiteral(" RETURNING INTEGRADOR_ENVIO.INTEGRADOR_ENVIO_ID"));
        PreencherParametros(q);
        q.Open();
        FIntegradorEnvioId = q.Fields(0).AsInteger();
    } catch (const Exception& e) {
        // An Exception raised here, including a missing connection module, is raised again with
        // "Erro ao gravar!" and a line break before its message.
        throw Exception(QStringLiteral("Erro ao gravar!\r\n") + e.Message());
    }
}

void RegistrarEnvioIntegrador(TFDQuery& pQry) {
    const IEmpresaAtual* empresa = EmpresaAtual();
    // A missing current company, or one that does not use the integrator, records nothing.
    if (!empresa || !empresa->utilizaIntegrador()) return;
    // Upper-casing comes first, so that the parameter markers and table marks match the upper-case
    // names that MontarSQLEnvio and ProcurarTabela look for.
    pQry.SQL().set_Text(pQry.SQL().Text().toUpper());
    TIntegradorEnvio envio;
    const QDateTime agora = QDateTime::currentDateTime();
    envio.set_empresa_id(empresa->empresa_id());
    envio.set_sql(TIntegradorEnvio::MontarSQLEnvio(pQry));
    envio.set_Data(agora.date());
    envio.set_hora(agora.time());
    envio.set_tabela(TIntegradorEnvio::ProcurarTabela(pQry));
    // Every new queue row is stored with processado "F".
    envio.set_processado(QStringLiteral("F"));
    envio.Gravar();
}
