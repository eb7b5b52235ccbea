#pragma once
// A traffic monitor list of the port window: one column of text rows under a heading.
#include <QBasicTimer>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <utility>

class QHeaderView;

namespace korvane {

// Rows are inserted at the top or appended at the bottom, and the list keeps every one of them
// however long it grows. What a new row costs does not grow with the rows held:
// - every row is as high as the last one (a list view's uniform item sizes), so a row's place
//   is its index times that height and nothing is laid out but the rows in sight;
// - a new row moves the rows painted below it down by its height in the window's backing store
//   and only the rows that come into sight are painted.
// - a row far longer than the list is wide costs what the list shows of it, not its length.
// Otherwise it looks and behaves as a plain list view in list mode with uniform item sizes:
// the same scroll bar steps, keyboard moves, hit tests and painting, and the scroll bar comes
// and goes in the pass that paints the rows at the width it leaves them.
class MonitorList : public QListView {
    Q_OBJECT
public:
    explicit MonitorList(const QString& heading, QWidget* parent = nullptr);
    QString heading() const;
    void insertTop(const QString& row);
    void append(const QString& row);
    void clear();
    int rowCount() const;
    QString row(int i) const;  // row 0 is the top

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    class Model;
    class RowDelegate;
    // The size every row takes: the size hint of the last row, kept until that row or the
    // layout changes.
    QSize itemSize() const;
    int count() const;
    QModelIndex at(int row) const;
    bool available(int row) const;  // enabled: keys and clicks may land on it
    // Rows meeting a rectangle in contents coordinates, first and last; first > last when none.
    std::pair<int, int> rowsMeeting(const QRect& area) const;
    // The row at a point in contents coordinates as a click selects it, or -1.
    int rowAt(const QPoint& point) const;
    void rowsRemoved(const QModelIndex& parent, int start, int end);
    // Rows inserted since the last pass of the event loop leave the scroll bar, and the row
    // height a new last row may change, to be brought up to date once for all of them: at the
    // next pass, or before anything reads them, the window's paint among them.
    void catchUp();
    // Lets the rows catch up when the window they are in is about to paint (the update request
    // on which it paints all that is due in it), before the paint rather than in it.
    void watchWindow();
    // Shows or hides the scroll bar now, and narrows or widens the rows with it, when its range
    // says so, as a plain list view does when it sets the ranges. Not while a paint is under way:
    // there the scroll area's own queued call does it.
    void fitScrollBar();

    // Before the model and the heading: making them sends events here, which read these.
    QBasicTimer catchUpTimer_;
    bool rangeDue_ = false;
    bool heightDue_ = false;
    bool removalInSight_ = false;
    bool painting_ = false;  // a paint event of the list or its viewport is being handled
    QPointer<QWidget> watched_;  // the window of watchWindow()
    mutable QSize itemSize_;
    QPersistentModelIndex hover_;
    Model* model_;
    QHeaderView* header_;
};

}  // namespace korvane
