#include "mainwindow/layout_common.h"

#include <QLabel>
#include <QRegion>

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

namespace {

// An opaque label shows the surface it lies on (a group box or a tab page, which styles paint in
// their own shade, not the window's) and hides the controls made before it where it overlaps
// them: those are clipped to what the label leaves free.
void hideBeneath(QWidget* label) {
    const QRect area = label->geometry();
    for (QObject* o : label->parentWidget()->children()) {
        if (o == label) break;  // only the ones made before it lie beneath
        auto* below = qobject_cast<QWidget*>(o);
        if (!below || !below->geometry().intersects(area)) continue;
        QRegion shown = below->mask().isEmpty() ? QRegion(below->rect()) : below->mask();
        shown -= QRegion(area.translated(-below->pos()));
        // An empty mask would show all of a control lying wholly beneath: give it one outside itself.
        below->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
    }
}

}  // namespace

layout::Row label(const QString& name, const QString& container, int left, int top, int width,
                   int height, const QString& text, Qt::Alignment align, bool bold, bool transparent) {
    layout::Row s{.name = name, .kind = layout::Kind::Label, .container = container, .left = left,
                   .top = top, .width = width, .height = height, .text = text};
    s.apply = [align, bold, transparent](QWidget* w) {
        auto* l = static_cast<QLabel*>(w);
        l->setAlignment(align | Qt::AlignVCenter);
        l->setWordWrap(false);
        if (!transparent) hideBeneath(l);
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
