#include "ArquivoPerfil.h"

#include "Exceptions.h"
#include "TextFiles.h"
#include "WriteAll.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// The byte-order mark is taken off here; a second U+FEFF after it is text.
constexpr auto kSemTirarBom = QStringConverter::Flag::ConvertInitialBom;

bool EhSecao(const QString& l) {
    const QString t = l.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'));
}
} // namespace

TArquivoPerfil::TArquivoPerfil(const QString& pHostPath) {
    QFile f(pHostPath);
    if (f.open(QIODevice::ReadOnly)) *this = DeBytes(f.readAll());
}

TArquivoPerfil TArquivoPerfil::DeBytes(const QByteArray& pBytes) {
    TArquivoPerfil a;
    QString text;
    if (pBytes.startsWith("\xFF\xFE")) {
        a.FUtf16 = true;
        text = QStringDecoder(QStringDecoder::Utf16LE, kSemTirarBom)(pBytes.mid(2));
    } else if (pBytes.startsWith("\xFE\xFF")) {
        a.FUtf16 = true;
        a.FBigEndian = true;
        text = QStringDecoder(QStringDecoder::Utf16BE, kSemTirarBom)(pBytes.mid(2));
    } else {
        text = TextFiles::fromWindows1252(pBytes);
    }
    a.FLines = TextFiles::splitLines(text);
    return a;
}

int TArquivoPerfil::SecaoInicio(const QString& pSecao) const {
    for (int i = 0; i < FLines.size(); ++i) {
        const QString t = FLines[i].trimmed();
        if (!EhSecao(t)) continue;
        if (t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed().compare(pSecao, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TArquivoPerfil::Ler(const QString& pSecao, const QString& pChave, QString& pValor) const {
    const int s = SecaoInicio(pSecao);
    if (s < 0) return false;
    for (int i = s + 1; i < FLines.size() && !EhSecao(FLines[i]); ++i) {
        const int eq = FLines[i].indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (FLines[i].left(eq).trimmed().compare(pChave, Qt::CaseInsensitive) != 0) continue;
        QString v = FLines[i].mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        pValor = v;
        return true;
    }
    return false;
}

void TArquivoPerfil::Escrever(const QString& pSecao, const QString& pChave, const QString& pValor) {
    const QString linha = pChave + QLatin1Char('=') + pValor;
    const int s = SecaoInicio(pSecao);
    if (s < 0) {
        FLines << QLatin1Char('[') + pSecao + QLatin1Char(']') << linha;
        return;
    }
    int ultima = s;
    for (int i = s + 1; i < FLines.size() && !EhSecao(FLines[i]); ++i) {
        const int eq = FLines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && FLines[i].left(eq).trimmed().compare(pChave, Qt::CaseInsensitive) == 0) {
            FLines[i] = linha;
            return;
        }
        if (!FLines[i].trimmed().isEmpty()) ultima = i;
    }
    FLines.insert(ultima + 1, linha);
}

QByteArray TArquivoPerfil::Bytes() const {
    const QString text = TextFiles::listText(FLines);
    if (!FUtf16) return TextFiles::toWindows1252(text);
    QByteArray bytes = FBigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    bytes += QStringEncoder(FBigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE)(text);
    return bytes;
}

void TArquivoPerfil::Salvar(const QString& pHostPath) const {
    const QByteArray bytes = Bytes();
    QSaveFile f(pHostPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !Files::writeAll(f, bytes) || !f.commit())
        throw EFCreateError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(pHostPath, f.errorString()));
}
