// The machine's and the user's names as the toolbox gives them.
#include "BancoTeste.h"
#include "uTSistema.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(Maquina, NomesNosLimitesDoSistema) {
    const std::string longo = "usuário " + std::string(120, 'x');
    platform::ScopedPlatform escopo(std::make_unique<TPlataformaTeste>("C:\\Dorventa\\exe\\PDV.exe", longo));
    EXPECT_EQ(TSistema::BuscarUsuarioComputador(), QString::fromStdString(longo).left(99));
    EXPECT_EQ(TSistema::BuscarUsuarioComputador().size(), 99);

    const QString maquina = TSistema::BuscarNomeComputador();
    EXPECT_FALSE(maquina.isEmpty());
    EXPECT_LE(maquina.size(), 15);
    EXPECT_TRUE(QString::fromStdString(platform::current().computerName()).startsWith(maquina));

    static const QRegularExpression ipv4(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QString ip = TSistema::BuscarIpComputador();
    const auto m = ipv4.match(ip);
    ASSERT_TRUE(m.hasMatch()) << ip.toStdString();
    for (int i = 1; i <= 4; ++i) EXPECT_LE(m.captured(i).toInt(), 255) << ip.toStdString();
}
