// TSistema: rounding, check digits and barcodes, conversions, conditionals and the
// text scramblers.
#include "uTSistema.h"
#include "uProcessarMensagens.h"

#include <QRandomGenerator>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

[[noreturn]] void erroInteiro(const QString& pTexto) {
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(pTexto));
}

[[noreturn]] void erroFloat(const QString& pTexto) {
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(pTexto));
}

// ---------------------------------------------------------------- decimal digits

// The magnitude of a finite value as decimal digits: Inteiro without leading zeros
// (empty below 1), Fracao the digits after the point.
struct TDecimal {
    std::string Inteiro;
    std::string Fracao;
};

// |pValor| correctly rounded to pSignificativos significant digits: the digits, and
// the power of ten of the first one.
int Digitos(double pValor, int pSignificativos, std::string& pDigitos) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", pSignificativos - 1, std::fabs(pValor));
    const std::string t(buf);
    const std::size_t e = t.find('e');
    pDigitos = t.substr(0, 1) + t.substr(2, e - 2);
    return std::stoi(t.substr(e + 1));
}

TDecimal Decimal(double pValor, int pSignificativos) {
    std::string digitos;
    const int pontos = Digitos(pValor, pSignificativos, digitos) + 1;   // digits before the point
    const int n = static_cast<int>(digitos.size());
    TDecimal d;
    if (pontos <= 0) {
        d.Fracao = std::string(static_cast<std::size_t>(-pontos), '0') + digitos;
    } else if (pontos >= n) {
        d.Inteiro = digitos + std::string(static_cast<std::size_t>(pontos - n), '0');
    } else {
        d.Inteiro = digitos.substr(0, static_cast<std::size_t>(pontos));
        d.Fracao = digitos.substr(static_cast<std::size_t>(pontos));
    }
    const std::size_t nz = d.Inteiro.find_first_not_of('0');
    d.Inteiro.erase(0, nz == std::string::npos ? d.Inteiro.size() : nz);
    return d;
}

// Keeps pCasas decimal places, adding one unit in the last kept place when pSobe.
void Manter(TDecimal& d, std::size_t pCasas, bool pSobe) {
    d.Fracao.resize(pCasas, '0');
    if (!pSobe) return;
    std::string s = d.Inteiro + d.Fracao;
    int i = static_cast<int>(s.size()) - 1;
    for (; i >= 0 && s[static_cast<std::size_t>(i)] == '9'; --i) s[static_cast<std::size_t>(i)] = '0';
    if (i < 0)
        s.insert(s.begin(), '1');
    else
        ++s[static_cast<std::size_t>(i)];
    d.Inteiro = s.substr(0, s.size() - pCasas);
    d.Fracao = s.substr(s.size() - pCasas);
}

// Rounds half away from zero (on the magnitude: half up) to pCasas decimal places.
void ArredondarMeioAcima(TDecimal& d, std::size_t pCasas) {
    const bool sobe = d.Fracao.size() > pCasas && d.Fracao[pCasas] >= '5';
    Manter(d, pCasas, sobe);
}

bool Zero(const TDecimal& d) {
    return d.Inteiro.empty() && d.Fracao.find_first_not_of('0') == std::string::npos;
}

