// The "Wendel" tab: the expansion unit's speaker format, output link, configuration and mutes,
// sent one tick after a change and read back the tick after; the speaker names and trims.
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <array>
#include <cmath>

#include "app/host.h"
#include "mainwindow/main.h"
#include "mainwindow/updating.h"
#include "mainwindow/wpopup.h"
#include "midi/midi7d.h"

namespace korvane {

namespace {
constexpr std::uint8_t kSetupRequest = 0x2D;
constexpr std::uint8_t kSetSettings = 0x2F;
constexpr int kRows = 8;
constexpr int kNameColumn = 1;
constexpr int kTrimColumn = 2;
constexpr int kMuteColumn = 3;
constexpr int kFirstLinkedRow = 4;  // outputs 5 and 6 are rows 4 and 5

struct RowDesign {
    const char* label;
    const char* name;
};
constexpr std::array<RowDesign, kRows> kRowDesign{{
    {"Wendel 1", "Main-9"},
    {"Wendel 2", "Main 10"},
    {"Wendel 3 ", "Main 11"},
    {"Wendel 4", "Main 12"},
    {"Wendel 5", "Main-13"},
    {"Wendel 6", "Main-14"},
    {"Wendel 7", "Main-15"},
    {"Wendel 8", "Main-16"},
}};

// Speaker names by configuration (1 to 3); rows 4 and 5 depend on the link.
struct NameSet {
    std::array<const char*, 4> front;
    std::array<const char*, 2> linked;    // rows 4 and 5 while the link is on
    std::array<const char*, 2> unlinked;  // rows 4 and 5 while it is off
    std::array<const char*, 2> back;
};
constexpr std::array<NameSet, 3> kNames{{
    {{"Wendel-1", "Wendel-2", "Wendel-3", "Wendel-4"}, {"Wendel-5", "Wendel-6"}, {"Wendel-5", "Wendel-6"},
     {"Wendel-7", "Wendel-8"}},
    {{"L Top F", "R Top F", "L Top B", "R Top B"}, {"LBassX", "RBassX"}, {"Ls", "Rs"}, {"L Back", "R Back"}},
    {{"Ls Front", "Rs Front", "L Top", "R Top"}, {"LBassX", "RBassX"}, {"Ls", "Rs"}, {"L Back", "R Back"}},
}};

QTableWidgetItem* cell(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = list->item(row, column);
    if (!item) throw OutOfBoundsException();
    return item;
}

bool muted(QTableWidget* list, int row) { return cell(list, row, kMuteColumn)->checkState() == Qt::Checked; }

// Sets a Mute box from the program (a reply, "RearSW"): only the user's changes schedule a send.
void setMuted(QTableWidget* list, int row, bool on) {
    QTableWidgetItem* item = cell(list, row, kMuteColumn);
    const QSignalBlocker quiet(list);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// A Mute cell is all box: a left click anywhere in it toggles it, not only one on the box. Space
// on the focused cell toggles it as the item view does for any check box.
class MuteCell : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        const QEvent::Type type = event->type();
        // The press is the list's, as in any other cell: it makes the clicked cell current and
        // selects it, so that the keyboard goes on from there.
        if (type == QEvent::MouseButtonPress) return false;
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const Qt::ItemFlags flags = model->flags(index);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()) ||
            !flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
            return false;
        // A double click toggles once: its first click did, and the double click itself is taken.
        if (type == QEvent::MouseButtonDblClick) return true;
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, static_cast<int>(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    }
};

// The number at the start of a text, read as far as it goes ("-1.5dB" gives -1.5, "" gives 0).
double leadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}
}  // namespace

void main::lb_wendel_Open() {
    QTableWidget* list = lb_wendel();
    list->horizontalHeader()->setVisible(true);
    list->setShowGrid(true);
    list->setGridStyle(Qt::DotLine);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed);
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels({QStringLiteral("Wendell"), QStringLiteral("Name"), QStringLiteral("Trim"),
                                     QStringLiteral("Mute")});
    // The four columns share the list's width, so the Mute boxes are in view without scrolling.
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list->setItemDelegateForColumn(kMuteColumn, new MuteCell(list));
    const QSignalBlocker quiet(list);  // filling the list is no change of the user's
    list->setRowCount(0);
    for (const RowDesign& design : kRowDesign) {
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, fixedItem(QString::fromLatin1(design.label)));
        auto* name = new QTableWidgetItem(QString::fromLatin1(design.name));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        list->setItem(row, kNameColumn, name);
        list->setItem(row, kTrimColumn, fixedItem(QStringLiteral("0dB")));
        auto* mute = new QTableWidgetItem;
        mute->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mute->setCheckState(Qt::Unchecked);
        list->setItem(row, kMuteColumn, mute);
    }
}

