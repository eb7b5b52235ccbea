// The port window's traffic monitor lists: every row kept, in order, however many arrive;
// "Clear" at any length; and, while rows keep arriving, the look and behaviour of a plain list
// view: the same pixels on screen, scroll bar, clicks, keys and scrolling, one event-loop pass
// after each change, the pass that shows or hides the scroll bar too; a row of any length shown
// as the plain list shows it, at the cost of what shows of it.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>
#include <QWheelEvent>

#include "midi/midiio.h"
#include "midi/monitorlist.h"
#include "support/fixture.h"

namespace korvane::test {
namespace {

using MonitorLists = AppFixture;

// One pass of the event loop, as the benchmark counts one: what is due, then what it posted.
void onePass() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// Event-loop passes until the lists' layouts and paints are done.
void settle() {
    for (int i = 0; i < 3; ++i) onePass();
}

// ---- through the port window ----

TEST_F(MonitorLists, RowsKeepTheirTextsAndOrderAfterManyInserts) {
    start();
    midiio& w = port();
    w.setvisible(true);
    // 20,000 messages numbered n, sent as F0 7E 7F n/100 n%100 F7: the newest is listed at the top.
    constexpr int Sent = 20000;
    for (int n = 0; n < Sent; ++n) {
        w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, std::uint8_t(n / 100), std::uint8_t(n % 100), 0xF7});
        if (n % 1000 == 0) QApplication::processEvents();  // the list is laid out and painted as it grows
    }
    // 5,000 control changes: each is a parse row at the top of "Input Events" and a block row at
    // the bottom of "Input Blocks".
    constexpr int Received = 5000;
    for (int n = 0; n < Received; ++n) {
        w.miditimer1_newdata(MemoryBlock{0xB0, std::uint8_t(n / 100), std::uint8_t(n % 100), 0x00});
        if (n % 1000 == 0) QApplication::processEvents();
    }
    settle();

    MonitorList* out = w.eListout();
    ASSERT_EQ(out->rowCount(), Sent);
    EXPECT_EQ(out->row(0), "Output: Long Data F0 7E 7F C7 63 F7 ");  // n = 19999
    EXPECT_EQ(out->row(1), "Output: Long Data F0 7E 7F C7 62 F7 ");
    EXPECT_EQ(out->row(9999), "Output: Long Data F0 7E 7F 64 00 F7 ");  // n = 10000
    EXPECT_EQ(out->row(Sent - 1), "Output: Long Data F0 7E 7F 00 00 F7 ");  // n = 0

    MonitorList* in = w.eListin();
    ASSERT_EQ(in->rowCount(), Received);
    EXPECT_EQ(in->row(0), "control change: B0 31 63 00 ");  // n = 4999
    EXPECT_EQ(in->row(2499), "control change: B0 19 00 00 ");  // n = 2500
    EXPECT_EQ(in->row(Received - 1), "control change: B0 00 00 00 ");

    MonitorList* blocks = w.eListblk();
    ASSERT_EQ(blocks->rowCount(), Received);
    EXPECT_EQ(blocks->row(0), "B0 00 00 00 ");
    EXPECT_EQ(blocks->row(2500), "B0 19 00 00 ");
    EXPECT_EQ(blocks->row(Received - 1), "B0 31 63 00 ");

