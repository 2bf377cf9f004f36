#pragma once
// The local FTP service of the tests (scripts/services/ftp.sh env): its settings,
// files placed in its served root, and the server side of a session cut as in a crash.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace teste {

struct ServidorFTP {
    QString Host, Usuario, Senha, Raiz;
    int Porta = 0;

    static ServidorFTP Local() {
        ServidorFTP s;
        s.Host = qEnvironmentVariable("QEL_FTP_HOST");
        s.Porta = qEnvironmentVariableIntValue("QEL_FTP_PORT");
        s.Usuario = qEnvironmentVariable("QEL_FTP_USER");
        s.Raiz = qEnvironmentVariable("QEL_FTP_ROOT");
        QFile senha(qEnvironmentVariable("QEL_FTP_PASSWORD_FILE"));
        if (senha.open(QIODevice::ReadOnly)) s.Senha = QString::fromUtf8(senha.readAll().trimmed());
        return s;
    }
    bool Configurado() const { return !Host.isEmpty() && Porta > 0 && !Senha.isEmpty() && QDir(Raiz).exists(); }

    // A folder of the served root of this process's own, made anew (readable by the server).
    QString PastaPropria(const QString& pNome) const {
        const QString relativa = QStringLiteral("t%1-%2").arg(QCoreApplication::applicationPid()).arg(pNome);
        QDir(Raiz + u'/' + relativa).removeRecursively();
        QDir().mkpath(Raiz + u'/' + relativa);
        return relativa;
    }
    void Colocar(const QString& pCaminho, const QByteArray& pDados) const {
        const QString c = Raiz + u'/' + pCaminho;
        QDir().mkpath(QFileInfo(c).absolutePath());
        QFile f(c);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pDados) != pDados.size())
            ADD_FAILURE() << "cannot write " << c.toStdString();
    }
    // The service's large file under another name of the served root (a hard link).
    bool LigarGrande(const QString& pCaminho) const {
        const QString c = Raiz + u'/' + pCaminho;
        QFile::remove(c);
        return ::link(QFile::encodeName(Raiz + QStringLiteral("/pub/grande.bin")).constData(),
                      QFile::encodeName(c).constData()) == 0;
    }
    qint64 TamanhoGrande() const { return QFileInfo(Raiz + QStringLiteral("/pub/grande.bin")).size(); }

    // Kills the server's processes that have this served file open, with their
    // children: the session's control and data connections drop as in a crash.
    // Returns how many processes were killed.
    int CortarSessao(const QString& pCaminho) const {
        const QString alvo = QFileInfo(Raiz + u'/' + pCaminho).absoluteFilePath();
        QList<pid_t> pids;
        const QStringList processos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& p : processos) {
            bool numero = false;
            const pid_t pid = p.toInt(&numero);
            if (!numero || pid == QCoreApplication::applicationPid()) continue;
            const QString fds = QStringLiteral("/proc/") + p + QStringLiteral("/fd");
            for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (QFile::symLinkTarget(fds + u'/' + fd) == alvo) {
                    pids << pid;
                    break;
                }
        }
        QList<pid_t> todos = pids;
        for (const QString& p : processos) {  // the children of each (the privileged helper)
            QFile stat(QStringLiteral("/proc/") + p + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray s = stat.readAll();
            const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
            if (campos.size() > 1 && pids.contains(static_cast<pid_t>(campos[1].toInt()))) todos << p.toInt();
        }
        for (const pid_t pid : todos) ::kill(pid, SIGKILL);
        return static_cast<int>(todos.size());
    }
};

#define REQUER_FTP(s)                                                                                      \
    do {                                                                                                   \
        if (!(s).Configurado())                                                                            \
            FAIL() << "local FTP service not configured: run scripts/services/ftp.sh start and eval its env"; \
    } while (0)

} // namespace teste
