/*
 * Builds the Set IP tab's rows on page 2: address and mask group boxes, each holding a disabled
 * text field prefilled with a dotted address, Read and Set buttons with Set starting disabled, and
 * a notes group. Both address fields share one apply step, addressField, which runs on the created
 * widget to centre its text and enlarge its font.
 */
#include <QLineEdit>

#include "mainwindow/layout_common.h"
#include "mainwindow/main.h"

namespace korvane {

using layout::Kind;
using layout::Row;
using namespace mainlayout;

namespace {
// The address and mask fields: centred, in a larger text than the other controls. The size is
// 14 pixels, as the layout's other measures are, so that "000.000.000.000" fits the field.
void addressField(QWidget* w) {
    // The cast relies on a TextField row being made as a QLineEdit, which both rows using this
    // step are.
    auto* field = static_cast<QLineEdit*>(w);
    field->setAlignment(Qt::AlignCenter);
    QFont f = field->font();
    // A pixel size, not a point size, so the text is measured in the same units as the field's 164
    // by 26 box.
    f.setPixelSize(14);
    field->setFont(f);
}
}  // namespace

std::vector<Row> main::setipRows() {
    const QString tab = page(2);
    return {
        {.name = "GroupBox9", .kind = Kind::GroupBox, .container = tab, .left = 21, .top = 278,
         .width = 486, .height = 160, .text = "Notes"},
        {.name = "TextArea3", .kind = Kind::TextArea, .container = "GroupBox9", .left = 29,
         .top = 300, .width = 462, .height = 129,
         .text = crLines({
             "IP Address",
             "Read first, If you cannot read the IP Address then read and write of the IP Address is not enabled in the unit.",
             "IP Mask",
             "On later units you can also set the IP Mask, if you cannot edit the ip mask then it is fixed at 255.255.255.000.",
             "",
         })},
        {.name = "GroupBox10", .kind = Kind::GroupBox, .container = tab, .left = 42, .top = 60,
         .width = 203, .height = 91, .text = "IP Address"},
        {.name = "ipaddr", .kind = Kind::TextField, .container = "GroupBox10", .left = 63, .top = 103,
         .width = 164, .height = 26, .text = "000.000.000.000", .enabled = false,
         .apply = addressField},
        {.name = "kreadip", .kind = Kind::PushButton, .container = tab, .left = 124, .top = 199,
         .width = 80, .height = 44, .text = "Read"},
        {.name = "ksetip", .kind = Kind::PushButton, .container = tab, .left = 325, .top = 198,
         .width = 80, .height = 45, .text = "Set", .enabled = false},
        {.name = "gb_mask", .kind = Kind::GroupBox, .container = tab, .left = 268, .top = 60,
         .width = 203, .height = 91, .text = "IP Mask"},
        {.name = "ipmask", .kind = Kind::TextField, .container = "gb_mask", .left = 287, .top = 103,
         .width = 164, .height = 26, .text = "255.255.255.000", .enabled = false,
         .apply = addressField},
    };
}

}  // namespace korvane
