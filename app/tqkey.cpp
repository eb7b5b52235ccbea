#include "app/tqkey.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "app/config.h"

namespace korvane {

namespace {

// The captions are laid out for Tahoma, which Debian does not install: in a wider family "Stereo"
// no longer fits its key. The wine fonts carry a Tahoma with the same widths; it is added for this
// program where the system has none.
void provideTahoma() {
    static const bool provided = [] {
        if (!QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
            for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        return true;
    }();
    static_cast<void>(provided);
}

}  // namespace

tqkey::tqkey(QWidget* parent) : QWidget(parent) {}

tqkey::tqkey(int index, QWidget* parent) : QWidget(parent), Index(index) {}

void tqkey::Open() {
    Textfont = config::getfont(QStringLiteral("basefont"));
    if (QString::compare(Textfont, QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0) provideTahoma();
    setheight(height());
    emit open1(this);
}

bool tqkey::render() {
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0) return false;

    // Drawn at the screen's own density, so that a key is as sharp as the controls beside it;
    // the drawing below stays in the key's own pixels. A key moved to a screen of another density
    // is drawn anew by the paint that follows.
    const qreal dpr = devicePixelRatioF();
    QImage picture(qCeil(W * dpr), qCeil(H * dpr), QImage::Format_ARGB32);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);

    // The corner values are the arc's full width and height; Qt takes the radii.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? litcolor : offcolor);
    if (rad > 0)
        p.drawRoundedRect(QRectF(1, 1, W - 1, H - 1), rad / 2.0, rad / 2.0);
    else
        p.drawRect(QRectF(1, 1, W - 1, H - 1));

    if (!caption.isEmpty()) {
        QFont font(Textfont);
        // The sizes are meant as pixels (a point is a pixel on the screens the key was drawn for),
        // so that a caption of four sevenths of the height fits on any display.
        font.setPixelSize(std::max(1, textsize));
        font.setBold(Bold);
        font.setUnderline(underline);
        font.setItalic(Italic);
        p.setFont(font);
        p.setPen(lit ? TextLitcolor : TextOffColor);
        const int y = static_cast<int>(H / 2.0 + textsize / 2.0) - H / 8;
        const int x = static_cast<int>(W / 2.0 - p.fontMetrics().horizontalAdvance(caption) / 2.0);
        p.drawText(QPoint(x, y), caption);
    }

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    if (H <= 12) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRect(0, 0, W - 1, H - 1);
    } else {
        p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 3, 3);
    }
    p.end();

    picture_ = std::move(picture);
    return true;
}

void tqkey::redraw() {
    if (render()) update();
}

void tqkey::setcaption(const QString& text) {
    if (QString::compare(text, caption, Qt::CaseInsensitive) == 0) return;
    caption = text;
    redraw();
}

void tqkey::setlit(bool state) {
    if (state == lit) return;
    lit = state;
    redraw();
}

void tqkey::setcolor(const QString& name) {
    if (QString::compare(name, QStringLiteral("red"), Qt::CaseInsensitive) == 0) {
        litcolor = QColor(0xFF, 0x00, 0x00);
        TextLitcolor = QColor(0xFF, 0xFF, 0xFF);
    } else if (QString::compare(name, QStringLiteral("lime"), Qt::CaseInsensitive) == 0) {
        litcolor = QColor(0x00, 0xFF, 0x00);
        TextLitcolor = QColor(0x00, 0x00, 0x00);
    } else {
        litcolor = QColor(0xC5, 0xFF, 0xC5);
        TextLitcolor = QColor(0x00, 0x00, 0x00);
    }
    redraw();
}

void tqkey::setheight(int h) {
    resize(width(), h);
    settextsize((height() * 4) / 7);
    if (h < 12) rad = 0;
}

void tqkey::settextsize(int n) {
    textsize = n;
    redraw();
}

void tqkey::Toglit() {
    lit = !lit;
    redraw();
}

void tqkey::paintEvent(QPaintEvent*) {
    render();
    QPainter(this).drawImage(0, 0, picture_);
}

void tqkey::mousePressEvent(QMouseEvent* event) {
    emit action(this);
    event->accept();
}

}  // namespace korvane
