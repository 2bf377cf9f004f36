// Windows-form paths and the host's.
#include "Lado.h"

#include <gtest/gtest.h>

TEST(ContratoCaminhos, IdaEVoltaEntreFormas) {
    platform::Platform& p = platform::current();
    TPastaTeste d;
    for (const std::string nome : {"a.txt", "Ação € ü.dat", "sub\\pasta\\"}) {
        const std::string win = d.win + nome;
        const std::string host = p.hostPath(win);
        EXPECT_EQ(p.windowsPath(host), win) << nome;
        if (lado::kCaminhosNativos) {
            EXPECT_EQ(host, win) << nome;
        } else {
            EXPECT_EQ(host.find('\\'), std::string::npos) << host;
        }
    }
}
