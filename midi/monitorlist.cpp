#include "midi/monitorlist.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <algorithm>
#include <deque>

#include "app/errors.h"

namespace korvane {

// Rows in a deque: a row goes in at the top or at the bottom in constant time.
class MonitorList::Model : public QAbstractListModel {
public:
    Model(QString heading, QObject* parent) : QAbstractListModel(parent), heading(std::move(heading)) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
        return rows[static_cast<std::size_t>(index.row())];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) return heading;
        return {};
    }

    void insertTop(const QString& row) {
        beginInsertRows({}, 0, 0);
        rows.push_front(row);
        endInsertRows();
    }
    void append(const QString& row) {
        const int n = rowCount();
        beginInsertRows({}, n, n);
        rows.push_back(row);
        endInsertRows();
    }
    // Not used by the program, whose lists only grow until "Clear"; lets a benchmark hold a
    // list at a fixed length while it measures the real insert path.
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override {
        if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
        beginRemoveRows({}, row, row + count - 1);
        const auto first = rows.begin() + row;
        rows.erase(first, first + count);
        endRemoveRows();
        return true;
    }
    void clear() {
        beginResetModel();
        rows.clear();
        endResetModel();
    }

    std::deque<QString> rows;
    QString heading;
};

// A plain item delegate, but a very long row is handed to the style only as far as the list can
// show it. The style lays out, measures and elides the whole text of a row, at a cost that grows
// with its length, though the list shows only the row's head, elided at its right edge: cut where
// the head is already wider than the list, the row elides at the same place. A very long last row
// thus gives the rows the width of its head rather than of its whole text, which nothing shows:
// the rows never scroll sideways.
class MonitorList::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(const QWidget* viewport, QObject* parent)
        : QStyledItemDelegate(parent), viewport_(viewport) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        QString& text = option->text;
        if (text.size() <= LongRow) return;
        const QFontMetricsF metrics(option->font);
        for (qsizetype n = Head; n < text.size(); n *= 2) {
            if (text.at(n - 1).isHighSurrogate()) ++n;  // a character is not split in two
            if (metrics.horizontalAdvance(text.first(n)) > viewport_->width()) {
                text.truncate(n);
                return;
            }
        }
    }

private:
    // Rows up to this length are measured whole, as a plain list measures them: far more than
    // a row as wide as a screen shows.
    static constexpr qsizetype LongRow = 4096;
    static constexpr qsizetype Head = 256;  // the first cut tried; each next one is twice as long
    const QWidget* viewport_;
};

MonitorList::MonitorList(const QString& heading, QWidget* parent)
    : QListView(parent), model_(new Model(heading, this)), header_(new QHeaderView(Qt::Horizontal, this)) {
    setModel(model_);
    setItemDelegate(new RowDelegate(viewport(), this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The heading has a model of its own, with no rows, so that "Clear" leaves it alone.
    header_->setModel(new Model(heading, header_));
    header_->setSectionResizeMode(QHeaderView::Stretch);
    header_->setSectionsClickable(false);
    setViewportMargins(0, header_->sizeHint().height(), 0, 0);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &MonitorList::rowsRemoved);
}

QString MonitorList::heading() const { return model_->heading; }

void MonitorList::insertTop(const QString& row) { model_->insertTop(row); }
void MonitorList::append(const QString& row) { model_->append(row); }
void MonitorList::clear() { model_->clear(); }

int MonitorList::rowCount() const { return model_->rowCount(); }

QString MonitorList::row(int i) const {
    if (i < 0 || i >= rowCount()) throw OutOfBoundsException();
    return model_->rows[static_cast<std::size_t>(i)];
}

// ---- geometry: row i lies at i times the row height ----

int MonitorList::count() const {
    return model()->columnCount(rootIndex()) <= 0 ? 0 : model()->rowCount(rootIndex());
}

QModelIndex MonitorList::at(int row) const { return model()->index(row, modelColumn(), rootIndex()); }

bool MonitorList::available(int row) const { return model()->flags(at(row)) & Qt::ItemIsEnabled; }

QSize MonitorList::itemSize() const {
    if (!itemSize_.isValid() && count() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex last = at(count() - 1);
        const QAbstractItemDelegate* delegate = itemDelegateForIndex(last);
        itemSize_ = delegate ? delegate->sizeHint(option, last) : QSize();
    }
    return itemSize_;
}

std::pair<int, int> MonitorList::rowsMeeting(const QRect& area) const {
    const int n = count();
    const int h = itemSize().height();
    if (n == 0 || h <= 0 || area.right() < 0 || area.bottom() < 0 || area.top() > n * h) return {0, -1};
    const int first = area.top() < 0 ? 0 : std::min(area.top() / h, n - 1);
    return {first, std::min(area.bottom() / h, n - 1)};
}

int MonitorList::horizontalOffset() const {
    const QScrollBar* bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int MonitorList::verticalOffset() const {
    const int value = verticalScrollBar()->value();
    const int n = count();
    if (verticalScrollMode() != ScrollPerItem || n == 0) return value;
    return value > n ? 0 : value * itemSize().height();
}

QRect MonitorList::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn())
        return {};
    const_cast<MonitorList*>(this)->executeDelayedItemsLayout();
    const_cast<MonitorList*>(this)->catchUp();
    const QSize size = itemSize();
    // As wide as the list, or as the widest row's hint where that is wider.
    const QRect rect(0, index.row() * size.height(), std::max(size.width(), viewport()->width()), size.height());
    return rect.isValid() ? rect.translated(-horizontalOffset(), -verticalOffset()) : rect;
}

