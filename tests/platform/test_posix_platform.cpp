#include "PosixPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::posix::PosixPlatform;

namespace {

// A temporary Wine-style prefix and HOME for one test.
class PosixPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qelplatXXXXXX";
        FRoot = mkdtemp(tmpl);
        FPrefix = FRoot + "/prefix";
        fs::create_directories(FPrefix + "/drive_c/windows");
        fs::create_directories(FPrefix + "/dosdevices");
        fs::create_symlink("../drive_c", FPrefix + "/dosdevices/c:");
        fs::create_directories(FRoot + "/dados");
        fs::create_symlink(FRoot + "/dados", FPrefix + "/dosdevices/d:");
        saveEnv("WINEPREFIX", FPrefix);
        saveEnv("HOME", FRoot + "/home");
        saveEnv("XDG_CONFIG_HOME", FRoot + "/home/.config");
        fs::create_directories(FRoot + "/home/.config");
    }
    void TearDown() override {
        for (auto& [k, v] : FSaved) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
        fs::remove_all(FRoot);
    }
    void saveEnv(const std::string& k, const std::string& v) {
        const char* old = std::getenv(k.c_str());
        FSaved.emplace_back(k, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(k.c_str(), v.c_str(), 1);
    }
    static void write(const std::string& path, const std::string& text, bool exec = false) {
        std::ofstream(path, std::ios::binary) << text;
        if (exec) chmod(path.c_str(), 0755);
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    PosixPlatform P;
    std::string FRoot, FPrefix;
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(PosixPlatformTest, MapsWindowsPathsTheWayWineDoes) {
    fs::create_directories(FPrefix + "/drive_c/Dorventa/exe");
    const struct {
        std::string in, out;
    } cases[] = {
        {"C:\\Dorventa\\", FPrefix + "/dosdevices/c:/Dorventa/"},
        {"c:\\Dorventa\\exe\\DorventaERP.exe", FPrefix + "/dosdevices/c:/Dorventa/exe/DorventaERP.exe"},
        {"C:\\DORVENTA\\EXE\\", FPrefix + "/dosdevices/c:/Dorventa/exe/"},     // case found like Wine does
        {"C:\\Novo\\Pasta", FPrefix + "/dosdevices/c:/Novo/Pasta"},            // missing parts keep their case
        {"C:", FPrefix + "/dosdevices/c:"},
        {"D:\\x.txt", FPrefix + "/dosdevices/d:/x.txt"},
        {"Z:\\tmp\\a b\\", "/tmp/a b/"},
        {"Z:\\", "/"},
        {"z:", "/"},
        {"/already/host", "/already/host"},
        {"relativo\\arq.txt", "relativo/arq.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(P.hostPath(c.in), c.out) << c.in;

    EXPECT_EQ(P.windowsPath(FPrefix + "/drive_c/Dorventa/exe"), "C:\\Dorventa\\exe");
    EXPECT_EQ(P.windowsPath(FPrefix + "/drive_c"), "C:\\");
    EXPECT_EQ(P.windowsPath("/home/user/Desktop"), "Z:\\home\\user\\Desktop");
}

TEST_F(PosixPlatformTest, DriveCWithoutDosDevicesIsDriveC) {
    fs::remove(FPrefix + "/dosdevices/c:");
    EXPECT_EQ(P.hostPath("C:\\x\\"), FPrefix + "/drive_c/x/");
}

TEST_F(PosixPlatformTest, NamesWindowsRefuses) {
    for (const char* ok : {"a.exe", "Monitor NFe.exe", "CONSOLE.exe", "COM10", "LPT", "xCON", "ação.txt", ".oculto",
                           "a.b.c", "nul1"})
        EXPECT_TRUE(platform::isValidWindowsName(ok)) << ok;
    for (const char* bad : {"", "CON", "con.exe", "NUL.exe", "Com1.txt", "LPT9", "COM0", "COM\xC2\xB9", "CONIN$",
                            "AUX .txt", "prn.tar.gz", "star*.exe", "quote\".exe", "a<b", "a>b", "a|b", "a?b", "a:b",
                            "a/b", "a\\b", "fim.", "fim ", "..", "tab\tx", "\x1f"})
        EXPECT_FALSE(platform::isValidWindowsName(bad)) << bad;
}

TEST_F(PosixPlatformTest, PathsWindowsRefusesNameNothingAndCreateNothing) {
    // The host allows these names; Windows does not, so the layer does not either.
    fs::create_directories(FPrefix + "/drive_c/x/a|b");
    write(FPrefix + "/drive_c/x/CON.exe", "MZ");
    write(FPrefix + "/drive_c/x/ok.txt", "ok");
    const std::string invalid = "The filename, directory name, or volume label syntax is incorrect.";
    const struct {
        std::string path;
        std::uint32_t code;  // 0: valid
    } cases[] = {
        {"C:\\Dorventa\\exe\\", 0},
        {"C:\\a\\..\\b\\.\\c", 0},
        {"C:\\a\\\\b", 0},
        {"Z:\\tmp\\", 0},
        {"D:\\dados.txt", 0},
        {"C:\\Dor<ven>ta|?*\\", platform::kErrorInvalidName},
        {"C:\\x\\CON.exe", platform::kErrorInvalidName},
        {"C:\\x\\a|b", platform::kErrorInvalidName},
        {"C:\\x\\fim.\\y", platform::kErrorInvalidName},
        {"C:\\x\\fim \\y", platform::kErrorInvalidName},
        {"C:\\x\\a:b", platform::kErrorInvalidName},
        {"Q:\\x\\", platform::kErrorPathNotFound},
        {"q:", platform::kErrorPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto e = P.pathError(c.path);
        EXPECT_EQ(e ? e->code : 0u, c.code);
        const std::string message = c.code == platform::kErrorInvalidName    ? invalid
                                    : c.code == platform::kErrorPathNotFound ? "The system cannot find the path specified."
                                                                             : "";
        EXPECT_EQ(e ? e->message : "", message);
    }
    EXPECT_FALSE(P.directoryExists("C:\\x\\a|b"));
    EXPECT_FALSE(P.fileExists("C:\\x\\CON.exe"));
    EXPECT_FALSE(P.deleteFile("C:\\x\\CON.exe"));
    EXPECT_TRUE(fs::exists(FPrefix + "/drive_c/x/CON.exe"));
    EXPECT_TRUE(P.listDirectory("C:\\x\\a|b\\").empty());
    EXPECT_FALSE(P.forceDirectories("C:\\Dor<ven>ta|?*\\"));
    EXPECT_FALSE(P.createDirectory("C:\\x\\NUL\\"));
    EXPECT_FALSE(P.copyFile("C:\\x\\ok.txt", "C:\\x\\star*.txt", false));
    EXPECT_FALSE(P.copyFile("C:\\x\\CON.exe", "C:\\x\\copia.exe", false));
    EXPECT_EQ(P.shellExecute("C:\\x\\CON.exe", ""), nullptr);
    auto link = P.createShellLink();
    link->setPath("C:\\x\\ok.txt");
    EXPECT_FALSE(link->save("C:\\x\\atalho?.lnk"));
    std::vector<std::string> created;
    for (auto& e : fs::directory_iterator(FPrefix + "/drive_c")) created.push_back(e.path().filename().string());
    for (auto& e : fs::directory_iterator(FPrefix + "/drive_c/x")) created.push_back("x/" + e.path().filename().string());
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (std::vector<std::string>{"windows", "x", "x/CON.exe", "x/a|b", "x/ok.txt"}));
}

TEST_F(PosixPlatformTest, ADriveWithoutDosDevicesEntryIsMissing) {
    fs::create_symlink(FRoot + "/sumiu", FPrefix + "/dosdevices/e:");  // points nowhere
    write(FRoot + "/dados/f.txt", "f");
    for (const char* path : {"Q:\\x\\", "Q:\\", "E:\\x\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(P.forceDirectories(path));
        EXPECT_FALSE(P.createDirectory(path));
        EXPECT_FALSE(P.directoryExists(path));
        EXPECT_FALSE(P.copyFile("D:\\f.txt", std::string(path) + "f.txt", false));
    }
    EXPECT_FALSE(fs::exists(FPrefix + "/dosdevices/q:"));
    EXPECT_FALSE(fs::exists(FRoot + "/sumiu"));
    // Drives that exist: a dosdevices entry, C: and Z:.
    EXPECT_TRUE(P.forceDirectories("D:\\novo\\pasta\\"));
    EXPECT_TRUE(fs::is_directory(FRoot + "/dados/novo/pasta"));
    fs::remove(FPrefix + "/dosdevices/c:");
    EXPECT_TRUE(P.forceDirectories("C:\\novo\\"));
    EXPECT_TRUE(P.directoryExists("Z:\\"));
}

TEST_F(PosixPlatformTest, SpecialFolders) {
    auto win = P.specialFolder(platform::SpecialFolder::Windows);
    ASSERT_TRUE(win);
    EXPECT_EQ(*win, "C:\\windows");

    auto desk = P.specialFolder(platform::SpecialFolder::Desktop);
    ASSERT_TRUE(desk);
    EXPECT_EQ(*desk, P.windowsPath(FRoot + "/home/Desktop"));

    write(FRoot + "/home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n");
    EXPECT_EQ(*P.specialFolder(platform::SpecialFolder::Desktop), P.windowsPath(FRoot + "/home/Área de Trabalho"));

    fs::remove_all(FPrefix + "/drive_c/windows");
    EXPECT_FALSE(P.specialFolder(platform::SpecialFolder::Windows));
}

TEST_F(PosixPlatformTest, FileAndFolderOperations) {
    EXPECT_TRUE(P.createDirectory("C:\\Dorventa\\"));
    EXPECT_FALSE(P.createDirectory("C:\\Dorventa\\"));                  // exists already
    EXPECT_FALSE(P.createDirectory("C:\\Nao\\Existe\\Pasta\\"));        // one level only
    EXPECT_TRUE(P.forceDirectories("C:\\Nao\\Existe\\Pasta\\"));
    EXPECT_TRUE(P.directoryExists("C:\\nao\\existe\\pasta"));

    write(FPrefix + "/drive_c/Dorventa/a.txt", "novo");
    write(FPrefix + "/drive_c/Dorventa/b.txt", "antigo");
    EXPECT_TRUE(P.fileExists("C:\\Dorventa\\a.txt"));
    EXPECT_FALSE(P.fileExists("C:\\Dorventa"));
    EXPECT_FALSE(P.copyFile("C:\\Dorventa\\a.txt", "C:\\Dorventa\\b.txt", true));
    EXPECT_EQ(read(FPrefix + "/drive_c/Dorventa/b.txt"), "antigo");
    EXPECT_TRUE(P.copyFile("C:\\Dorventa\\a.txt", "C:\\Dorventa\\b.txt", false));
    EXPECT_EQ(read(FPrefix + "/drive_c/Dorventa/b.txt"), "novo");
    EXPECT_TRUE(P.copyFile("C:\\Dorventa\\a.txt", "C:\\Dorventa\\c.txt", true));
    EXPECT_FALSE(P.copyFile("C:\\Dorventa\\falta.txt", "C:\\Dorventa\\d.txt", true));

    EXPECT_FALSE(P.removeDirectory("C:\\Dorventa\\"));  // not empty
    EXPECT_TRUE(P.deleteFile("C:\\Dorventa\\a.txt"));
    EXPECT_FALSE(P.deleteFile("C:\\Dorventa\\a.txt"));
    EXPECT_TRUE(P.deleteFile("C:\\Dorventa\\b.txt"));
    EXPECT_TRUE(P.deleteFile("C:\\Dorventa\\c.txt"));
    EXPECT_TRUE(P.removeDirectory("C:\\Dorventa\\"));
    EXPECT_FALSE(P.directoryExists("C:\\Dorventa"));
}

TEST_F(PosixPlatformTest, ListsEveryEntryIncludingHiddenOnes) {
    fs::create_directories(FPrefix + "/drive_c/P/sub");
    fs::create_directories(FPrefix + "/drive_c/P/.oculta");
    write(FPrefix + "/drive_c/P/.escondido", "x");
    write(FPrefix + "/drive_c/P/arq.sql", "12345");
    write(FPrefix + "/drive_c/P/somente.txt", "y");
    chmod((FPrefix + "/drive_c/P/somente.txt").c_str(), 0444);
    auto entries = P.listDirectory("C:\\P\\");
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e.name + (e.isDirectory ? "/" : "") + (e.isHidden ? "h" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{".escondidoh", ".oculta/h", "arq.sql", "somente.txt", "sub/"}));
    EXPECT_EQ(entries[2].size, 5u);
    if (geteuid() != 0) {
        EXPECT_TRUE(entries[3].isReadOnly);
    }
    EXPECT_TRUE(P.listDirectory("C:\\NaoExiste\\").empty());
}

TEST_F(PosixPlatformTest, SplitsCommandLinesLikeWindows) {
    using platform::posix::splitCommandLine;
    EXPECT_EQ(splitCommandLine("Run As Administrator"), (std::vector<std::string>{"Run", "As", "Administrator"}));
    EXPECT_EQ(splitCommandLine("x \"C:\\a b\\z.zip\" -o\"C:\\a b\\\""),
              (std::vector<std::string>{"x", "C:\\a b\\z.zip", "-oC:\\a b\\"}));
    EXPECT_EQ(splitCommandLine("  \"\"  "), (std::vector<std::string>{""}));
    EXPECT_TRUE(splitCommandLine("").empty());
}

TEST_F(PosixPlatformTest, StartsAScriptAndWaitsWhileEventsAreProcessed) {
    int argc = 1;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const std::string script = FPrefix + "/drive_c/demora.sh";
    write(script, "#!/bin/sh\nsleep 0.3\necho \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 7\n", true);

    auto proc = P.shellExecute("C:\\demora.sh", "Run As Administrator");
    ASSERT_TRUE(proc);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QElapsedTimer t;
    t.start();
    while (proc->exitCode() == platform::kStillActive) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        proc->waitFor(20);
        ASSERT_LT(t.elapsed(), 10000);
    }
    EXPECT_EQ(proc->exitCode(), 7u);
    EXPECT_GE(ticks, 5);  // the event loop went on while the script ran
    EXPECT_EQ(read(FPrefix + "/drive_c/args.txt"), "Run As Administrator\n");
}

TEST_F(PosixPlatformTest, AFileThatCannotBeStartedGivesFailure) {
    write(FPrefix + "/drive_c/dados.txt", "nao executavel");
    EXPECT_EQ(P.shellExecute("C:\\dados.txt", ""), nullptr);
    EXPECT_EQ(P.shellExecute("C:\\nao_existe.exe", ""), nullptr);
    EXPECT_FALSE(P.shellExecuteNoWait("runas", "C:\\nao_existe.bat"));

    // Without Wine on PATH a Windows program cannot start.
    write(FPrefix + "/drive_c/prog.exe", "MZ");
    saveEnv("PATH", FRoot + "/vazio");
    EXPECT_EQ(P.shellExecute("C:\\prog.exe", ""), nullptr);
    EXPECT_TRUE(P.commandFor("C:\\prog.exe", "").empty());
}

TEST_F(PosixPlatformTest, WindowsProgramsAndBatchFilesGoThroughWine) {
    const std::string bin = FRoot + "/bin";
    fs::create_directories(bin);
    write(bin + "/wine", "#!/bin/sh\nexit 0\n", true);
    saveEnv("PATH", bin);
    write(FPrefix + "/drive_c/instalacao.bat", "@echo off\r\n");
    write(FPrefix + "/drive_c/Setup Programa.exe", "MZ");
    EXPECT_EQ(P.commandFor("C:\\instalacao.bat", "Run As Administrator"),
              (std::vector<std::string>{bin + "/wine", "C:\\instalacao.bat", "Run", "As", "Administrator"}));
    EXPECT_EQ(P.commandFor("C:\\Setup Programa.exe", ""),
              (std::vector<std::string>{bin + "/wine", "C:\\Setup Programa.exe"}));
    auto proc = P.shellExecute("C:\\instalacao.bat", "");
    ASSERT_TRUE(proc);
    EXPECT_TRUE(proc->waitFor(5000));
    EXPECT_EQ(proc->exitCode(), 0u);
}

TEST_F(PosixPlatformTest, StartedProgramsDoNotGetTheStorageSettings) {
    saveEnv("DORVENTA_S3_SECRET_ACCESS_KEY", "segredo-de-teste");
    saveEnv("DORVENTA_S3_ACCESS_KEY_ID", "chave-de-teste");
    saveEnv("DORVENTA_S3_ENDPOINT", "s3.exemplo");
    saveEnv("QEL_MARCA", "herdada");
    write(FPrefix + "/drive_c/ambiente.sh", "#!/bin/sh\nenv > \"$(dirname \"$0\")/ambiente.txt\"\n", true);
    auto proc = P.shellExecute("C:\\ambiente.sh", "");
    ASSERT_TRUE(proc);
    ASSERT_TRUE(proc->waitFor(60000));
    const std::string env = read(FPrefix + "/drive_c/ambiente.txt");
    EXPECT_NE(env.find("QEL_MARCA=herdada\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("DORVENTA_S3_"), std::string::npos) << env;
    EXPECT_EQ(env.find("segredo-de-teste"), std::string::npos);
}

TEST_F(PosixPlatformTest, ShellLinkBecomesADesktopLauncher) {
    fs::create_directories(FRoot + "/home/Desktop");
    auto link = P.createShellLink();
    link->setDescription("DORVENTA");
    link->setPath("C:\\DORVENTA\\EXE\\DorventaERP.exe");
    link->setArguments("");
    link->setWorkingDirectory("C:\\DORVENTA\\EXE\\");
    const std::string desk = *P.specialFolder(platform::SpecialFolder::Desktop);
    ASSERT_TRUE(link->save(desk + "\\DORVENTA ERP.lnk"));
    const std::string file = FRoot + "/home/Desktop/DORVENTA ERP.desktop";
    const std::string text = read(file);
    EXPECT_NE(text.find("Name=DORVENTA ERP\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment=DORVENTA\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=env WINEPREFIX=\"" + FPrefix + "\" wine \"C:\\\\\\\\DORVENTA\\\\\\\\EXE\\\\\\\\DorventaERP.exe\"\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + FPrefix + "/dosdevices/c:/DORVENTA/EXE/\n"), std::string::npos) << text;
    struct stat st{};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    // A second save with the same object replaces an existing launcher; a missing folder fails.
    link->setDescription("SUPORTE SISTEMA");
    ASSERT_TRUE(link->save(desk + "\\DORVENTA ERP.lnk"));
    EXPECT_NE(read(file).find("Comment=SUPORTE SISTEMA\n"), std::string::npos);
    EXPECT_FALSE(link->save(desk + "\\nao\\existe\\X.lnk"));
}

TEST_F(PosixPlatformTest, ProtectedDataRoundTripsAndRejectsTampering) {
    auto blob = P.protectData("segredo do banco");
    if (!blob) GTEST_SKIP() << "no machine id on this host";
    EXPECT_EQ(blob->find("segredo"), std::string::npos);
    EXPECT_EQ(P.unprotectData(*blob), std::optional<std::string>("segredo do banco"));
    EXPECT_NE(*P.protectData("segredo do banco"), *blob);  // fresh nonce every time
    std::string bad = *blob;
    bad[bad.size() / 2] ^= 0x01;
    EXPECT_FALSE(P.unprotectData(bad));
    EXPECT_FALSE(P.unprotectData("texto antigo em claro"));
}

TEST_F(PosixPlatformTest, ArchitectureOfThisMachine) {
#if defined(__x86_64__)
    EXPECT_EQ(P.nativeProcessorArchitecture(), platform::ArchAmd64);
#endif
    EXPECT_FALSE(P.userName().empty());
    EXPECT_FALSE(P.executablePath().empty());
}

} // namespace
