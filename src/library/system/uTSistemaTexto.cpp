// TSistema: text cleaning and capitalising, Brazilian documents, street addresses,
// price-table quantities, ordinals, weekdays and URL parts.
#include "uTSistema.h"

#include <QLocale>

#include <utility>

namespace {

// Trim of blanks and control characters (every code up to the blank) at both ends.
QString Aparar(const QString& s) {
    qsizetype ini = 0, fim = s.size();
    while (ini < fim && s[ini] <= u' ') ++ini;
    while (fim > ini && s[fim - 1] <= u' ') --fim;
    return s.mid(ini, fim - ini);
}

// Upper case of "a" to "z" only.
QString MaiusculasAscii(QString s) {
    for (QChar& c : s)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return s;
}

QChar MaiusculaAscii(QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c; }

// A substring counted from 1, that takes what exists, as the platform's Copy does.
QString Copia(const QString& s, qsizetype indice, qsizetype quantidade) {
    if (indice < 1) indice = 1;
    if (quantidade <= 0 || indice > s.size()) return {};
    return s.mid(indice - 1, quantidade);
}

void Substituir(QString& s, std::initializer_list<std::pair<char16_t, char16_t>> trocas) {
    for (const auto& [de, para] : trocas) s.replace(QChar(de), QChar(para));
}

QString SeparadoresDocumento() { return QStringLiteral(".-/ "); }

double ParaNumero(const QString& texto) {
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    bool ok = false;
    const double v = brasil.toDouble(texto, &ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

} // namespace

QString TSistema::RemoveNumeros(const QString& aString) {
    QString r;
    r.reserve(aString.size());
    for (QChar c : aString)
        if (c < u'0' || c > u'9') r += c;
    return r;
}

QString TSistema::RemoveChars(const QString& aString, const QString& aChars) {
    QString r;
    for (QChar c : Aparar(aString))
        if (!aChars.contains(c)) r += c;
    return r;
}

QString TSistema::RemoverAcentos(const QString& aString) {
    QString s = MaiusculasAscii(RemoveChars(aString, QStringLiteral("ºª")));
    Substituir(s, {{u'Ç', u'C'}, {u'Ã', u'A'}, {u'Õ', u'O'}, {u'É', u'E'}, {u'Ó', u'O'}, {u'Ú', u'U'},
                   {u'Í', u'I'}, {u'Á', u'A'}, {u'À', u'A'}, {u'Ô', u'O'}, {u'Â', u'A'}, {u'Ê', u'E'},
                   {u'ç', u'C'}, {u'ã', u'A'}, {u'õ', u'O'}, {u'é', u'E'}, {u'ó', u'O'}, {u'ú', u'U'},
                   {u'í', u'I'}, {u'á', u'A'}, {u'à', u'A'}, {u'ô', u'O'}, {u'â', u'A'}, {u'ê', u'E'}});
    return s;
}

bool TSistema::ValidarCaracter(const QString& Texto) {
    for (QChar c : Texto) {
        const bool ok = c == u' ' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                        (c >= u'a' && c <= u'z');
        if (!ok) return false;
    }
    return true;
}

QString TSistema::PrimeiraLetraMaiscula(const QString& pString) {
    QString s = Aparar(pString).toLower();
    if (s.isEmpty()) return s;
    s[0] = MaiusculaAscii(s[0]);
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] == u' ') s[i + 1] = MaiusculaAscii(s[i + 1]);
    return s;
}

QString TSistema::PrimeiraPalavra(const QString& pString) {
    const qsizetype branco = pString.indexOf(u' ');
    return branco < 0 ? pString : pString.left(branco);
}

QString TSistema::Negrito(const QString& pString) { return QStringLiteral("<n>") + pString + QStringLiteral("</N>"); }

QString TSistema::FormatarCPF(const QString& aCpf) {
    return Copia(aCpf, 1, 3) + u'.' + Copia(aCpf, 4, 3) + u'.' + Copia(aCpf, 7, 3) + u'-' + Copia(aCpf, 10, 2);
}

QString TSistema::FormatarCNPJ(const QString& aCNPJ) {
    return Copia(aCNPJ, 1, 2) + u'.' + Copia(aCNPJ, 3, 3) + u'.' + Copia(aCNPJ, 6, 3) + u'/' + Copia(aCNPJ, 9, 4) +
           u'-' + Copia(aCNPJ, 13, 2);
}

QString TSistema::ValidarDocumento(const QString& pValor, TACBrValTipoDocto pTipoDoc, const QString& pUF) {
    const QString valor = RemoveChars(pValor, SeparadoresDocumento());
    QString prefixo;
    switch (pTipoDoc) {
    case docCPF: prefixo = QStringLiteral("Erro ao validar CPF, verifique!\r\n"); break;
    case docCNPJ: prefixo = QStringLiteral("Erro ao validar CNPJ, verifique!\r\n"); break;
    case docInscEst: prefixo = QStringLiteral("Erro ao validar Inscricao Estadual, verifique!\r\n"); break;
    case docCEP: prefixo = QStringLiteral("Erro ao validar cep Estadual, verifique!\r\n"); break;
    default: return {};
    }
    const QString mensagem = ValidadorDocumento::Validar(pTipoDoc, valor, pUF);
    if (!mensagem.isEmpty()) throw Exception(prefixo + mensagem);
    return {};
}

