/*
 * Drains the open input port on every tick: each pending event's four raw bytes, first byte first,
 * go out through newdata as one block, and the loop stops once Poll reports nothing or an error.
 */
#include "midi/miditimer.h"

#include "app/errors.h"
#include "midi/midiio.h"
#include "midi/midiports.h"

namespace korvane {

constexpr int kPeriodMs = 50;

miditimer::miditimer(QObject* parent) : QTimer(parent) {
    setInterval(kPeriodMs);
    connect(this, &QTimer::timeout, this, guarded([this] { Event_Action(); }));
}

// Any nonzero mode starts the repeating timer, so Mode reports 2 for it.
void miditimer::setMode(int mode) {
    if (mode == 0)
        stop();
    else
        start(kPeriodMs);
}

void miditimer::Event_Action() {
    midiio* window = midiio::existing();
    if (!window || !window->midiin1()->stream) return;
    // The stream is fetched anew for each call: a block's handling may have changed the port.
    for (;;) {
        if (window->midiin1()->stream->Poll() <= 0) return;
        const int r = window->midiin1()->stream->Read(d);
        // A read that brings no event is skipped, and the queue is polled again.
        if (r > 0 && d) {
            s = QByteArray(4, '\0');
            s[0] = static_cast<char>(d->RawData0());
            s[1] = static_cast<char>(d->RawData1());
            s[2] = static_cast<char>(d->RawData2());
            s[3] = static_cast<char>(d->RawData3());
            MemoryBlock block(4);
            for (int k = 0; k < 4; ++k) block.setByte(k, static_cast<std::uint8_t>(s[k]));
            emit newdata(this, block);
        }
    }
}

}  // namespace korvane