double ParaDouble(const TDecimal& d, bool pNegativo) {
    const std::string t = (pNegativo ? "-" : "") + (d.Inteiro.empty() ? std::string("0") : d.Inteiro) + "." +
                          d.Fracao + "0";
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// ---------------------------------------------------------------- format masks

// One section of a number format mask: digit placeholders '0' and '#', the first '.'
// as the decimal point, any ',' asking for thousands separators, "E+" or "E-" with up
// to four '0' for scientific notation, quoted or other characters as literals.
struct TSecaoMascara {
    struct TItem {
        char Tipo;   // '0', '#' or 'L' (literal)
        QString Literal;
    };
    std::vector<TItem> Inteiro;   // before the decimal point
    std::vector<TItem> Fracao;    // after it
    bool TemPonto = false;
    bool Milhar = false;
    QChar SinalExpoente;          // '+' or '-' in scientific notation, null otherwise
    int DigitosExpoente = 0;
    QString Sufixo;               // literals after the exponent
};

QStringList SecoesMascara(const QString& pMascara) {
    QStringList secoes{QString()};
    QChar aspas;
    for (const QChar c : pMascara) {
        if (!aspas.isNull()) {
            if (c == aspas) aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u';') {
            secoes.append(QString());
            continue;
        }
        secoes.last().append(c);
    }
    return secoes;
}

TSecaoMascara LerSecao(const QString& pSecao) {
    TSecaoMascara s;
    auto itens = [&s]() -> std::vector<TSecaoMascara::TItem>& { return s.TemPonto ? s.Fracao : s.Inteiro; };
    auto literal = [&](const QString& t) {
        if (!s.SinalExpoente.isNull()) {
            s.Sufixo += t;
            return;
        }
        auto& v = itens();
        if (!v.empty() && v.back().Tipo == 'L')
            v.back().Literal += t;
        else
            v.push_back({'L', t});
    };
    for (qsizetype i = 0; i < pSecao.size(); ++i) {
        const QChar c = pSecao[i];
        if (s.SinalExpoente.isNull() && (c == u'e' || c == u'E') && i + 1 < pSecao.size() &&
            (pSecao[i + 1] == u'+' || pSecao[i + 1] == u'-')) {
            s.SinalExpoente = pSecao[++i];
            while (s.DigitosExpoente < 4 && i + 1 < pSecao.size() && pSecao[i + 1] == u'0') {
                ++s.DigitosExpoente;
                ++i;
            }
        } else if (!s.SinalExpoente.isNull() && c != u'"' && c != u'\'') {
            literal(QString(c));
        } else if (c == u'0' || c == u'#') {
            itens().push_back({static_cast<char>(c.unicode()), {}});
        } else if (c == u'.') {
            s.TemPonto = true;
        } else if (c == u',') {
            s.Milhar = true;
        } else if (c == u'"' || c == u'\'') {
            const qsizetype fim = pSecao.indexOf(c, i + 1);
            literal(pSecao.mid(i + 1, (fim < 0 ? pSecao.size() : fim) - i - 1));
            i = fim < 0 ? pSecao.size() : fim;
        } else {
            literal(QString(c));
        }
    }
    return s;
}

std::size_t Marcadores(const std::vector<TSecaoMascara::TItem>& v) {
    std::size_t n = 0;
    for (const auto& it : v) n += it.Tipo != 'L';
    return n;
}

// Scientific notation: the value rounded half up to as many significant digits as the
// section has placeholders, with as many before the point as there are placeholders
// there; returns the exponent.
int Cientifico(double pValor, const TSecaoMascara& s, TDecimal& d) {
    const std::size_t nInt = Marcadores(s.Inteiro), n = nInt + Marcadores(s.Fracao);
    std::string digitos;
    int expoente = Digitos(pValor, 18, digitos);
    if (pValor == 0) expoente = 0;
    if (n < digitos.size()) {
        const bool sobe = digitos[n] >= '5';
        digitos.resize(n);
        if (sobe) {
            TDecimal t{digitos, {}};
            Manter(t, 0, true);
            if (t.Inteiro.size() > n) ++expoente;
            digitos = t.Inteiro.substr(0, n);
        }
    } else {
        digitos.resize(n, '0');
    }
    d.Inteiro = digitos.substr(0, nInt);
    d.Fracao = digitos.substr(nInt);
    const std::size_t nz = d.Inteiro.find_first_not_of('0');
    d.Inteiro.erase(0, nz == std::string::npos ? d.Inteiro.size() : nz);
    return pValor == 0 ? 0 : expoente - static_cast<int>(nInt) + 1;
}

QString TextoExpoente(const TSecaoMascara& s, int pExpoente) {
    const QString sinal = pExpoente < 0 ? QStringLiteral("-") : (s.SinalExpoente == u'+' ? QStringLiteral("+") : QString());
    return u'E' + sinal + QString::number(std::abs(pExpoente)).rightJustified(s.DigitosExpoente, u'0') + s.Sufixo;
}

// The rounded magnitude laid out in the section, pt_BR separators.
QString Formatar(const TSecaoMascara& s, TDecimal d) {
    // Integer side: digits from the right, one per placeholder, the rest at the first.
    const std::size_t nInt = Marcadores(s.Inteiro);
    std::size_t minimo = 0, k = 0;
    for (const auto& it : s.Inteiro) {
        if (it.Tipo == '0') {
            minimo = nInt - k;
            break;
        }
        k += it.Tipo != 'L';
    }
    std::string digitos = d.Inteiro;
    if (digitos.size() < minimo) digitos.insert(0, minimo - digitos.size(), '0');

    QString inteiro;   // built reversed
    std::size_t usados = 0;
    auto poeDigito = [&]() {
        if (s.Milhar && usados > 0 && usados % 3 == 0) inteiro += u'.';
        inteiro += QChar::fromLatin1(digitos[digitos.size() - 1 - usados]);
        ++usados;
    };
    std::size_t vistos = 0;
    for (auto it = s.Inteiro.rbegin(); it != s.Inteiro.rend(); ++it) {
        if (it->Tipo == 'L') {
            QString lit = it->Literal;
            std::reverse(lit.begin(), lit.end());
            inteiro += lit;
            continue;
        }
        ++vistos;
        if (vistos == nInt)
            while (usados < digitos.size()) poeDigito();
        else if (usados < digitos.size())
            poeDigito();
    }
    if (nInt == 0)
        while (usados < digitos.size()) poeDigito();
    std::reverse(inteiro.begin(), inteiro.end());

    // Decimal side: '#' places after the last '0' drop their trailing zeros.
    std::size_t forcadas = 0, j = 0;
    for (const auto& it : s.Fracao)
        if (it.Tipo != 'L') {
            ++j;
            if (it.Tipo == '0') forcadas = j;
        }
    std::size_t casas = d.Fracao.size();
    while (casas > forcadas && d.Fracao[casas - 1] == '0') --casas;

    QString fracao;
    std::size_t pos = 0;
    for (const auto& it : s.Fracao) {
        if (it.Tipo == 'L')
            fracao += it.Literal;
        else if (pos < casas)
            fracao += QChar::fromLatin1(d.Fracao[pos++]);
    }
    return inteiro + (casas > 0 ? QStringLiteral(",") : QString()) + fracao;
}

// StrToFloat with the pt_BR rules: blanks at the ends, a sign, digits with ',' as the
// decimal separator (no thousands separators) and an optional exponent.
double LerFloatBrasil(const QString& pTexto) {
    const QString t = pTexto.trimmed();
    std::string a;
    qsizetype i = 0;
    auto digitos = [&]() {
        const qsizetype ini = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') a += static_cast<char>(t[i++].unicode());
        return i - ini;
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) a += static_cast<char>(t[i++].unicode());
    qsizetype n = digitos();
    if (i < t.size() && t[i] == u',') {
        a += '.';
        ++i;
        n += digitos();
    }
    if (n == 0) erroFloat(pTexto);
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        a += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) a += static_cast<char>(t[i++].unicode());
        if (digitos() == 0) erroFloat(pTexto);
    }
    if (i != t.size()) erroFloat(pTexto);
    double v = 0;
    const auto r = std::from_chars(a.data() + (a[0] == '+'), a.data() + a.size(), v);
    if (r.ec != std::errc()) erroFloat(pTexto);
    return v;
}

