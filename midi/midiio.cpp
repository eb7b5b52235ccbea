#include "midi/midiio.h"

#include <QStringListModel>

namespace korvane {
class MonitorList::Model : public QStringListModel {};
MonitorList::MonitorList(QWidget* parent) : QListView(parent), model_(new Model) { setModel(model_); }
void MonitorList::insertTop(const QString&) {}
void MonitorList::append(const QString&) {}
void MonitorList::clear() {}
int MonitorList::rowCount() const { return 0; }
QString MonitorList::row(int) const { return {}; }

namespace { midiio* single = nullptr; }
midiio* midiio::instance() { if (!single) single = new midiio; return single; }
midiio* midiio::existing() { return single; }
void midiio::destroyInstance() { delete single; single = nullptr; }
midiio::midiio() {}
midiio::~midiio() = default;
QGroupBox* midiio::GroupBox1() const { return nullptr; }
midiin* midiio::midiin1() const { return nullptr; }
QGroupBox* midiio::GroupBox2() const { return nullptr; }
midiout* midiio::midiout1() const { return nullptr; }
QPushButton* midiio::krefresk() const { return nullptr; }
QPushButton* midiio::khide() const { return nullptr; }
MonitorList* midiio::eListin() const { return nullptr; }
MonitorList* midiio::eListout() const { return nullptr; }
QPushButton* midiio::kclear() const { return nullptr; }
QGroupBox* midiio::GroupBox7() const { return nullptr; }
QLineEdit* midiio::midistring() const { return nullptr; }
QPushButton* midiio::sendmidi() const { return nullptr; }
QGroupBox* midiio::GroupBox8() const { return nullptr; }
QLabel* midiio::ackcount() const { return nullptr; }
miditimer* midiio::miditimer1() const { return nullptr; }
MonitorList* midiio::eListblk() const { return nullptr; }
QCheckBox* midiio::cback() const { return nullptr; }
void midiio::midiin1_threadkill() {}
void midiio::midiin1_threadrun() {}
void midiio::midiin1_change1() {}
void midiio::midiout1_change1() {}
void midiio::krefresk_Action() {}
void midiio::khide_Action() {}
void midiio::kclear_Action() {}
void midiio::sendmidi_Action() {}
void midiio::miditimer1_newdata(const MemoryBlock&) {}
void midiio::Event_Resized() {}
void midiio::Event_Close() {}
void midiio::outlong(const MemoryBlock&) {}
void midiio::setvisible(bool) {}
void midiio::togvisible() {}
void midiio::incack() {}
void midiio::Midiok() {}
void midiio::Refreshmidi() {}
void midiio::Showpacket(const MemoryBlock&) {}
void midiio::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); }
}  // namespace korvane
