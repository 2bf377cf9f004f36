// The toolbox's text operations and the document checks as its callers see them.
#include "uTSistema.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(SistemaTexto, LimpezaDeTexto) {
    EXPECT_EQ(TSistema::RemoveChars(U(" 12.345-6 "), U(".-")), U("123456"));
    EXPECT_EQ(TSistema::RemoveChars(U("\t\r\n a b \x01"), QString()), U("a b"));  // inner blanks stay
    EXPECT_EQ(TSistema::RemoveChars(QString(), U("x")), QString());
    EXPECT_EQ(TSistema::RemoveNumeros(U("a1b2c3 ０")), U("abc ０"));

    struct TCaso {
        const char* entrada;
        const char* saida;
    };
    const TCaso acentos[] = {
        {"ação nº 5", "ACAO N 5"},
        {"  Pão ª", "PAO "},  // trimmed before "ª" goes, so its blank stays
        {"ÇÃÕÉÓÚÍÁÀÔÂÊ", "CAOEOUIAAOAE"},
        {"çãõéóúíáàôâê", "CAOEOUIAAOAE"},
        {"über è", "üBER è"},  // outside the list: neither replaced nor upper-cased
    };
    for (const TCaso& c : acentos) EXPECT_EQ(TSistema::RemoverAcentos(U(c.entrada)), U(c.saida)) << c.entrada;
}

TEST(SistemaTexto, ValidarCaracter) {
    const std::pair<const char*, bool> casos[] = {
        {"", true}, {"Abc 123.", true}, {"ação", false}, {"a-b", false}, {"a\tb", false}, {"a_b", false},
    };
    for (const auto& [texto, esperado] : casos) EXPECT_EQ(TSistema::ValidarCaracter(U(texto)), esperado) << texto;
}

TEST(SistemaTexto, PalavrasEMarcacao) {
    struct TCaso {
        const char* entrada;
        const char* saida;
    };
    const TCaso maiusculas[] = {
        {"  joão DA silva \t", "João Da Silva"},
        {"MARIA  DA", "Maria  Da"},          // inner blanks are kept
        {"ÉRICA ávila", "érica ávila"},     // an accented initial stays lower case
        {"x ", "X"},
        {"", ""},
    };
    for (const TCaso& c : maiusculas) EXPECT_EQ(TSistema::PrimeiraLetraMaiscula(U(c.entrada)), U(c.saida)) << c.entrada;

    EXPECT_EQ(TSistema::PrimeiraPalavra(U(" casa")), QString());
    EXPECT_EQ(TSistema::PrimeiraPalavra(U("casa azul")), U("casa"));
    EXPECT_EQ(TSistema::PrimeiraPalavra(U("casa")), U("casa"));
    EXPECT_EQ(TSistema::Negrito(U("Total")), U("<n>Total</N>"));
}

TEST(SistemaTexto, FormatarDocumentos) {
    EXPECT_EQ(TSistema::FormatarCPF(U("11144477735")), U("111.444.777-35"));
    EXPECT_EQ(TSistema::FormatarCPF(QString()), U("..-"));
    EXPECT_EQ(TSistema::FormatarCPF(U("12345")), U("123.45.-"));
    EXPECT_EQ(TSistema::FormatarCPF(U("1114447773599")), U("111.444.777-35"));
    EXPECT_EQ(TSistema::FormatarCNPJ(U("11222333000181")), U("11.222.333/0001-81"));
    EXPECT_EQ(TSistema::FormatarCNPJ(U("12ABC34501DE35")), U("12.ABC.345/01DE-35"));
    EXPECT_EQ(TSistema::FormatarCNPJ(QString()), U("../-"));
}