// ---------------------------------------------------------------- digits

int Digito(const QString& pTexto, qsizetype i) {
    if (i >= pTexto.size()) erroInteiro(QString());
    const QChar c = pTexto[i];
    if (c < u'0' || c > u'9') erroInteiro(QString(c));
    return c.unicode() - u'0';
}

// One or two hexadecimal digits.
int ParHex(const QString& pPar) {
    if (pPar.isEmpty() || pPar.size() > 2) erroInteiro(pPar);
    int v = 0;
    for (const QChar c : pPar) {
        const char16_t u = c.unicode();
        const int h = u >= u'0' && u <= u'9' ? u - u'0'
                    : u >= u'a' && u <= u'f' ? u - u'a' + 10
                    : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                             : -1;
        if (h < 0) erroInteiro(pPar);
        v = v * 16 + h;
    }
    return v;
}

// ---------------------------------------------------------------- scramblers

const char kChaveCriptografia[] = "K7#pQ2$wL9@zR4!mX";
static_assert(sizeof kChaveCriptografia - 1 == 17);

const char kChaveCriptografiaNova[] =
    "-3uHvUcD!hc^<]jh0IB[Dz|4R:9$^FU#q_kculLXEN:HfL#IR.9_BXSKGzQsn>(B{]Jj4x9[%dYB&?8Q?kr$|*BWKzQsK*=w(rX-N)jx";
