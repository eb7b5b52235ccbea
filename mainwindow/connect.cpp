#include <QCoreApplication>

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"

namespace korvane {

void main::showmidi_action(tqkey*) {
    midiio::instance()->togvisible();
    showmidi()->setFocus();
}

void main::showmidi_open1(tqkey* key) {
    key->setcolor(QStringLiteral("red"));
    key->lit = true;  // always lit: the scheme's lit colours are the status colours
    key->setcaption(QStringLiteral("Midi Not Enabled"));
}

void main::kreadeprom_Action() {
    midisr::cmd7e(0x11);
    Setenabdelay();
}

void main::kclose_Action() { QCoreApplication::exit(0); }

void main::kview_Action() {
    midiio::instance()->togvisible();
    kview()->setFocus();
}

// The port state from the port window. The writes go in this order so that the key shows the
// new caption in the new colours once the window has been refreshed.
void main::setmidiok(bool ok) {
    tqkey* key = showmidi();
    if (ok) {
        key->setcolor(QStringLiteral("Lime"));
        key->caption = QStringLiteral("Midi OK");
    } else {
        key->caption = QStringLiteral("Midi Not Open - click here to select port");
        key->setcolor(QStringLiteral("Red"));
    }
    instance()->repaint();
}

}  // namespace korvane
