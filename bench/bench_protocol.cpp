// What the user feels of the traffic monitor: one firmware block from its acknowledgement to
// the written message, and one received message, each with the open port window's list held at
// a fixed length and, beside the model-only figure, with the event-loop pass that lays the list
// out and paints it; the parse rate of input blocks; and "Send" of a long typed test string.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWidget>
#include <functional>

#include "app/app.h"
#include "app/config.h"
#include "app/host.h"
#include "mainwindow/main.h"
#include "midi/midikit.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "support/recordinghost.h"
#include "support/virtualmidihost.h"

using namespace korvane;

namespace {

QString imagePath;
test::VirtualMidiHost* virtualHost = nullptr;
int outPort = -1;

const MemoryBlock AckHead{0xF0, 0x7E, 0x7F, 0x7F};
const MemoryBlock AckTail{0x00, 0xF7, 0x00, 0x00};

// A revision reply as the input timer hands it on: four blocks, one row in "Input Events".
const std::vector<MemoryBlock> RevisionReply{
    {0xF0, 0x7E, 0x7F, 0x21}, {0x06, 0x01, 0x02, 0x10}, {0x23, 0x00, 0x4B, 0x00}, {0xF7, 0x00, 0x00, 0x00}};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    ~PaintCounter() override { widget_->removeEventFilter(this); }
    std::int64_t count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }

private:
    QWidget* widget_;
};

// The list emptied and filled to `rows` rows of `text`, laid out and painted before timing starts.
void fill(MonitorList* list, int rows, const QString& text) {
    list->clear();
    for (int i = 0; i < rows; ++i) list->insertTop(text);
    QCoreApplication::processEvents();
}

// Back to `rows` rows: the oldest rows, at the bottom, go.
void trim(MonitorList* list, int rows) {
    if (list->rowCount() > rows) list->model()->removeRows(rows, list->rowCount() - rows);
}

void openImage() {
    main* w = main::instance();
    w->f = imagePath;
    w->File2stream();
    midisr::values().downfw = true;
}

// One pass of the event loop: the list's layout and the repaint of what changed.
void eventLoopPass() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// Runs what arrives (`arrive`) once per iteration with `list` in the open port window held at
// the benchmark's first argument in rows of `row`, each followed, when the second argument is 1,
// by the event-loop pass that lays the list out and paints it, as the program runs one between
// two messages; 0 gives the model alone. `between` runs untimed after each iteration.
void measure(benchmark::State& state, MonitorList* list, const QString& row, const std::function<void()>& arrive,
             const std::function<void()>& between) {
    const int rows = static_cast<int>(state.range(0));
    const bool loop = state.range(1) != 0;
    fill(list, rows, row);
    PaintCounter paints(list->viewport());
    for (auto _ : state) {
        arrive();
        if (loop) eventLoopPass();
        state.PauseTiming();
        trim(list, rows);
        between();
        state.ResumeTiming();
    }
    if (loop && paints.count == 0) state.SkipWithError("the list was never painted");
    state.counters["rows"] = list->rowCount();
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(paints.count), benchmark::Counter::kAvgIterations);
    list->clear();
    QCoreApplication::processEvents();
}

// Acknowledgement in, next block out: parse, read 22 bytes, pack, write through the virtual
// host, update count, position and bar, and list the message at the top of "Output Events".
void BM_FirmwareBlockPerAck(benchmark::State& state) {
    midiio* io = midiio::instance();
    io->setvisible(true);
    openImage();
    measure(
        state, io->eListout(),
        QStringLiteral("Output: Long Data F0 7E 7F 04 16 00 01 02 03 04 05 06 7F 07 08 09 0A 0B 0C 0D "
                       "7F 0E 0F 10 11 12 13 14 7F 15 01 F7 "),
        [] {
            midisr::parsemidimb3(AckHead);
            midisr::parsemidimb3(AckTail);
        },
        [] {
            if (midisr::values().stream->atEnd()) openImage();
        });
    midisr::values().downfw = false;
}
BENCHMARK(BM_FirmwareBlockPerAck)
    ->ArgsProduct({{1000, 50000, 150000}, {0, 1}})
    ->ArgNames({"rows", "loop"})
    ->Unit(benchmark::kMicrosecond);

// A received revision reply, block by block through the input timer's handler: "Input Blocks"
// starts anew with its first block, the parse row goes in at the top of "Input Events".
void BM_ReceivedMessage(benchmark::State& state) {
    midiio* io = midiio::instance();
    io->setvisible(true);
    midisr::values().downfw = false;
    measure(
        state, io->eListin(), QStringLiteral("parsesysx: F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7  revision data "),
        [io] {
            for (const MemoryBlock& b : RevisionReply) io->miditimer1_newdata(b);
        },
        [] {});
}
BENCHMARK(BM_ReceivedMessage)
    ->ArgsProduct({{1000, 50000, 150000}, {0, 1}})
    ->ArgNames({"rows", "loop"})
    ->Unit(benchmark::kMicrosecond);

