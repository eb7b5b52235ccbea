#pragma once
// The program's drawn key: a filled rounded rectangle with a centred caption, lit and unlit
// colours. A press raises action and never changes the lit state itself.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace korvane {

class tqkey : public QWidget {
    Q_OBJECT
public:
    explicit tqkey(QWidget* parent = nullptr);
    // Control-array member: Index is the member's number.
    tqkey(int index, QWidget* parent);

    QColor litcolor{0x00, 0xFF, 0x40};
    QColor offcolor{0xD0, 0xD0, 0xD0};
    bool lit = false;
    QString caption;
    QString Textfont = QStringLiteral("tahoma");
    QColor TextLitcolor{0, 0, 0};
    QColor TextOffColor{0, 0, 0};
    int textsize = 12;
    bool Bold = true;
    bool underline = false;
    bool Italic = false;
    int rad = 6;
    int Index = -1;

    // Open handling: font from the configuration, size and corners from the height, then open1.
    void Open();
    void redraw();
    void setcaption(const QString& text);
    void setlit(bool state);
    void setcolor(const QString& name);
    void setheight(int h);
    void settextsize(int n);
    void Toglit();

    // The picture last drawn (what the key shows), at the screen's device pixel ratio.
    const QImage& picture() const { return picture_; }

signals:
    void action(korvane::tqkey* key);
    void open1(korvane::tqkey* key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Draws the whole key into a new picture; false when no picture can be made (no area).
    bool render();

    QImage picture_;
};

}  // namespace korvane
