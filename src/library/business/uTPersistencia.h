#pragma once
// How every business object reads and writes its rows. A class states only its
// statements (TSQL), its binding step (TComandoSQL's binders), its reading step
// (fields of the query) and its messages (TFalha); everything else lives here.
//
//   void TCidade::Gravar() {
//       ComFalha(kFalhaGravar, [&] {                      // style and prefix of the failure
//           TComandoSQL c(kSqlGravar);                    // the thread's connection, a new query
//           Vincular(c, TAcao::Inserir);                  // the class' binding step
//           Fcidade_id = c.Inserir(QStringLiteral("CIDADE_ID"));   // RETURNING; key re-bound
//           c.Registrar();                                // hand-over to the integration queue
//       });
//   }
//
// Rules kept here:
// - one query per operation, on the calling thread's connection (TdmConexao), freed when
//   the command goes; statements run in automatic-commit mode;
// - values travel only as named parameters; the binders turn "no value" into a typed
//   NULL (empty text, id <= 0, rate <= 0, date not after 30/12/1899);
// - an insert ending in RETURNING stores the key and re-binds the key parameter to it,
//   so that the statement handed to the integration queue carries the real key;
// - a failure of the ordinary error class is reported in the operation's style:
//   raise (prefix + message), box-and-abort (the same text in the error box, then the
//   silent abort) or box-only (the box, then the operation returns normally); a known
//   constraint named in the database's message gives its fixed text instead, unprefixed.
//   EAbort passes through untouched.
#include "uFDQuery.h"
#include "uTSistema.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Whether the binding step runs for an insert or an update.
enum class TAcao { Inserir, Alterar };

// The lines of one statement, in order, with their leading blanks.
using TSQL = std::initializer_list<const char*>;

// How an operation reports a failure of its database work.
enum class TEstiloFalha {
    Levantar,          // raise Exception(prefix + message)
    CaixaEAbortar,     // error box with prefix + message, then EAbort
    SoCaixa,           // error box with prefix + message; the operation returns normally
};

// A known database error and the text that replaces its message: the mark is a
// constraint name or words such as "VIOLATION OF FOREIGN KEY", looked for in the
// upper-cased message.
struct TTraducaoErro {
    const char* marca;
    QString mensagem;
};

struct TFalha {
    TEstiloFalha estilo = TEstiloFalha::Levantar;
    QString prefixo;
    std::vector<TTraducaoErro> traducoes = {};
    // When set, the caught error is written to the error log under this class name
    // (and the operation name) before it is reported.
    QString classeLog = {};
    QString metodoLog = {};
};

// The raise style with the usual prefixes of insert, update, delete and load
// ("Erro ao gravar!\r\n", "Erro ao alterar!\r\n", "Erro ao excluir!\r\n", "Erro ao carregar!\r\n").
struct TFalhasCadastro {
    TFalha gravar, alterar, excluir, carregar;
};
const TFalhasCadastro& FalhasCadastro();

// The message a failure reports: the fixed text alone when a mark matches, otherwise the
// prefix followed by the caught message.
QString MensagemFalha(const TFalha& pFalha, const Exception& pErro);
// Reports a caught error in the failure's style; returns only for box-only.
void ReportarFalha(const TFalha& pFalha, const Exception& pErro);

// Runs the database work of one operation under its failure style. With box-only
// a failed operation returns a default-constructed result.
template <class F>
auto ComFalha(const TFalha& pFalha, F&& pCorpo) -> decltype(pCorpo()) {
    using R = decltype(pCorpo());
    try {
        return pCorpo();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        ReportarFalha(pFalha, e);
        if constexpr (!std::is_void_v<R>) return R{};
    }
}

// Information box with a single OK button and Portuguese captions.
void InformarSucesso(const QString& pMensagem);

// One statement on the calling thread's connection.
class TComandoSQL {
public:
    explicit TComandoSQL(TSQL pLinhas);
    explicit TComandoSQL(const QStringList& pLinhas);
    ~TComandoSQL();
    TComandoSQL(const TComandoSQL&) = delete;
    TComandoSQL& operator=(const TComandoSQL&) = delete;

