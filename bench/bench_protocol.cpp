// The protocol's own cost: one firmware block from its acknowledgement to the written message,
// with the traffic monitor already long or short, and the parse rate of input blocks.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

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

const MemoryBlock AckHead{0xF0, 0x7E, 0x7F, 0x7F};
const MemoryBlock AckTail{0x00, 0xF7, 0x00, 0x00};

void fillOutputEvents(int rowsWanted) {
    midiio* io = midiio::instance();
    io->kclear_Action();
    const QString row = QStringLiteral("Output: Long Data F0 7E 7F 04 16 00 01 02 03 04 05 06 7F 07 08 09 0A 0B 0C 0D "
                                       "7F 0E 0F 10 11 12 13 14 7F 15 01 F7 ");
    for (int i = 0; i < rowsWanted; ++i) io->eListout()->insertTop(row);
}

void openImage() {
    main* w = main::instance();
    w->f = imagePath;
    w->File2stream();
    midisr::values().downfw = true;
}

// Acknowledgement in, next block out: parse, read 22 bytes, pack, write through the virtual
// host, update count, position and bar, and list the message in the open port window.
void BM_FirmwareBlockPerAck(benchmark::State& state) {
    midiio::instance()->setvisible(true);
    fillOutputEvents(static_cast<int>(state.range(0)));
    openImage();
    for (auto _ : state) {
        if (midisr::values().stream->atEnd()) {
            state.PauseTiming();
            openImage();
            state.ResumeTiming();
        }
        midisr::parsemidimb3(AckHead);
        midisr::parsemidimb3(AckTail);
    }
    midisr::values().downfw = false;
    state.counters["rows_after"] = midiio::instance()->eListout()->rowCount();
}
BENCHMARK(BM_FirmwareBlockPerAck)->Arg(1000)->Arg(50000)->Iterations(20000)->Repetitions(5)->Unit(benchmark::kNanosecond);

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
