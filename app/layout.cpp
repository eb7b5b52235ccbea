/*
 * Turns table rows into widgets: build walks the rows in order, takes each row's parent from the
 * registry, creates the widget through the row's make or the kind's default, and records it under
 * its name. Positions are window coordinates minus the container's recorded origin. Group boxes
 * and tab pages register themselves as containers as they are built, so a row can only sit inside
 * a container from an earlier row. Unknown containers and kinds without a default raise
 * NilObjectException.
 */
#include "app/layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

namespace korvane::layout {

// Build stores this on each widget as its "kind" property; the Key kind is named "tqkey", not
// after its enumerator.
QString kindName(Kind kind) {
    switch (kind) {
        case Kind::TabPanel: return QStringLiteral("TabPanel");
        case Kind::GroupBox: return QStringLiteral("GroupBox");
        case Kind::Label: return QStringLiteral("Label");
        case Kind::PushButton: return QStringLiteral("PushButton");
        case Kind::BevelButton: return QStringLiteral("BevelButton");
        case Kind::CheckBox: return QStringLiteral("CheckBox");
        case Kind::RadioButton: return QStringLiteral("RadioButton");
        case Kind::TextField: return QStringLiteral("TextField");
        case Kind::TextArea: return QStringLiteral("TextArea");
        case Kind::Listbox: return QStringLiteral("Listbox");
        case Kind::PopupMenu: return QStringLiteral("PopupMenu");
        case Kind::ProgressBar: return QStringLiteral("ProgressBar");
        case Kind::ProgressWheel: return QStringLiteral("ProgressWheel");
        case Kind::Key: return QStringLiteral("tqkey");
        case Kind::Chooser: return QStringLiteral("Chooser");
    }
    return {};
}

// Asks the style for the page rectangle from the panel's current options, so the answer is there
// before the panel is laid out or shown.
QPoint TabPanel::pageOrigin() const {
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this).topLeft();
}

// A member of a control array is keyed as name#index: ("Key", 3) gives "Key#3", and index -1 gives
// the bare name.
QString Registry::key(const QString& name, int index) {
    return index < 0 ? name : name + QLatin1Char('#') + QString::number(index);
}

// The hash gives lookup by key; order_ keeps every add in call order, as name and index.
void Registry::add(const QString& name, int index, QWidget* widget) {
    controls_.insert(key(name, index), widget);
    order_.emplace_back(name, index);
}

QWidget* Registry::find(const QString& name, int index) const {
    return controls_.value(key(name, index), nullptr);
}

QPoint Registry::origin(const QString& container) const { return origins_.value(container); }
void Registry::setOrigin(const QString& container, QPoint o) { origins_.insert(container, o); }
QWidget* Registry::container(const QString& name) const { return containers_.value(name, nullptr); }
void Registry::setContainer(const QString& name, QWidget* w) { containers_.insert(name, w); }

namespace {

// Key and Chooser have no default widget, so their rows must supply make, or build throws.
QWidget* makeDefault(const Row& s, QWidget* parent) {
    switch (s.kind) {
        case Kind::TabPanel: {
            auto* t = new TabPanel(parent);
            for (const QString& title : s.text.split(QLatin1Char('\n'))) t->addTab(new QWidget, title);
            return t;
        }
        case Kind::GroupBox: return new QGroupBox(s.text, parent);
        case Kind::Label: return new QLabel(s.text, parent);
        case Kind::PushButton:
        case Kind::BevelButton: return new QPushButton(s.text, parent);
        case Kind::CheckBox: return new QCheckBox(s.text, parent);
        case Kind::RadioButton: return new QRadioButton(s.text, parent);
        case Kind::TextField: return new QLineEdit(s.text, parent);
        case Kind::TextArea: {
            auto* a = new QPlainTextEdit(parent);
            // The notes keep carriage returns between their lines; shown one line per CR.
            a->setPlainText(QString(s.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
            a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab and Shift+Tab move on to the neighbouring controls, as everywhere else in the
            // window, instead of typing into the text: a keyboard user could not leave it.
            a->setTabChangesFocus(true);
            return a;
        }
        case Kind::Listbox: return new QListWidget(parent);
        case Kind::PopupMenu: {
            auto* c = new QComboBox(parent);
            // An empty text adds no rows, where splitting it would add one empty row.
            if (!s.text.isEmpty()) c->addItems(s.text.split(QLatin1Char('\n')));
            return c;
        }
        case Kind::ProgressBar: return new QProgressBar(parent);
        case Kind::ProgressWheel: return new QWidget(parent);
        case Kind::Key:
        case Kind::Chooser: break;
    }
    return nullptr;
}

// Runs before the row's apply, so apply can override these values; the combo index is set only
// when the combo has rows.
void applyCommon(const Row& s, QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() > 0) c->setCurrentIndex(s.selected);
    if (auto* t = qobject_cast<QTabWidget*>(w)) t->setCurrentIndex(s.selected);
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) b->setChecked(s.checked);
    w->setEnabled(s.enabled);
}

}  // namespace

void build(QWidget* window, const std::vector<Row>& rows, Registry& registry) {
    registry.setContainer(QString(), window);
    registry.setOrigin(QString(), QPoint(0, 0));
    for (const Row& s : rows) {
        // Only the window and containers from earlier rows are registered, so row order matters.
        QWidget* parent = registry.container(s.container);
        if (!parent) throw NilObjectException();
        QWidget* w = s.make ? s.make(parent) : makeDefault(s, parent);
        if (!w) throw NilObjectException();
        // A make callback may create its widget without the given parent.
        if (w->parentWidget() != parent) w->setParent(parent);
        registry.add(s.name, s.index, w);
        w->setObjectName(s.name);
        w->setProperty("kind", kindName(s.kind));
        if (s.index >= 0) w->setProperty("index", s.index);

        const QPoint origin = registry.origin(s.container);
        // Example: a group box at (20,40) and a child row at (30,60) give geometry (10,20) inside
        // the box.
        w->setGeometry(s.left - origin.x(), s.top - origin.y(), s.width, s.height);
        applyCommon(s, w);
        if (s.apply) s.apply(w);
        w->setVisible(s.visible);

        if (s.kind == Kind::GroupBox) {
            registry.setContainer(s.name, w);
            registry.setOrigin(s.name, QPoint(s.left, s.top));
        } else if (auto* panel = qobject_cast<TabPanel*>(w)) {
            // Example: a panel at (10,10) whose page area starts at (4,26) gives its pages the
            // origin (14,36), so a row at (24,46) lands at (10,10) on the page.
            const QPoint page = QPoint(s.left, s.top) + panel->pageOrigin();
            for (int i = 0; i < panel->count(); ++i) {
                const QString name = s.name + QLatin1Char('/') + QString::number(i);
                registry.setContainer(name, panel->widget(i));
                registry.setOrigin(name, page);
            }
        }
    }
}

}  // namespace korvane::layout
