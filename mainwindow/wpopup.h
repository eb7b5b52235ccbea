#pragma once
// The trim chooser: 17 trim values from -4dB to 4dB; "Assign" hands the chosen text to the main
// window, which owns it. Its close box destroys it; the next use creates it again.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include "app/layout.h"

namespace korvane {

class wpopup : public QDialog {
    Q_OBJECT
public:
    static wpopup* instance();
    static wpopup* existing();
    static void destroyInstance();

    QComboBox* dbmenu() const { return controls_.get<QComboBox>("dbmenu"); }
    QPushButton* kok() const { return controls_.get<QPushButton>("kok"); }
    QPushButton* kcancel() const { return controls_.get<QPushButton>("kcancel"); }
    const layout::Registry& controls() const { return controls_; }

    void dbmenu_Open();
    void kok_Action();
    void kcancel_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    wpopup();
    layout::Registry controls_;
};

}  // namespace korvane
