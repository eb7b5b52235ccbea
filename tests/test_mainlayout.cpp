// The main window's controls against the layout tables, written out here so that a mistyped
// coordinate, size, text or state in the program's tables shows up as a difference.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <set>

#include "app/menubar1.h"
#include "app/tqkey.h"
#include "support/fixture.h"
#include "support/mainwindow_print.h"
#include "mainwindow/main.h"
#include "midi/midiio.h"

namespace korvane::test {
namespace {

// One control as the layout tables give it. `tab` is the tab page the control lies on (-1 for
// the window-level controls); `text` is nullptr where the text is not the layout's to say
// (keys whose captions their open handlers set, lists filled when they open).
struct Row {
    // Name of the control as the program's control list knows it; for arrays the same name repeats
    // with a different `index`.
    const char* name;
    // Member number within a control array, or -1 for a single control; rows with an index are
    // also checked against the control's "index" property, and rowName shows it in brackets.
    int index;
    // Compared with the control's "kind" property, not its Qt class.
    const char* kind;
    // Empty for the window's content, "TabPanel1/N" for a tab page (then `tab` names the page),
    // otherwise the object name of a group box that must be the control's direct parent.
    const char* container;
    int tab;
    // Position relative to the window's content widget, not to the parent, so a control inside a
    // group box is given in the same frame as the group box itself.
    int left, top, width, height;
    const char* text;
    // Expected isEnabled() right after the window opens.
    bool enabled;
    // Compared with !isHidden() in the first test, so a control on a page that is not current
    // still counts as visible; only controls hidden explicitly, such as kabort, pbar and
    // ProgressWheel1, are off.
    bool visible;
};

// Lets the table's last two columns read as on/off instead of true/false.
constexpr bool on = true, off = false;

// Kept verbatim with CR line breaks, because shownText turns a text area's newlines into CRs
// before comparing.
const char* const textArea2 =
    "1) Click Enable - The connected device will switch to software udate (Check the display or LED's)\r"
    "\r"
    "2) Click File - Then select the firmware file ????.bin (unzip if necessary)\r"
    "\r"
    "3) Click Start - You should then see the byte count and staus bar increasing.\r"
    "\r"
    "4) When \"Finished\" is displayed click on [Reset] to restart the unit.\r"
    "\r"
    "5) For Major upgrades you should then Click on Factory Defaults to reset all functions. \r"
    "\r"
    "In case of problems:\r"
    "Click [Abort], then [Reset] and try again, \r"
    "\r"
    "if this does not work\r"
    "1) Close Korvane and disconnect unit\r"
    "2) Reconnect unit in Recovery Mode (Check Product Manual for Details)\r"
    "3) Start Korvane and download fimeware ";

// Each line ends with a CR, the last one included, so the expected text ends with a CR too.
const char* const textArea3 =
    "IP Address\r"
    "Read first, If you cannot read the IP Address then read and write of the IP Address is not enabled in the unit.\r"
    "IP Mask\r"
    "On later units you can also set the IP Mask, if you cannot edit the ip mask then it is fixed at 255.255.255.000.\r";

// No CR at the end: the last line is compared exactly as written.
const char* const textArea4 =
    "Connect to Vessa via USB\r"
    "The three hardware options should be set to suit your installation and can only be set in Vessa using this program.\r"
    "\r"
    "No LFE - Add the LFE Input to L+R O/Ps\r"
    "No Center- Add the Center input to L+R O/Ps\r"
    "No Rear Speakers - Add Lb to Ls and Rb to Rs\r"
    "Two 7.1 Inputs - Alt In can be 7.1 by replacing Cue3 input with Alt Lb Rb.";

// The double space after "directly to" is part of the expected text.
const char* const textArea6 =
    "Connect directly to  Wendel, you can read the current settings and save new settings. O/P 5&6 Links must be set in the WENDEL and in this program\r"
    "\r"
    "You can save the Wendel settings to disc for later recall. ";

// Ends with a CR, like textArea3.
const char* const textArea5 =
    "Connect to Delka via USB\r"
    "The two hardware options should be set to suit your installation using linksin the Delka and configured using using this program.\r"
    "\r"
    "T/Bx+ Listen2 - replaces Cue 3 input\r"
    "Main 14 Chan - Replaces one stereo input and Alt output\r";

// Grouped by tab page in no order the tests depend on; each (name, index) pair must be unique,
// because the first test counts the distinct pairs against the number of rows.
const Row rows[] = {
    // Window level.
    {"TabPanel1", -1, "TabPanel", "", -1, 12, 0, 589, 448,
     "Connect\nUpdate S/W\nSet IP\nVessa\nWendel\nDelka\nDebug", on, on},
    {"kclose", -1, "PushButton", "", -1, 514, 461, 80, 20, "Close", on, on},
    {"kabort", -1, "tqkey", "", -1, 12, 462, 82, 20, "Abort", on, off},
    {"kview", -1, "BevelButton", "", -1, 205, 461, 97, 22, "View Comms", on, on},
    // Connect.
    {"ProgressWheel1", 1, "ProgressWheel", "TabPanel1/0", 0, 291, 378, 18, 20, nullptr, on, off},
    {"GroupBox1", -1, "GroupBox", "TabPanel1/0", 0, 21, 27, 562, 72, "Midi Port", on, on},
    {"showmidi", -1, "tqkey", "GroupBox1", 0, 34, 56, 536, 25, nullptr, on, on},
    {"GroupBox5", -1, "GroupBox", "TabPanel1/0", 0, 21, 259, 405, 113, "S/W Revision", on, on},
    {"corerev", -1, "Label", "GroupBox5", 0, 43, 307, 266, 16, "?.?", on, on},
    {"mainrev", -1, "Label", "GroupBox5", 0, 43, 285, 266, 16, "?.?", on, on},
    {"kreadeprom", -1, "PushButton", "GroupBox5", 0, 315, 325, 71, 34, "Read", on, on},
    // Update S/W.
    {"dlbox", -1, "GroupBox", "TabPanel1/1", 1, 22, 239, 570, 144, "Update Firmware", on, on},
    {"kenabsw", -1, "PushButton", "dlbox", 1, 29, 260, 60, 18, "Enable", on, on},
    {"kfile", -1, "PushButton", "dlbox", 1, 103, 260, 60, 18, "File", off, on},
    {"KReset", -1, "PushButton", "dlbox", 1, 519, 260, 60, 18, "Reset", off, on},
    {"kstart", -1, "PushButton", "dlbox", 1, 178, 260, 60, 18, "Start", off, on},
    {"desc", -1, "Listbox", "dlbox", 1, 33, 283, 546, 43, "", on, on},
    {"Label1", -1, "Label", "dlbox", 1, 29, 333, 95, 20, "Byte Count", on, on},
    {"DCount", -1, "Label", "dlbox", 1, 327, 333, 98, 20, "0", on, on},
    {"pbar", -1, "ProgressBar", "dlbox", 1, 30, 356, 554, 20, nullptr, on, off},
    {"lcount", -1, "Label", "dlbox", 1, 388, 333, 191, 20, "0", on, on},
    {"kfactory", -1, "PushButton", "dlbox", 1, 302, 260, 119, 18, "Factory reset", off, on},
    {"TextArea2", -1, "TextArea", "TabPanel1/1", 1, 22, 43, 484, 185, textArea2, on, on},
    {"GroupBox11", -1, "GroupBox", "TabPanel1/1", 1, 22, 392, 484, 44, "Program Details", on, on},
    {"tdetails", -1, "TextField", "GroupBox11", 1, 29, 409, 464, 22, "", on, on},
    // Debug.
    {"dbugaddr", -1, "TextField", "TabPanel1/6", 6, 69, 71, 65, 22, "", on, on},
    {"dbuglen", -1, "PopupMenu", "TabPanel1/6", 6, 147, 70, 59, 20, "Off\n1\n2\n3\n4", on, on},
    {"Label4", -1, "Label", "TabPanel1/6", 6, 46, 71, 14, 20, "$", on, on},
    // Set IP.
    {"GroupBox9", -1, "GroupBox", "TabPanel1/2", 2, 21, 278, 486, 160, "Notes", on, on},
    {"TextArea3", -1, "TextArea", "GroupBox9", 2, 29, 300, 462, 129, textArea3, on, on},
    {"GroupBox10", -1, "GroupBox", "TabPanel1/2", 2, 42, 60, 203, 91, "IP Address", on, on},
    {"ipaddr", -1, "TextField", "GroupBox10", 2, 63, 103, 164, 26, "000.000.000.000", off, on},
    {"kreadip", -1, "PushButton", "TabPanel1/2", 2, 124, 199, 80, 44, "Read", on, on},
    {"ksetip", -1, "PushButton", "TabPanel1/2", 2, 325, 198, 80, 45, "Set", off, on},
    {"gb_mask", -1, "GroupBox", "TabPanel1/2", 2, 268, 60, 203, 91, "IP Mask", on, on},
    {"ipmask", -1, "TextField", "gb_mask", 2, 287, 103, 164, 26, "255.255.255.000", off, on},
    // Vessa.
    {"kreadvessa", -1, "BevelButton", "TabPanel1/3", 3, 35, 50, 111, 40, "Read Vessa", on, on},
    {"GroupBox12", -1, "GroupBox", "TabPanel1/3", 3, 35, 99, 175, 142, "Options", on, on},
    {"cbNoLFE", -1, "CheckBox", "GroupBox12", 3, 50, 132, 100, 20, "No LFE", on, on},
    {"cbnocenter", -1, "CheckBox", "GroupBox12", 3, 49, 156, 100, 20, "No Center", on, on},
    {"cbnorear", -1, "CheckBox", "GroupBox12", 3, 49, 183, 136, 20, "No Rear Speakers", on, on},
    {"cb2x71", -1, "CheckBox", "GroupBox12", 3, 50, 212, 136, 20, "Two 7.1 Inputs", on, on},
    {"gbgptest", -1, "GroupBox", "TabPanel1/3", 3, 302, 269, 286, 139, "GPIO Test", on, on},
    {"led", 0, "tqkey", "gbgptest", 3, 316, 318, 22, 22, nullptr, on, on},
    {"led", 1, "tqkey", "gbgptest", 3, 346, 318, 22, 22, nullptr, on, on},
    {"led", 2, "tqkey", "gbgptest", 3, 380, 318, 22, 22, nullptr, on, on},
    {"led", 3, "tqkey", "gbgptest", 3, 414, 318, 22, 22, nullptr, on, on},
    {"led", 4, "tqkey", "gbgptest", 3, 448, 318, 22, 22, nullptr, on, on},
    {"led", 5, "tqkey", "gbgptest", 3, 482, 318, 22, 22, nullptr, on, on},
    {"led", 6, "tqkey", "gbgptest", 3, 516, 318, 22, 22, nullptr, on, on},
    {"led2", 0, "tqkey", "gbgptest", 3, 315, 373, 22, 22, nullptr, on, on},
    {"led2", 1, "tqkey", "gbgptest", 3, 346, 373, 22, 22, nullptr, on, on},
    {"led2", 2, "tqkey", "gbgptest", 3, 380, 373, 22, 22, nullptr, on, on},
    {"led2", 3, "tqkey", "gbgptest", 3, 414, 373, 22, 22, nullptr, on, on},
    {"led2", 4, "tqkey", "gbgptest", 3, 448, 373, 22, 22, nullptr, on, on},
    {"led2", 5, "tqkey", "gbgptest", 3, 482, 373, 22, 22, nullptr, on, on},
    {"led2", 6, "tqkey", "gbgptest", 3, 516, 373, 22, 22, nullptr, on, on},
    {"led2", 7, "tqkey", "gbgptest", 3, 550, 373, 22, 22, nullptr, on, on},
    {"Label9", -1, "Label", "gbgptest", 3, 312, 289, 100, 20, "GP Outputs", on, on},
    {"Label10", -1, "Label", "gbgptest", 3, 313, 347, 100, 20, "GP Inputs", on, on},
    {"gblisten", -1, "GroupBox", "TabPanel1/3", 3, 35, 271, 117, 142, "Listen Back", on, on},
    {"RadioButton1", 2, "RadioButton", "gblisten", 3, 52, 364, 59, 20, "Back", on, on},
    {"RadioButton2", 1, "RadioButton", "gblisten", 3, 52, 332, 65, 20, "Side", on, on},
    {"RadioButton3", 0, "RadioButton", "gblisten", 3, 52, 300, 59, 20, "Front", on, on},
    {"TextArea4", -1, "TextArea", "TabPanel1/3", 3, 233, 50, 361, 190, textArea4, on, on},
    // Wendel.
    {"GroupBox13", -1, "GroupBox", "TabPanel1/4", 4, 25, 50, 362, 203, "Speaker Names", on, on},
    {"lb_wendel", -1, "Listbox", "GroupBox13", 4, 36, 83, 341, 157, nullptr, on, on},
    {"BevelButton3", -1, "BevelButton", "TabPanel1/4", 4, 421, 50, 103, 40, "Read Wendel", on, on},
    {"GroupBox14", -1, "GroupBox", "TabPanel1/4", 4, 397, 154, 167, 157, "Wendel Controls", on, on},
    {"kwmono", 2, "tqkey", "GroupBox14", 4, 407, 184, 70, 35, nullptr, on, on},
    {"kwmono", 5, "tqkey", "GroupBox14", 4, 488, 184, 70, 35, nullptr, on, on},
    {"kwmono", 6, "tqkey", "GroupBox14", 4, 408, 223, 70, 35, nullptr, on, on},
    {"kwmono", 9, "tqkey", "GroupBox14", 4, 488, 223, 70, 35, nullptr, on, on},
    {"kwendelsw", -1, "tqkey", "GroupBox14", 4, 407, 264, 150, 37, nullptr, on, on},
    {"GroupBox16", -1, "GroupBox", "TabPanel1/4", 4, 85, 253, 268, 58, "Output 5 and 6 Links", on, on},
    {"krearsw", -1, "tqkey", "GroupBox16", 4, 96, 280, 246, 23, "Caption", on, on},
    {"GroupBox15", -1, "GroupBox", "TabPanel1/4", 4, 399, 95, 161, 56, "Wendel Config", on, on},
    {"puwendel", -1, "PopupMenu", "GroupBox15", 4, 411, 122, 138, 20,
     "Off\n8 Channel\n5.1/7.1/7.1.4\n5.1/7.1/9.1.2", on, on},
    {"TextArea6", -1, "TextArea", "TabPanel1/4", 4, 25, 323, 566, 105, textArea6, on, on},
    // Delka.
    {"GroupBox17", -1, "GroupBox", "TabPanel1/5", 5, 18, 44, 175, 142, "Options", on, on},
    {"cbcue3", -1, "CheckBox", "GroupBox17", 5, 33, 77, 146, 20, "T/Bx+Listen2", on, on},
    {"cbmain14", -1, "CheckBox", "GroupBox17", 5, 32, 101, 147, 20, "Main 14 Chan", on, on},
    {"TextArea5", -1, "TextArea", "TabPanel1/5", 5, 32, 219, 550, 190, textArea5, on, on},
    {"kreadvessa1", -1, "BevelButton", "TabPanel1/5", 5, 397, 57, 111, 40, "Read Delka", on, on},
};

// Label for a row in failure traces: {"led", 3} gives "led(3)", {"kclose", -1} gives "kclose".
QString rowName(const Row& r) {
    // Any negative index is treated as a single control.
    return r.index < 0 ? QString::fromLatin1(r.name)
                       : QStringLiteral("%1(%2)").arg(QLatin1String(r.name)).arg(r.index);
}

// What a control shows as its text, by kind; multi-line texts with the CRs the tables keep.
QString shownText(QWidget* w) {
    // Tab titles joined with newlines, matching TabPanel1's row, which lists the seven titles in
    // tab order.
    if (auto* t = qobject_cast<QTabWidget*>(w)) {
        QStringList titles;
        for (int i = 0; i < t->count(); ++i) titles << t->tabText(i);
        return titles.join(QLatin1Char('\n'));
    }
    // Menu items joined with newlines in their order, as in dbuglen's "Off\n1\n2\n3\n4".
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
        return items.join(QLatin1Char('\n'));
    }
    // Group boxes are checked before labels and buttons, since a group box's text is its title.
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    // QPlainTextEdit reports line breaks as '\n'; turning them into '\r' lets the tables keep
    // their CR texts unchanged.
    if (auto* a = qobject_cast<QPlainTextEdit*>(w))
        return a->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (auto* k = qobject_cast<tqkey*>(w)) return k->caption;
    // A list with no items gives an empty string, which is what desc's row expects.
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        return items.join(QLatin1Char('\n'));
    }
    // Any other kind gives this marker, so a row with a text for a control that has none fails
    // visibly instead of matching an empty text.
    return QStringLiteral("<no text>");
}

