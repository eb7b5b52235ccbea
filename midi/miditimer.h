#pragma once
// The input poll timer: every 50 ms while an input port is open it drains PortMidi's queue and
// hands each event on as one 4-byte block, lowest byte first.
#include <QTimer>
#include <memory>

#include "app/memoryblock.h"
#include "midi/midikit.h"

namespace korvane {

class miditimer : public QTimer {
    Q_OBJECT
public:
    explicit miditimer(QObject* parent = nullptr);
    std::shared_ptr<PortMidiEvent> d;  // the event the last Read delivered
    QByteArray s;                      // its four bytes

    // 0 off, 2 repeating.
    void setMode(int mode);
    int Mode() const { return isActive() ? 2 : 0; }

    void Event_Action();  // the drain loop, run on every tick

signals:
    void newdata(korvane::miditimer* timer, const korvane::MemoryBlock& block);
};

}  // namespace korvane
