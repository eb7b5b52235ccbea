#pragma once
// The MIDI port window: port choosers, rescan, traffic monitor, acknowledgement counter, test
// sender, and the one output path (outlong) of every message the program sends.
#include <QWidget>

#include "app/layout.h"
#include "app/memoryblock.h"
#include "midi/monitorlist.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class midiin;
class midiout;
class miditimer;

class midiio : public QWidget {
    Q_OBJECT
public:
    // The live window, created on first use.
    static midiio* instance();
    // The live window or nullptr; never creates one.
    static midiio* existing();
    // Destroys the window (end of the run; tests).
    static void destroyInstance();

    bool fvisible = false;
    int ackcnt = 0;

    QGroupBox* GroupBox1() const;
    midiin* midiin1() const;
    QGroupBox* GroupBox2() const;
    midiout* midiout1() const;
    QPushButton* krefresk() const;
    QPushButton* khide() const;
    MonitorList* eListin() const;
    MonitorList* eListout() const;
    QPushButton* kclear() const;
    QGroupBox* GroupBox7() const;
    QLineEdit* midistring() const;
    QPushButton* sendmidi() const;
    QGroupBox* GroupBox8() const;
    QLabel* ackcount() const;
    miditimer* miditimer1() const;
    MonitorList* eListblk() const;
    QCheckBox* cback() const;
    const layout::Registry& controls() const { return controls_; }

    // Handlers.
    void midiin1_threadkill();
    void midiin1_threadrun();
    void midiin1_change1();
    void midiout1_change1();
    void krefresk_Action();
    void khide_Action();
    void kclear_Action();
    void sendmidi_Action();
    void miditimer1_newdata(const MemoryBlock& block);
    void Event_Resized();
    void Event_Close();

    // Methods.
    // Lists the message when the window is open and writes it; a refusal is shown in a message
    // box.
    void outlong(const MemoryBlock& block);
    // The same, but the refusal is only returned (PortMidi's code), for a caller that must end
    // its own work before the user is told.
    int send(const MemoryBlock& block);
    void setvisible(bool b);
    void togvisible();
    void incack();
    void Midiok();
    void Refreshmidi();
    void Showpacket(const MemoryBlock& block);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A close request from the desktop (the window has no close box of its own).
    void closeEvent(QCloseEvent* event) override;

private:
    midiio();
    ~midiio() override;
    void bindHandlers();
    // The controls' own Open: the choosers list the ports and reopen the saved ones.
    void openControls();
    void list(const MemoryBlock& block);
    layout::Registry controls_;
    miditimer* timer_ = nullptr;
};

}  // namespace korvane
