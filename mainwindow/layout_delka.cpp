/*
 * Builds the Delka tab's rows on page 5: an Options group with two check boxes, a notes text area
 * and a read button. The notes are joined by crLines with carriage returns between them, and the
 * trailing empty entry leaves a final carriage return after the last note.
 */
#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

std::vector<Row> main::delkaRows() {
    const QString tab = page(5);
    // The read button is named kreadvessa1, and that is the name bindHandlers uses to reach it.
    return {
        {.name = "GroupBox17", .kind = Kind::GroupBox, .container = tab, .left = 18, .top = 44,
         .width = 175, .height = 142, .text = "Options"},
        {.name = "cbcue3", .kind = Kind::CheckBox, .container = "GroupBox17", .left = 33, .top = 77,
         .width = 146, .height = 20, .text = "T/Bx+Listen2"},
        {.name = "cbmain14", .kind = Kind::CheckBox, .container = "GroupBox17", .left = 32, .top = 101,
         .width = 147, .height = 20, .text = "Main 14 Chan"},
        {.name = "TextArea5", .kind = Kind::TextArea, .container = tab, .left = 32, .top = 219,
         .width = 550, .height = 190,
         .text = crLines({
             "Connect to Delka via USB",
             "The two hardware options should be set to suit your installation using linksin the Delka and configured using using this program.",
             "",
             "T/Bx+ Listen2 - replaces Cue 3 input",
             "Main 14 Chan - Replaces one stereo input and Alt output",
             "",
         })},
        {.name = "kreadvessa1", .kind = Kind::BevelButton, .container = tab, .left = 397, .top = 57,
         .width = 111, .height = 40, .text = "Read Delka"},
    };
}

}  // namespace korvane