int MonitorList::rowAt(const QPoint& point) const {
    const auto [first, last] = rowsMeeting(QRect(point, QSize(1, 1)));
    return first <= last ? last : -1;
}

QModelIndex MonitorList::indexAt(const QPoint& point) const {
    const_cast<MonitorList*>(this)->catchUp();
    const int row = rowAt(point + QPoint(horizontalOffset(), verticalOffset()));
    if (row < 0) return {};
    const QModelIndex index = at(row);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void MonitorList::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.parent() != rootIndex() || index.column() != modelColumn()) return;
    const QRect rect = visualRect(index);
    if (!rect.isValid()) return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    if (hint == EnsureVisible && rect.top() < area.top()) hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom()) hint = PositionAtBottom;

    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerPixel) {
        int value = bar->value();
        if (hint == PositionAtTop) value += rect.top();
        else if (hint == PositionAtBottom) value += std::min(rect.top(), rect.bottom() - area.height() + 1);
        else if (hint == PositionAtCenter) value += rect.top() - (area.height() - rect.height()) / 2;
        bar->setValue(value);
        return;
    }
    if (hint == EnsureVisible) return;  // partly in sight but too wide to be wholly: it stays where it is
    // Per row: the rows that fit in the list, up to the row shown, decide where the top lands.
    const int row = index.row();
    const int shown = std::min(row + 1, std::max(1, area.height() / rect.height()));
    if (hint == PositionAtTop) bar->setValue(row);
    else if (hint == PositionAtBottom) bar->setValue(row - shown + 1);
    else bar->setValue(row - shown / 2);
}

QModelIndex MonitorList::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    catchUp();
    const int n = count();
    auto forward = [&](int row) {
        while (row < n && !available(row)) ++row;
        return row < n ? at(row) : QModelIndex();
    };
    auto backward = [&](int row) {
        while (row >= 0 && !available(row)) --row;
        return row >= 0 ? at(row) : QModelIndex();
    };
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return forward(0);
    const int row = current.row();
    if (action == MoveUp || action == MovePrevious) {
        const QModelIndex up = backward(row - 1);
        return up.isValid() ? up : current;
    }
    if (action == MoveDown || action == MoveNext) {
        const QModelIndex down = forward(row + 1);
        return down.isValid() ? down : current;
    }
    const int h = itemSize().height();
    if (h <= 0 || itemSize().width() <= 0) return at(0);
    const int page = viewport()->height() / h;  // rows wholly in sight
    switch (action) {
    case MoveHome: return at(0);
    case MoveEnd: return at(n - 1);
    case MovePageUp:
        if (h >= viewport()->height()) return moveCursor(MoveUp, {});
        return at(std::max(0, row - page + 1));
    case MovePageDown:
        if (h >= viewport()->height()) return moveCursor(MoveDown, {});
        return at(std::min(n - 1, row + page - 1));
    default:  // left and right: one column, nothing beside
        return current;
    }
}

