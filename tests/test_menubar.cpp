// The one menu bar: its menus and items in order, their shortcuts, the quit item and the standard
// editing commands on the focused text field.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/menubar1.h"

namespace korvane::test {
namespace {

// Each test reaches the menu bar through instance(), and TearDown releases it so the next test is
// handed a newly built bar.
class MenuBarTest : public ::testing::Test {
protected:
    void TearDown() override { MenuBar1::release(); }
    MenuBar1* bar() { return MenuBar1::instance(); }
};

TEST_F(MenuBarTest, HoldsItsMenusAndItemsInOrder) {
    struct Item {
        const char* name;
        const char* text;
        QKeySequence shortcut;
        bool separator;
    };
    struct Menu {
        const char* name;
        const char* text;
        std::vector<Item> items;
    };
    // Menus and items are compared by position, so this order must match the bar's. The two
    // separators are named items with no text and no shortcut, and the View menu has none.
    const std::vector<Menu> expected = {
        {"FileMenu", "&File",
         {{"FileLoad", "Load", QKeySequence(Qt::CTRL | Qt::Key_L), false},
          {"FileSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), false},
          {"FileQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), false},
          {"FileAbort", "Abort", QKeySequence(), false}}},
        {"ViewMenu", "View", {}},
        {"EditMenu", "&Edit",
         {{"EditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
          {"UntitledMenu1", "", QKeySequence(), true},
          {"EditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), false},
          {"EditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), false},
          {"EditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), false},
          {"EditClear", "&Delete", QKeySequence(), false},
          {"UntitledMenu0", "", QKeySequence(), true},
          {"EditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A), false}}},
        {"HelpMenu", "Help", {{"Helppdf", "Product PDF Manuals", QKeySequence(), false}}},
    };
    // The bar's actions are its top-level menus in display order; each action's menu() is the
    // QMenu checked below.
    const QList<QAction*> menus = bar()->actions();
    ASSERT_EQ(menus.size(), qsizetype(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        SCOPED_TRACE(expected[m].name);
        QMenu* menu = menus[qsizetype(m)]->menu();
        ASSERT_NE(menu, nullptr);
        // Looking a menu up by object name must return the same QMenu as reaching it by position.
        EXPECT_EQ(menu, bar()->menu(expected[m].name));
        EXPECT_EQ(menu->objectName(), expected[m].name);
        EXPECT_EQ(menu->title(), expected[m].text);
        // The ampersand in a title only marks a mnemonic letter; the menu itself carries no
        // shortcut.
        EXPECT_TRUE(menu->menuAction()->shortcut().isEmpty());
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), qsizetype(expected[m].items.size()));
        for (std::size_t i = 0; i < expected[m].items.size(); ++i) {
            const Item& want = expected[m].items[i];
            SCOPED_TRACE(want.name);
            QAction* a = items[qsizetype(i)];
            EXPECT_EQ(a, bar()->item(want.name));
            EXPECT_EQ(a->objectName(), want.name);
            EXPECT_EQ(a->text(), want.text);
            EXPECT_EQ(a->shortcut(), want.shortcut);
            EXPECT_EQ(a->isSeparator(), want.separator);
            // Every item, the separators included, is expected to start enabled.
            EXPECT_TRUE(a->isEnabled());
        }
    }
    EXPECT_EQ(bar()->item("FileQuit")->menuRole(), QAction::QuitRole);
    // Unknown names return nullptr rather than throwing, for items and menus alike.
    EXPECT_EQ(bar()->item("Nothing"), nullptr);
    EXPECT_EQ(bar()->menu("Nothing"), nullptr);
}

TEST_F(MenuBarTest, EditSeparatorsAreThinLinesWithoutText) {
    QMenu* edit = bar()->menu("EditMenu");
    ASSERT_NE(edit, nullptr);
    // Polishing first puts the style's sizes in place before any row is measured.
    edit->ensurePolished();
    const int commandRow = edit->actionGeometry(bar()->item("EditUndo")).height();
    for (const char* name : {"UntitledMenu1", "UntitledMenu0"}) {
        SCOPED_TRACE(name);
        QAction* separator = bar()->item(name);
        ASSERT_NE(separator, nullptr);
        EXPECT_TRUE(separator->isSeparator());
        EXPECT_TRUE(separator->text().isEmpty());
        // A separator row must be under half a command row, e.g. under 12 pixels when Undo's row
        // is 24.
        EXPECT_LT(edit->actionGeometry(separator).height(), commandRow / 2);
    }
}

TEST_F(MenuBarTest, IsOneObjectUntilReleased) {
    // A QPointer turns null when its object is deleted, which shows whether release destroyed the
    // bar.
    QPointer<MenuBar1> first = bar();
    EXPECT_EQ(bar(), first.data());
    // The bar starts with no parent, so only the singleton holds it until a window takes it.
    EXPECT_EQ(first->parent(), nullptr);
    MenuBar1::release();
    EXPECT_TRUE(first.isNull());
    // After a release, the next call builds a complete new bar rather than returning nothing.
    EXPECT_NE(bar()->item("Helppdf"), nullptr);
}

TEST_F(MenuBarTest, QuitEndsTheEventLoopWithCodeZero) {
    // The zero-delay timer fires only once exec below has started the event loop, so Quit is
    // triggered inside a running loop.
    QTimer::singleShot(0, [this] { bar()->item("FileQuit")->trigger(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });  // only if quitting failed
    // exec returns the exit code: 0 means Quit ended the loop, 99 means the fallback timer did.
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// A window showing the menu bar, with a text field and a text area to edit.
class EditTest : public MenuBarTest {
protected:
    // The edit commands act on whichever widget has focus, and the shortcuts need an active
    // window, so SetUp waits until the window is active.
    void SetUp() override {
        window.setMenuBar(bar());
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(line = new QLineEdit);
        column->addWidget(area = new QPlainTextEdit);
        window.setCentralWidget(content);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        window.menuBar()->setParent(nullptr);  // the bar outlives the window
        MenuBarTest::TearDown();
    }
    // Triggers the item directly, as choosing it from the menu would, with no key press involved.
    void run(const char* item) { bar()->item(item)->trigger(); }

    QMainWindow window;
    QLineEdit* line = nullptr;
    QPlainTextEdit* area = nullptr;
};

TEST_F(EditTest, EditCommandsWorkOnTheFocusedTextField) {
    line->setText("hello world");
    area->setPlainText("untouched");
    line->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), line);

    run("EditSelectAll");
    EXPECT_EQ(line->selectedText(), "hello world");
    run("EditCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello world");
    // Selects the first six characters, "hello ", so Cut leaves "world" and puts "hello " on the
    // clipboard.
    line->setSelection(0, 6);
    run("EditCut");
    EXPECT_EQ(line->text(), "world");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello ");
    // Moves the cursor to the end without selecting, so Paste appends instead of replacing.
    line->end(false);
    run("EditPaste");
    EXPECT_EQ(line->text(), "worldhello ");
    // Undo reverts only the last edit, the paste.
    run("EditUndo");
    EXPECT_EQ(line->text(), "world");
    run("EditClear");  // nothing selected: nothing deleted
    EXPECT_EQ(line->text(), "world");
    line->setSelection(0, 2);
    run("EditClear");
    EXPECT_EQ(line->text(), "rld");
    // Every command so far reached only the focused line edit; the text area is unchanged.
    EXPECT_EQ(area->toPlainText(), "untouched");

    area->setFocus();
    run("EditSelectAll");
    run("EditClear");
    EXPECT_EQ(area->toPlainText(), "");
    // The clipboard still holds "hello " from the Cut, since Copy came before it.
    run("EditPaste");
    EXPECT_EQ(area->toPlainText(), "hello ");
    EXPECT_EQ(line->text(), "rld");

    // In a read-only field Cut removes nothing, so the text stays "rld".
    line->setReadOnly(true);
    line->setFocus();
    run("EditSelectAll");
    run("EditCut");
    EXPECT_EQ(line->text(), "rld");
}

TEST_F(EditTest, ShortcutsReachTheirItemsInTheWindow) {
    // Each shortcut is pressed on the window, and the spy must see its item fire exactly once.
    const std::pair<const char*, int> cases[] = {{"FileLoad", Qt::Key_L}, {"FileSave", Qt::Key_S}};
    for (const auto& [item, key] : cases) {
        QSignalSpy triggered(bar()->item(item), &QAction::triggered);
        QTest::keyClick(&window, Qt::Key(key), Qt::ControlModifier);
        EXPECT_EQ(triggered.size(), 1) << item;
    }
}

}  // namespace
}  // namespace korvane::test
