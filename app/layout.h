#pragma once
// Windows are built from tables. Each row names a control, its kind, its container and its place
// in window coordinates; the builder creates the controls in table order, registers them by name,
// applies their design values and converts window coordinates into each container's own.
// Handlers are bound by the window only after every design value is applied, so building a
// window runs none of them.
#include <QHash>
#include <QPoint>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/errors.h"

namespace korvane::layout {

enum class Kind {
    TabPanel, GroupBox, Label, PushButton, BevelButton, CheckBox, RadioButton, TextField,
    TextArea, Listbox, PopupMenu, ProgressBar, ProgressWheel, Key, Chooser
};
QString kindName(Kind kind);

struct Row {
    QString name;
    int index = -1;           // control-array member number; -1 for a plain control
    Kind kind = Kind::Label;
    QString container;        // "" for the window, a group box's name, or "TabPanel1/N" for tab page N
    int left = 0, top = 0, width = 0, height = 0;
    QString text;             // caption or text; for a pop-up menu its rows separated by '\n';
                              // for a tab panel its tab titles separated by '\n'; for a list its heading
    bool enabled = true;
    bool visible = true;
    bool checked = false;     // check boxes and radio buttons
    int selected = 0;         // pop-up menu row, tab panel tab
    // Creates the control when the kind's default is not enough (keys, choosers, special lists).
    std::function<QWidget*(QWidget* parent)> make;
    // Further design values (alignment, font, list columns...), applied after the common ones.
    std::function<void(QWidget*)> apply;
};

// The tab panel: a tab widget that can tell where its pages will lie before it is shown.
class TabPanel : public QTabWidget {
    Q_OBJECT
public:
    using QTabWidget::QTabWidget;
    QPoint pageOrigin() const;  // top-left of the page area, in the panel's coordinates
};

// The controls of one window by name (and index for array members).
class Registry {
public:
    void add(const QString& name, int index, QWidget* widget);
    QWidget* find(const QString& name, int index = -1) const;
    // The control, typed; NilObjectException when there is none of that name, index and type.
    template <class T>
    T* get(const QString& name, int index = -1) const {
        auto* t = qobject_cast<T*>(find(name, index));
        if (!t) throw NilObjectException();
        return t;
    }
    // Window coordinates of a container's own origin.
    QPoint origin(const QString& container) const;
    void setOrigin(const QString& container, QPoint origin);
    QWidget* container(const QString& container) const;
    void setContainer(const QString& container, QWidget* widget);
    const std::vector<std::pair<QString, int>>& order() const { return order_; }

private:
    static QString key(const QString& name, int index);
    QHash<QString, QWidget*> controls_;
    QHash<QString, QPoint> origins_;
    QHash<QString, QWidget*> containers_;
    std::vector<std::pair<QString, int>> order_;
};

// Builds the controls of `rows` onto `window` (the window's content widget), in table order.
void build(QWidget* window, const std::vector<Row>& rows, Registry& registry);

}  // namespace korvane::layout
