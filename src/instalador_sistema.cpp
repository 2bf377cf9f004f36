// The installer's entry: the wizard window and its message loop.
#include "fmPrincipal.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("instalador_sistema"));
    QApplication::setApplicationDisplayName(QStringLiteral("instalador_sistema"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.0"));
    TfrmPrincipal frmPrincipal;
    frmPrincipal.show();
    return app.exec();
}
