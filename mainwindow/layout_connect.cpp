/*
 * Lists the Connect tab's controls, on page 0 of the tab panel, as layout rows: a midi port status
 * key, a revision group holding two labels and the Read button, and a hidden progress wheel. Each
 * group box row comes before the rows that name it as container.
 */
#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

std::vector<Row> main::connectRows() {
    const QString tab = page(0);
    // Both revision labels are transparent, so they clip nothing made before them where they
    // overlap it.
    return {
        {.name = "ProgressWheel1", .index = 1, .kind = Kind::ProgressWheel, .container = tab,
         .left = 291, .top = 378, .width = 18, .height = 20, .visible = false},
        {.name = "GroupBox1", .kind = Kind::GroupBox, .container = tab, .left = 21, .top = 27,
         .width = 562, .height = 72, .text = "Midi Port"},
        key("showmidi", -1, "GroupBox1", 34, 56, 536, 25, KeyGroup::Status),
        {.name = "GroupBox5", .kind = Kind::GroupBox, .container = tab, .left = 21, .top = 259,
         .width = 405, .height = 113, .text = "S/W Revision"},
        label("corerev", "GroupBox5", 43, 307, 266, 16, "?.?", Qt::AlignLeft, false, true),
        label("mainrev", "GroupBox5", 43, 285, 266, 16, "?.?", Qt::AlignLeft, false, true),
        {.name = "kreadeprom", .kind = Kind::PushButton, .container = "GroupBox5", .left = 315,
         .top = 325, .width = 71, .height = 34, .text = "Read"},
    };
}

}  // namespace korvane
