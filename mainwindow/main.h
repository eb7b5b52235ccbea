#pragma once
// The main window: seven tabs, the window-level buttons, the abort key and the 50 ms timer. Every
// other part reaches it through its single instance and its controls by name.
#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>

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
#include <QTableWidget>
#include <QTimer>

#include "app/layout.h"
#include "app/memoryblock.h"
#include "app/tqkey.h"


namespace korvane {

class main : public QMainWindow {
    Q_OBJECT
public:
    static main* instance();
    static main* existing();
    static void destroyInstance();

    // Shows the window; the first time, its controls open and then its Open event runs.
    void Show();

    // Properties.
    std::optional<QString> f;     // the chosen firmware file
    std::int32_t enabdelay = 0;
    std::int32_t wendel_row = 0;
    std::int32_t wendeldcmd = 0;
    std::uint8_t speakformat = 0;
    std::uint8_t eewendel = 0;
    bool wendelupdate = false;
    std::uint8_t fwendel = 0;

    // The content area, in whose coordinates the layout tables are written.
    QWidget* content() const;
    const layout::Registry& controls() const { return controls_; }

    // Window-level controls.
    layout::TabPanel* TabPanel1() const { return get<layout::TabPanel>("TabPanel1"); }
    QPushButton* kclose() const { return get<QPushButton>("kclose"); }
    tqkey* kabort() const { return get<tqkey>("kabort"); }
    QPushButton* kview() const { return get<QPushButton>("kview"); }
    QTimer* Timer1() const { return timer1_; }
    // Connect.
    QWidget* ProgressWheel1(int i) const { return get<QWidget>("ProgressWheel1", i); }
    QGroupBox* GroupBox1() const { return get<QGroupBox>("GroupBox1"); }
    tqkey* showmidi() const { return get<tqkey>("showmidi"); }
    QGroupBox* GroupBox5() const { return get<QGroupBox>("GroupBox5"); }
    QLabel* corerev() const { return get<QLabel>("corerev"); }
    QLabel* mainrev() const { return get<QLabel>("mainrev"); }
    QPushButton* kreadeprom() const { return get<QPushButton>("kreadeprom"); }
    // Update S/W.
    QGroupBox* dlbox() const { return get<QGroupBox>("dlbox"); }
    QPushButton* kenabsw() const { return get<QPushButton>("kenabsw"); }
    QPushButton* kfile() const { return get<QPushButton>("kfile"); }
    QPushButton* KReset() const { return get<QPushButton>("KReset"); }
    QPushButton* kstart() const { return get<QPushButton>("kstart"); }
    QListWidget* desc() const { return get<QListWidget>("desc"); }
    QLabel* Label1() const { return get<QLabel>("Label1"); }
    QLabel* DCount() const { return get<QLabel>("DCount"); }
    QProgressBar* pbar() const { return get<QProgressBar>("pbar"); }
    QLabel* lcount() const { return get<QLabel>("lcount"); }
    QPushButton* kfactory() const { return get<QPushButton>("kfactory"); }
    QPlainTextEdit* TextArea2() const { return get<QPlainTextEdit>("TextArea2"); }
    QGroupBox* GroupBox11() const { return get<QGroupBox>("GroupBox11"); }
    QLineEdit* tdetails() const { return get<QLineEdit>("tdetails"); }
    // Debug.
    QLineEdit* dbugaddr() const { return get<QLineEdit>("dbugaddr"); }
    QComboBox* dbuglen() const { return get<QComboBox>("dbuglen"); }
    QLabel* Label4() const { return get<QLabel>("Label4"); }
    // Set IP.
    QGroupBox* GroupBox9() const { return get<QGroupBox>("GroupBox9"); }
    QPlainTextEdit* TextArea3() const { return get<QPlainTextEdit>("TextArea3"); }
    QGroupBox* GroupBox10() const { return get<QGroupBox>("GroupBox10"); }
    QLineEdit* ipaddr() const { return get<QLineEdit>("ipaddr"); }
    QPushButton* kreadip() const { return get<QPushButton>("kreadip"); }
    QPushButton* ksetip() const { return get<QPushButton>("ksetip"); }
    QGroupBox* gb_mask() const { return get<QGroupBox>("gb_mask"); }
    QLineEdit* ipmask() const { return get<QLineEdit>("ipmask"); }
    // Vessa.
    QPushButton* kreadvessa() const { return get<QPushButton>("kreadvessa"); }
    QGroupBox* GroupBox12() const { return get<QGroupBox>("GroupBox12"); }
    QCheckBox* cbNoLFE() const { return get<QCheckBox>("cbNoLFE"); }
    QCheckBox* cbnocenter() const { return get<QCheckBox>("cbnocenter"); }
    QCheckBox* cbnorear() const { return get<QCheckBox>("cbnorear"); }
    QCheckBox* cb2x71() const { return get<QCheckBox>("cb2x71"); }
    QGroupBox* gbgptest() const { return get<QGroupBox>("gbgptest"); }
    tqkey* led(int i) const { return get<tqkey>("led", i); }
    tqkey* led2(int i) const { return get<tqkey>("led2", i); }
    QLabel* Label9() const { return get<QLabel>("Label9"); }
    QLabel* Label10() const { return get<QLabel>("Label10"); }
    QGroupBox* gblisten() const { return get<QGroupBox>("gblisten"); }
    QRadioButton* RadioButton1(int i) const { return get<QRadioButton>("RadioButton1", i); }
    QRadioButton* RadioButton2(int i) const { return get<QRadioButton>("RadioButton2", i); }
    QRadioButton* RadioButton3(int i) const { return get<QRadioButton>("RadioButton3", i); }
    QPlainTextEdit* TextArea4() const { return get<QPlainTextEdit>("TextArea4"); }
    // Wendel.
    QGroupBox* GroupBox13() const { return get<QGroupBox>("GroupBox13"); }
    QTableWidget* lb_wendel() const { return get<QTableWidget>("lb_wendel"); }
    QPushButton* BevelButton3() const { return get<QPushButton>("BevelButton3"); }
    QGroupBox* GroupBox14() const { return get<QGroupBox>("GroupBox14"); }
    tqkey* kwmono(int i) const { return get<tqkey>("kwmono", i); }
    tqkey* kwendelsw() const { return get<tqkey>("kwendelsw"); }
    QGroupBox* GroupBox16() const { return get<QGroupBox>("GroupBox16"); }
    tqkey* krearsw() const { return get<tqkey>("krearsw"); }
    QGroupBox* GroupBox15() const { return get<QGroupBox>("GroupBox15"); }
    QComboBox* puwendel() const { return get<QComboBox>("puwendel"); }
    QPlainTextEdit* TextArea6() const { return get<QPlainTextEdit>("TextArea6"); }
    // Delka.
    QGroupBox* GroupBox17() const { return get<QGroupBox>("GroupBox17"); }
    QCheckBox* cbcue3() const { return get<QCheckBox>("cbcue3"); }
    QCheckBox* cbmain14() const { return get<QCheckBox>("cbmain14"); }
    QPlainTextEdit* TextArea5() const { return get<QPlainTextEdit>("TextArea5"); }
    QPushButton* kreadvessa1() const { return get<QPushButton>("kreadvessa1"); }

