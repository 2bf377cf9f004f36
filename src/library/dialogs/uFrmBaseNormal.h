#pragma once
// The library's base window: white, Tahoma, centred on the screen, closed by Esc and
// freed once closed.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QList>

class QAction;

class TfmBaseNormal : public QDialog {
    Q_OBJECT
public:
    explicit TfmBaseNormal(QWidget* parent = nullptr);

    struct TEstilo {
        QColor Fundo;
        QColor Texto;
        QFont Fonte;
    };
    // The style windows derived from this one use for their grids and lists.
    const TEstilo& EstiloPadrao() const { return FEstiloPadrao; }
    QList<QAction*> actlst;

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    // Centred on the screen when first shown.
    void showEvent(QShowEvent* event) override;

private:
    TEstilo FEstiloPadrao;
    bool FCentrada = false;
};
