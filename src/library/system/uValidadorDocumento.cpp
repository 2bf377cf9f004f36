// Check digits and ranges of Brazilian tax documents. State registration rules follow
// each state's published calculation (the SINTEGRA "roteiro de crítica" of the state).
#include "uValidadorDocumento.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace ValidadorDocumento {

namespace {

using Digitos = std::vector<int>;

bool SoDigitos(const QString& s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

Digitos ParaDigitos(const QString& s) {
    Digitos d;
    d.reserve(static_cast<std::size_t>(s.size()));
    for (QChar c : s) d.push_back(c.unicode() - u'0');
    return d;
}

bool TodosIguais(const QString& s) {
    for (QChar c : s)
        if (c != s.front()) return false;
    return true;
}

// Sum of d[inicio + i] * pesos[i].
int Soma(const Digitos& d, std::size_t inicio, std::initializer_list<int> pesos) {
    int soma = 0;
    std::size_t i = inicio;
    for (int p : pesos) soma += d[i++] * p;
    return soma;
}

// Weights n, n-1, ..., 2 over the first n-1 digits.
int SomaDecrescente(const Digitos& d, int n) {
    int soma = 0;
    for (int i = 0; i < n - 1; ++i) soma += d[static_cast<std::size_t>(i)] * (n - i);
    return soma;
}

// Remainder 0 or 1 gives 0; otherwise 11 minus the remainder.
int Mod11Resto(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// 11 minus the remainder; 10 and 11 give 0.
int Mod11Diferenca(int soma) {
    const int dv = 11 - soma % 11;
    return dv >= 10 ? 0 : dv;
}

// 11 minus the remainder; 10 and 11 lose ten.
int Mod11MenosDez(int soma) {
    const int dv = 11 - soma % 11;
    return dv >= 10 ? dv - 10 : dv;
}


QString Tamanho(const QString& uf, const char* tamanhos) {
    return QStringLiteral("Inscrição Estadual de %1 deve ter %2 dígitos").arg(uf, QLatin1String(tamanhos));
}

QString Prefixo(const QString& uf, const char* prefixos) {
    return QStringLiteral("Inscrição Estadual de %1 deve começar com %2").arg(uf, QLatin1String(prefixos));
}

QString Confere(bool ok) { return ok ? QString() : QStringLiteral("Dígito verificador da Inscrição Estadual inválido"); }

bool ComecaCom(const QString& s, std::initializer_list<const char*> prefixos) {
    for (const char* p : prefixos)
        if (s.startsWith(QLatin1String(p))) return true;
    return false;
}

// Nine digits, weights 9 to 2 over the first eight, one rule for the digit.
template <typename Regra>
QString NoveDigitos(const QString& uf, const QString& ie, Regra regra) {
    if (ie.size() != 9) return Tamanho(uf, "9");
    const Digitos d = ParaDigitos(ie);
    return Confere(regra(SomaDecrescente(d, 9)) == d[8]);
}

// AC and DF: 13 digits, two digits with weights cycling 2..9 from the right.
QString TrezeDigitos(const Digitos& d) {
    const int d1 = Mod11Diferenca(Soma(d, 0, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = Mod11Diferenca(Soma(d, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return Confere(d1 == d[11] && d2 == d[12]);
}

QString IE_AC(const QString& ie) {
    if (ie.size() != 13) return Tamanho(QStringLiteral("AC"), "13");
    if (!ie.startsWith(QLatin1String("01"))) return Prefixo(QStringLiteral("AC"), "01");
    return TrezeDigitos(ParaDigitos(ie));
}

QString IE_DF(const QString& ie) {
    if (ie.size() != 13) return Tamanho(QStringLiteral("DF"), "13");
    if (!ComecaCom(ie, {"07", "08"})) return Prefixo(QStringLiteral("DF"), "07 ou 08");
    return TrezeDigitos(ParaDigitos(ie));
}

QString IE_AL(const QString& ie) {
    if (ie.size() != 9) return Tamanho(QStringLiteral("AL"), "9");
    if (!ie.startsWith(QLatin1String("24"))) return Prefixo(QStringLiteral("AL"), "24");
    const Digitos d = ParaDigitos(ie);
    return Confere(SomaDecrescente(d, 9) * 10 % 11 % 10 == d[8]);
}

QString IE_AP(const QString& ie) {
    if (ie.size() != 9) return Tamanho(QStringLiteral("AP"), "9");
    if (!ie.startsWith(QLatin1String("03"))) return Prefixo(QStringLiteral("AP"), "03");
    const Digitos d = ParaDigitos(ie);
    const int numero = ie.left(8).toInt();
    int p = 0, dvOnze = 0;
    if (numero <= 3017000) {
        p = 5;
    } else if (numero <= 3019022) {
        p = 9;
        dvOnze = 1;
    }
    int dv = 11 - (p + SomaDecrescente(d, 9)) % 11;
    if (dv == 10) dv = 0;
    else if (dv == 11) dv = dvOnze;
    return Confere(dv == d[8]);
}

QString IE_AM(const QString& ie) {
    return NoveDigitos(QStringLiteral("AM"), ie, [](int soma) { return soma < 11 ? 11 - soma : Mod11Resto(soma); });
}

// BA: 8 or 9 digits; the last digit is computed first and enters the other one.
// Modulus 10 or 11 by the first digit (8 digits) or the second (9 digits).
QString IE_BA(const QString& ie) {
    if (ie.size() != 8 && ie.size() != 9) return Tamanho(QStringLiteral("BA"), "8 ou 9");
    const Digitos d = ParaDigitos(ie);
    const int n = static_cast<int>(d.size()) - 2;  // digits before the check digits
    const int chave = d[n == 6 ? 0 : 1];
    const bool mod11 = chave == 6 || chave == 7 || chave == 9;
    auto digito = [mod11](int soma) {
        if (mod11) return Mod11Resto(soma);
        const int r = soma % 10;
        return r == 0 ? 0 : 10 - r;
    };
    int soma2 = 0;
    for (int i = 0; i < n; ++i) soma2 += d[static_cast<std::size_t>(i)] * (n + 1 - i);
    const int d2 = digito(soma2);
    int soma1 = d2 * 2;
    for (int i = 0; i < n; ++i) soma1 += d[static_cast<std::size_t>(i)] * (n + 2 - i);
    const int d1 = digito(soma1);
    return Confere(d1 == d[static_cast<std::size_t>(n)] && d2 == d[static_cast<std::size_t>(n) + 1]);
}

// GO: remainder 1 gives 0, except the range 10103105..10119997 where the
// state's older published rule gives 1 (both are accepted there), and the
// single number 11094402 that takes 0 or 1.
QString IE_GO(const QString& ie) {
    if (ie.size() != 9) return Tamanho(QStringLiteral("GO"), "9");
    const int ab = ie.left(2).toInt();
    if (ab != 10 && ab != 11 && (ab < 20 || ab > 29)) return Prefixo(QStringLiteral("GO"), "10, 11 ou 20 a 29");
    const Digitos d = ParaDigitos(ie);
    const int numero = ie.left(8).toInt();
    if (numero == 11094402) return Confere(d[8] == 0 || d[8] == 1);
    const int r = SomaDecrescente(d, 9) % 11;
    if (r == 1 && numero >= 10103105 && numero <= 10119997) return Confere(d[8] == 0 || d[8] == 1);
    return Confere((r < 2 ? 0 : 11 - r) == d[8]);
}

QString IE_MA(const QString& ie) {
    if (ie.size() == 9 && !ie.startsWith(QLatin1String("12"))) return Prefixo(QStringLiteral("MA"), "12");
    return NoveDigitos(QStringLiteral("MA"), ie, Mod11Resto);
}

// MT: 11 digits; shorter numbers are the same number without its leading zeros.
QString IE_MT(const QString& ie) {
    if (ie.size() < 9 || ie.size() > 11) return Tamanho(QStringLiteral("MT"), "9 a 11");
    const Digitos d = ParaDigitos(QString(11 - ie.size(), u'0') + ie);
    return Confere(Mod11Resto(Soma(d, 0, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[10]);
}

QString IE_MS(const QString& ie) {
    if (ie.size() == 9 && !ie.startsWith(QLatin1String("28"))) return Prefixo(QStringLiteral("MS"), "28");
    return NoveDigitos(QStringLiteral("MS"), ie, Mod11Diferenca);
}

// MG: 13 digits. The first digit adds the digits of the products (weights 1 and 2)
// of the number with a 0 after the municipality code; the second is modulus 11.
QString IE_MG(const QString& ie) {
    if (ie.size() != 13) return Tamanho(QStringLiteral("MG"), "13");
    const Digitos d = ParaDigitos(ie);
    Digitos base(d.begin(), d.begin() + 3);
    base.push_back(0);
    base.insert(base.end(), d.begin() + 3, d.begin() + 11);
    int soma1 = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const int produto = base[i] * (i % 2 == 0 ? 1 : 2);
        soma1 += produto / 10 + produto % 10;
    }
    const int d1 = (10 - soma1 % 10) % 10;
    const int d2 = Mod11Resto(Soma(d, 0, {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d1 == d[11] && d2 == d[12]);
}

QString IE_PA(const QString& ie) {
    if (ie.size() == 9 && !ComecaCom(ie, {"15", "75"})) return Prefixo(QStringLiteral("PA"), "15 ou 75");
    return NoveDigitos(QStringLiteral("PA"), ie, Mod11Resto);
}

QString IE_PR(const QString& ie) {
    if (ie.size() != 10) return Tamanho(QStringLiteral("PR"), "10");
    const Digitos d = ParaDigitos(ie);
    const int d1 = Mod11Resto(Soma(d, 0, {3, 2, 7, 6, 5, 4, 3, 2}));
    const int d2 = Mod11Resto(Soma(d, 0, {4, 3, 2, 7, 6, 5, 4, 3}) + d1 * 2);
    return Confere(d1 == d[8] && d2 == d[9]);
}

// PE: 9 digits (eFisco) or the older 14 (CACEPE).
QString IE_PE(const QString& ie) {
    const Digitos d = ParaDigitos(ie);
    if (ie.size() == 9) {
        const int d1 = Mod11Resto(Soma(d, 0, {8, 7, 6, 5, 4, 3, 2}));
        const int d2 = Mod11Resto(Soma(d, 0, {9, 8, 7, 6, 5, 4, 3}) + d1 * 2);
        return Confere(d1 == d[7] && d2 == d[8]);
    }
    if (ie.size() == 14)
        return Confere(Mod11MenosDez(Soma(d, 0, {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2})) == d[13]);
    return Tamanho(QStringLiteral("PE"), "9 ou 14");
}

QString IE_RJ(const QString& ie) {
    if (ie.size() != 8) return Tamanho(QStringLiteral("RJ"), "8");
    const Digitos d = ParaDigitos(ie);
    return Confere(Mod11Resto(Soma(d, 0, {2, 7, 6, 5, 4, 3, 2})) == d[7]);
}

QString IE_RN(const QString& ie) {
    if (ie.size() != 9 && ie.size() != 10) return Tamanho(QStringLiteral("RN"), "9 ou 10");
    if (!ie.startsWith(QLatin1String("20"))) return Prefixo(QStringLiteral("RN"), "20");
    const Digitos d = ParaDigitos(ie);
    const int n = static_cast<int>(ie.size());
    return Confere(SomaDecrescente(d, n) * 10 % 11 % 10 == d.back());
}

QString IE_RS(const QString& ie) {
    if (ie.size() != 10) return Tamanho(QStringLiteral("RS"), "10");
    const Digitos d = ParaDigitos(ie);
    return Confere(Mod11Diferenca(Soma(d, 0, {2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[9]);
}

// RO: 14 digits since August 2000; the older 9 (municipality, company, digit)
// check only the five company digits.
QString IE_RO(const QString& ie) {
    const Digitos d = ParaDigitos(ie);
    if (ie.size() == 14)
        return Confere(Mod11MenosDez(Soma(d, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == d[13]);
    if (ie.size() == 9) return Confere(Mod11MenosDez(Soma(d, 3, {6, 5, 4, 3, 2})) == d[8]);
    return Tamanho(QStringLiteral("RO"), "9 ou 14");
}

QString IE_RR(const QString& ie) {
    if (ie.size() != 9) return Tamanho(QStringLiteral("RR"), "9");
    if (!ie.startsWith(QLatin1String("24"))) return Prefixo(QStringLiteral("RR"), "24");
    const Digitos d = ParaDigitos(ie);
    return Confere(Soma(d, 0, {1, 2, 3, 4, 5, 6, 7, 8}) % 9 == d[8]);
}

// SP: 12 digits, check digits at positions 9 and 12; rural producers "P" and 12
// digits with one check digit at position 9 of the digits.
QString IE_SP(const QString& ie) {
    if (ie.startsWith(u'P')) {
        const QString numeros = ie.mid(1);
        if (numeros.size() != 12 || !SoDigitos(numeros))
            return QStringLiteral("Inscrição Estadual de produtor rural de SP deve ter \"P\" e 12 dígitos");
        const Digitos d = ParaDigitos(numeros);
        return Confere(Soma(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 == d[8]);
    }
    if (!SoDigitos(ie)) return QStringLiteral("Inscrição Estadual deve conter apenas dígitos");
    if (ie.size() != 12) return Tamanho(QStringLiteral("SP"), "12");
    const Digitos d = ParaDigitos(ie);
    const int d1 = Soma(d, 0, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10;
    const int d2 = Soma(d, 0, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
    return Confere(d1 == d[8] && d2 == d[11]);
}

// TO: 11 digits whose third and fourth are the kind (01, 02, 03, 99) and stay out
// of the sum, or 9 digits since 2002.
QString IE_TO(const QString& ie) {
    QString base = ie;
    if (ie.size() == 11) {
        if (!ComecaCom(ie.mid(2, 2), {"01", "02", "03", "99"}))
            return QStringLiteral("Inscrição Estadual de TO com 11 dígitos deve ter 01, 02, 03 ou 99 no 3º e 4º dígitos");
        base = ie.left(2) + ie.mid(4);
    } else if (ie.size() != 9) {
        return Tamanho(QStringLiteral("TO"), "9 ou 11");
    }
    const Digitos d = ParaDigitos(base);
    return Confere(Mod11Resto(SomaDecrescente(d, 9)) == d[8]);
}

struct TRegraIE {
    const char* uf;
    QString (*validar)(const QString&);
};

QString IE_CE(const QString& ie) { return NoveDigitos(QStringLiteral("CE"), ie, Mod11Diferenca); }
QString IE_ES(const QString& ie) { return NoveDigitos(QStringLiteral("ES"), ie, Mod11Resto); }
QString IE_PB(const QString& ie) { return NoveDigitos(QStringLiteral("PB"), ie, Mod11Diferenca); }
QString IE_PI(const QString& ie) { return NoveDigitos(QStringLiteral("PI"), ie, Mod11Diferenca); }
QString IE_SC(const QString& ie) { return NoveDigitos(QStringLiteral("SC"), ie, Mod11Resto); }
QString IE_SE(const QString& ie) { return NoveDigitos(QStringLiteral("SE"), ie, Mod11Diferenca); }

const std::array<TRegraIE, 27> kRegrasIE = {{
    {"AC", IE_AC}, {"AL", IE_AL}, {"AP", IE_AP}, {"AM", IE_AM}, {"BA", IE_BA}, {"CE", IE_CE}, {"DF", IE_DF},
    {"ES", IE_ES}, {"GO", IE_GO}, {"MA", IE_MA}, {"MT", IE_MT}, {"MS", IE_MS}, {"MG", IE_MG}, {"PA", IE_PA},
    {"PB", IE_PB}, {"PR", IE_PR}, {"PE", IE_PE}, {"PI", IE_PI}, {"RJ", IE_RJ}, {"RN", IE_RN}, {"RS", IE_RS},
    {"RO", IE_RO}, {"RR", IE_RR}, {"SC", IE_SC}, {"SP", IE_SP}, {"SE", IE_SE}, {"TO", IE_TO},
}};

struct TFaixaCEP {
    const char* uf;
    int de, ate;  // first five digits
};

// Postal-code ranges of the states (first five digits).
const TFaixaCEP kFaixasCEP[] = {
    {"SP", 1000, 19999},  {"RJ", 20000, 28999}, {"ES", 29000, 29999}, {"MG", 30000, 39999},
    {"BA", 40000, 48999}, {"SE", 49000, 49999}, {"PE", 50000, 56999}, {"AL", 57000, 57999},
    {"PB", 58000, 58999}, {"RN", 59000, 59999}, {"CE", 60000, 63999}, {"PI", 64000, 64999},
    {"MA", 65000, 65999}, {"PA", 66000, 68899}, {"AP", 68900, 68999}, {"AM", 69000, 69299},
    {"RR", 69300, 69399}, {"AM", 69400, 69899}, {"AC", 69900, 69999}, {"DF", 70000, 72799},
    {"GO", 72800, 72999}, {"DF", 73000, 73699}, {"GO", 73700, 76799}, {"RO", 76800, 76999},
    {"TO", 77000, 77999}, {"MT", 78000, 78899}, {"MS", 79000, 79999}, {"PR", 80000, 87999},
    {"SC", 88000, 89999}, {"RS", 90000, 99999},
};

const TRegraIE* RegraDe(const QString& uf) {
    for (const TRegraIE& r : kRegrasIE)
        if (uf == QLatin1String(r.uf)) return &r;
    return nullptr;
}

QString UFInvalida(const QString& uf) { return QStringLiteral("UF inválida: \"%1\"").arg(uf); }

} // namespace

QString ValidarCPF(const QString& pCPF) {
    if (!SoDigitos(pCPF)) return QStringLiteral("CPF deve conter apenas dígitos");
    if (pCPF.size() != 11) return QStringLiteral("CPF deve ter 11 dígitos");
    if (TodosIguais(pCPF)) return QStringLiteral("CPF inválido: todos os dígitos iguais");
    const Digitos d = ParaDigitos(pCPF);
    const int d1 = Mod11Resto(SomaDecrescente(d, 10));
    const int d2 = Mod11Resto(SomaDecrescente(d, 11));
    if (d1 != d[9] || d2 != d[10]) return QStringLiteral("Dígito verificador do CPF inválido");
    return {};
}

QString ValidarCNPJ(const QString& pCNPJ) {
    if (pCNPJ.size() != 14) return QStringLiteral("CNPJ deve ter 14 caracteres");
    Digitos v;
    for (qsizetype i = 0; i < pCNPJ.size(); ++i) {
        const QChar c = pCNPJ[i];
        const bool digito = c >= u'0' && c <= u'9';
        const bool letra = i < 12 && c >= u'A' && c <= u'Z';
        if (!digito && !letra)
            return QStringLiteral("CNPJ deve ter letras maiúsculas ou dígitos nas 12 primeiras posições e dígitos nas 2 últimas");
        v.push_back(c.unicode() - u'0');
    }
    if (TodosIguais(pCNPJ)) return QStringLiteral("CNPJ inválido: todos os dígitos iguais");
    const int d1 = Mod11Resto(Soma(v, 0, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    const int d2 = Mod11Resto(Soma(v, 0, {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (d1 != v[12] || d2 != v[13]) return QStringLiteral("Dígito verificador do CNPJ inválido");
    return {};
}

QString ValidarIE(const QString& pIE, const QString& pUF) {
    const QString uf = pUF.trimmed().toUpper();
    const TRegraIE* regra = RegraDe(uf);
    if (!regra) return UFInvalida(pUF);
    if (pIE.isEmpty()) return QStringLiteral("Inscrição Estadual não informada");
    if (pIE.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0) return {};
    if (uf != QLatin1String("SP") && !SoDigitos(pIE)) return QStringLiteral("Inscrição Estadual deve conter apenas dígitos");
    return regra->validar(pIE);
}

QString ValidarCEP(const QString& pCEP, const QString& pUF) {
    const QString uf = pUF.trimmed().toUpper();
    if (!uf.isEmpty() && !RegraDe(uf)) return UFInvalida(pUF);
    if (!SoDigitos(pCEP)) return QStringLiteral("CEP deve conter apenas dígitos");
    if (pCEP.size() != 8) return QStringLiteral("CEP deve ter 8 dígitos");
    const int prefixo = pCEP.left(5).toInt();
    for (const TFaixaCEP& f : kFaixasCEP)
        if (prefixo >= f.de && prefixo <= f.ate && (uf.isEmpty() || uf == QLatin1String(f.uf))) return {};
    if (uf.isEmpty()) return QStringLiteral("CEP %1 fora das faixas dos estados").arg(pCEP);
    return QStringLiteral("CEP %1 não pertence a %2").arg(pCEP, uf);
}

QString Validar(TACBrValTipoDocto pTipo, const QString& pValor, const QString& pUF) {
    switch (pTipo) {
    case docCPF: return ValidarCPF(pValor);
    case docCNPJ: return ValidarCNPJ(pValor);
    case docInscEst: return ValidarIE(pValor, pUF);
    case docCEP: return ValidarCEP(pValor, pUF);
    default: return {};
    }
}

} // namespace ValidadorDocumento
