/*
 * Builds the Debug tab's rows on page 6: an address field, a length menu from Off to 4 with Off
 * selected, and a "$" label just left of the address field.
 */
#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

std::vector<Row> main::debugRows() {
    const QString tab = page(6);
    return {
        {.name = "dbugaddr", .kind = Kind::TextField, .container = tab, .left = 69, .top = 71,
         .width = 65, .height = 22},
        {.name = "dbuglen", .kind = Kind::PopupMenu, .container = tab, .left = 147, .top = 70,
         .width = 59, .height = 20, .text = "Off\n1\n2\n3\n4", .selected = 0},
        label("Label4", tab, 46, 71, 14, 20, "$"),
    };
}

}  // namespace korvane