// AppFixture with a helper that brings a tab page forward before its controls are measured or
// painted.
class MainLayout : public AppFixture {
protected:
    // Used before reading positions, visibility or pixels of controls on one page.
    void selectTab(int tab) {
        window().TabPanel1()->setCurrentIndex(tab);
        // Posted events are delivered first, then the rest, so the page switch, its show events
        // and any repaint it queued have all run before the caller looks.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
};

// Walks every row, finds its control, and checks name, kind, parent, place, size, text and state;
// then checks that the window built no control the tables do not list.
TEST_F(MainLayout, EveryControlStandsWhereTheTablesPutItWithItsTextAndState) {
    start();
    main& w = window();
    ASSERT_TRUE(w.isVisible());

    // Collects each (name, index) pair seen; a duplicated row would make this set smaller than the
    // table.
    std::set<std::pair<QString, int>> listed;
    for (const Row& r : rows) {
        SCOPED_TRACE(rowName(r).toStdString());
        listed.emplace(QString::fromLatin1(r.name), r.index);
        // find takes the name and member index; -1 looks up a single control.
        QWidget* c = w.controls().find(QString::fromLatin1(r.name), r.index);
        // ASSERT stops this row at once, because every later check needs the control.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->objectName(), QString::fromLatin1(r.name));
        EXPECT_EQ(c->property("kind").toString(), QString::fromLatin1(r.kind));
        if (r.index >= 0) {
            EXPECT_EQ(c->property("index").toInt(), r.index);
        }

        const QString container = QString::fromLatin1(r.container);
        if (container.isEmpty()) {
            EXPECT_EQ(c->parentWidget(), w.content());
        } else if (container.startsWith(QLatin1String("TabPanel1/"))) {
            EXPECT_EQ(c->parentWidget(), w.TabPanel1()->widget(r.tab));
        } else {
            ASSERT_NE(c->parentWidget(), nullptr);
            EXPECT_EQ(c->parentWidget()->objectName(), container);
            // The parent must be the named group box, and its kind must be GroupBox, not just any
            // widget of that name.
            EXPECT_EQ(c->parentWidget()->property("kind").toString(), QStringLiteral("GroupBox"));
        }

        // The position is read with the control's page current; window-level rows (tab -1) leave
        // the current page as it is.
        if (r.tab >= 0) selectTab(r.tab);
        // Measured from the control's top-left corner to the content widget, e.g. kclose must map
        // to (514, 461).
        EXPECT_EQ(c->mapTo(w.content(), QPoint(0, 0)), QPoint(r.left, r.top));
        EXPECT_EQ(c->size(), QSize(r.width, r.height));
        // Rows with a null text skip this: their captions or items are set when the controls open.
        if (r.text) {
            EXPECT_EQ(shownText(c), QString::fromUtf8(r.text));
        }
        EXPECT_EQ(c->isEnabled(), r.enabled);
        EXPECT_EQ(!c->isHidden(), r.visible);
        // Checkboxes and radio buttons all start unchecked; plain buttons are not checkable and
        // are skipped.
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && b->isCheckable()) {
            EXPECT_FALSE(b->isChecked());
        }
    }
    // Nothing else was built.
    EXPECT_EQ(listed.size(), std::size(rows));
    // The other direction: every control the window lists must appear in the tables.
    for (const auto& [name, index] : w.controls().order())
        EXPECT_TRUE(listed.count({name, index})) << name.toStdString() << " " << index;
    // Equal sizes with the check above mean the window's list holds neither extra nor duplicate
    // entries.
    EXPECT_EQ(w.controls().order().size(), std::size(rows));
}

