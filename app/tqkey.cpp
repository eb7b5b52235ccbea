#include "app/tqkey.h"

namespace korvane {
tqkey::tqkey(QWidget* parent) : QWidget(parent) {}
tqkey::tqkey(int index, QWidget* parent) : QWidget(parent), Index(index) {}
void tqkey::Open() { emit open1(this); }
void tqkey::redraw() {}
void tqkey::setcaption(const QString& text) { caption = text; }
void tqkey::setlit(bool state) { lit = state; }
void tqkey::setcolor(const QString&) {}
void tqkey::setheight(int) {}
void tqkey::settextsize(int n) { textsize = n; }
void tqkey::Toglit() { lit = !lit; }
void tqkey::paintEvent(QPaintEvent*) {}
void tqkey::mousePressEvent(QMouseEvent*) { emit action(this); }
}  // namespace korvane