    // In sight: the newest rows at the top of the two event lists, the oldest at the top of the
    // blocks, and the scroll bars reach every row.
    EXPECT_EQ(out->indexAt(QPoint(2, 2)).row(), 0);
    EXPECT_EQ(in->indexAt(QPoint(2, 2)).row(), 0);
    EXPECT_EQ(blocks->indexAt(QPoint(2, 2)).row(), 0);
    EXPECT_EQ(out->verticalScrollBar()->maximum(), Sent - out->verticalScrollBar()->pageStep());
    QTest::mouseClick(out->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(out->currentIndex().row(), 0);
    QTest::keyClick(out, Qt::Key_End);
    settle();
    EXPECT_EQ(out->currentIndex().row(), Sent - 1);
    // The oldest row is in sight at the bottom.
    const QModelIndex oldest = out->indexAt(out->visualRect(out->model()->index(Sent - 1, 0)).center());
    EXPECT_EQ(oldest.row(), Sent - 1);
    EXPECT_TRUE(out->viewport()->rect().contains(out->visualRect(oldest)));
    EXPECT_EQ(oldest.data().toString(), "Output: Long Data F0 7E 7F 00 00 F7 ");
}

TEST_F(MonitorLists, ClearEmptiesListsOf150000RowsAtOnce) {
    start();
    midiio& w = port();
    w.cback()->setChecked(true);
    constexpr int Rows = 150000;
    for (int n = 0; n < Rows; ++n) {
        w.incack();  // "ack" at the top of "Output Events"
        w.eListin()->insertTop(QStringLiteral("parsesysx: F0 7E 7F 11 00 F7 "));
    }
    w.eListblk()->append(QStringLiteral("F0 7E 7F 7F "));
    w.togvisible();
    settle();
    ASSERT_EQ(w.eListout()->rowCount(), Rows);
    ASSERT_EQ(w.eListin()->rowCount(), Rows);
    EXPECT_GT(w.eListout()->verticalScrollBar()->maximum(), Rows - 20);

    QTest::mouseClick(w.kclear(), Qt::LeftButton);
    EXPECT_EQ(w.eListout()->rowCount(), 0);
    EXPECT_EQ(w.eListin()->rowCount(), 0);
    EXPECT_EQ(w.eListblk()->rowCount(), 1);
    settle();
    for (MonitorList* list : {w.eListout(), w.eListin()}) {
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        EXPECT_FALSE(list->indexAt(QPoint(2, 2)).isValid());
    }
    // And it fills again from the top.
    w.incack();
    settle();
    ASSERT_EQ(w.eListout()->rowCount(), 1);
    EXPECT_EQ(w.eListout()->indexAt(QPoint(2, 2)).row(), 0);
}

// The pixels of a widget as its window last painted them (the backing store), not painted anew.
QImage onScreen(QWidget* widget) {
    QWidget* window = widget->window();
    const QPixmap all = window->screen()->grabWindow(window->winId());
    return all.copy(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// The pixels of a widget painted anew from what it holds now.
QImage fresh(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32);
    widget->render(&image);
    return image;
}

bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

TEST_F(MonitorLists, TheScrollBarComesAndGoesWithTheRowsInOnePass) {
    start();
    midiio& w = port();
    w.setvisible(true);
    settle();
    MonitorList* out = w.eListout();
    // Messages sent one at a time, each followed by one pass, up to the one that brings the
    // scroll bar: the list on screen is the list painted anew, bar and rows at its width.
    for (int n = 0; n < 30 && !out->verticalScrollBar()->isVisible(); ++n) {
        w.outlong(MemoryBlock{0xF0, 0x7E, 0x7F, 0x00, std::uint8_t(n), 0xF7});
        onePass();
        const QImage shown = onScreen(out);
        EXPECT_TRUE(samePixels(shown, fresh(out))) << "after row " << n + 1;
    }
    ASSERT_TRUE(out->verticalScrollBar()->isVisible());
    EXPECT_GT(out->rowCount(), 1);

    QTest::mouseClick(w.kclear(), Qt::LeftButton);
    onePass();
    const QImage shown = onScreen(out);
    EXPECT_FALSE(out->verticalScrollBar()->isVisible());
    EXPECT_TRUE(samePixels(shown, fresh(out))) << "after Clear";
}

// ---- beside a plain list view ----

// A plain list view on the same rows, set up as the monitor lists were when they were one: the
// reference for what a monitor list shows and does.
class PlainList : public QListView {
public:
    PlainList(QAbstractItemModel* model, const QMargins& margins, QWidget* parent) : QListView(parent) {
        setModel(model);
        setUniformItemSizes(true);
        setSelectionMode(SingleSelection);
        setEditTriggers(NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setViewportMargins(margins);
    }
};

class SideBySide : public ::testing::Test {
protected:
    void SetUp() override {
        // Each list in a window of its own: a window paints all that is due in it at once, so
        // a plain list repainting beside a monitor list would paint over what the monitor list
        // left undone.
        host.setGeometry(0, 0, 760, 180);
        mine = new MonitorList(QStringLiteral("Output Events"), &host);
        mine->setGeometry(5, 5, 745, 141);
        // The heading's room above the rows.
        const QMargins margins(0, mine->viewport()->y() - mine->contentsRect().top(), 0, 0);
        reference.setGeometry(0, 220, 760, 180);
        plain = new PlainList(mine->model(), margins, &reference);
        plain->setGeometry(5, 5, 745, 141);
        elsewhere = new QLineEdit(&host);  // holds the focus unless a step gives it to a list
        elsewhere->setGeometry(5, 150, 100, 22);
        reference.show();
        host.show();  // the active window
        elsewhere->setFocus();
        settle();
    }

    // Both lists take the same user action.
    template <typename Action>
    void both(Action action) {
        action(static_cast<QListView*>(mine));
        action(static_cast<QListView*>(plain));
    }

    static std::vector<int> selectedRows(QListView* list) {
        std::vector<int> rows;
        for (const QModelIndex& i : list->selectionModel()->selectedIndexes()) rows.push_back(i.row());
        return rows;
    }

    // After one pass: the same on screen, the screen as the lists painted anew, and the same
    // scroll bar, selection, row places and hit tests.
    void expectSame(const char* step) {
        SCOPED_TRACE(step);
        expectSameOnScreen();
        const QScrollBar* a = mine->verticalScrollBar();
        const QScrollBar* b = plain->verticalScrollBar();
        EXPECT_EQ(a->isVisible(), b->isVisible());
        EXPECT_EQ(a->maximum(), b->maximum());
        EXPECT_EQ(a->value(), b->value());
        EXPECT_EQ(a->pageStep(), b->pageStep());
        EXPECT_EQ(a->singleStep(), b->singleStep());
        EXPECT_EQ(mine->currentIndex().row(), plain->currentIndex().row());
        EXPECT_EQ(selectedRows(mine), selectedRows(plain));
        const int n = mine->model()->rowCount();
        for (int row : {0, 1, a->value(), a->value() + 3, n - 2, n - 1}) {
            if (row < 0 || row >= n) continue;
            const QModelIndex index = mine->model()->index(row, 0);
            EXPECT_EQ(mine->visualRect(index), plain->visualRect(index)) << "row " << row;
        }
        for (int y = -1; y <= mine->viewport()->height(); y += 5) {
            EXPECT_EQ(mine->indexAt(QPoint(3, y)), plain->indexAt(QPoint(3, y))) << "y " << y;
        }
    }

    // After one pass: the same on screen, and the screen as the lists painted anew.
    void expectSameOnScreen() {
        onePass();
        // The screens before anything is read: reading may lay a list out.
        const QImage mineShown = onScreen(mine);
        const QImage plainShown = onScreen(plain);
        // Rows, frame and scroll bar: what lies below the heading's room.
        const QRect below(0, mine->viewport()->y(), mine->width(), mine->height() - mine->viewport()->y());
        EXPECT_TRUE(mineShown.copy(below) == plainShown.copy(below)) << "on screen";
        EXPECT_TRUE(samePixels(mineShown, fresh(mine))) << "the monitor list on screen is not as painted anew";
        EXPECT_TRUE(samePixels(plainShown, fresh(plain))) << "the plain list on screen is not as painted anew";
    }

    // Rows in at the top (or at the bottom) one at a time, each followed by one pass, up to the
    // one that brings the scroll bar.
    void growToTheScrollBar(const char* step, bool atTheBottom = false) {
        ASSERT_FALSE(plain->verticalScrollBar()->isVisible()) << step;
        for (int i = 0; i < 30 && !plain->verticalScrollBar()->isVisible(); ++i) {
            if (atTheBottom) mine->append(text(next++));
            else insertTop(1);
            expectSame(qPrintable(QStringLiteral("%1: %2 rows").arg(step).arg(mine->model()->rowCount())));
        }
        EXPECT_TRUE(plain->verticalScrollBar()->isVisible()) << step;
    }

    static QString text(int n) {
        // Short rows and rows too long for the list, which end in an ellipsis.
        return n % 3 == 0 ? QStringLiteral("ack %1").arg(n)
                          : QStringLiteral("Output: Long Data F0 7E 7F 04 16 %1 01 02 03 04 05 06 7F 07 08 09 0A 0B "
                                           "0C 0D 7F 0E 0F 10 11 12 13 14 7F 15 01 F7 ")
                                .arg(n);
    }
    void insertTop(int rows) {
        for (int i = 0; i < rows; ++i) mine->insertTop(text(next++));
    }
    void click(int row) {
        both([row](QListView* l) {
            const QRect r = l->visualRect(l->model()->index(row, 0));
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, r.center());
        });
        elsewhere->setFocus();
    }
    void key(Qt::Key k) {
        both([k](QListView* l) { QTest::keyClick(l, k); });
    }

    QWidget host;
    QWidget reference;
    MonitorList* mine = nullptr;
    PlainList* plain = nullptr;
    QLineEdit* elsewhere = nullptr;
    int next = 0;
};

TEST_F(SideBySide, ShowsAndBehavesAsAPlainListView) {
    expectSame("empty");
    insertTop(1);
    expectSame("one row");
    insertTop(3);
    expectSame("a few rows");
    growToTheScrollBar("rows in until the scroll bar shows");
    insertTop(35);
    expectSame("more rows than fit");

    click(2);
    expectSame("a row clicked");
    insertTop(1);
    expectSame("a row in at the top with a row selected");
    insertTop(5);
    expectSame("rows in at the top, several before a pass");

    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up,
                      Qt::Key_PageUp, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Left, Qt::Key_Right,
                      Qt::Key_Home, Qt::Key_PageDown}) {
        key(k);
        expectSame(qPrintable(QKeySequence(k).toString()));
    }

