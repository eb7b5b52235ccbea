#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

namespace {
// The speaker list: four columns under a heading row, one row selected at a time; its columns
// and rows are set up when it opens.
QWidget* speakerList(QWidget* parent) {
    auto* list = new QTableWidget(0, 4, parent);
    list->verticalHeader()->setVisible(false);
    list->horizontalHeader()->setVisible(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows as high as their text or a Mute box needs, so that the eight rows and the heading all
    // show in the list's height without scrolling.
    const int text = list->fontMetrics().height();
    const int box = list->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, list);
    QHeaderView* rows = list->verticalHeader();
    rows->setMinimumSectionSize(std::max(text, box) + 2);
    rows->setDefaultSectionSize(std::max(text, box) + 2);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    return list;
}
// The speaker-format keys: the member index is the format code it selects.
Row formatKey(int format, int left, int top) {
    return key("kwmono", format, "GroupBox14", left, top, 70, 35, KeyGroup::Switch);
}
}  // namespace

std::vector<Row> main::wendelRows() {
    const QString tab = page(4);
    return {
        {.name = "GroupBox13", .kind = Kind::GroupBox, .container = tab, .left = 25, .top = 50,
         .width = 362, .height = 203, .text = "Speaker Names"},
        {.name = "lb_wendel", .kind = Kind::Listbox, .container = "GroupBox13", .left = 36, .top = 83,
         .width = 341, .height = 157, .make = speakerList},
        {.name = "BevelButton3", .kind = Kind::BevelButton, .container = tab, .left = 421, .top = 50,
         .width = 103, .height = 40, .text = "Read Wendel"},
        {.name = "GroupBox14", .kind = Kind::GroupBox, .container = tab, .left = 397, .top = 154,
         .width = 167, .height = 157, .text = "Wendel Controls"},
        formatKey(2, 407, 184),
        formatKey(5, 488, 184),
        formatKey(9, 488, 223),
        formatKey(6, 408, 223),
        key("kwendelsw", -1, "GroupBox14", 407, 264, 150, 37, KeyGroup::Switch),
        {.name = "GroupBox16", .kind = Kind::GroupBox, .container = tab, .left = 85, .top = 253,
         .width = 268, .height = 58, .text = "Output 5 and 6 Links"},
        key("krearsw", -1, "GroupBox16", 96, 280, 246, 23, KeyGroup::Switch),
        {.name = "GroupBox15", .kind = Kind::GroupBox, .container = tab, .left = 399, .top = 95,
         .width = 161, .height = 56, .text = "Wendel Config"},
        {.name = "puwendel", .kind = Kind::PopupMenu, .container = "GroupBox15", .left = 411,
         .top = 122, .width = 138, .height = 20,
         .text = "Off\n8 Channel\n5.1/7.1/7.1.4\n5.1/7.1/9.1.2", .selected = 0},
        {.name = "TextArea6", .kind = Kind::TextArea, .container = tab, .left = 25, .top = 323,
         .width = 566, .height = 105,
         .text = crLines({
             "Connect directly to  Wendel, you can read the current settings and save new settings. O/P 5&6 Links must be set in the WENDEL and in this program",
             "",
             "You can save the Wendel settings to disc for later recall. ",
         })},
    };
}

}  // namespace korvane
