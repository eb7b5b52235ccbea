#include "mainwindow/wpopup.h"

#include <QKeyEvent>
#include <QPointer>
#include <QRect>
#include <QResizeEvent>

#include "app/errors.h"
#include "mainwindow/main.h"

namespace korvane {

namespace {
// Cleared by Qt when the close box destroys the chooser, so the next use builds a new one.
QPointer<wpopup> single;

constexpr int kTrimRows = 17;      // -4dB to 4dB in half-dB steps
constexpr int kButtonRight = 12;   // "Assign" keeps this distance to the right edge
constexpr int kButtonBottom = 11;  // both buttons keep this distance to the bottom edge

void plainButton(QWidget* w) {
    auto* b = static_cast<QPushButton*>(w);
    b->setAutoDefault(false);
    b->setDefault(false);
}

layout::Row control(const QString& name, layout::Kind kind, QRect place, const QString& text = {}) {
    layout::Row s;
    s.name = name;
    s.kind = kind;
    s.left = place.left();
    s.top = place.top();
    s.width = place.width();
    s.height = place.height();
    s.text = text;
    if (kind == layout::Kind::PushButton) s.apply = plainButton;
    return s;
}

std::vector<layout::Row> specs() {
    using layout::Kind;
    return {
        control(QStringLiteral("dbmenu"), Kind::PopupMenu, QRect(8, 14, 137, 20)),
        control(QStringLiteral("kok"), Kind::PushButton, QRect(86, 53, 59, 20), QStringLiteral("Assign")),
        control(QStringLiteral("kcancel"), Kind::PushButton, QRect(8, 53, 66, 20), QStringLiteral("Cancel")),
    };
}

// Row i holds (i - 8) / 2 in its shortest decimal form: "-4dB", "-0.5dB", "0dB", "2.5dB".
QString trimText(int i) { return QString::number((i - 8) / 2.0) + QStringLiteral("dB"); }
}  // namespace

wpopup* wpopup::instance() {
    if (!single) single = new wpopup;
    return single;
}

wpopup* wpopup::existing() { return single; }

void wpopup::destroyInstance() { delete single.data(); }

wpopup::wpopup() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Trim O/P"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    layout::build(this, specs(), controls_);
    resize(157, 84);
    dbmenu_Open();
    connect(kok(), &QPushButton::clicked, this, guarded([this] { kok_Action(); }));
    connect(kcancel(), &QPushButton::clicked, this, guarded([this] { kcancel_Action(); }));
}

void wpopup::dbmenu_Open() {
    for (int i = 0; i < kTrimRows; ++i) dbmenu()->addItem(trimText(i));
}

void wpopup::kok_Action() {
    main::instance()->Dbpopupclose(dbmenu()->currentText());
    hide();
}

void wpopup::kcancel_Action() { hide(); }

void wpopup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!controls_.find(QStringLiteral("kok"))) return;  // still being built
    const int top = height() - kButtonBottom - kok()->height();
    kok()->move(width() - kButtonRight - kok()->width(), top);
    kcancel()->move(kcancel()->x(), top);
}

void wpopup::keyPressEvent(QKeyEvent* event) {
    // Neither button is the default or the cancel button: Return and Escape press nothing.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace korvane