    both([](QListView* l) { l->verticalScrollBar()->setValue(10); });
    expectSame("scrolled by the bar");
    insertTop(2);
    expectSame("rows in at the top while scrolled");
    both([](QListView* l) {
        QWheelEvent wheel(QPointF(20, 20), l->viewport()->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(l->viewport(), &wheel);
    });
    expectSame("wheel");
    click(14);
    expectSame("a row clicked while scrolled");
    insertTop(1);
    expectSame("a row in at the top, the selected row in sight while scrolled");

    for (QAbstractItemView::ScrollHint hint : {QAbstractItemView::PositionAtCenter, QAbstractItemView::PositionAtBottom,
                                               QAbstractItemView::PositionAtTop, QAbstractItemView::EnsureVisible}) {
        both([hint](QListView* l) { l->scrollTo(l->model()->index(30, 0), hint); });
        expectSame("scrolled to a row");
    }
    both([](QListView* l) { l->scrollTo(l->model()->index(2, 0)); });
    expectSame("scrolled back up to a row");

    key(Qt::Key_End);
    mine->append(QStringLiteral("appended at the bottom"));
    expectSame("a row appended at the bottom in sight");
    key(Qt::Key_Home);
    mine->append(QStringLiteral("appended out of sight"));
    expectSame("a row appended out of sight");

    mine->setFocus();
    onePass();
    const QImage focused = onScreen(mine->viewport());
    reference.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&reference));
    plain->setFocus();
    onePass();
    EXPECT_TRUE(focused == onScreen(plain->viewport())) << "with the focus";
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    elsewhere->setFocus();

    both([](QListView* l) { l->resize(500, 80); });
    expectSame("smaller");
    for (Qt::Key k : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_End, Qt::Key_PageUp}) {
        key(k);
        expectSame("paging in a smaller list");
    }
    insertTop(3);
    expectSame("rows in at the top of a smaller list");
    both([](QListView* l) { l->resize(745, 141); });
    expectSame("design size again");

    insertTop(2000);
    key(Qt::Key_End);
    key(Qt::Key_PageUp);
    expectSame("two thousand rows");

    mine->clear();
    expectSame("cleared");
    insertTop(2);
    expectSame("filled again after clearing");
    growToTheScrollBar("filled again until the scroll bar shows");
    mine->clear();
    expectSame("cleared just after the scroll bar showed");
    growToTheScrollBar("rows appended at the bottom until the scroll bar shows", true);
    mine->clear();
    expectSame("cleared after rows appended");
}

