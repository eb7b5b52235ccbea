#include "midi/midiports.h"

namespace korvane {
midiin::midiin(QWidget* parent) : QComboBox(parent) {}
void midiin::Event_Open() {}
void midiin::Event_Change() {}
void midiin::Event_Close() {}
void midiin::Refresh() {}
midiout::midiout(QWidget* parent) : QComboBox(parent) {}
void midiout::Event_Open() {}
void midiout::Event_Change() {}
void midiout::Event_Close() {}
void midiout::Refresh() {}
void midiout::outlong(const MemoryBlock&) {}
}  // namespace korvane
