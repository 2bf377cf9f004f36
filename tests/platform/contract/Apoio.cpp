#include "Lado.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {
fs::path Host(const std::string& pCaminho) {
    const std::string h = platform::current().hostPath(pCaminho);
    return fs::path(std::u8string(h.begin(), h.end()));
}
} // namespace

TPastaTeste::TPastaTeste() {
    std::random_device rd;
    const fs::path p = fs::temp_directory_path() / ("qel-contrato-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(p);
    const std::u8string u = p.u8string();
    FHost.assign(u.begin(), u.end());
    win = platform::current().windowsPath(FHost);
    if (win.empty() || win.back() != '\\') win += '\\';
}

TPastaTeste::~TPastaTeste() {
    std::error_code ec;
    fs::remove_all(fs::path(std::u8string(FHost.begin(), FHost.end())), ec);
}

void TPastaTeste::Gravar(const std::string& pCaminho, const std::string& pBytes) {
    std::ofstream f(Host(pCaminho), std::ios::binary | std::ios::trunc);
    f << pBytes;
    if (!f) throw std::runtime_error("cannot write " + pCaminho);
}

std::string TPastaTeste::Ler(const std::string& pCaminho) {
    std::ifstream f(Host(pCaminho), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}
