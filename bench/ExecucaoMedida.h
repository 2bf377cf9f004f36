#pragma once
// Runs a program as a benchmark's reference or subject: wall time, CPU time and peak
// resident memory of the child, optionally feeding its standard input (credentials
// travel there rather than on a command line).
#include <QElapsedTimer>

#include <algorithm>

#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct Execucao {
    double segundos = 0;
    double cpu = 0;  // user + system seconds
    long picoKiB = 0;
    int codigo = -1;
};

// Runs a program, optionally feeding its standard input and sending its standard output
// to a file; times it and reads its peak memory.
inline Execucao Rodar(const std::vector<std::string>& argv, const std::string& entrada = std::string(),
                      const std::string& saida = std::string()) {
    int canal[2];
    if (::pipe(canal) != 0) return {};
    QElapsedTimer relogio;
    relogio.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(canal[0], 0);
        ::close(canal[0]);
        ::close(canal[1]);
        if (!saida.empty()) {
            const int f = ::open(saida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (f >= 0) ::dup2(f, 1);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(canal[0]);
    if (!entrada.empty()) (void)!::write(canal[1], entrada.data(), entrada.size());
    ::close(canal[1]);
    int status = 0;
    rusage uso{};
    ::wait4(pid, &status, 0, &uso);
    Execucao e;
    e.segundos = relogio.nsecsElapsed() / 1e9;
    e.picoKiB = uso.ru_maxrss;
    e.cpu = uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return e;
}

inline double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
