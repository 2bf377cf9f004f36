#include "uAplicacao.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

void ConfigurarAplicacao() {
    QCoreApplication::setApplicationName(QStringLiteral("instalador_sistema"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    // No application display name: the platform would append it to every window title.

    // The windows are laid out for Tahoma. Windows has it; elsewhere Wine's Tahoma
    // (Debian's fonts-wine) has its metrics, and any other font is wider.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
        for (const char* arquivo : {"wine/fonts/tahoma.ttf", "wine/fonts/tahomabd.ttf"}) {
            const QString caminho = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                           QString::fromLatin1(arquivo));
            if (!caminho.isEmpty()) QFontDatabase::addApplicationFont(caminho);
        }
    }

    // Qt's own texts (file dialog, standard buttons) in Brazilian Portuguese, once.
    static QTranslator* traducao = nullptr;
    if (!traducao) {
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            traducao = t;
        } else {
            delete t;
        }
    }
}