// Replies as they arrive: a 13-byte revision reply, a 16-byte IP reply with mask and an
// acknowledgement with no download running; 10 blocks per round.
void BM_ParseInputBlocks(benchmark::State& state) {
    const bool open = state.range(0) != 0;
    midiio* io = midiio::instance();
    io->setvisible(open);
    io->kclear_Action();
    midisr::values().downfw = false;
    const std::vector<MemoryBlock> blocks{
        {0xF0, 0x7E, 0x7F, 0x21}, {0x06, 0x01, 0x02, 0x10}, {0x23, 0x00, 0x4B, 0x00}, {0xF7, 0x00, 0x00, 0x00},
        {0xF0, 0x7E, 0x7F, 0x43}, {0x08, 0x01, 0x02, 0x03}, {0x04, 0x7F, 0x7F, 0x7F}, {0x07, 0x00, 0x00, 0xF7},
        AckHead,                  AckTail,
    };
    std::int64_t rounds = 0;
    for (auto _ : state) {
        for (const MemoryBlock& b : blocks) midisr::parsemidimb3(b);
        // Keep the monitor from growing without end over millions of rounds.
        if (open && ++rounds % 20000 == 0) {
            state.PauseTiming();
            io->kclear_Action();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
    io->setvisible(false);
}
BENCHMARK(BM_ParseInputBlocks)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A test string of about `length` characters as a user types it: F0, data bytes, F7, one blank
// between two tokens.
QString testString(int length) {
    QString text = QStringLiteral("F0");
    text.reserve(length);
    for (int i = 0; text.size() + 6 <= length; ++i)
        text += QStringLiteral(" %1").arg(i % 0x80, 2, 16, QLatin1Char('0'));
    text += QStringLiteral(" F7");
    return text;
}

// A test string of the benchmark's argument in characters, in the open port window: typed into
// `midistring` (set in one go), then "Send" pressed. Only the step `timed` names is measured,
// with the event-loop pass that follows it: for typing, the field's layout and paint; for the
// press, the message read from the text, written and listed, and the paint of the "Output
// Events" row that carries the whole message.
enum class Step { Typing, Send };

void typeAndSend(benchmark::State& state, Step timed) {
    midiio* io = midiio::instance();
    io->setvisible(true);
    io->kclear_Action();
    eventLoopPass();
    const QString typed = testString(static_cast<int>(state.range(0)));
    const std::size_t bytes = static_cast<std::size_t>(typed.size() + 1) / 3;
    PaintCounter paints(io->eListout()->viewport());
    // A step and its pass, with the clock running when it is the step measured.
    const auto step = [&state, timed](Step which, const std::function<void()>& run) {
        if (which == timed) state.ResumeTiming();
        run();
        eventLoopPass();
        if (which == timed) state.PauseTiming();
    };
    for (auto _ : state) {
        state.PauseTiming();
        step(Step::Typing, [&] { io->midistring()->setText(typed); });
        step(Step::Send, [&] { QTest::mouseClick(io->sendmidi(), Qt::LeftButton); });
        const bool sent = virtualHost->written(outPort).back().size() == bytes && io->eListout()->rowCount() == 1;
        io->kclear_Action();
        io->midistring()->clear();
        eventLoopPass();
        state.ResumeTiming();
        if (!sent) {
            state.SkipWithError("the message was not written or not listed whole");
            break;
        }
    }
    if (paints.count == 0) state.SkipWithError("the list was never painted");
    state.SetBytesProcessed(state.iterations() * typed.size());
    io->setvisible(false);
}

void BM_TypeTestString(benchmark::State& state) { typeAndSend(state, Step::Typing); }
void BM_SendTestString(benchmark::State& state) { typeAndSend(state, Step::Send); }
BENCHMARK(BM_TypeTestString)->Arg(10000)->Arg(100000)->Arg(1000000)->ArgName("chars")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SendTestString)->Arg(10000)->Arg(100000)->Arg(1000000)->ArgName("chars")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);

    setHost(std::make_unique<test::RecordingHost>());
    auto host = std::make_unique<test::VirtualMidiHost>();
    const int out = host->addPort("Unit 1", false, true);
    const int in = host->addPort("Unit 1", true, false);
    virtualHost = host.get();
    outPort = out;
    setMidiHost(std::move(host));

    // Start-up reopens the ports saved in the configuration file.
    const QString configFile = config::folder() + QStringLiteral("/korvane.ini");
    QDir().mkpath(config::folder());
    {
        QFile file(configFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        QTextStream(&file) << "Minport\n" << in << ":Unit 1 - ALSA\nMoutport\n" << out << ":Unit 1 - ALSA\n";
    }

    QTemporaryDir dir;
    imagePath = dir.filePath(QStringLiteral("image.bin"));
    {
        QFile file(imagePath);
        if (!file.open(QIODevice::WriteOnly)) return 1;
        QByteArray image(1 << 20, '\0');
        for (int i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 131 + (i >> 8));
        file.write(image);
    }

    app.startUp();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.shutDown();
    setMidiHost(nullptr);
    QFile::remove(configFile);
    return 0;
}
