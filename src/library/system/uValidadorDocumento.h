#pragma once
// Brazilian tax documents: CPF, CNPJ (numeric and alphanumeric), state registration
// (Inscrição Estadual) of every state and postal code (CEP) ranges per state.
// Every check returns an empty text for a valid value and the reason otherwise.
// Values are expected without formatting characters (".", "-", "/", blanks).
#include <QString>

// Kinds of document. Kinds without a rule here pass without a check.
enum TACBrValTipoDocto { docCPF, docCNPJ, docInscEst, docCEP, docPIS, docGTIN, docEmail };

namespace ValidadorDocumento {

QString ValidarCPF(const QString& pCPF);
// 14 characters; the first 12 may be upper-case letters (values as their code minus 48).
QString ValidarCNPJ(const QString& pCNPJ);
// "ISENTO" is valid for every state; SP also takes rural producers ("P" and 12 digits).
QString ValidarIE(const QString& pIE, const QString& pUF);
// 8 digits inside the state's ranges; without a state, inside any state's ranges.
QString ValidarCEP(const QString& pCEP, const QString& pUF);

QString Validar(TACBrValTipoDocto pTipo, const QString& pValor, const QString& pUF);

} // namespace ValidadorDocumento
