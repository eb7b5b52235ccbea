#include "mainwindow/wpopup.h"

#include <QKeyEvent>
#include <QPointer>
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

// The chooser's controls, in creation order, in its own coordinates.
std::vector<layout::Row> controlRows() {
    using layout::Kind;
    return {
        {.name = "dbmenu", .kind = Kind::PopupMenu, .left = 8, .top = 14, .width = 137, .height = 20},
        {.name = "kok", .kind = Kind::PushButton, .left = 86, .top = 53, .width = 59, .height = 20,
         .text = "Assign", .apply = plainButton},
        {.name = "kcancel", .kind = Kind::PushButton, .left = 8, .top = 53, .width = 66, .height = 20,
         .text = "Cancel", .apply = plainButton},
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

// Owned by the main window, which it blocks while open: the window manager minimises and restores
// the two together, so the main window is never left in sight, blocked, with the chooser hidden.
// Being owned also takes it down with the main window. The move before each show keeps it at the
// mouse pointer rather than centred on its owner.
wpopup::wpopup() : QDialog(main::instance()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Trim O/P"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    layout::build(this, controlRows(), controls_);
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
