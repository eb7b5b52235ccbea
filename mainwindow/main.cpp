#include "mainwindow/main.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

#include "app/menubar1.h"
#include "midi/midiio.h"

namespace korvane {

namespace {
main* single = nullptr;
constexpr int contentWidth = 614;
constexpr int contentHeight = 493;
}  // namespace

main* main::instance() {
    if (!single) single = new main;
    return single;
}
main* main::existing() { return single; }
void main::destroyInstance() {
    main* w = single;
    single = nullptr;
    delete w;
}

main::main()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // Layout: the shared menu bar, then the design values. The content area has a fixed size and
    // the window follows it; there is no close box, no minimise and no zoom box.
    setMenuBar(MenuBar1::instance());
    setWindowTitle(QStringLiteral("Dadozuru4"));
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("content"));
    area->setFixedSize(contentWidth, contentHeight);
    setCentralWidget(area);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();

    // CreateControls: the tab panel first, then each tab's controls, the window-level controls last.
    std::vector<layout::Row> rows = tabPanelRows();
    for (auto part : {connectRows, updateRows, debugRows, setipRows, vessaRows, wendelRows,
                      delkaRows, windowLevelRows}) {
        std::vector<layout::Row> more = part();
        rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                     std::make_move_iterator(more.end()));
    }
    layout::build(area, rows, controls_);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(50);
    timer1_->setSingleShot(false);
    bindHandlers();
    timer1_->start();

    AddMenuHandlers();
}

main::~main() {
    for (const auto& link : menuLinks_) disconnect(link);
    timer1_->stop();
    // No handler may run while the controls are taken down.
    for (const auto& [name, index] : controls_.order())
        if (QWidget* w = controls_.find(name, index)) QObject::disconnect(w, nullptr, this, nullptr);
    // The menu bar belongs to its single instance, which deletes it at exit.
    if (QWidget* bar = menuWidget()) bar->setParent(nullptr);
}

QWidget* main::content() const { return centralWidget(); }

void main::Show() {
    if (!opened_) {
        opened_ = true;
        openControls();
        guarded([this] { Event_Open(); })();
    }
    show();
}