// Tab 0 is current after opening; then, page by page, each row's rectangle from the tables must
// lie inside its page.
TEST_F(MainLayout, TheWindowShowsConnectFirstAndEveryTabPageKeepsItsControlsInside) {
    start();
    main& w = window();
    EXPECT_EQ(w.TabPanel1()->currentIndex(), 0);
    for (int tab = 0; tab < w.TabPanel1()->count(); ++tab) {
        selectTab(tab);
        QWidget* page = w.TabPanel1()->widget(tab);
        // The page's rectangle in the content widget's coordinates, the same frame the rows use.
        const QRect pageRect(page->mapTo(w.content(), QPoint(0, 0)), page->size());
        for (const Row& r : rows) {
            if (r.tab != tab) continue;
            SCOPED_TRACE(rowName(r).toStdString());
            // Compares the table's rectangle, not the control's actual geometry, so a table entry
            // that spills off its page fails here even if the first test agrees with it.
            EXPECT_TRUE(pageRect.contains(QRect(r.left, r.top, r.width, r.height)));
            // With its page current, a control is on screen exactly when its row says visible.
            EXPECT_EQ(w.controls().find(QString::fromLatin1(r.name), r.index)->isVisible(), r.visible);
        }
    }
}

// Alignment, font and wrap of labels and fields, the stacking of lcount over DCount, and the
// starting values of the bar, lists, menus and timer.
TEST_F(MainLayout, LabelsFieldsListsAndMenusCarryTheirDesignDetails) {
    start();
    main& w = window();
    struct LabelLook {
        QLabel* label;
        Qt::Alignment align;
        bool bold;
    };
    for (const LabelLook& l : {LabelLook{w.corerev(), Qt::AlignLeft, false},
                               LabelLook{w.mainrev(), Qt::AlignLeft, false},
                               LabelLook{w.Label1(), Qt::AlignRight, false},
                               LabelLook{w.DCount(), Qt::AlignRight, true},
                               LabelLook{w.lcount(), Qt::AlignLeft, true},
                               LabelLook{w.Label4(), Qt::AlignLeft, false},
                               LabelLook{w.Label9(), Qt::AlignLeft, false},
                               LabelLook{w.Label10(), Qt::AlignLeft, false}}) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        // Only the horizontal part is compared; the vertical alignment is not part of these rows.
        EXPECT_EQ(l.label->alignment() & Qt::AlignHorizontal_Mask, l.align);
        EXPECT_EQ(l.label->font().bold(), l.bold);
        EXPECT_FALSE(l.label->wordWrap());
    }
    // lcount, made after DCount, lies above it where they overlap.
    const QObjectList& siblings = w.dlbox()->children();
    // Siblings are painted in their children-list order, so a later index means lcount is drawn
    // over DCount where they overlap.
    EXPECT_GT(siblings.indexOf(w.lcount()), siblings.indexOf(w.DCount()));

    const QFont usual = QApplication::font();
    for (QLineEdit* field : {w.ipaddr(), w.ipmask()}) {
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // Set as a pixel size, so it is the same on any screen density.
        EXPECT_EQ(field->font().pixelSize(), 14);
    }
    for (QLineEdit* field : {w.tdetails(), w.dbugaddr()}) {
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        // The other fields keep the application's default font unchanged.
        EXPECT_EQ(field->font(), usual);
        EXPECT_FALSE(field->isReadOnly());
    }
    for (QPlainTextEdit* area : {w.TextArea2(), w.TextArea3(), w.TextArea4(), w.TextArea5(), w.TextArea6()}) {
        EXPECT_FALSE(area->isReadOnly());
        // The notes can be longer than their areas, so a vertical scroll bar must remain possible.
        EXPECT_NE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    EXPECT_EQ(w.pbar()->value(), 0);
    EXPECT_EQ(w.pbar()->maximum(), 100);
    EXPECT_EQ(w.desc()->count(), 0);
    EXPECT_EQ(w.lb_wendel()->columnCount(), 4);
    EXPECT_FALSE(w.lb_wendel()->horizontalHeader()->isHidden());
    // Both menus start on their first item, "Off".
    EXPECT_EQ(w.dbuglen()->currentIndex(), 0);
    EXPECT_EQ(w.puwendel()->currentIndex(), 0);
    EXPECT_EQ(w.Timer1()->interval(), 50);
    EXPECT_FALSE(w.Timer1()->isSingleShot());
    // The timer fires every 50 ms, repeatedly, and is already running once the window has opened.
    EXPECT_TRUE(w.Timer1()->isActive());
}

