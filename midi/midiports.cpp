#include "midi/midiports.h"

#include <QSignalBlocker>
#include <functional>

#include "app/config.h"
#include "app/host.h"

namespace korvane {
namespace {

constexpr int kQueueSize = 100;   // input events PortMidi holds between two polls
constexpr int kBufferSize = 100;  // output buffer
constexpr int kLatency = 0;       // time stamps ignored: every message goes out at once

// Lists the ports below "Select" and reselects the saved row. `change` is the chooser's change
// handling, run once for the pass through "Select"; the reselection runs it through the
// selection signal, as a user's choice would.
void refreshRows(QComboBox* box, bool inputs, const QString& key, const std::function<void()>& change) {
    PortMidiKit kit;
    const int n = kit.CountDevices();
    {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItem(QStringLiteral("Select"));
        box->setCurrentIndex(0);
    }
    change();
    {
        const QSignalBlocker quiet(box);
        for (int i = 0; i < n; ++i) {
            auto info = kit.DeviceInfo(i);
            if (!info) continue;
            if (inputs ? !info->HasInput() : !info->HasOutput()) continue;
            box->addItem(QString::number(i) + QLatin1Char(':') + info->Name() + QStringLiteral(" - ") +
                         info->InterfaceName());
        }
    }
    const QString saved = config::getstring(key);
    for (int row = 1; row < box->count(); ++row) {
        if (box->itemText(row).compare(saved, Qt::CaseInsensitive) == 0) box->setCurrentIndex(row);
    }
}

// After an open attempt: a row that opened is saved; otherwise the chooser goes back to "Select"
// (its change handling runs again, nested) and only then the user is told. True when open.
bool settleOpen(QComboBox* box, int err, const QString& row, const QString& key, const QString& message) {
    if (err == pm::NoError) {
        config::putstring(key, row);
        return true;
    }
    box->setCurrentIndex(0);
    host().messageBox(message + QString::number(err));
    return false;
}

// The device index of a port row: the number before its first ':'.
int deviceIndex(const QString& row) { return row.section(QLatin1Char(':'), 0, 0).trimmed().toInt(); }

}  // namespace

// ---- input chooser ----

midiin::midiin(QWidget* parent) : QComboBox(parent) {}

void midiin::Event_Open() { Refresh(); }

void midiin::Refresh() {
    refreshRows(this, true, QStringLiteral("Minport"), [this] { Event_Change(); });
}

void midiin::Event_Change() {
    emit threadkill(this);
    if (stream) stream->Close();
    const int row = currentIndex();
    if (row < 1) {
        portopen = false;
    } else {
        stream = std::make_shared<PortMidiStream>();
        const QString text = itemText(row);
        const int err = stream->OpenInput(deviceIndex(text), kQueueSize);
        emit threadrun(this);
        // A failure passes through "Select" again, which stops polling once more.
        portopen = settleOpen(this, err, text, QStringLiteral("Minport"), QStringLiteral("bad input port "));
    }
    emit change1(this);
}

void midiin::Event_Close() {
    if (stream) stream->Close();
}

// ---- output chooser ----

midiout::midiout(QWidget* parent) : QComboBox(parent) {}

void midiout::Event_Open() { Refresh(); }

void midiout::Refresh() {
    refreshRows(this, false, QStringLiteral("Moutport"), [this] { Event_Change(); });
}

void midiout::Event_Change() {
    if (stream) stream->Close();
    const int row = currentIndex();
    if (row < 1) {
        portopen = false;
    } else {
        stream = std::make_shared<PortMidiStream>();
        const QString text = itemText(row);
        const int err = stream->OpenOutput(deviceIndex(text), kBufferSize, kLatency);
        portopen = settleOpen(this, err, text, QStringLiteral("Moutport"), QStringLiteral("open midi output error:"));
    }
    emit change1(this);
}

void midiout::Event_Close() {
    if (stream) stream->Close();
}

int midiout::write(const MemoryBlock& block) {
    if (!stream) return pm::NoError;  // no port row chosen since the start: dropped silently
    return stream->WriteSysEx(0, block, 0);
}

void midiout::outlong(const MemoryBlock& block) {
    if (const int err = write(block); err != pm::NoError) showWriteError(err);
}

void showWriteError(int err) { host().messageBox(QStringLiteral("outlong error:") + QString::number(err)); }

}  // namespace korvane