void main::onClick(QAbstractButton* button, void (main::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
}

void main::onToggle(QAbstractButton* box, void (main::*handler)()) {
    connect(box, &QAbstractButton::toggled, this, guarded([this, handler] { (this->*handler)(); }));
}

void main::onKey(tqkey* key, void (main::*onAction)(tqkey*), void (main::*onOpen1)(tqkey*)) {
    if (onAction)
        connect(key, &tqkey::action, this,
                [this, onAction](tqkey* k) { guarded([this, onAction, k] { (this->*onAction)(k); })(); });
    if (onOpen1)
        connect(key, &tqkey::open1, this,
                [this, onOpen1](tqkey* k) { guarded([this, onOpen1, k] { (this->*onOpen1)(k); })(); });
}

void main::onMenu(const char* item, bool (main::*handler)()) {
    if (QAction* action = MenuBar1::instance()->item(QString::fromLatin1(item)))
        menuLinks_.push_back(connect(action, &QAction::triggered, this,
                                     guarded([this, handler] { (this->*handler)(); })));
}

void main::bindHandlers() {
    connect(timer1_, &QTimer::timeout, this, guarded([this] { Timer1_Action(); }));
    // Window level.
    onClick(kclose(), &main::kclose_Action);
    onKey(kabort(), &main::kabort_action, nullptr);
    onClick(kview(), &main::kview_Action);
    // Connect.
    onKey(showmidi(), &main::showmidi_action, &main::showmidi_open1);
    onClick(kreadeprom(), &main::kreadeprom_Action);
    // Update S/W.
    onClick(kenabsw(), &main::kenabsw_Action);
    onClick(kfile(), &main::kfile_Action);
    onClick(KReset(), &main::KReset_Action);
    onClick(kstart(), &main::kstart_Action);
    onClick(kfactory(), &main::kfactory_Action);
    // Debug.
    connect(dbugaddr(), &QLineEdit::textChanged, this, guarded([this] { dbugaddr_TextChange(); }));
    connect(dbuglen(), &QComboBox::currentIndexChanged, this, guarded([this] { dbuglen_Change(); }));
    // Set IP.
    onClick(kreadip(), &main::kreadip_Action);
    onClick(ksetip(), &main::ksetip_Action);
    // Vessa.
    onClick(kreadvessa(), &main::kreadvessa_Action);
    onToggle(cbNoLFE(), &main::cbNoLFE_Action);
    onToggle(cbnocenter(), &main::cbnocenter_Action);
    onToggle(cbnorear(), &main::cbnorear_Action);
    onToggle(cb2x71(), &main::cb2x71_Action);
    for (int i = 0; i <= 6; ++i) onKey(led(i), &main::led_action, &main::led_open1);
    for (int i = 0; i <= 7; ++i) onKey(led2(i), nullptr, &main::led2_open1);
    // Wendel.
    connect(lb_wendel(), &QTableWidget::cellClicked, this, [this](int row, int column) {
        guarded([this, row, column] { lb_wendel_CellClick(row, column, 0, 0); })();
    });
    connect(lb_wendel(), &QTableWidget::cellChanged, this, [this](int row, int column) {
        guarded([this, row, column] { lb_wendel_CellChange(row, column); })();
    });
    onClick(BevelButton3(), &main::BevelButton3_Action);
    for (int format : {2, 5, 6, 9}) onKey(kwmono(format), &main::kwmono_action, &main::kwmono_open1);
    onKey(kwendelsw(), &main::kwendelsw_action, &main::kwendelsw_open1);
    onKey(krearsw(), &main::krearsw_action, nullptr);
    connect(puwendel(), &QComboBox::currentIndexChanged, this, guarded([this] { puwendel_Change(); }));
    // Delka.
    onToggle(cbcue3(), &main::cbcue3_Action);
    onToggle(cbmain14(), &main::cbmain14_Action);
    onClick(kreadvessa1(), &main::kreadvessa1_Action);
}

void main::AddMenuHandlers() {
    onMenu("FileAbort", &main::_FileAbort_Action);
    onMenu("FileLoad", &main::_FileLoad_Action);
    onMenu("FileSave", &main::_FileSave_Action);
}

// Every key reads its font and raises open1, and the speaker list fills itself, before the
// window's own Open runs.
void main::openControls() {
    for (const auto& [name, index] : controls_.order())
        if (auto* key = qobject_cast<tqkey*>(controls_.find(name, index)))
            guarded([key] { key->Open(); })();
    guarded([this] { lb_wendel_Open(); })();
}

void main::Event_Open() {
    // One width right of where a new window goes: the main screen's top left, not the desktop's
    // origin (0,0), which lies on whichever monitor is leftmost and need not be the main one.
    move(mainScreenArea().topLeft() + QPoint(width(), 0));
    fitOnScreen();
    midiio::instance()->show();
    show();
    midiio::instance()->hide();
    kabort()->offcolor = QColor(0xFF, 0x00, 0x00);
    kabort()->TextOffColor = QColor(0xFF, 0xFF, 0xFF);
    kabort()->setcaption(QStringLiteral("Abort"));
    midiio::instance()->Midiok();
}

// The free area of the main screen (the primary monitor), where the window opens.
QRect main::mainScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Moves the window just far enough that it lies within the main screen's free area, frame
// included as far as the platform has reported it; a window larger than the area keeps its top
// left on it.
void main::fitOnScreen() {
    const QRect area = mainScreenArea();
    const QRect frame = frameGeometry();
    const auto fit = [](int at, int first, int last) { return std::max(first, std::min(at, last)); };
    const QPoint to(fit(frame.x(), area.x(), area.x() + area.width() - frame.width()),
                    fit(frame.y(), area.y(), area.y() + area.height() - frame.height()));
    if (to != pos()) move(to);
}

// An X11 window manager frames the window only once it is shown, so Open could not count the
// frame; the first move that reports one fits the window again. Later moves are the user's.
void main::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!framed_ && frameGeometry() != geometry()) {
        framed_ = true;
        fitOnScreen();
    }
}

// The window has no close box, but the desktop can still ask it to close. Such a request is the
// "Close" button: it quits while "Close" can be pressed, and a download, which disables "Close",
// cannot be cut off by it. The window itself never goes before the program ends.
void main::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (kclose()->isEnabled()) guarded([this] { kclose_Action(); })();
}

bool main::_FileAbort_Action() {
    Abort();
    return true;
}
bool main::_FileLoad_Action() {
    Fileload();
    return true;
}
bool main::_FileSave_Action() {
    Filesave();
    return true;
}

}  // namespace korvane
