#pragma once
// The installation's secret key and what is derived from it.
//
// The key is the protected setting "chave_instalacao" of section [SISTEMA] in QEL.ini:
// the same value on every machine of one installation (set it there like the database
// password; on the first machine it is made at random when missing). The database keeps
// only a fingerprint of it (table INSTALACAO_CHAVE), so that a machine with another key,
// or none, is refused with a clear error instead of writing values the others cannot
// read. Nothing here ever puts the key or a secret into a message.
//
// Passwords (USUARIO.SENHA) are stored as a keyed one-way hash: "{HMAC-SHA256}" and the
// Base64 of HMAC-SHA256(password key, UTF-8 text). Being deterministic, it keeps the
// equality lookups by password working; without the key a stolen database gives no way
// to test guesses.
#include <QByteArray>
#include <QString>

class TChaveInstalacao {
public:
    TChaveInstalacao() = delete;

    // The key for one purpose (HMAC-SHA256 of the purpose's name under the installation
    // key). Loads and checks the installation key on first use in the process.
    static QByteArray Derivada(const QByteArray& pFinalidade);
    // Makes the next use read the settings and the database again.
    static void Esquecer();
};

class TSenhaSegura {
public:
    TSenhaSegura() = delete;

    static constexpr const char* kPrefixo = "{HMAC-SHA256}";
    // The keyed hash of a password as typed.
    static QString Calcular(const QString& pSenha);
    // True when the text has the stored form (prefix and a 32-byte Base64 digest).
    static bool EstaNaForma(const QString& pTexto);
};
