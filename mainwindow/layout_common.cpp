#include "mainwindow/layout_common.h"

#include <QLabel>

#include "app/tqkey.h"

namespace korvane::mainlayout {

QString page(int n) { return QStringLiteral("TabPanel1/") + QString::number(n); }

layout::Row key(const QString& name, int index, const QString& container, int left, int top,
                 int width, int height, KeyGroup group) {
    layout::Row s{.name = name, .index = index, .kind = layout::Kind::Key, .container = container,
                   .left = left, .top = top, .width = width, .height = height};
    s.make = [index](QWidget* parent) -> QWidget* {
        return index >= 0 ? new tqkey(index, parent) : new tqkey(parent);
    };
    s.apply = [group](QWidget* w) {
        auto* k = static_cast<tqkey*>(w);
        k->litcolor = QColor(0x80, 0xFF, 0x80);
        if (group == KeyGroup::Status) k->offcolor = QColor(0x00, 0x00, 0x00);
        k->caption = QStringLiteral("Caption");
        k->Textfont = QStringLiteral("System");
        k->textsize = 0;
        k->Bold = true;
        k->rad = 6;
    };
    return s;
}

layout::Row label(const QString& name, const QString& container, int left, int top, int width,
                   int height, const QString& text, Qt::Alignment align, bool bold, bool transparent) {
    layout::Row s{.name = name, .kind = layout::Kind::Label, .container = container, .left = left,
                   .top = top, .width = width, .height = height, .text = text};
    s.apply = [align, bold, transparent](QWidget* w) {
        auto* l = static_cast<QLabel*>(w);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setWordWrap(false);
        // An opaque label paints its own background, so a later label hides what lies beneath it.
        l->setAutoFillBackground(!transparent);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
    };
    return s;
}

QString crLines(std::initializer_list<const char*> lines) {
    QStringList parts;
    for (const char* line : lines) parts << QString::fromUtf8(line);
    return parts.join(QLatin1Char('\r'));
}

}  // namespace korvane::mainlayout
