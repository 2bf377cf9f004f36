#include "uTecladoToque.h"

#include "uTEntrada.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

namespace {

using Linha = std::vector<std::tuple<const char*, int, const char*, int>>;

// name, key (-1 for a gap), character, width in quarter keys; rows of 60 quarters
const std::vector<Linha>& Standard() {
    static const std::vector<Linha> linhas = {
        {{"1", 0, "1", 4}, {"2", 0, "2", 4}, {"3", 0, "3", 4}, {"4", 0, "4", 4}, {"5", 0, "5", 4}, {"6", 0, "6", 4},
         {"7", 0, "7", 4}, {"8", 0, "8", 4}, {"9", 0, "9", 4}, {"0", 0, "0", 4}, {"-", 0, "-", 4}, {"=", 0, "=", 4},
         {"Bksp", Qt::Key_Backspace, "", 12}},
        {{"Tab", Qt::Key_Tab, "", 6}, {"q", 0, "q", 4}, {"w", 0, "w", 4}, {"e", 0, "e", 4}, {"r", 0, "r", 4},
         {"t", 0, "t", 4}, {"y", 0, "y", 4}, {"u", 0, "u", 4}, {"i", 0, "i", 4}, {"o", 0, "o", 4}, {"p", 0, "p", 4},
         {"@", 0, "@", 4}, {"/", 0, "/", 4}, {"\\", 0, "\\", 6}},
        {{"Del", Qt::Key_Delete, "", 7}, {"a", 0, "a", 4}, {"s", 0, "s", 4}, {"d", 0, "d", 4}, {"f", 0, "f", 4},
         {"g", 0, "g", 4}, {"h", 0, "h", 4}, {"j", 0, "j", 4}, {"k", 0, "k", 4}, {"l", 0, "l", 4},
         {"ç", 0, "ç", 4}, {";", 0, ";", 4}, {"Enter", Qt::Key_Return, "", 9}},
        {{"Shift", Qt::Key_Shift, "", 8}, {"z", 0, "z", 4}, {"x", 0, "x", 4}, {"c", 0, "c", 4}, {"v", 0, "v", 4},
         {"b", 0, "b", 4}, {"n", 0, "n", 4}, {"m", 0, "m", 4}, {",", 0, ",", 4}, {".", 0, ".", 4},
         {"Left", Qt::Key_Left, "", 4}, {"Right", Qt::Key_Right, "", 4}, {"Home", Qt::Key_Home, "", 4},
         {"End", Qt::Key_End, "", 4}},
        {{"", -1, "", 10}, {"Space", Qt::Key_Space, " ", 40}},
    };
    return linhas;
}

const std::vector<Linha>& NumPad() {
    static const std::vector<Linha> linhas = {
        {{"7", 0, "7", 4}, {"8", 0, "8", 4}, {"9", 0, "9", 4}, {"Bksp", Qt::Key_Backspace, "", 4}},
        {{"4", 0, "4", 4}, {"5", 0, "5", 4}, {"6", 0, "6", 4}, {",", 0, ",", 4}},
        {{"1", 0, "1", 4}, {"2", 0, "2", 4}, {"3", 0, "3", 4}, {".", 0, ".", 4}},
        {{"0", 0, "0", 12}, {"Enter", Qt::Key_Return, "", 4}},
    };
    return linhas;
}

QString Legenda(const char* nome, const char* texto, bool shift) {
    if (*texto == 0) {
        static const std::pair<const char*, const char*> kSimbolos[] = {
            {"Bksp", "⌫"}, {"Left", "←"}, {"Right", "→"}, {"Home", "⇤"}, {"End", "⇥"},
            {"Shift", "⇧ Shift"}, {"Enter", "Enter ↵"}, {"Space", " "}};
        for (const auto& [n, s] : kSimbolos)
            if (qstrcmp(n, nome) == 0) return QString::fromUtf8(s);
        return QString::fromUtf8(nome);
    }
    const QString t = QString::fromUtf8(texto);
    return shift ? t.toUpper() : t;
}

} // namespace

TTecladoToque::TTecladoToque(QWidget* parent) : QWidget(parent), FLayout(QString::fromLatin1(kLayoutStandard)) {
    setObjectName(QStringLiteral("teclado"));
    setFocusPolicy(Qt::NoFocus);
    Montar();
}

