// Special folders and the processor architecture.
#include "Lado.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

TEST(ContratoPastasEspeciais, AreaDeTrabalhoEWindowsSemBarraFinal) {
    platform::Platform& p = platform::current();
    const auto desktop = p.specialFolder(platform::SpecialFolder::Desktop);
    ASSERT_TRUE(desktop.has_value());
    EXPECT_FALSE(desktop->empty());
    EXPECT_NE(desktop->back(), '\\');

    const auto windows = p.specialFolder(platform::SpecialFolder::Windows);
    ASSERT_TRUE(windows.has_value());
    std::string w = *windows;
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(w, "c:\\windows");
    EXPECT_TRUE(p.directoryExists(*windows + "\\system32"));
}

TEST(ContratoPastasEspeciais, ArquiteturaNativa) {
    EXPECT_EQ(platform::current().nativeProcessorArchitecture(), platform::ArchAmd64);
}
