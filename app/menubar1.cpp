/*
 * Builds the program's one menu bar on first request: the constructor adds File, View, Edit and
 * Help menus in that order, each item an action carrying its object name, so other code finds
 * items by name through item(). Quit ends the event loop directly. Each Edit command goes, when
 * triggered, to whichever line edit, plain-text or rich-text editor holds the focus, and every
 * connected handler is wrapped by guarded.
 */
#include "app/menubar1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/errors.h"

namespace korvane {

namespace {

// Owned here: release deletes it and clears the pointer, so a later instance() builds a fresh bar.
MenuBar1* single = nullptr;

enum class Edit { Undo, Cut, Copy, Paste, Clear, SelectAll };

// del() with no selection would remove the character after the cursor, so Delete acts only on a
// selection.
void clearSelection(QLineEdit* e) {
    if (e->hasSelectedText()) e->del();
}

template <class TextArea>
void clearSelection(TextArea* e) {
    // removeSelectedText edits the document through this copy; setting it back moves the editor's
    // own cursor to match.
    QTextCursor c = e->textCursor();
    c.removeSelectedText();
    e->setTextCursor(c);
}

// QLineEdit, QTextEdit and QPlainTextEdit share the editing slots without sharing a base for them.
template <class Field>
void editText(Field* e, Edit op) {
    // Read-only fields still allow Copy and Select All.
    const bool editable = !e->isReadOnly();
    switch (op) {
        case Edit::Undo: if (editable) e->undo(); break;
        case Edit::Cut: if (editable) e->cut(); break;
        case Edit::Copy: e->copy(); break;
        case Edit::Paste: if (editable) e->paste(); break;
        case Edit::Clear: if (editable) clearSelection(e); break;
        case Edit::SelectAll: e->selectAll(); break;
    }
}

// The standard editing commands act on the text field that has the focus; elsewhere they do
// nothing.
void editFocused(Edit op) {
    QWidget* w = QApplication::focusWidget();
    // An editable combo box hands the commands to its embedded line edit; any other focused widget
    // is ignored.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) w = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        editText(line, op);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        editText(plain, op);
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        editText(rich, op);
}

}  // namespace

MenuBar1* MenuBar1::instance() {
    if (!single) single = new MenuBar1;
    return single;
}

void MenuBar1::release() {
    delete single;
    single = nullptr;
}

MenuBar1::MenuBar1() : QMenuBar(nullptr) {
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

QMenu* MenuBar1::menu(const QString& name) const {
    // findChild with an empty name matches any child, so an empty name is refused instead of
    // returning the first menu.
    return name.isEmpty() ? nullptr : findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
}

QAction* MenuBar1::item(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    // Searches only menus placed directly on the bar, returning the first action of that name in
    // child order.
    for (QMenu* m : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* a = m->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)) return a;
    return nullptr;
}

void MenuBar1::newMenu(const QString& name, const QString& text) {
    auto* m = new QMenu(text, this);
    m->setObjectName(name);
    QMenuBar::addMenu(m);
}

QAction* MenuBar1::newItem(const QString& menuName, const QString& name, const QString& text,
                           const QString& shortcut) {
    QMenu* m = menu(menuName);
    // The menu must already exist, so newMenu comes before its items.
    if (!m) throw NilObjectException();
    // "-" marks a separator: a line with no text of its own, which the style draws thinner than a
    // command row.
    const bool separator = text == QLatin1String("-");
    auto* a = separator ? new QAction(m) : new QAction(text, m);
    a->setObjectName(name);
    if (separator) {
        a->setSeparator(true);
    } else if (!shortcut.isEmpty()) {
        // "Cmd" is the platform's command modifier: Ctrl here (Qt maps Ctrl to Command on macOS).
        a->setShortcut(QKeySequence(QString(shortcut).replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"))));
    }
    m->addAction(a);
    return a;
}

void MenuBar1::Untitled0() {
    newMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    newItem(QStringLiteral("FileMenu"), QStringLiteral("FileLoad"), QStringLiteral("Load"), QStringLiteral("Cmd+l"));
    newItem(QStringLiteral("FileMenu"), QStringLiteral("FileSave"), QStringLiteral("Save"), QStringLiteral("Cmd+s"));
    QAction* quit =
        newItem(QStringLiteral("FileMenu"), QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Cmd+Q"));
    // QuitRole lets the platform move the item into its application menu where it has one.
    quit->setMenuRole(QAction::QuitRole);
    // Ends the loop outright: quit() would first ask each window to close, and the program's
    // windows refuse the desktop's close requests (the main window during a download).
    connect(quit, &QAction::triggered, this, guarded([] { QCoreApplication::exit(0); }));
    newItem(QStringLiteral("FileMenu"), QStringLiteral("FileAbort"), QStringLiteral("Abort"), QString());
}

void MenuBar1::Untitled1() { newMenu(QStringLiteral("ViewMenu"), QStringLiteral("View")); }

void MenuBar1::Untitled2() {
    struct Row {
        const char* name;
        const char* text;
        const char* shortcut;
        Edit op;
    };
    // Separator rows carry Edit::Undo only to fill the field; they are never connected.
    static const Row rows[] = {
        {"EditUndo", "&Undo", "Cmd+Z", Edit::Undo},
        {"UntitledMenu1", "-", "", Edit::Undo},
        {"EditCut", "Cu&t", "Cmd+X", Edit::Cut},
        {"EditCopy", "&Copy", "Cmd+C", Edit::Copy},
        {"EditPaste", "&Paste", "Cmd+V", Edit::Paste},
        {"EditClear", "&Delete", "", Edit::Clear},
        {"UntitledMenu0", "-", "", Edit::Undo},
        {"EditSelectAll", "Select &All", "Cmd+A", Edit::SelectAll},
    };
    newMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    for (const Row& r : rows) {
        QAction* a = newItem(QStringLiteral("EditMenu"), QString::fromUtf8(r.name), QString::fromUtf8(r.text),
                             QString::fromUtf8(r.shortcut));
        if (!a->isSeparator())
            connect(a, &QAction::triggered, this, guarded([op = r.op] { editFocused(op); }));
    }
}

void MenuBar1::Untitled3() {
    newMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    // App::startUp looks this item up by the name Helppdf; without it, start-up's Help step throws
    // NilObjectException.
    newItem(QStringLiteral("HelpMenu"), QStringLiteral("Helppdf"), QStringLiteral("Product PDF Manuals"), QString());
}

}  // namespace korvane