// Tab and Shift+Tab take the keyboard on from a notes area to its neighbours, as from any other
// control, and leave the notes as they were: a keyboard user is never held in one.
TEST_F(MainLayout, TabAndShiftTabLeaveEveryNotesArea) {
    // Tab and Shift+Tab from every notes area must move focus to the expected neighbour and leave
    // the text unchanged.
    start();
    main& w = window();
    w.activateWindow();
    // Keyboard focus only moves within the active window, so the test waits for activation before
    // setting focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto focused = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QStringLiteral("<none>");
    };
    struct Case {
        const char* area;
        int tab;
        const char* next;
        // Neighbours in focus order; "qt_tabwidget_tabbar" is the tab bar that QTabWidget creates
        // and names itself.
        const char* previous;
    } const cases[] = {
        {"TextArea2", 1, "tdetails", "desc"},
        {"TextArea3", 2, "kreadip", "qt_tabwidget_tabbar"},
        {"TextArea4", 3, "kclose", "RadioButton3"},
        {"TextArea6", 4, "kclose", "puwendel"},
        {"TextArea5", 5, "kreadvessa1", "cbmain14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        selectTab(c.tab);
        auto* area = w.findChild<QPlainTextEdit*>(QString::fromLatin1(c.area));
        ASSERT_NE(area, nullptr);
        // Kept to check at the end that no key press added a tab character.
        const QString text = area->toPlainText();

        area->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), area);
        // By default a QPlainTextEdit inserts a tab character on Tab instead of moving focus; this
        // checks that focus moves on.
        QTest::keyClick(area, Qt::Key_Tab);
        EXPECT_EQ(focused(), QString::fromLatin1(c.next));

        // Shift+Tab as the window system may deliver it: as a back tab, or as Tab with Shift held.
        for (const Qt::Key back : {Qt::Key_Backtab, Qt::Key_Tab}) {
            // Focus goes back to the area before each variant, so both start from the same place.
            area->setFocus();
            QTest::keyClick(area, back, Qt::ShiftModifier);
            EXPECT_EQ(focused(), QString::fromLatin1(c.previous));
        }

        // Any tab character inserted by the presses above would show up here.
        EXPECT_EQ(area->toPlainText(), text);
    }
}

