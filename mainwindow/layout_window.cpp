/*
 * Builds the rows outside the tab pages: the seven-page tab panel, whose page names follow the
 * page numbers the tab builders use, and the window-level Close, Abort and View Comms controls,
 * which name no container.
 */
#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

std::vector<Row> main::tabPanelRows() {
    return {
        {.name = "TabPanel1", .kind = Kind::TabPanel, .left = 12, .top = 0, .width = 589, .height = 448,
         .text = "Connect\nUpdate S/W\nSet IP\nVessa\nWendel\nDelka\nDebug", .selected = 0},
    };
}

std::vector<Row> main::windowLevelRows() {
    // As a Status key, kabort has a black unlit fill until Event_Open sets it red with a white
    // caption.
    Row abortKey = key("kabort", -1, "", 12, 462, 82, 20, KeyGroup::Status);
    abortKey.visible = false;  // shown while a firmware download runs
    return {
        {.name = "kclose", .kind = Kind::PushButton, .left = 514, .top = 461, .width = 80, .height = 20,
         .text = "Close"},
        abortKey,
        {.name = "kview", .kind = Kind::BevelButton, .left = 205, .top = 461, .width = 97, .height = 22,
         .text = "View Comms"},
    };
}

}  // namespace korvane