void MonitorList::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel()) return;
    catchUp();
    const QPoint offset(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    if (rect.width() == 1 && rect.height() == 1) {
        const int row = rowAt(rect.topLeft() + offset);
        if (row >= 0 && available(row)) selection.select(at(row), at(row));
    } else if (state() == DragSelectingState) {
        const auto [first, last] = rowsMeeting(rect.translated(offset));
        if (first <= last) selection.select(at(first), at(last));
    } else {
        // From the row at one corner to the row at the other.
        const int top = rowAt(rect.topLeft() + offset);
        const int bottom = rowAt(rect.bottomRight() + offset);
        if (top >= 0 && bottom >= 0 && available(top) && available(bottom))
            selection.select(at(std::min(top, bottom)), at(std::max(top, bottom)));
    }
    selectionModel()->select(selection, command);
}

void MonitorList::updateGeometries() {
    const int n = count();
    QScrollBar* bar = verticalScrollBar();
    if (geometry().isEmpty() || n <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        bar->setRange(0, 0);
    } else {
        const QSize step = itemSize();
        const int h = step.height();
        const int height = viewport()->height();
        horizontalScrollBar()->setSingleStep(step.width());
        horizontalScrollBar()->setPageStep(viewport()->width());
        if (verticalScrollMode() == ScrollPerItem) {
            // One step per row; a page is the rows wholly in sight, or all of them when they fit.
            const int page = n * h <= height ? n + 1 : (h > 0 ? height / h : 0);
            bar->setSingleStep(1);
            bar->setPageStep(page);
            bar->setRange(0, n - page);
        } else {
            bar->setSingleStep(h);
            bar->setPageStep(height);
            bar->setRange(0, n * h - height);
        }
    }
    QAbstractItemView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);  // rows are as wide as the list: nothing to scroll sideways
    fitScrollBar();
    const QRect content = contentsRect();
    header_->setGeometry(content.left(), content.top(), viewport()->width(), header_->sizeHint().height());
}

void MonitorList::fitScrollBar() {
    // A plain list view lays its bars and rows out each time it sets the ranges; the scroll
    // area alone does so from a call queued on the range change, which comes after the pass has
    // painted the rows at the old width, and the repaint it asks for waits for the next pass.
    // Here the layout is done at once, and only when the bar comes or goes.
    if (painting_ || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded) return;
    const QScrollBar* bar = verticalScrollBar();
    if ((bar->minimum() < bar->maximum()) == bar->isVisibleTo(this)) return;
    QEvent layout(QEvent::LayoutRequest);  // a scroll area lays out its bars and rows on it
    QCoreApplication::sendEvent(this, &layout);
}

void MonitorList::doItemsLayout() {
    catchUpTimer_.stop();
    rangeDue_ = heightDue_ = false;
    itemSize_ = QSize();
    QAbstractItemView::doItemsLayout();
}

void MonitorList::reset() {
    catchUpTimer_.stop();
    rangeDue_ = heightDue_ = false;
    itemSize_ = QSize();
    QListView::reset();
}

void MonitorList::scrollContentsBy(int dx, int dy) {
    // Stops a delayed scroll to a clicked row, as scrolling by hand does; it moves nothing itself.
    QListView::scrollContentsBy(0, 0);
    const int n = count();
    if (n == 0) return;
    if (verticalScrollMode() == ScrollPerItem && dy != 0) {
        // The bar counts rows; the pixels move by rows times the row height.
        const int value = std::clamp(verticalScrollBar()->value(), 0, n);
        dy = (std::clamp(value + dy, 0, n) - value) * itemSize().height();
    }
    if (isRightToLeft()) dx = -dx;
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

// ---- changes of the rows: only what comes into sight is painted ----

void MonitorList::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (parent != rootIndex()) return;
    const int h = itemSize_.height();
    if (h <= 0) {  // the first rows since the list was laid out: everything is painted anew
        updateGeometries();
        viewport()->update();
        return;
    }
    // The scroll bar, and the row height a new last row may bring, wait for the next pass, so
    // that all the rows of one pass cost one update.
    heightDue_ = heightDue_ || end == count() - 1;
    rangeDue_ = true;
    if (!catchUpTimer_.isActive()) {
        catchUpTimer_.start(0, this);
        watchWindow();
    }

    // The rows from `start` on move down by the new rows' height; the rows above stay.
    const int top = std::max(0, start * h - verticalOffset());
    const int dy = (end - start + 1) * h;
    if (end == count() - 1) {  // nothing below the new rows: only they are painted
        viewport()->update(QRect(0, top, viewport()->width(), start * h - verticalOffset() + dy - top));
        return;
    }
    const QRect moving(0, top, viewport()->width(), viewport()->height() - top);
    if (moving.isEmpty()) return;
    scrollDirtyRegion(0, dy);
    viewport()->scroll(0, dy, moving);
}

