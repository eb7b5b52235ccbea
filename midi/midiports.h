#pragma once
// The port choosers: pop-up menus that list PortMidi's input or output ports below "Select",
// open the chosen one, remember it in the configuration and reopen it at every listing.
#include <QComboBox>
#include <memory>

#include "app/memoryblock.h"
#include "midi/midikit.h"

namespace korvane {

class midiin : public QComboBox {
    Q_OBJECT
public:
    explicit midiin(QWidget* parent = nullptr);
    std::shared_ptr<PortMidiStream> stream;  // the last open attempt's stream; none at start
    bool portopen = false;

    void Event_Open();     // the control opens: Refresh
    void Event_Change();   // bound to the selection change once the window is built
    void Event_Close();
    void Refresh();

signals:
    void threadkill(korvane::midiin* chooser);
    void threadrun(korvane::midiin* chooser);
    void change1(korvane::midiin* chooser);
};

class midiout : public QComboBox {
    Q_OBJECT
public:
    explicit midiout(QWidget* parent = nullptr);
    std::shared_ptr<PortMidiStream> stream;
    bool portopen = false;

    void Event_Open();
    void Event_Change();
    void Event_Close();
    void Refresh();
    // Writes one message: PortMidi's code. A message is dropped without a word, and counts as
    // no failure, while no port row has been chosen since the start.
    int write(const MemoryBlock& block);
    // write, with a refusal shown in a message box.
    void outlong(const MemoryBlock& block);

signals:
    void change1(korvane::midiout* chooser);
};

// The message box of a write that the output port refused.
void showWriteError(int err);

}  // namespace korvane