// The window's picture where a control lies.
QImage grabAt(main& w, QWidget* control) {
    // Lets pending repaints from hide, show or setText finish, so the grab shows the current
    // state.
    QApplication::processEvents();
    // Grabs that region of the content widget, so whatever lies above or beneath the control is in
    // the picture too.
    return w.content()->grab(QRect(control->mapTo(w.content(), QPoint(0, 0)), control->size())).toImage();
}

// An empty label must look exactly like the surface beneath it; then the right-aligned DCount must
// be covered by lcount where they overlap.
TEST_F(MainLayout, OpaqueLabelsShowTheSurfaceTheyLieOnAndLcountHidesDCount) {
    start();
    main& w = window();
    struct OnTab {
        QLabel* label;
        int tab;
    };
    for (const OnTab& l : {OnTab{w.Label1(), 1}, OnTab{w.DCount(), 1}, OnTab{w.lcount(), 1},
                           OnTab{w.Label9(), 3}, OnTab{w.Label10(), 3}, OnTab{w.Label4(), 6}}) {
        SCOPED_TRACE(l.label->objectName().toStdString());
        selectTab(l.tab);
        const QString text = l.label->text();
        l.label->hide();
        // With the label hidden, this is the surface it lies on.
        const QImage beneath = grabAt(w, l.label);
        l.label->show();
        // Emptying the text leaves only what the label paints as its background.
        l.label->setText(QString());
        const QImage shown = grabAt(w, l.label);
        // The text is put back so later rows and tests see the label as it was.
        l.label->setText(text);
        EXPECT_TRUE(shown == beneath) << "an empty label does not look like the surface beneath it";
    }

    // lcount lies over the right part of DCount, whose right-aligned count ends beneath it.
    selectTab(1);
    // An empty lcount means any difference in the grabs comes from DCount alone.
    w.lcount()->setText(QString());
    // A long right-aligned count, so its digits reach both under lcount and to its left.
    w.DCount()->setText(QStringLiteral("888888888888"));
    const QImage withCount = grabAt(w, w.DCount());
    w.DCount()->hide();
    const QImage without = grabAt(w, w.DCount());
    w.DCount()->show();
    // From the tables, lcount at 388 and DCount at 327 give 61: DCount's columns 61 to 97 lie
    // under lcount.
    const int overlap = w.lcount()->x() - w.DCount()->x();  // DCount's first column under lcount
    ASSERT_GT(overlap, 0);
    ASSERT_LT(overlap, w.DCount()->width());
    // Columns from the overlap rightwards must match with DCount hidden, so lcount covers that
    // part of the count entirely.
    EXPECT_TRUE(withCount.copy(overlap, 0, withCount.width() - overlap, withCount.height()) ==
                without.copy(overlap, 0, without.width() - overlap, without.height()))
        << "DCount shows through lcount";
    // Left of lcount the count must show, or the first check would pass only because nothing was
    // drawn.
    EXPECT_FALSE(withCount.copy(0, 0, overlap, withCount.height()) == without.copy(0, 0, overlap, without.height()))
        << "the count is not drawn left of lcount";
}

