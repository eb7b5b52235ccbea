#include "midi/miditimer.h"

namespace korvane {
miditimer::miditimer(QObject* parent) : QTimer(parent) {}
void miditimer::setMode(int) {}
void miditimer::Event_Action() {}
}  // namespace korvane
