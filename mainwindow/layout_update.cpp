/*
 * Builds the Update S/W tab's rows on page 1: the Update Firmware group with Enable, File, Start,
 * Reset and Factory reset buttons, the file list, the byte count labels, the progress bar, the
 * instructions and the program details field. Of the five buttons only Enable starts enabled. The
 * download handlers in firmware.cpp then enable and disable the others as the update goes on.
 */
#include <QProgressBar>

#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

namespace {
// The 0 to 100 range is only a starting state: takeImageLength in firmware.cpp sets the maximum to
// the image length when a file is taken, so during a download the bar counts bytes.
void percentBar(QWidget* w) {
    auto* bar = static_cast<QProgressBar*>(w);
    bar->setRange(0, 100);
    // The bar starts at 0 and hidden; kstart_Action shows it, and endDownload hides it again at
    // the end or on abort.
    bar->setValue(0);
}
}  // namespace

std::vector<Row> main::updateRows() {
    const QString tab = page(1);
    return {
        {.name = "dlbox", .kind = Kind::GroupBox, .container = tab, .left = 22, .top = 239,
         .width = 570, .height = 144, .text = "Update Firmware"},
        {.name = "kenabsw", .kind = Kind::PushButton, .container = "dlbox", .left = 29, .top = 260,
         .width = 60, .height = 18, .text = "Enable"},
        {.name = "kfile", .kind = Kind::PushButton, .container = "dlbox", .left = 103, .top = 260,
         .width = 60, .height = 18, .text = "File", .enabled = false},
        {.name = "KReset", .kind = Kind::PushButton, .container = "dlbox", .left = 519, .top = 260,
         .width = 60, .height = 18, .text = "Reset", .enabled = false},
        {.name = "kstart", .kind = Kind::PushButton, .container = "dlbox", .left = 178, .top = 260,
         .width = 60, .height = 18, .text = "Start", .enabled = false},
        {.name = "desc", .kind = Kind::Listbox, .container = "dlbox", .left = 33, .top = 283,
         .width = 546, .height = 43},
        label("Label1", "dlbox", 29, 333, 95, 20, "Byte Count", Qt::AlignRight),
        label("DCount", "dlbox", 327, 333, 98, 20, "0", Qt::AlignRight, true),
        {.name = "pbar", .kind = Kind::ProgressBar, .container = "dlbox", .left = 30, .top = 356,
         .width = 554, .height = 20, .visible = false, .apply = percentBar},
        // Created after DCount, so it lies above the part of DCount that it overlaps.
        label("lcount", "dlbox", 388, 333, 191, 20, "0", Qt::AlignLeft, true),
        {.name = "kfactory", .kind = Kind::PushButton, .container = "dlbox", .left = 302, .top = 260,
         .width = 119, .height = 18, .text = "Factory reset", .enabled = false},
        {.name = "TextArea2", .kind = Kind::TextArea, .container = tab, .left = 22, .top = 43,
         .width = 484, .height = 185,
         .text = crLines({
             "1) Click Enable - The connected device will switch to software udate (Check the display or LED's)",
             "",
             "2) Click File - Then select the firmware file ????.bin (unzip if necessary)",
             "",
             "3) Click Start - You should then see the byte count and staus bar increasing.",
             "",
             "4) When \"Finished\" is displayed click on [Reset] to restart the unit.",
             "",
             "5) For Major upgrades you should then Click on Factory Defaults to reset all functions. ",
             "",
             "In case of problems:",
             "Click [Abort], then [Reset] and try again, ",
             "",
             "if this does not work",
             "1) Close Korvane and disconnect unit",
             "2) Reconnect unit in Recovery Mode (Check Product Manual for Details)",
             "3) Start Korvane and download fimeware ",
         })},
        {.name = "GroupBox11", .kind = Kind::GroupBox, .container = tab, .left = 22, .top = 392,
         .width = 484, .height = 44, .text = "Program Details"},
        {.name = "tdetails", .kind = Kind::TextField, .container = "GroupBox11", .left = 29,
         .top = 409, .width = 464, .height = 22},
    };
}

}  // namespace korvane