// The three Listen Back buttons start unchecked, behave as one exclusive group, and exist only
// under their table indexes.
TEST_F(MainLayout, TheThreeListenBackButtonsFormOneGroupAndStartUnset) {
    start();
    main& w = window();
    selectTab(3);
    // Front, Side and Back are RadioButton3(0), RadioButton2(1) and RadioButton1(2): each name has
    // one member, at a different index.
    QRadioButton* front = w.RadioButton3(0);
    QRadioButton* side = w.RadioButton2(1);
    QRadioButton* back = w.RadioButton1(2);
    for (QRadioButton* b : {front, side, back}) EXPECT_FALSE(b->isChecked());
    QTest::mouseClick(side, Qt::LeftButton);
    EXPECT_TRUE(side->isChecked());
    QTest::mouseClick(back, Qt::LeftButton);
    // Choosing Back unchecks Side, and Front stays unchecked.
    EXPECT_TRUE(back->isChecked());
    EXPECT_FALSE(side->isChecked());
    EXPECT_FALSE(front->isChecked());
    // Only the members the tables name exist.
    EXPECT_EQ(w.controls().find("RadioButton1", 0), nullptr);
    EXPECT_EQ(w.controls().find("RadioButton3", 2), nullptr);
}

TEST_F(MainLayout, ControlArraysHaveExactlyTheirMembers) {
    start();
    main& w = window();
    for (int i = 0; i <= 9; ++i) {
        // kwmono has members 2, 5, 6 and 9 only; the other indexes from 0 to 9 must be absent.
        const bool format = i == 2 || i == 5 || i == 6 || i == 9;
        EXPECT_EQ(w.controls().find("kwmono", i) != nullptr, format) << i;
        if (format) {
            // Each member's Index field agrees with the index it is found under.
            EXPECT_EQ(w.kwmono(i)->Index, i);
        }
    }
    // The accessor throws for an absent member, while find returns null.
    EXPECT_THROW(w.kwmono(0), NilObjectException);
    for (int i = 0; i <= 6; ++i) EXPECT_EQ(w.led(i)->Index, i);
    // led runs 0 to 6 and led2 runs 0 to 7; the next index must not exist.
    EXPECT_EQ(w.controls().find("led", 7), nullptr);
    for (int i = 0; i <= 7; ++i) EXPECT_EQ(w.led2(i)->Index, i);
    EXPECT_EQ(w.controls().find("led2", 8), nullptr);
    // ProgressWheel1 exists only as index 1, as its row says.
    EXPECT_EQ(w.controls().find("ProgressWheel1", 0), nullptr);
    EXPECT_NE(w.controls().find("ProgressWheel1", 1), nullptr);
}