QString MensagemDe(const QString& valor, TACBrValTipoDocto tipo, const QString& uf) {
    try {
        TSistema::ValidarDocumento(valor, tipo, uf);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(sem erro)");
}

TEST(SistemaTexto, ValidarDocumentoIgnoraFormatacaoEPrefixaMensagem) {
    struct TValido {
        const char* valor;
        TACBrValTipoDocto tipo;
        const char* uf;
    };
    const TValido validos[] = {
        {"11.222.333/0001-81", docCNPJ, ""}, {" 111.444.777-35 ", docCPF, ""},
        {"12.ABC.345/01DE-35", docCNPJ, ""}, {"P-01100424.3/002", docInscEst, "SP"},
        {"251 040 852", docInscEst, "SC"},  {"01001-000", docCEP, "SP"},
        {"ISENTO", docInscEst, "MG"},        {"qualquer", docPIS, ""},
    };
    for (const TValido& c : validos)
        EXPECT_EQ(TSistema::ValidarDocumento(U(c.valor), c.tipo, U(c.uf)), QString()) << c.valor;

    EXPECT_EQ(MensagemDe(U("111.444.777-36"), docCPF, QString()),
              U("Erro ao validar CPF, verifique!\r\nDígito verificador do CPF inválido"));
    EXPECT_EQ(MensagemDe(U("11.222.333/0001-80"), docCNPJ, QString()),
              U("Erro ao validar CNPJ, verifique!\r\nDígito verificador do CNPJ inválido"));
    EXPECT_EQ(MensagemDe(U("251.040.853"), docInscEst, U("SC")),
              U("Erro ao validar Inscricao Estadual, verifique!\r\nDígito verificador da Inscrição Estadual inválido"));
    EXPECT_EQ(MensagemDe(U("20000-000"), docCEP, U("SP")),
              U("Erro ao validar cep Estadual, verifique!\r\nCEP 20000000 não pertence a SP"));
    EXPECT_EQ(MensagemDe(QString(), docCPF, QString()), U("Erro ao validar CPF, verifique!\r\nCPF deve ter 11 dígitos"));
}

TEST(SistemaTexto, ValidarDocumentoBooleanNuncaLanca) {
    for (TACBrValTipoDocto t : {docCPF, docCNPJ, docInscEst, docCEP, docPIS, docGTIN, docEmail}) {
        EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(QString(), t, U("SP"))) << t;
        EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(U(" .-/ "), t, U("SP"))) << t;
    }
    EXPECT_TRUE(TSistema::ValidarDocumentoBoolean(U("qualquer"), docCEP, U("SP")));
    EXPECT_TRUE(TSistema::ValidarDocumentoBoolean(U("111.444.777-35"), docCPF, QString()));
    EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(U("111.444.777-36"), docCPF, QString()));
    EXPECT_TRUE(TSistema::ValidarDocumentoBoolean(U("11.222.333/0001-81"), docCNPJ, QString()));
    EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(U("11.111.111/1111-11"), docCNPJ, QString()));
    EXPECT_TRUE(TSistema::ValidarDocumentoBoolean(U("110.042.490.114"), docInscEst, U("SP")));
    EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(U("110.042.490.114"), docInscEst, U("XX")));
    EXPECT_FALSE(TSistema::ValidarDocumentoBoolean(U("não é número"), docInscEst, U("RJ")));
}

TEST(SistemaTexto, FiltrarEndereco) {
    struct TCaso {
        const char* endereco;
        const char* tipo;
        const char* nome;
    };
    const TCaso casos[] = {
        {"Av. Brasil, 100", "AVENIDA", " BRASIL, 100"},
        {"Rua das Flores", "RUA", "DAS FLORES"},
        {"Travessa do Carmo", "RUA", "RAVESSA DO CARMO"},  // contains the letter R
        {"R. Augusta, 5", "RUA", "AUGUSTA, 5"},
        {"Rua: Sete", "RUA", "SETE"},
        {"Rua nº 5", "RUA", "N 5"},
        {"Estrada Velha", "ESTRADA", "VELHA"},
        {"Rod. Anhanguera km 10", "RODOVIA", " ANHANGUERA KM 10"},
        {"Avenida Paulista", "AVENIDA", " PAULISTA"},
        {"Beco do Limão", "RUA", "BECO DO LIMãO"},  // no marker; lower-case ã is not among the seven
        {"Praça da Sé", "RUA", "RAçA DA Sé"},
        {"", "RUA", ""},
    };
    for (const TCaso& c : casos) {
        QString tipo = U("lixo"), nome = U("lixo");
        TSistema::FiltrarEndereco(U(c.endereco), tipo, nome);
        EXPECT_EQ(tipo, U(c.tipo)) << c.endereco;
        EXPECT_EQ(nome, U(c.nome)) << c.endereco;
    }
    QString tipo, nome;
    TSistema::FiltrarEndereco(U("Rua ") + QString(70, u'A'), tipo, nome);
    EXPECT_EQ(nome, QString(60, u'A'));
}

