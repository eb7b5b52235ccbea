// The Update S/W tab: switching the device to software update, choosing the image, the
// acknowledgement-paced download, reset and factory reset, and the enable delay of the 50 ms tick.
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "app/host.h"
#include "app/tqsr.h"
#include "mainwindow/main.h"
#include "midi/midi7d.h"
#include "midi/midiio.h"
#include "midi/midiports.h"
#include "midi/midisr.h"

namespace korvane {

namespace {

constexpr std::int32_t EnableDelayTicks = 10;

// Every block request reads from the stream, so a download can only go on while one is open.
bool streamOpen() {
    const auto& stream = midisr::values().stream;
    return stream && stream->isOpen();
}

// What the end of a download and an abort share: flag down, controls back, stream closed (it
// stays referenced until the file is opened again), and the outcome shown in `lcount`.
void endDownload(main& w, const QString& outcome) {
    midisr::values().downfw = false;
    w.kfile()->setEnabled(false);
    w.KReset()->setEnabled(true);
    w.kabort()->setEnabled(false);
    w.kstart()->setEnabled(false);
    w.kclose()->setEnabled(true);
    if (streamOpen()) midisr::values().stream->close();
    w.pbar()->hide();
    w.lcount()->setText(outcome);
    w.kabort()->hide();
}

// Progress bar values are ints; an image never comes near that limit, but a file might.
int barValue(qint64 bytes) { return static_cast<int>(std::min<qint64>(bytes, std::numeric_limits<int>::max())); }

// The image's length decides when the end marker goes and where the bar ends: both are set from
// the one length, so the bar is full exactly with the last block.
void takeImageLength(main& w, qint64 length) {
    midisr::values().imagelen = length;
    w.pbar()->setMaximum(barValue(length));
}

}  // namespace

void main::kenabsw_Action() {
    KReset()->setEnabled(true);
    kabort()->setEnabled(false);
    kenabsw()->setEnabled(false);
    kfactory()->setEnabled(false);
    kstart()->setEnabled(f.has_value());
    midisr::download_enable();
    File2stream();
    kfile()->setEnabled(true);
    // Focus goes to "File" only once it is enabled: a disabled button does not take it.
    kfile()->setFocus();
}

void main::kfile_Action() {
    desc()->clear();
    f = tqsr::openbinfile();
    if (f) {
        desc()->addItem(QFileInfo(*f).fileName());
        tdetails()->setText(tqsr::getdetails(*f));
        File2stream();
    } else {
        midisr::values().downfw = false;
    }
}

void main::KReset_Action() {
    Setenabdelay();
    Downdone();
    midisr::cmd7e(0x03);
    kclose()->setEnabled(true);
    kfactory()->setEnabled(true);
}

void main::kstart_Action() {
    pbar()->show();
    kabort()->setEnabled(true);
    kstart()->setEnabled(false);
    KReset()->setEnabled(false);
    kfile()->setEnabled(false);
    kclose()->setEnabled(false);
    midisr::values().downfw = true;
    // The image is the file as long as it is now; the end marker waits for all of it.
    if (streamOpen()) takeImageLength(*this, midisr::values().stream->size());
    // A first block that could not go has already ended the download, abort key hidden.
    if (rxdatarq()) kabort()->show();
}

void main::kfactory_Action() { midisr::cmd7e(0x32); }

void main::kabort_action(tqkey*) { Abort(); }

void main::Timer1_Action() { Timer(); }

bool main::rxdatarq() {
    midiio* io = midiio::instance();
    if (io->cback()->isChecked()) io->eListout()->insertTop(QStringLiteral("rq"));
    // Without an open stream (the chosen file could not be opened again) there is nothing left
    // to send: ending with the end marker would report a download that never happened.
    if (!streamOpen()) {
        Abort();
        return false;
    }
    QFile& stream = *midisr::values().stream;
    const bool endMarker = stream.pos() >= midisr::values().imagelen;
    // A block that cannot be read whole (a failed read, a file cut shorter since the start) or
    // that the port refuses ends the download as Abort does: the device must never take an end
    // marker after part of an image, and an end marker that never left is no "Finished". The
    // download is over before the refusal is shown, so acknowledgements that come in while the
    // message box is up find nothing to send.
    const midisr::Sent sent = midisr::binsend();
    if (sent.outcome != midisr::Sent::Left) {
        Abort();
        if (sent.outcome == midisr::Sent::NotWritten) showWriteError(sent.error);
        return false;
    }
    if (endMarker) {
        Downdone();
        return true;
    }
    const int position = barValue(stream.pos());
    pbar()->setValue(position);
    lcount()->setText(QStringLiteral("$") + QString::number(position, 16).toUpper());
    return true;
}

void main::Downdone() {
    endDownload(*this, QStringLiteral("Finished"));
    for (int i = 0; i < 3; ++i) host().beep();
}

void main::File2stream() {
    if (!f) return;
    midisr::Values& v = midisr::values();
    v.sentlen = 0;
    auto stream = std::make_unique<QFile>(*f);
    // A file that cannot be opened leaves no stream, and "Start" stays off below. Unbuffered: each
    // block is read from the file as it falls due, so a file that changes during the download is
    // seen at the block it hits, not hidden behind a read-ahead.
    const bool opened = tqsr::openRegular(*stream, QIODevice::ReadOnly | QIODevice::Unbuffered);
    v.stream = opened ? std::move(stream) : nullptr;
    pbar()->setValue(0);
    takeImageLength(*this, opened ? v.stream->size() : 0);
    KReset()->setEnabled(true);
    kstart()->setEnabled(streamOpen());
}

void main::Timer() {
    if (enabdelay > 0) {
        enabdelay -= 1;
        kenabsw()->setEnabled(enabdelay == 0);
        kreadeprom()->setEnabled(enabdelay == 0);
    }
    if (wendeldcmd == 2) {
        wendeldcmd = 1;
        Cmd2wendel();
    } else if (wendeldcmd == 1) {
        wendeldcmd = 0;
        midi7d::cmd7d(0x2D);
    }
}

void main::Setenabdelay() {
    kenabsw()->setEnabled(false);
    enabdelay = EnableDelayTicks;
}

void main::Abort() { endDownload(*this, QStringLiteral("Aborted")); }

}  // namespace korvane
