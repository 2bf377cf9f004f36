#pragma once
// The native POSIX layer with the running executable moved into a test folder
// (for what is written beside the executable: logs, settings).
#include "PosixPlatform.h"

#include <string>

class ExecutavelEm : public platform::posix::PosixPlatform {
public:
    explicit ExecutavelEm(std::string exe) : FExe(std::move(exe)) {}
    std::string executablePath() override { return windowsPath(FExe); }

private:
    std::string FExe;
};
