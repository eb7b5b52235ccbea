#pragma once
// The one menu bar of the program: File, View, Edit, Help. The application and the main window
// share this single object.
#include <QMenuBar>

class QAction;
class QMenu;

namespace korvane {

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The single instance, created on first use.
    static MenuBar1* instance();
    // Released at exit.
    static void release();

    // A menu or an item by its Name ("FileMenu", "FileLoad", ...); nullptr when there is none.
    QMenu* menu(const QString& name) const;
    QAction* item(const QString& name) const;

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    // Appends a menu to the bar, and an item (or a separator: text "-") to the menu named `menu`.
    // `shortcut` is written as "Cmd+" and the key; empty for none.
    void newMenu(const QString& name, const QString& text);
    QAction* newItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut);
};

}  // namespace korvane
