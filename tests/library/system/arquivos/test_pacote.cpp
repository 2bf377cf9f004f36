// Pack files: entries written whole into the folder, names that could leave it or that
// Windows refuses stopped before anything is written, damaged packs reported clearly.
#include "Apoio.h"
#include "uTSistema.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

void Desempacotar(const TPasta& pPasta, const QByteArray& pPacote) {
    pPasta.Gravar(QStringLiteral("pacote.bin"), pPacote);
    TSistema::DescompactarArquivoZIP(pPasta.win + QStringLiteral("pacote.bin"), pPasta.win + QStringLiteral("destino"));
}

QByteArray Aleatorio(qsizetype pTamanho) {
    QByteArray b(pTamanho, Qt::Uninitialized);
    QRandomGenerator gerador(11);
    for (char& c : b) c = static_cast<char>(gerador.bounded(256));
    return b;
}

} // namespace

TEST(Pacote, EscreveCadaEntradaInteiraSubstituindoOQueHavia) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("destino/a.txt"), "antigo conteúdo, mais longo");
    const QByteArray grande = Aleatorio(2 * 1024 * 1024 + 17);   // more than two pieces
    Desempacotar(pasta, Zlib(Int32(4) + Entrada(QStringLiteral("a.txt"), "abc") + Entrada(QStringLiteral("b.txt"), "") +
                             Entrada(QStringLiteral("relatório ação.dat"), grande) +
                             Entrada(QStringLiteral("sem extensão"), "x")));
    EXPECT_EQ(pasta.Nomes(QStringLiteral("destino")),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("relatório ação.dat"),
                           QStringLiteral("sem extensão")}));
    EXPECT_EQ(pasta.Ler(QStringLiteral("destino/a.txt")), "abc");
    EXPECT_TRUE(pasta.Existe(QStringLiteral("destino/b.txt")));
    EXPECT_EQ(pasta.Ler(QStringLiteral("destino/b.txt")), "");
    EXPECT_EQ(pasta.Ler(QStringLiteral("destino/relatório ação.dat")), grande);
    EXPECT_EQ(pasta.Ler(QStringLiteral("destino/sem extensão")), "x");
}

TEST(Pacote, PastaSemDelimitadorFinalEPacoteVazio) {
    TPasta pasta;
    pasta.Gravar(QStringLiteral("destino/.fica"), "");
    pasta.Gravar(QStringLiteral("p.bin"), Zlib(Int32(1) + Entrada(QStringLiteral("um.txt"), "1")));
    TSistema::DescompactarArquivoZIP(pasta.win + QStringLiteral("p.bin"), pasta.win + QStringLiteral("destino"));
    EXPECT_EQ(pasta.Ler(QStringLiteral("destino/um.txt")), "1");
    pasta.Gravar(QStringLiteral("vazio.bin"), Zlib(Int32(0)));
    TSistema::DescompactarArquivoZIP(pasta.win + QStringLiteral("vazio.bin"), pasta.win + QStringLiteral("destino\\"));
    EXPECT_EQ(pasta.Nomes(QStringLiteral("destino")), (QStringList{QStringLiteral(".fica"), QStringLiteral("um.txt")}));
}

// A name that is not a plain Windows file name stops the unpacking at that entry: what
// came before stays, nothing is written for it, nothing outside the folder.
TEST(Pacote, NomeRecusadoParaAntesDeEscreverAEntrada) {
    const QStringList nomes = {QStringLiteral("..\\x.txt"), QStringLiteral("../x.txt"), QStringLiteral("sub\\x.txt"),
                               QStringLiteral("c:x.txt"),   QStringLiteral("."),        QStringLiteral(".."),
                               QStringLiteral(""),          QStringLiteral("CON"),      QStringLiteral("nul.txt"),
                               QStringLiteral("com1.log"),  QStringLiteral("LPT9"),     QStringLiteral("fim."),
                               QStringLiteral("fim "),      QStringLiteral("a<b"),      QStringLiteral("a|b"),
                               QStringLiteral("a?b"),       QStringLiteral("a*b"),      QStringLiteral("a\"b"),
                               QStringLiteral("tab\tx"),    QString(QChar(0xD800)) + QStringLiteral("x")};
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        TPasta pasta;
        pasta.Gravar(QStringLiteral("destino/.fica"), "");
        const QByteArray pacote =
            Zlib(Int32(3) + Entrada(QStringLiteral("antes.txt"), "ok") + Entrada(nome, "fora") + Entrada(QStringLiteral("depois.txt"), "z"));
        try {
            Desempacotar(pasta, pacote);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nome de arquivo inválido"))) << e.what();
        }
        EXPECT_EQ(pasta.Nomes(QStringLiteral("destino")), (QStringList{QStringLiteral(".fica"), QStringLiteral("antes.txt")}));
        EXPECT_EQ(pasta.Nomes(), (QStringList{QStringLiteral("destino"), QStringLiteral("pacote.bin")}));
    }
}