static_assert(sizeof kChaveCriptografiaNova - 1 == 104);
constexpr int kModulo = 256;

// Every CR LF removed, then the result scanned once more.
QString SemQuebras(QString t) {
    t.remove(QStringLiteral("\r\n"));
    t.remove(QStringLiteral("\r\n"));
    return t;
}

QString Hex2(int v) { return QString::number(v, 16).toUpper().rightJustified(2, u'0'); }

} // namespace

// ---------------------------------------------------------------- rounding

double TSistema::Arredondar(double aValor, const QString& aMask) {
    if (!std::isfinite(aValor)) return aValor;
    const QStringList secoes = SecoesMascara(aMask);
    const bool negativo = std::signbit(aValor);
    const bool secaoNegativa = negativo && secoes.size() > 1 && !secoes[1].isEmpty();
    const TSecaoMascara s = LerSecao(secaoNegativa ? secoes[1] : secoes[0]);
    TDecimal d;
    int expoente = 0;
    if (s.SinalExpoente.isNull()) {
        d = Decimal(aValor, 18);
        ArredondarMeioAcima(d, Marcadores(s.Fracao));
    } else {
        expoente = Cientifico(aValor, s, d);
    }
    auto formatar = [&](const TSecaoMascara& secao) {
        return Formatar(secao, d) + (secao.SinalExpoente.isNull() ? QString() : TextoExpoente(secao, expoente));
    };
    QString texto;
    if (Zero(d) && secoes.size() > 2 && !secoes[2].isEmpty()) {
        texto = formatar(LerSecao(secoes[2]));
    } else {
        texto = formatar(s);
        if (negativo && !secaoNegativa && !Zero(d)) texto.prepend(u'-');
    }
    return LerFloatBrasil(texto);
}

double TSistema::ArredondarABNT(double pValor) {
    if (!std::isfinite(pValor)) return pValor;
    // 15 significant digits give back the decimal a double was written from, so the
    // rule sees 2.675 rather than its binary neighbour 2.67499999999999982...
    TDecimal d = Decimal(pValor, std::numeric_limits<double>::digits10);
    // Digits below the tolerance 0.00001 count as zeros.
    d.Fracao.resize(5, '0');
    const char primeiro = d.Fracao[2];
    const bool restoNaoZero = d.Fracao[3] != '0' || d.Fracao[4] != '0';
    bool sobe = primeiro > '5' || (primeiro == '5' && restoNaoZero);
    if (primeiro == '5' && !restoNaoZero) sobe = (d.Fracao[1] - '0') % 2 == 1;
    Manter(d, 2, sobe);
    if (Zero(d)) return 0.0;
    return ParaDouble(d, pValor < 0);
}

Currency TSistema::Truncar(double pValor) {
    const double centavos = std::trunc(pValor * 100);
    // Currency holds ±922337203685477.5807; the largest double below that many cents
    // times 100 still fits 64 bits.
    constexpr double limite = 92233720368547758.0;
    if (!(std::fabs(centavos) < limite)) throw Exception(QStringLiteral("Invalid floating point operation"));
    return Currency::FromScaled(static_cast<std::int64_t>(centavos) * (Currency::Escala / 100));
}

// ---------------------------------------------------------------- check digits and barcodes

std::uint8_t TSistema::GerarDigitoEan13(const QString& aCode) {
    int soma = 0;
    for (qsizetype i = 0; i < 12; ++i) soma += Digito(aCode, i) * (i % 2 == 0 ? 1 : 3);
    return static_cast<std::uint8_t>((10 - soma % 10) % 10);
}

QString TSistema::GerarGtin13(const QString& pId, const QString& pInicio) {
    const QString codigo = pInicio + pId.rightJustified(8, u'0', true);
    return codigo + QString::number(GerarDigitoEan13(codigo));
}

QString TSistema::CalcularDv(const QString& ACodigoGTIN) {
    QString codigo;
    if (ACodigoGTIN.size() <= 6)
        codigo = u'7' + ACodigoGTIN.rightJustified(6, u'0');
    else if (ACodigoGTIN.size() == 7)
        codigo = ACodigoGTIN;
    else
        throw Exception(QStringLiteral("Id de Produto maior que o padrao de gerador de codigo de barras, verifique!"));
    // Weights 3, 1, 3, ... from the rightmost digit (the padding to 13 digits adds zeros).
    int soma = 0;
    for (qsizetype i = 0; i < 7; ++i) soma += Digito(codigo, i) * (i % 2 == 0 ? 3 : 1);
    return codigo + QString::number((10 - soma % 10) % 10);
}

