#include "midi/midiio.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <limits>
#include <vector>

#include "app/errors.h"
#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "midi/midiports.h"
#include "midi/midisr.h"
#include "midi/miditimer.h"

namespace korvane {

// ---- midiio ----

namespace {

midiio* single = nullptr;

constexpr QSize kDesignSize{756, 438};
constexpr int kListMargin = 12;  // the monitor lists keep the window's width less this

using layout::Kind;
using layout::Row;

Row list(const char* name, const char* heading, int left, int top, int width, int height) {
    const QString h = QString::fromLatin1(heading);
    return {.name = name, .kind = Kind::Listbox, .left = left, .top = top, .width = width, .height = height,
            .text = h, .make = [h](QWidget* parent) { return new MonitorList(h, parent); }};
}

// The window's controls, in creation order, in window coordinates.
std::vector<Row> controlTable() {
    return {
        {.name = "GroupBox1", .kind = Kind::GroupBox, .left = 5, .top = 0, .width = 320, .height = 59,
         .text = "Midi Input"},
        {.name = "midiin1", .kind = Kind::Chooser, .container = "GroupBox1", .left = 10, .top = 27, .width = 310,
         .height = 20, .make = [](QWidget* parent) -> QWidget* { return new midiin(parent); }},
        {.name = "GroupBox2", .kind = Kind::GroupBox, .left = 333, .top = 0, .width = 320, .height = 59,
         .text = "Midi Output"},
        {.name = "midiout1", .kind = Kind::Chooser, .container = "GroupBox2", .left = 338, .top = 27, .width = 310,
         .height = 19, .make = [](QWidget* parent) -> QWidget* { return new midiout(parent); }},
        {.name = "krefresk", .kind = Kind::PushButton, .left = 282, .top = 60, .width = 95, .height = 20,
         .text = "Refresh"},
        {.name = "khide", .kind = Kind::PushButton, .left = 670, .top = 393, .width = 80, .height = 20, .text = "Hide"},
        list("eListin", "Input Events", 5, 88, 581, 124),
        list("eListout", "Output Events", 5, 224, 745, 141),
        {.name = "kclear", .kind = Kind::PushButton, .left = 591, .top = 393, .width = 65, .height = 20,
         .text = "Clear"},
        {.name = "GroupBox7", .kind = Kind::GroupBox, .left = 5, .top = 374, .width = 572, .height = 44,
         .text = "Test Midi TX String"},
        // The test message may be as long as a user cares to type (a line edit stops at 32,767).
        {.name = "midistring", .kind = Kind::TextField, .container = "GroupBox7", .left = 15, .top = 392,
         .width = 436, .height = 22,
         .apply = [](QWidget* w) { static_cast<QLineEdit*>(w)->setMaxLength(std::numeric_limits<int>::max()); }},
        {.name = "sendmidi", .kind = Kind::PushButton, .container = "GroupBox7", .left = 474, .top = 394,
         .width = 80, .height = 18, .text = "Send"},
        {.name = "GroupBox8", .kind = Kind::GroupBox, .left = 664, .top = 0, .width = 86, .height = 59,
         .text = "Ack Count"},
        {.name = "ackcount", .kind = Kind::Label, .container = "GroupBox8", .left = 684, .top = 27, .width = 46,
         .height = 20, .text = "0",
         .apply = [](QWidget* w) { static_cast<QLabel*>(w)->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }},
        list("eListblk", "Input Blocks", 591, 88, 159, 124),
        {.name = "cback", .kind = Kind::CheckBox, .left = 664, .top = 63, .width = 86, .height = 20,
         .text = "Show Ack"},
    };
}

// A test token read as hexadecimal: digits up to the first other character; none reads as 0.
// Only the low 8 bits are sent, so a longer token keeps its last two digits.
std::uint8_t hexToken(QStringView token) {
    std::uint32_t value = 0;
    for (const QChar c : token) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (digit < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

midiio* midiio::instance() {
    if (!single) {
        single = new midiio;
        single->openControls();
    }
    return single;
}

midiio* midiio::existing() { return single; }

void midiio::destroyInstance() {
    midiio* w = single;
    if (!w) return;
    w->timer_->setMode(0);
    w->midiin1()->Event_Close();
    w->midiout1()->Event_Close();
    w->Event_Close();
    single = nullptr;
    delete w;
}

midiio::midiio() : QWidget(nullptr) {
    setWindowTitle(QStringLiteral("Select Midi Input and Output Ports"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    layout::build(this, controlTable(), controls_);
    timer_ = new miditimer(this);
    timer_->setObjectName(QStringLiteral("miditimer1"));
    timer_->setMode(0);
    bindHandlers();
}

midiio::~midiio() = default;

void midiio::bindHandlers() {
    connect(midiin1(), &midiin::threadkill, this, guarded([this] { midiin1_threadkill(); }));
    connect(midiin1(), &midiin::threadrun, this, guarded([this] { midiin1_threadrun(); }));
    connect(midiin1(), &midiin::change1, this, guarded([this] { midiin1_change1(); }));
    connect(midiout1(), &midiout::change1, this, guarded([this] { midiout1_change1(); }));
    connect(midiin1(), &QComboBox::currentIndexChanged, midiin1(), guarded([this] { midiin1()->Event_Change(); }));
    connect(midiout1(), &QComboBox::currentIndexChanged, midiout1(),
            guarded([this] { midiout1()->Event_Change(); }));
    connect(krefresk(), &QPushButton::clicked, this, guarded([this] { krefresk_Action(); }));
    connect(khide(), &QPushButton::clicked, this, guarded([this] { khide_Action(); }));
    connect(kclear(), &QPushButton::clicked, this, guarded([this] { kclear_Action(); }));
    connect(sendmidi(), &QPushButton::clicked, this, guarded([this] { sendmidi_Action(); }));
    connect(timer_, &miditimer::newdata, this, [this](miditimer*, const MemoryBlock& block) {
        guarded([this, &block] { miditimer1_newdata(block); })();
    });
}

void midiio::openControls() {
    midiin1()->Event_Open();
    midiout1()->Event_Open();
}

QGroupBox* midiio::GroupBox1() const { return controls_.get<QGroupBox>(QStringLiteral("GroupBox1")); }
midiin* midiio::midiin1() const { return controls_.get<midiin>(QStringLiteral("midiin1")); }
QGroupBox* midiio::GroupBox2() const { return controls_.get<QGroupBox>(QStringLiteral("GroupBox2")); }
midiout* midiio::midiout1() const { return controls_.get<midiout>(QStringLiteral("midiout1")); }
QPushButton* midiio::krefresk() const { return controls_.get<QPushButton>(QStringLiteral("krefresk")); }
QPushButton* midiio::khide() const { return controls_.get<QPushButton>(QStringLiteral("khide")); }
MonitorList* midiio::eListin() const { return controls_.get<MonitorList>(QStringLiteral("eListin")); }
MonitorList* midiio::eListout() const { return controls_.get<MonitorList>(QStringLiteral("eListout")); }
QPushButton* midiio::kclear() const { return controls_.get<QPushButton>(QStringLiteral("kclear")); }
QGroupBox* midiio::GroupBox7() const { return controls_.get<QGroupBox>(QStringLiteral("GroupBox7")); }
QLineEdit* midiio::midistring() const { return controls_.get<QLineEdit>(QStringLiteral("midistring")); }
QPushButton* midiio::sendmidi() const { return controls_.get<QPushButton>(QStringLiteral("sendmidi")); }
QGroupBox* midiio::GroupBox8() const { return controls_.get<QGroupBox>(QStringLiteral("GroupBox8")); }
QLabel* midiio::ackcount() const { return controls_.get<QLabel>(QStringLiteral("ackcount")); }
miditimer* midiio::miditimer1() const { return timer_; }
MonitorList* midiio::eListblk() const { return controls_.get<MonitorList>(QStringLiteral("eListblk")); }
QCheckBox* midiio::cback() const { return controls_.get<QCheckBox>(QStringLiteral("cback")); }

// ---- handlers ----

void midiio::midiin1_threadkill() { timer_->setMode(0); }
void midiio::midiin1_threadrun() { timer_->setMode(2); }
void midiio::midiin1_change1() { Midiok(); }
void midiio::midiout1_change1() { Midiok(); }
void midiio::krefresk_Action() { Refreshmidi(); }

void midiio::khide_Action() {
    Midiok();
    setvisible(false);
}

void midiio::kclear_Action() {
    eListin()->clear();
    eListout()->clear();
}

void midiio::sendmidi_Action() {
    const QString t = midistring()->text();
    if (t.isEmpty()) return;
    // One pass over the text by position: cutting the head off at each blank would copy the rest
    // of the text once per token. Each separator ends a token, so two in a row give an empty token
    // (00); one at the very end ends the last token and starts none. A paste keeps its line breaks
    // and tabs, which the field draws as blanks, so they part bytes as blanks do; CR LF is one.
    const QStringView text(t);
    const qsizetype n = text.size();
    std::vector<std::uint8_t> bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') continue;
        bytes.push_back(hexToken(text.sliced(start, i - start)));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) bytes.push_back(hexToken(text.sliced(start)));
    instance()->outlong(MemoryBlock(std::move(bytes)));
}

void midiio::miditimer1_newdata(const MemoryBlock& block) {
    Showpacket(block);
    midisr::parsemidimb3(block);
}

void midiio::Event_Resized() {
    eListin()->resize(width() - kListMargin, eListin()->height());
    eListout()->resize(width() - kListMargin, eListout()->height());
}

void midiio::Event_Close() {}

void midiio::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first showing at the design size is no resize: the lists keep their design widths.
    if (!event->oldSize().isValid() && event->size() == kDesignSize) return;
    guarded([this] { Event_Resized(); })();
}

// The desktop's close request is "Hide": the user's closing is recorded in `fvisible`, so that the
// status key and "View Comms" open the window again at their next press.
void midiio::closeEvent(QCloseEvent* event) {
    event->ignore();
    guarded([this] { khide_Action(); })();
}

// ---- methods ----

void midiio::list(const MemoryBlock& block) {
    if (fvisible)
        eListout()->insertTop(QStringLiteral("Output: Long Data ") +
                              tqsr::mb2hex(block, static_cast<std::int32_t>(block.Size())));
}

void midiio::outlong(const MemoryBlock& block) {
    list(block);
    midiout1()->outlong(block);
}

int midiio::send(const MemoryBlock& block) {
    list(block);
    return midiout1()->write(block);
}

void midiio::setvisible(bool b) {
    fvisible = b;
    if (!b) {
        hide();
        return;
    }
    // Opened by the user, the window comes back as a normal window in front, whatever the desktop
    // left it as (minimised, or hidden while minimised).
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// A minimised window is not in sight: the press that finds it so brings it back.
void midiio::togvisible() { setvisible(!fvisible || isMinimized()); }

void midiio::incack() {
    if (cback()->isChecked()) eListout()->insertTop(QStringLiteral("ack"));
    ++ackcnt;
    ackcount()->setText(QString::number(ackcnt));
}

void midiio::Midiok() { main::instance()->setmidiok(midiin1()->portopen && midiout1()->portopen); }

void midiio::Refreshmidi() {
    PortMidiKit().ReInitialize();
    midiin1()->Refresh();
    midiout1()->Refresh();
    Midiok();
}

void midiio::Showpacket(const MemoryBlock& block) {
    if (!fvisible) return;
    if (block.Byte(0) == 0xF0) eListblk()->clear();
    eListblk()->append(tqsr::mb2hex(block, 4));
}

}  // namespace korvane