bool main::lb_wendel_CellClick(int row, int column, int /*x*/, int /*y*/) {
    if (column == kTrimColumn) {
        wendel_row = row;
        const double trim = leadingNumber(cell(lb_wendel(), row, kTrimColumn)->text());
        const int index = static_cast<int>(std::lround(trim * 2 + 8));
        wpopup* chooser = wpopup::instance();
        chooser->dbmenu()->setCurrentIndex(index);
        chooser->move(host().mousePosition());
        chooser->show();
    } else if (column == kMuteColumn) {
        // The list toggles the box itself; the send at the next tick reads the box as it is then.
        wendeldcmd = 2;
    }
    return false;
}

// Every change of a Mute box the user makes, by mouse or keyboard, is sent; the program's own
// settings of the boxes do not come here.
void main::lb_wendel_CellChange(int /*row*/, int column) {
    if (column == kMuteColumn) wendeldcmd = 2;
}

void main::BevelButton3_Action() { midi7d::cmd7d(kSetupRequest); }

void main::kwmono_open1(tqkey* key) {
    switch (key->Index) {
        case 2: key->setcaption(QStringLiteral("Stereo")); break;
        case 5: key->setcaption(QStringLiteral("5.1")); break;
        case 6: key->setcaption(QStringLiteral("7.1")); break;
        case 9: key->setcaption(QStringLiteral("Atmos")); break;
        default: break;
    }
}

void main::kwmono_action(tqkey* key) {
    speakformat = static_cast<std::uint8_t>(key->Index);
    Setwendel();
    wendeldcmd = 2;
}

void main::kwendelsw_open1(tqkey* key) { key->setcaption(QStringLiteral("RearSW")); }

void main::kwendelsw_action(tqkey* key) {
    QTableWidget* list = lb_wendel();
    setMuted(list, kFirstLinkedRow, key->lit);
    setMuted(list, kFirstLinkedRow + 1, key->lit);
    wendeldcmd = 2;
}

void main::krearsw_action(tqkey* /*key*/) {
    eewendel = static_cast<std::uint8_t>((eewendel + 1) & 1);
    wendeldcmd = 2;
}

void main::puwendel_Change() {
    fwendel = static_cast<std::uint8_t>(puwendel()->currentIndex());
    wendeldcmd = 2;
}

void main::Cmd2wendel() {
    if (wendelupdate) return;
    QTableWidget* list = lb_wendel();
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    for (int i = 0; i < 4; ++i) {
        if (!muted(list, i)) low |= static_cast<std::uint8_t>(1u << i);
        if (!muted(list, i + 4)) high |= static_cast<std::uint8_t>(1u << i);
    }
    const std::array<std::uint8_t, 6> payload{eewendel, fwendel, speakformat, low, high, 0x00};
    midi7d::midistring7d(QByteArray(reinterpret_cast<const char*>(payload.data()), payload.size()), kSetSettings);
}

void main::Setwendel() {
    for (int m : {2, 5, 6, 9}) kwmono(m)->setlit(speakformat == m);

    QTableWidget* list = lb_wendel();
    if (eewendel == 1) {
        krearsw()->setcaption(QStringLiteral("Surround Bass Extension"));
        kwendelsw()->setlit(!muted(list, kFirstLinkedRow));
    } else {
        krearsw()->setcaption(QStringLiteral("Normal"));
        kwendelsw()->setlit(false);
    }
    kwendelsw()->setVisible(eewendel == 1);

    // A configuration the pop-up has no row for (4 or more) leaves its selection as it is:
    // selecting no row would store -1 as the configuration and schedule a send of it.
    QComboBox* popup = puwendel();
    if (fwendel < popup->count() && popup->currentIndex() != fwendel) popup->setCurrentIndex(fwendel);

    if (fwendel < 1 || fwendel > kNames.size()) return;
    const NameSet& names = kNames[fwendel - 1];
    const auto& middle = eewendel != 0 ? names.linked : names.unlinked;
    const std::array<const char*, kRows> rows{names.front[0], names.front[1], names.front[2], names.front[3],
                                              middle[0],      middle[1],      names.back[0],  names.back[1]};
    for (int i = 0; i < kRows; ++i) cell(list, i, kNameColumn)->setText(QString::fromLatin1(rows[i]));
}

void main::Updwendelsu(const MemoryBlock& block) {
    UpdatingScope updating(wendelupdate);
    eewendel = block.Byte(4);
    fwendel = block.Byte(5);
    speakformat = block.Byte(6);
    QTableWidget* list = lb_wendel();
    const std::uint8_t low = block.Byte(7);
    const std::uint8_t high = block.Byte(8);
    for (int i = 0; i < 4; ++i) setMuted(list, i, (low & (1u << i)) == 0);
    for (int i = 0; i < 4; ++i) setMuted(list, i + 4, (high & (1u << i)) == 0);
    Setwendel();
}

void main::Dbpopupclose(const QString& text) { cell(lb_wendel(), wendel_row, kTrimColumn)->setText(text); }

}  // namespace korvane
