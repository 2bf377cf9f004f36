#pragma once
// A settings ("INI") file read and written the way the Windows profile functions do:
// section and key names compared without regard to case, values trimmed of blanks and
// of one pair of enclosing quotes, new sections at the end, new keys after the last
// one of their section. ANSI (Windows-1252) unless the file starts with a UTF-16
// byte-order mark, which it then keeps. Lines it does not change go back as they came.
#include <QByteArray>
#include <QString>
#include <QStringList>

class TArquivoPerfil {
public:
    TArquivoPerfil() = default;
    // Reads the file; one that is missing or unreadable reads as empty.
    explicit TArquivoPerfil(const QString& pHostPath);
    static TArquivoPerfil DeBytes(const QByteArray& pBytes);

    bool Ler(const QString& pSecao, const QString& pChave, QString& pValor) const;
    void Escrever(const QString& pSecao, const QString& pChave, const QString& pValor);

    // The file's contents in its encoding, every line ended by CR LF.
    QByteArray Bytes() const;
    // The whole file at once: a temporary file beside it, renamed over it, so that a
    // reader never sees it empty or half written. Raises EFCreateError with the reason.
    void Salvar(const QString& pHostPath) const;

private:
    int SecaoInicio(const QString& pSecao) const;

    QStringList FLines;
    bool FUtf16 = false;
    bool FBigEndian = false;
};
