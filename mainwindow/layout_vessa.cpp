/*
 * Builds the Vessa tab's rows on page 3: a read button, an Options group of four check boxes, a
 * GPIO Test group with seven output keys and eight input keys, a Listen Back group of three radio
 * buttons, and the notes. Keys take their column from two position tables indexed by member
 * number, so a key's place depends only on its index and not on where it stands in the list.
 */
#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

namespace {
// The GPIO keys: output row `led` 0 to 6, input row `led2` 0 to 7, all 22 x 22.
constexpr int ledLeft[] = {316, 346, 380, 414, 448, 482, 516};
// The input row has eight keys to the output row's seven, and its first column is one pixel left
// of the output row's.
constexpr int led2Left[] = {315, 346, 380, 414, 448, 482, 516, 550};
// Outputs sit at y 318 and inputs 55 pixels lower at y 373. The tables are indexed without a
// check, so i must lie in 0 to 6 here and in 0 to 7 for inputKey. For example, outputKey(3) gives
// led member 3 at x 414.
Row outputKey(int i) { return key("led", i, "gbgptest", ledLeft[i], 318, 22, 22, KeyGroup::Switch); }
Row inputKey(int i) { return key("led2", i, "gbgptest", led2Left[i], 373, 22, 22, KeyGroup::Switch); }
}  // namespace

// bindHandlers looks up led 0 to 6 and led2 0 to 7, so each of those members needs a row here. The
// list gives each of them exactly once, in mixed order.
std::vector<Row> main::vessaRows() {
    const QString tab = page(3);
    return {
        {.name = "kreadvessa", .kind = Kind::BevelButton, .container = tab, .left = 35, .top = 50,
         .width = 111, .height = 40, .text = "Read Vessa"},
        {.name = "GroupBox12", .kind = Kind::GroupBox, .container = tab, .left = 35, .top = 99,
         .width = 175, .height = 142, .text = "Options"},
        {.name = "cbNoLFE", .kind = Kind::CheckBox, .container = "GroupBox12", .left = 50, .top = 132,
         .width = 100, .height = 20, .text = "No LFE"},
        {.name = "cbnocenter", .kind = Kind::CheckBox, .container = "GroupBox12", .left = 49,
         .top = 156, .width = 100, .height = 20, .text = "No Center"},
        {.name = "cbnorear", .kind = Kind::CheckBox, .container = "GroupBox12", .left = 49, .top = 183,
         .width = 136, .height = 20, .text = "No Rear Speakers"},
        {.name = "cb2x71", .kind = Kind::CheckBox, .container = "GroupBox12", .left = 50, .top = 212,
         .width = 136, .height = 20, .text = "Two 7.1 Inputs"},
        {.name = "gbgptest", .kind = Kind::GroupBox, .container = tab, .left = 302, .top = 269,
         .width = 286, .height = 139, .text = "GPIO Test"},
        outputKey(1), outputKey(3), outputKey(4), outputKey(5), outputKey(6),
        inputKey(7), inputKey(6), inputKey(5), inputKey(4), inputKey(3), inputKey(2), inputKey(1), inputKey(0),
        label("Label9", "gbgptest", 312, 289, 100, 20, "GP Outputs"),
        label("Label10", "gbgptest", 313, 347, 100, 20, "GP Inputs"),
        outputKey(2), outputKey(0),
        {.name = "gblisten", .kind = Kind::GroupBox, .container = tab, .left = 35, .top = 271,
         .width = 117, .height = 142, .text = "Listen Back"},
        // Three one-member arrays; lying in one group box they form one exclusive group.
        {.name = "RadioButton1", .index = 2, .kind = Kind::RadioButton, .container = "gblisten",
         .left = 52, .top = 364, .width = 59, .height = 20, .text = "Back"},
        {.name = "RadioButton2", .index = 1, .kind = Kind::RadioButton, .container = "gblisten",
         .left = 52, .top = 332, .width = 65, .height = 20, .text = "Side"},
        {.name = "RadioButton3", .index = 0, .kind = Kind::RadioButton, .container = "gblisten",
         .left = 52, .top = 300, .width = 59, .height = 20, .text = "Front"},
        {.name = "TextArea4", .kind = Kind::TextArea, .container = tab, .left = 233, .top = 50,
         .width = 361, .height = 190,
         .text = crLines({
             "Connect to Vessa via USB",
             "The three hardware options should be set to suit your installation and can only be set in Vessa using this program.",
             "",
             "No LFE - Add the LFE Input to L+R O/Ps",
             "No Center- Add the Center input to L+R O/Ps",
             "No Rear Speakers - Add Lb to Ls and Rb to Rs",
             "Two 7.1 Inputs - Alt In can be 7.1 by replacing Cue3 input with Alt Lb Rb.",
         })},
    };
}

}  // namespace korvane