bool TSistema::ValidarDocumentoBoolean(const QString& pValor, TACBrValTipoDocto pTipoDoc, const QString& pUF) {
    const QString valor = RemoveChars(pValor, SeparadoresDocumento());
    if (valor.isEmpty()) return false;
    switch (pTipoDoc) {
    case docCPF:
    case docCNPJ:
    case docInscEst: return ValidadorDocumento::Validar(pTipoDoc, valor, pUF).isEmpty();
    default: return true;
    }
}

QString TSistema::NormalizarEndereco(const QString& pEndereco) {
    QString s = MaiusculasAscii(RemoveChars(pEndereco, QStringLiteral("ºª")));
    Substituir(s, {{u'Ç', u'C'}, {u'Ã', u'A'}, {u'Õ', u'O'}, {u'É', u'E'}, {u'Ó', u'O'}, {u'Ú', u'U'}, {u'Í', u'I'}});
    return s;
}

void TSistema::FiltrarEndereco(const QString& pEndereco, QString& pTipoLogradouro, QString& pLogradouro) {
    pTipoLogradouro.clear();
    pLogradouro.clear();
    const QString s = NormalizarEndereco(pEndereco);

    struct TMarcador {
        const char* marcador;
        const char* tipo;
        qsizetype posicao;
        bool aparar;
    };
    static const TMarcador kMarcadores[] = {
        {"R.", "RUA", 3, true},          {"ESTRADA", "ESTRADA", 8, true}, {"R:", "RUA", 3, true},
        {"RUA:", "RUA", 5, true},        {"RUA", "RUA", 4, true},         {"AV.", "AVENIDA", 4, false},
        {"ROD.", "RODOVIA", 5, false},   {"AVENIDA", "AVENIDA", 8, false}, {"R", "RUA", 2, true},
    };
    pTipoLogradouro = QStringLiteral("RUA");
    QString nome = s;
    for (const TMarcador& m : kMarcadores) {
        if (s.contains(QLatin1String(m.marcador))) {
            pTipoLogradouro = QLatin1String(m.tipo);
            nome = Copia(s, m.posicao, s.size());
            if (m.aparar) nome = Aparar(nome);
            break;
        }
    }
    pLogradouro = nome.left(60);
}

void TSistema::TratarTabelaPrecoQuantidade(const QString& pString, double& pQuantidade, double& pValorUnitario) {
    pQuantidade = 0;
    pValorUnitario = 0;
    if (pString.isEmpty()) return;
    const qsizetype igual = pString.indexOf(u'=') + 1;  // positions from 1; 0 when absent
    const qsizetype doisPontos = pString.indexOf(u':') + 1;
    auto limpar = [](QString t) {
        for (QChar c : {u'Q', u'>', u'=', u':', u'.'}) t.remove(c);
        return Aparar(t);
    };
    const double quantidade = ParaNumero(limpar(Copia(pString, igual, doisPontos - igual)));
    const double valor = ParaNumero(limpar(Copia(pString, doisPontos, 10)));
    pQuantidade = quantidade;
    pValorUnitario = valor;
}

QString TSistema::NumeroOrdinalExtense(int pNumero) {
    static const char* const kUnidades[] = {"Primeira", "Segunda ", "Terceira", "Quarta", "Quinta",
                                            "Sexta",    "Setima",   "Oitava ",  "Nona"};
    static const char* const kDezenas[] = {"D?cima ",       "Vig?sima ",   "Trigesima ",  "Quadragesima ", "Quinquagesima ",
                                           "Sexag?sima ",   "Setuag?sima ", "Octog?sima ", "Novag?sima "};
    static const char* const kCentenas[] = {"Cent?sima ",       "Ducent?sima ",     "Tricent?sima ",
                                            "Quadringent?sima ", "Quingent?sima ",   "Sexcent?sima ",
                                            "Septingent?sima ",  "Octingent?sima ",  "Noningent?sima "};
    static const char* const* const kTabelas[] = {kUnidades, kDezenas, kCentenas};
    // The digits of the decimal text; the sign of a negative number is not a digit.
    const QString digitos = QString::number(pNumero).remove(u'-');
    QString r;
    for (int ordem = 0; ordem < 3 && ordem < digitos.size(); ++ordem) {
        const int d = digitos[digitos.size() - 1 - ordem].unicode() - u'0';
        if (d > 0) r.prepend(QLatin1String(kTabelas[ordem][d - 1]));
    }
    return r;
}

QString TSistema::DiaExtensoOfData(const QDate& aData) {
    static const char* const kDias[] = {"Segunda-Feira", "Terça-Feira", "Quarta-Feira", "Quinta-Feira",
                                        "Sexta-Feira",   "Sábado",      "Domingo"};
    // A null date is the platform's day 0, 30 December 1899 (a Saturday).
    const QDate data = aData.isValid() ? aData : QDate(1899, 12, 30);
    return QString::fromUtf8(kDias[data.dayOfWeek() - 1]);
}

QString TSistema::ExtractHostFromUrl(const QString& pUrl) {
    QString s = pUrl;
    if (s.startsWith(QLatin1String("http://"))) s.remove(0, 7);
    if (s.startsWith(QLatin1String("https://"))) s.remove(0, 8);
    const qsizetype doisPontos = s.indexOf(u':');
    return doisPontos < 0 ? s : s.left(doisPontos);
}

QString TSistema::ExtractUrlFileName(const QString& AUrl) { return AUrl.mid(AUrl.lastIndexOf(u'/') + 1); }
