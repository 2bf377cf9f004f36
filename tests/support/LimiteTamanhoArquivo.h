#pragma once
// For one scope, files may not grow beyond a size: writes past it fail as on a full
// disk (EFBIG, the one that crosses it short), without the signal that would end the
// process.
#include <sys/resource.h>

#include <csignal>

class TLimiteTamanhoArquivo {
public:
    explicit TLimiteTamanhoArquivo(rlim_t pBytes) : FSinal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &FAntes);
        rlimit limite = FAntes;
        limite.rlim_cur = pBytes;
        ::setrlimit(RLIMIT_FSIZE, &limite);
    }
    ~TLimiteTamanhoArquivo() {
        ::setrlimit(RLIMIT_FSIZE, &FAntes);
        std::signal(SIGXFSZ, FSinal);
    }
    TLimiteTamanhoArquivo(const TLimiteTamanhoArquivo&) = delete;
    TLimiteTamanhoArquivo& operator=(const TLimiteTamanhoArquivo&) = delete;

private:
    void (*FSinal)(int);
    rlimit FAntes{};
};