// The style both lists are drawn in: it records the longest row text it is handed to lay out,
// measure or paint for one of them.
class RowTextSpy : public QProxyStyle {
public:
    explicit RowTextSpy(const QWidget* watched)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), watched_(watched) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem) note(option, widget);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_ItemViewItem) note(option, widget);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable qsizetype longest = 0;

private:
    void note(const QStyleOption* option, const QWidget* widget) const {
        if (widget != watched_) return;
        longest = std::max(longest, qstyleoption_cast<const QStyleOptionViewItem*>(option)->text.size());
    }
    const QWidget* watched_;
};

TEST_F(SideBySide, AVeryLongRowShowsAsInAPlainListAndOnlyWhatShowsIsLaidOut) {
    RowTextSpy style(mine);
    both([&style](QListView* l) { l->setStyle(&style); });
    const auto restore = qScopeGuard([this] { both([](QListView* l) { l->setStyle(nullptr); }); });
    // A message of some 17,000 bytes, listed as one row of 50,000 characters.
    QString row = QStringLiteral("Output: Long Data ");
    for (int i = 0; row.size() < 50000; ++i)
        row += QStringLiteral("%1 ").arg(i % 0x100, 2, 16, QLatin1Char('0')).toUpper();

    struct Step {
        const char* name;
        std::function<void()> action;
    };
    const std::vector<Step> steps = {
        {"at the top of short rows", [&] {
             mine->insertTop(text(0));
             mine->insertTop(row);
         }},
        {"the only row: it gives the row height", [&] {
             mine->clear();
             mine->insertTop(row);
         }},
        {"in a list wider than its first head", [&] {
             for (QWidget* window : {&host, &reference}) window->resize(2220, 180);
             both([](QListView* l) { l->resize(2200, 141); });
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        style.longest = 0;
        step.action();
        expectSameOnScreen();
        EXPECT_GT(style.longest, 0);
        EXPECT_LT(style.longest, row.size() / 10) << "the style was handed more of the row than shows";
    }
}

}  // namespace
}  // namespace korvane::test