void MonitorList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    if (parent != rootIndex()) return;
    catchUp();
    removalInSight_ = start * itemSize().height() - verticalOffset() < viewport()->height();
}

void MonitorList::rowsRemoved(const QModelIndex& parent, int start, int) {
    if (parent != rootIndex()) return;
    heightDue_ = heightDue_ || start == count();  // the last row went
    rangeDue_ = true;
    if (removalInSight_) viewport()->update();
    removalInSight_ = false;
    catchUp();
}

void MonitorList::catchUp() {
    if (!rangeDue_ && !heightDue_) return;
    catchUpTimer_.stop();
    rangeDue_ = false;
    if (heightDue_) {
        heightDue_ = false;
        const int before = itemSize_.height();
        itemSize_ = QSize();
        if (itemSize().height() != before) {  // every row moves
            updateGeometries();
            viewport()->update();
            return;
        }
    }
    updateGeometries();
}

void MonitorList::timerEvent(QTimerEvent* event) {
    if (event->timerId() == catchUpTimer_.timerId()) catchUp();
    else QListView::timerEvent(event);
}

void MonitorList::watchWindow() {
    QWidget* const w = window();
    if (w == watched_ || w == this) return;  // a list that is its own window catches up in event()
    if (watched_) watched_->removeEventFilter(this);
    watched_ = w;
    w->installEventFilter(this);
}

bool MonitorList::eventFilter(QObject* watched, QEvent* event) {
    // The window is about to paint all that is due in it: the rows catch up first, so that a
    // scroll bar they bring, and the width it leaves them, are painted in this paint too.
    if (watched == watched_ && event->type() == QEvent::UpdateRequest) catchUp();
    return QListView::eventFilter(watched, event);
}

bool MonitorList::event(QEvent* event) {
    const QScopedValueRollback<bool> painting(painting_, painting_ || event->type() == QEvent::Paint);
    catchUp();  // keys, showing, resizing: all see the rows as they are
    return QListView::event(event);
}

// ---- painting ----

void MonitorList::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStylePainter painter(viewport());
    const auto [first, last] = rowsMeeting(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const int width = viewport()->width();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = at(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(width, option.rect.width()));
        option.state = state;
        if (selectionModel() && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!available(row)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState) option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        if (alternatingRowColors()) {
            option.features.setFlag(QStyleOptionViewItem::Alternate, (row & 1) != 0);
            const QStyle::State kept = option.state;
            option.state &= ~QStyle::State_Selected;
            painter.drawPrimitive(QStyle::PE_PanelItemViewRow, option);
            option.state = kept;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool MonitorList::viewportEvent(QEvent* event) {
    const QScopedValueRollback<bool> painting(painting_, painting_ || event->type() == QEvent::Paint);
    catchUp();  // painting, clicks and the wheel see the rows as they are
    // The row under the mouse, for the styles that mark it.
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        hover_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

// ---- accessibility: a row's place among the rows is its row number ----

void MonitorList::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
    QAbstractItemView::currentChanged(current, previous);
}

void MonitorList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        const QModelIndex added = selected.indexes().value(0);
        if (added.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(added.row());
            QAccessible::updateAccessibility(&event);
        }
        const QModelIndex removed = deselected.indexes().value(0);
        if (removed.isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(removed.row());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace korvane