void TTecladoToque::set_Layout(const QString& pLayout) {
    if (pLayout.compare(QLatin1String(kLayoutStandard), Qt::CaseInsensitive) != 0 &&
        pLayout.compare(QLatin1String(kLayoutNumPad), Qt::CaseInsensitive) != 0)
        return;
    FLayout = pLayout.compare(QLatin1String(kLayoutNumPad), Qt::CaseInsensitive) == 0 ? QString::fromLatin1(kLayoutNumPad)
                                                                                       : QString::fromLatin1(kLayoutStandard);
    FShift = false;
    Montar();
}

void TTecladoToque::Montar() {
    delete FTeclas;
    FTeclas = new QWidget(this);
    FTeclas->setObjectName(QStringLiteral("teclas"));
    auto* grade = new QGridLayout(FTeclas);
    grade->setContentsMargins(6, 6, 6, 6);
    grade->setSpacing(3);
    const bool numPad = FLayout == QLatin1String(kLayoutNumPad);
    const std::vector<Linha>& linhas = numPad ? NumPad() : Standard();
    int linha = 0;
    for (const Linha& l : linhas) {
        int coluna = 0;
        for (const auto& [nome, key, texto, colunas] : l) {
            if (key < 0) {   // a gap
                coluna += colunas;
                continue;
            }
            auto* botao = new QToolButton(FTeclas);
            botao->setObjectName(QStringLiteral("tecla_") + QString::fromUtf8(nome));
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setText(Legenda(nome, texto, FShift));
            // widths follow the key sizes of the layout, not the captions
            botao->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
            QFont f = botao->font();
            // digits large on the pad; words (Enter, Shift, …) at the standard size
            f.setPixelSize(numPad && *texto ? 22 : 15);
            f.setBold(true);
            botao->setFont(f);
            const TTecla tecla{nome, key, texto, colunas};
            connect(botao, &QToolButton::clicked, this, [this, tecla] { Pressionar(tecla); });
            grade->addWidget(botao, linha, coluna, 1, colunas);
            coluna += colunas;
        }
        ++linha;
    }
    // the numeric pad keeps square keys in the middle; the standard layout fills the width
    for (int c = 0; c < grade->columnCount(); ++c) grade->setColumnStretch(c, 1);
    Posicionar();
    FTeclas->show();
}

void TTecladoToque::Posicionar() {
    if (FLayout == QLatin1String(kLayoutNumPad)) {
        const int largura = qMin(width(), 300);
        FTeclas->setGeometry((width() - largura) / 2, 0, largura, height());
    } else {
        FTeclas->setGeometry(rect());
    }
}

void TTecladoToque::resizeEvent(QResizeEvent*) { Posicionar(); }

void TTecladoToque::Pressionar(const TTecla& pTecla) {
    if (pTecla.key == Qt::Key_Shift) {
        FShift = !FShift;
        AtualizarLegendas();
        return;
    }
    QWidget* alvo = window()->focusWidget();
    if (!alvo) alvo = window();
    QString texto = QString::fromUtf8(pTecla.texto);
    int key = pTecla.key;
    if (key == 0) {
        if (FShift) texto = texto.toUpper();
        key = texto.toUpper().at(0).unicode();
    }
    if (key == Qt::Key_Return) texto = QStringLiteral("\r");
    if (key == Qt::Key_Backspace) texto = QStringLiteral("\b");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &press);
    // the press may have closed the window and moved the focus
    if (QWidget* atual = window()->focusWidget(); atual == alvo) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, texto);
        QApplication::sendEvent(alvo, &release);
    }
    if (FShift && pTecla.key == 0) {
        FShift = false;
        AtualizarLegendas();
    }
}

void TTecladoToque::AtualizarLegendas() {
    for (const Linha& l : FLayout == QLatin1String(kLayoutNumPad) ? NumPad() : Standard())
        for (const auto& [nome, key, texto, colunas] : l)
            if (auto* b = FTeclas->findChild<QToolButton*>(QStringLiteral("tecla_") + QString::fromUtf8(nome)))
                b->setText(Legenda(nome, texto, FShift));
}

void TTecladoToque::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient degrade(0, 0, 0, height());
    degrade.setColorAt(0, QColor(128, 128, 128));   // grey
    degrade.setColorAt(1, QColor(192, 192, 192));   // silver
    p.fillRect(rect(), degrade);
}