// Built but not yet opened: the keys carry the design values of their group.
TEST_F(MainLayout, KeysAreBuiltWithTheirGroupsDesignValues) {
    // instance() without start() builds the window without opening it, so the keys still carry
    // their design values.
    main* w = main::instance();
    struct KeyLook {
        tqkey* key;
        int index;
        QColor off;
    };
    // Two off colours: black for showmidi and kabort, light grey for the other keys.
    const QColor black(0, 0, 0), grey(0xD0, 0xD0, 0xD0);
    std::vector<KeyLook> keys{{w->showmidi(), -1, black}, {w->kabort(), -1, black},
                              {w->kwendelsw(), -1, grey}, {w->krearsw(), -1, grey}};
    for (int i = 0; i <= 6; ++i) keys.push_back({w->led(i), i, grey});
    for (int i = 0; i <= 7; ++i) keys.push_back({w->led2(i), i, grey});
    for (int i : {2, 5, 6, 9}) keys.push_back({w->kwmono(i), i, grey});
    // Every key shares all the other design values; only Index and the off colour differ.
    for (const KeyLook& k : keys) {
        SCOPED_TRACE(k.key->objectName().toStdString() + " " + std::to_string(k.index));
        EXPECT_EQ(k.key->Index, k.index);
        EXPECT_EQ(k.key->litcolor, QColor(0x80, 0xFF, 0x80));
        EXPECT_EQ(k.key->offcolor, k.off);
        // The open handlers later replace this caption, as the frame test shows for kabort.
        EXPECT_EQ(k.key->caption, QStringLiteral("Caption"));
        EXPECT_EQ(k.key->Textfont, QStringLiteral("System"));
        EXPECT_EQ(k.key->textsize, 0);
        EXPECT_TRUE(k.key->Bold);
        EXPECT_EQ(k.key->rad, 6);
        EXPECT_FALSE(k.key->lit);
        EXPECT_EQ(k.key->TextLitcolor, black);
        EXPECT_EQ(k.key->TextOffColor, black);
    }
    // The window built here was never opened and is destroyed before the test ends.
    main::destroyInstance();
}

// With a device attached, building and opening the window must send it no message at all.
TEST_F(MainLayout, BuildingAndOpeningTheWindowSendsNothing) {
    startWithDevice();
    EXPECT_TRUE(takeReceived().empty());
    // The debug settings start off, with no length chosen and no address entered.
    EXPECT_EQ(window().dbuglen()->currentText(), QStringLiteral("Off"));
    EXPECT_TRUE(window().dbugaddr()->text().isEmpty());
}

}  // namespace
}  // namespace korvane::test