TEST(SistemaTexto, TratarTabelaPrecoQuantidade) {
    struct TCaso {
        const char* texto;
        double quantidade, valor;
    };
    const TCaso casos[] = {
        {"Q>=1.000:12,50", 1000, 12.5},
        {"Q>=10:5,50", 10, 5.5},
        {"Q>=2,5:1.234,56", 2.5, 1234.56},
        {"Q>=1:123456789012", 1, 123456789},  // the price text is 10 characters from ":"
        {"", 0, 0},
    };
    for (const TCaso& c : casos) {
        double q = 7, v = 7;
        TSistema::TratarTabelaPrecoQuantidade(U(c.texto), q, v);
        EXPECT_DOUBLE_EQ(q, c.quantidade) << c.texto;
        EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
    }
    for (const char* ruim : {"Q>=abc:5,50", "Q>=10:", "Q>=10:x"}) {
        double q = 7, v = 7;
        EXPECT_THROW(TSistema::TratarTabelaPrecoQuantidade(U(ruim), q, v), EConvertError) << ruim;
        EXPECT_EQ(q, 0) << ruim;
        EXPECT_EQ(v, 0) << ruim;
    }
}

TEST(SistemaTexto, NumeroOrdinalExtense) {
    const std::pair<int, const char*> casos[] = {
        {1, "Primeira"},        {2, "Segunda "},          {10, "D?cima "},
        {12, "D?cima Segunda "}, {21, "Vig?sima Primeira"}, {300, "Tricent?sima "},
        {1021, "Vig?sima Primeira"}, {105, "Cent?sima Quinta"}, {999, "Noningent?sima Novag?sima Nona"},
        {0, ""},                {-21, "Vig?sima Primeira"},
    };
    for (const auto& [n, texto] : casos) EXPECT_EQ(TSistema::NumeroOrdinalExtense(n), U(texto)) << n;
}

TEST(SistemaTexto, DiaExtensoOfData) {
    const char* dias[] = {"Domingo", "Segunda-Feira", "Terça-Feira", "Quarta-Feira",
                          "Quinta-Feira", "Sexta-Feira", "Sábado"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(TSistema::DiaExtensoOfData(QDate(2026, 12, 13 + i)), U(dias[i]));
    EXPECT_EQ(TSistema::DiaExtensoOfData(QDate()), U("Sábado"));  // day 0: 30/12/1899
}

TEST(SistemaTexto, PartesDeUrl) {
    const std::pair<const char*, const char*> hosts[] = {
        {"http://exemplo.com.br:8080/caminho", "exemplo.com.br"},
        {"https://exemplo.com.br/a/b", "exemplo.com.br/a/b"},
        {"HTTP://exemplo.com.br:80", "HTTP"},  // the scheme is compared with case
        {"http://https://h:1", "h"},
        {"exemplo", "exemplo"},
    };
    for (const auto& [url, host] : hosts) EXPECT_EQ(TSistema::ExtractHostFromUrl(U(url)), U(host)) << url;
    EXPECT_EQ(TSistema::ExtractUrlFileName(U("http://a/b/c.zip")), U("c.zip"));
    EXPECT_EQ(TSistema::ExtractUrlFileName(U("c.zip")), U("c.zip"));
    EXPECT_EQ(TSistema::ExtractUrlFileName(U("http://a/b/")), QString());
}

} // namespace