// A damaged pack: a clear error naming the pack, the entries before it written, no file
// (not even a partial or temporary one) for the entry it breaks in.
TEST(Pacote, PacoteDanificadoDaErroClaroESemArquivoParcial) {
    const QByteArray primeira = Entrada(QStringLiteral("primeira.txt"), "1");
    const QByteArray bruto = Int32(2) + primeira + Entrada(QStringLiteral("grande.bin"), Aleatorio(3 * 1024 * 1024));
    const QByteArray completo = Zlib(bruto);
    QByteArray trocado = completo;   // stored blocks: the damage decodes, only the checksum shows it
    for (qsizetype i = completo.size() / 2; i < completo.size() / 2 + 64; ++i) trocado[i] = static_cast<char>(~trocado[i]);
    const QByteArray nomeGrande = Nome(QStringLiteral("grande.bin"));
    const QStringList soPrimeira{QStringLiteral(".fica"), QStringLiteral("primeira.txt")};
    const QStringList nada{QStringLiteral(".fica")};
    struct Caso {
        const char* caso;
        QByteArray pacote;
        const char* mensagem;
        QStringList pasta;
    };
    const Caso casos[] = {
        {"stream cut inside the content", completo.left(completo.size() / 2), "incompleto", soPrimeira},
        {"invalid deflate block inside the content", ZlibComBlocoInvalido(bruto, bruto.size() / 2), "corrompido", soPrimeira},
        {"damage that decodes, caught by the checksum", trocado, "corrompido",
         {QStringLiteral(".fica"), QStringLiteral("grande.bin"), QStringLiteral("primeira.txt")}},
        {"checksum cut off", completo.chopped(2), "incompleto",
         {QStringLiteral(".fica"), QStringLiteral("grande.bin"), QStringLiteral("primeira.txt")}},
        {"content shorter than its size", Zlib(Int32(2) + primeira + nomeGrande + Int32(100) + QByteArray(40, 'a')),
         "incompleto", soPrimeira},
        {"huge size", Zlib(Int32(2) + primeira + nomeGrande + Int32(0x7FFFFFFF) + QByteArray(10, 'a')), "incompleto", soPrimeira},
        {"negative size", Zlib(Int32(2) + primeira + nomeGrande + Int32(-1) + "abc"), "tamanho negativo", soPrimeira},
        {"count larger than the entries", Zlib(Int32(5) + primeira), "incompleto", soPrimeira},
        {"negative count", Zlib(Int32(-3) + primeira), "número de entradas negativo", nada},
        {"negative name length", Zlib(Int32(1) + Int32(-2) + "ab"), "tamanho de nome -2", nada},
        {"odd name length", Zlib(Int32(1) + Int32(3) + "abc" + Int32(0) + '\n'), "tamanho de nome 3", nada},
        {"name longer than Windows allows", Zlib(Int32(1) + Nome(QString(256, u'n')) + Int32(0) + '\n'), "tamanho de nome 512",
         nada},
        {"name cut short", Zlib(Int32(1) + Int32(20) + "abc"), "incompleto", nada},
        {"no separator after the last entry", Zlib(Int32(1) + primeira.chopped(1)), "separador", soPrimeira},
        {"not a zlib stream", "texto simples, não compactado", "corrompido", nada},
        {"empty file", "", "incompleto", nada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TPasta pasta;
        pasta.Gravar(QStringLiteral("destino/.fica"), "");
        try {
            Desempacotar(pasta, c.pacote);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.what();
            EXPECT_TRUE(e.Message().contains(pasta.win + QStringLiteral("pacote.bin"))) << e.what();
        }
        EXPECT_EQ(pasta.Nomes(QStringLiteral("destino")), c.pasta);
    }
}

TEST(Pacote, ArquivoOuPastaQueFaltamSaoErrosDeArquivo) {
    TPasta pasta;
    EXPECT_THROW(TSistema::DescompactarArquivoZIP(pasta.win + QStringLiteral("nao-existe.bin"), pasta.win), EFOpenError);
    pasta.Gravar(QStringLiteral("p.bin"), Zlib(Int32(1) + Entrada(QStringLiteral("a.txt"), "a")));
    EXPECT_THROW(TSistema::DescompactarArquivoZIP(pasta.win + QStringLiteral("p.bin"), pasta.win + QStringLiteral("nao-existe")),
                 EFCreateError);
}
