#pragma once
// An on-screen touch keyboard: its keys never take the focus and type into the
// window's focused control as real key strokes, so a mouse or a finger can fill a
// field. Layouts "Standard" (letters, digits, Shift, Space, Enter) and "NumPad".
#include <QString>
#include <QWidget>

class QGridLayout;

class TTecladoToque : public QWidget {
    Q_OBJECT
public:
    explicit TTecladoToque(QWidget* parent = nullptr);

    QString Layout() const { return FLayout; }
    // An unknown name keeps the current layout.
    void set_Layout(const QString& pLayout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TTecla {
        const char* nome;   // object name suffix and caption for function keys
        int key;            // Qt key code; 0 for a character key
        const char* texto;  // the character typed (lower case), empty for function keys
        int colunas;        // width in quarter keys
    };
    void Montar();
    void Posicionar();
    void Pressionar(const TTecla& pTecla);
    void AtualizarLegendas();

    QString FLayout;
    bool FShift = false;
    QWidget* FTeclas = nullptr;
};