// ---------------------------------------------------------------- conversions

TSistema::TColor TSistema::HexadecialParaCor(const QString& aCor) {
    const auto r = static_cast<TColor>(ParHex(aCor.mid(0, 2)));
    const auto g = static_cast<TColor>(ParHex(aCor.mid(2, 2)));
    const auto b = static_cast<TColor>(ParHex(aCor.mid(4, 2)));
    return r | g << 8 | b << 16;
}

QString TSistema::BooleanToStr(bool aBoolean) { return aBoolean ? QStringLiteral("V") : QStringLiteral("F"); }
QString TSistema::BooleanToSimNao(bool pBoolean) { return pBoolean ? QStringLiteral("SIM") : QStringLiteral("NAO"); }
bool TSistema::StrToBoolean(const QString& pString) { return pString == u"V"; }
bool TSistema::BooleanBDQelToCheckBox(const QString& aInfoBD) { return aInfoBD == u"V"; }
bool TSistema::SimNaoToCheckBox(const QString& pSimNao) { return pSimNao == u"SIM"; }
TSistema::TdxBarItemVisible TSistema::SimNaoToDxBarItem(const QString& pSimNao) {
    return pSimNao == u"SIM" ? ivAlways : ivNever;
}

// ---------------------------------------------------------------- conditionals and values

QString TSistema::IfThen(bool AValue, const QString& ATrue, const QString& AFalse) { return AValue ? ATrue : AFalse; }
bool TSistema::IfThen(bool AValue) { return AValue; }
int TSistema::IfThenI(bool AValue, int ATrue, int AFalse) { return AValue ? ATrue : AFalse; }
QVariant TSistema::IIF(bool pCondicao, const QVariant& pResulTrue, const QVariant& pResultFalse) {
    return pCondicao ? pResulTrue : pResultFalse;
}
QVariant TSistema::iff(bool aCondicao, const QVariant& aRTrue, const QVariant& aRFalse) {
    return IIF(aCondicao, aRTrue, aRFalse);
}

QVariant TSistema::COALESCE(const QVariantList& pValues) {
    for (const QVariant& v : pValues)
        if (!v.isNull()) return v;
    return QVariant(0);
}

// ---------------------------------------------------------------- scramblers

QString TSistema::Criptografia(const QString& mStr) {
    constexpr qsizetype k = sizeof kChaveCriptografia - 1;
    QString r = mStr;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const char16_t c = r[i].unicode();
        const auto chave = static_cast<char16_t>(kChaveCriptografia[i % k]);
        if (c != chave) r[i] = QChar(static_cast<char16_t>(c ^ chave));
    }
    return r;
}

QString TSistema::CriptografiaNova(bool pCriptografar, const QString& pTexto) {
    constexpr int k = sizeof kChaveCriptografiaNova - 1;
    const QString texto = SemQuebras(pTexto);
    int posChave = 0;
    auto chave = [&posChave]() {
        const int c = static_cast<unsigned char>(kChaveCriptografiaNova[posChave]);
        posChave = (posChave + 1) % k;
        return c;
    };
    if (pCriptografar) {
        int valor = static_cast<int>(QRandomGenerator::global()->bounded(256u));
        QString r = Hex2(valor);
        r.reserve(2 + 2 * texto.size());
        for (const QChar c : texto) {
            valor = ((valor + c.unicode()) % kModulo) ^ chave();
            r += Hex2(valor);
            ProcessarMensagensPendentes();
        }
        return r;
    }
    if (texto.size() <= 2) erroInteiro(texto.mid(2, 2));
    int anterior = ParHex(texto.mid(0, 2));
    QString r;
    qsizetype pos = 2;
    do {
        const int c = ParHex(texto.mid(pos, 2));
        const int d = c ^ chave();
        r += QChar(static_cast<char16_t>(d > anterior ? d - anterior : d - anterior + kModulo));
        anterior = c;
        pos += 2;
    } while (pos < texto.size());
    return r;
}