    // Update S/W (firmware.cpp).
    void kenabsw_Action();
    void kfile_Action();
    void KReset_Action();
    void kstart_Action();
    void kfactory_Action();
    void kabort_action(tqkey* key);
    void Timer1_Action();
    // False when the block could not go and the download ended as Abort does.
    bool rxdatarq();
    void Downdone();
    void File2stream();
    void Timer();
    void Setenabdelay();
    void Abort();
    // Debug and settings files (debug.cpp).
    void dbugaddr_TextChange();
    void dbuglen_Change();
    void tqs3cmd(const QByteArray& payload, std::uint8_t cmd);
    void Filesave();
    void Fileload();
    // Connect (connect.cpp).
    void showmidi_action(tqkey* key);
    void showmidi_open1(tqkey* key);
    void kreadeprom_Action();
    void kclose_Action();
    void kview_Action();
    void setmidiok(bool ok);
    // Set IP (setip.cpp).
    void kreadip_Action();
    void ksetip_Action();
    // Vessa and Delka (vessa.cpp).
    void kreadvessa_Action();
    void cbNoLFE_Action();
    void cbnocenter_Action();
    void cbnorear_Action();
    void cb2x71_Action();
    void led_action(tqkey* key);
    void led_open1(tqkey* key);
    void led2_open1(tqkey* key);
    void cbcue3_Action();
    void cbmain14_Action();
    void kreadvessa1_Action();
    void Cmd2vessa();
    void Cmd2delka();
    void Updvessasu(const MemoryBlock& mb);
    // Wendel (wendel.cpp).
    void lb_wendel_Open();
    bool lb_wendel_CellClick(int row, int column, int x, int y);
    void lb_wendel_CellChange(int row, int column);
    void BevelButton3_Action();
    void kwmono_open1(tqkey* key);
    void kwmono_action(tqkey* key);
    void kwendelsw_open1(tqkey* key);
    void kwendelsw_action(tqkey* key);
    void krearsw_action(tqkey* key);
    void puwendel_Change();
    void Cmd2wendel();
    void Setwendel();
    void Updwendelsu(const MemoryBlock& block);
    void Dbpopupclose(const QString& text);
    // Frame (main.cpp).
    void AddMenuHandlers();
    void Event_Open();
    bool _FileAbort_Action();
    bool _FileLoad_Action();
    bool _FileSave_Action();

signals:
    // The debug command text each time one is built; nothing transports it to a device.
    void debugCommandBuilt(const QByteArray& command);

protected:
    // A close request from the desktop (Alt+F4, the window manager's Close).
    void closeEvent(QCloseEvent* event) override;
    // The first move that reports the window's frame fits the window on its screen again.
    void moveEvent(QMoveEvent* event) override;

private:
    main();
    ~main() override;
    template <class T>
    T* get(const QString& name, int index = -1) const { return controls_.get<T>(name, index); }

    // The layout tables, one per tab group (layout_*.cpp), in creation order.
    static std::vector<layout::Row> tabPanelRows();
    static std::vector<layout::Row> connectRows();
    static std::vector<layout::Row> updateRows();
    static std::vector<layout::Row> debugRows();
    static std::vector<layout::Row> setipRows();
    static std::vector<layout::Row> vessaRows();
    static std::vector<layout::Row> wendelRows();
    static std::vector<layout::Row> delkaRows();
    static std::vector<layout::Row> windowLevelRows();
    void bindHandlers();
    void openControls();
    static QRect mainScreenArea();
    void fitOnScreen();
    // Binding helpers: every handler runs guarded.
    void onClick(QAbstractButton* button, void (main::*handler)());
    void onToggle(QAbstractButton* box, void (main::*handler)());
    void onKey(tqkey* key, void (main::*onAction)(tqkey*), void (main::*onOpen1)(tqkey*));
    void onMenu(const char* item, bool (main::*handler)());

    layout::Registry controls_;
    QTimer* timer1_ = nullptr;
    bool opened_ = false;                            // the controls have opened (first Show)
    bool framed_ = false;                            // the platform has reported the window's frame
    std::vector<QMetaObject::Connection> menuLinks_;  // the File items bound to this window
};

}  // namespace korvane