    TFDQuery& Query() { return *FQuery; }
    TFDParam& Param(const QString& pNome) { return FQuery->ParamByName(pNome); }

    // ---- binding rules
    // The key: NULL (integer) on insert, the value on update.
    void Chave(const QString& pNome, int pValor, TAcao pAcao);
    // Empty text is NULL.
    void Texto(const QString& pNome, const QString& pValor);
    // Text that is empty after trimming is NULL; the value itself is bound untrimmed.
    void TextoAparado(const QString& pNome, const QString& pValor);
    // Bound as it is (empty stays empty).
    void TextoExato(const QString& pNome, const QString& pValor);
    // An id, code or number: zero or below is NULL.
    void Id(const QString& pNome, int pValor);
    // A reference pair: both NULL when the id has no value.
    void Referencia(const QString& pNomeId, const QString& pNomeEmp, int pId, int pEmpId);
    // Bound as it is.
    void Inteiro(const QString& pNome, int pValor);
    // A number bound as it is (zero and negative values included).
    void Numero(const QString& pNome, double pValor);
    // A rate or amount: NULL unless greater than zero.
    void Valor(const QString& pNome, double pValor);
    // A rate or amount written as 0 when not greater than zero.
    void ValorOuZero(const QString& pNome, double pValor);
    // Dates: NULL when invalid or not after 30/12/1899 (the platform's day zero).
    void Data(const QString& pNome, const QDate& pValor);
    void DataHora(const QString& pNome, const QDateTime& pValor);
    void Booleano(const QString& pNome, bool pValor);

    // ---- running
    // An insert ending in RETURNING: the first field of the returned row is the new key;
    // when the statement has the parameter pChave, it is re-bound to that key.
    int Inserir(const QString& pChave = QString());
    // An update, delete or insert without RETURNING.
    void Executar();
    // A select: true when there is a row (the query stands on the first one).
    bool Abrir();
    // The first field of the first row as an integer, 0 when there is no row.
    int PrimeiroInteiro();
    // Hands the statement just run to the integration queue.
    void Registrar();

    // One new T per row, read by pLer(T&, TFDQuery&), in order.
    template <class T, class Ler>
    std::vector<std::unique_ptr<T>> Listar(Ler&& pLer) {
        std::vector<std::unique_ptr<T>> lista;
        Abrir();
        for (FQuery->First(); !FQuery->Eof(); FQuery->Next()) {
            auto item = std::make_unique<T>();
            pLer(*item, *FQuery);
            lista.push_back(std::move(item));
        }
        return lista;
    }

private:
    std::unique_ptr<TFDQuery> FQuery;
};

// The common operations of the pattern, each under its failure style.
// pVincular(TComandoSQL&) binds; pLer(TFDQuery&) reads the current row.
namespace persistencia {

// Insert with RETURNING pChave; hands the statement on when pRegistrar. Returns the key.
template <class Vincular>
int Gravar(const TFalha& pFalha, TSQL pSQL, const QString& pChave, Vincular&& pVincular, bool pRegistrar = true) {
    return ComFalha(pFalha, [&] {
        TComandoSQL c(pSQL);
        pVincular(c);
        const int chave = c.Inserir(pChave);
        if (pRegistrar) c.Registrar();
        return chave;
    });
}

// Update or delete; hands the statement on when pRegistrar.
template <class Vincular>
void Executar(const TFalha& pFalha, TSQL pSQL, Vincular&& pVincular, bool pRegistrar = true) {
    ComFalha(pFalha, [&] {
        TComandoSQL c(pSQL);
        pVincular(c);
        c.Executar();
        if (pRegistrar) c.Registrar();
    });
}

// Load: reads the first row when there is one; returns whether there was.
template <class Vincular, class Ler>
bool Carregar(const TFalha& pFalha, TSQL pSQL, Vincular&& pVincular, Ler&& pLer) {
    return ComFalha(pFalha, [&] {
        TComandoSQL c(pSQL);
        pVincular(c);
        if (!c.Abrir()) return false;
        pLer(c.Query());
        return true;
    });
}

} // namespace persistencia
