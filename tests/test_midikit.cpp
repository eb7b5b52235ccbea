// The layer over PortMidi: the real library on this machine, and the virtual host that stands in
// for it in the window tests, held to what PortMidi 217 does on ALSA.
#include <gtest/gtest.h>

#include <QFile>

#include "midi/midikit.h"
#include "midi/portmidihost.h"
#include "support/fixture.h"
#include "support/virtualmidihost.h"

namespace korvane::test {
namespace {

// Installs a host for one test and gives the previous one back afterwards.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto v = std::make_unique<VirtualMidiHost>();
        host = v.get();
        previous_ = setMidiHost(std::move(v));
    }
    void TearDown() override { setMidiHost(std::move(previous_)); }

    // Everything a stream reads until Poll says nothing waits: each event's 4 bytes, or the code.
    std::vector<std::string> drain(PortMidiStream& s) {
        std::vector<std::string> out;
        for (int guard = 0; guard < 1000 && s.Poll() > 0; ++guard) {
            std::shared_ptr<PortMidiEvent> e;
            const int r = s.Read(e);
            if (r == 1) {
                out.push_back(hex(Bytes{std::uint8_t(e->RawData0()), std::uint8_t(e->RawData1()),
                                        std::uint8_t(e->RawData2()), std::uint8_t(e->RawData3())}));
            } else {
                out.push_back(std::to_string(r));
            }
        }
        return out;
    }

    VirtualMidiHost* host = nullptr;

private:
    std::unique_ptr<MidiHost> previous_;
};

bool alsaSequencerPresent() { return QFile::exists(QStringLiteral("/dev/snd/seq")); }

// ---- the real library ----

TEST(PortMidiHostTest, MachineWithoutPortsListsNoneAndRefusesIndexZero) {
    if (alsaSequencerPresent()) GTEST_SKIP() << "this machine has an ALSA sequencer; its ports vary";
    auto previous = setMidiHost(std::make_unique<PortMidiHost>());
    EXPECT_NE(dynamic_cast<PortMidiHost*>(&midiHost()), nullptr);

    PortMidiKit kit;
    EXPECT_EQ(kit.CountDevices(), 0);
    EXPECT_EQ(kit.DeviceInfo(0), nullptr);
    EXPECT_EQ(kit.DeviceInfo(-1), nullptr);

    PortMidiStream in, out;
    EXPECT_EQ(in.OpenInput(0, 100), -9999);
    EXPECT_EQ(out.OpenOutput(0, 100, 0), -9999);
    // Streams that hold no port answer -1 and never reach PortMidi.
    std::shared_ptr<PortMidiEvent> e;
    EXPECT_EQ(in.Poll(), -1);
    EXPECT_EQ(in.Read(e), -1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(out.WriteSysEx(0, MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7}, 0), -1);
    in.Close();
    out.Close();

    // A rescan (terminate, initialise) works and still finds nothing.
    EXPECT_EQ(kit.ReInitialize(), 0);
    EXPECT_EQ(kit.CountDevices(), 0);
    EXPECT_EQ(in.OpenInput(0, 100), -9999);
    setMidiHost(std::move(previous));
}

TEST(PortMidiHostTest, HostDefaultsToPortMidiWhenNoneInstalled) {
    auto previous = setMidiHost(nullptr);
    EXPECT_NE(dynamic_cast<PortMidiHost*>(&midiHost()), nullptr);
    setMidiHost(std::move(previous));
}

// ---- device list ----

TEST_F(KitTest, InputsAndOutputsShareOneIndexSequence) {
    EXPECT_EQ(host->addPort("Synth", false, true), 0);
    EXPECT_EQ(host->addPort("Synth", true, false), 1);
    EXPECT_EQ(host->addPort("Thru", true, true), 2);

    PortMidiKit kit;
    ASSERT_EQ(kit.CountDevices(), 3);
    auto out = kit.DeviceInfo(0), in = kit.DeviceInfo(1), both = kit.DeviceInfo(2);
    ASSERT_TRUE(out && in && both);
    EXPECT_EQ(out->Name(), "Synth");
    EXPECT_EQ(out->InterfaceName(), "ALSA");
    EXPECT_FALSE(out->HasInput());
    EXPECT_TRUE(out->HasOutput());
    EXPECT_TRUE(in->HasInput());
    EXPECT_FALSE(in->HasOutput());
    EXPECT_TRUE(both->HasInput() && both->HasOutput());
    EXPECT_EQ(kit.DeviceInfo(3), nullptr);
}

TEST_F(KitTest, OpeningChecksIndexDirectionAndPriorOpen) {
    host->addPort("Out", false, true);
    host->addPort("In", true, false);
    PortMidiStream a, b, c, d;
    EXPECT_EQ(a.OpenInput(0, 100), -9999);  // an output only
    EXPECT_EQ(a.OpenInput(7, 100), -9999);  // no such index
    EXPECT_EQ(b.OpenOutput(1, 100, 0), -9999);
    EXPECT_EQ(c.OpenInput(1, 100), 0);
    EXPECT_EQ(d.OpenInput(1, 100), -9999);  // already open
    c.Close();
    EXPECT_EQ(d.OpenInput(1, 100), 0);
    host->failNextOpen(0, -9998);
    EXPECT_EQ(b.OpenOutput(0, 100, 0), -9998);
    EXPECT_EQ(b.OpenOutput(0, 100, 0), 0);
}

TEST_F(KitTest, ClosedStreamAnswersMinusOneWithoutAskingTheHost) {
    host->addPort("In", true, false);
    PortMidiStream s;
    ASSERT_EQ(s.OpenInput(0, 100), 0);
    EXPECT_EQ(s.Poll(), 0);
    s.Close();
    // The host would answer -9995 for a handle it no longer knows; the layer answers -1 itself.
    std::shared_ptr<PortMidiEvent> e = std::make_shared<PortMidiEvent>(0x7F4090u);
    EXPECT_EQ(s.Poll(), -1);
    EXPECT_EQ(s.Read(e), -1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(s.WriteSysEx(0, MemoryBlock{0xF0, 0xF7}, 0), -1);
    s.Close();  // a second close does nothing
}

TEST_F(KitTest, StreamOfAReplacedHostForgetsItsPort) {
    host->addPort("In", true, false);
    PortMidiStream s;
    ASSERT_EQ(s.OpenInput(0, 100), 0);
    auto old = setMidiHost(std::make_unique<VirtualMidiHost>());
    EXPECT_EQ(s.Poll(), -1);
    setMidiHost(std::move(old));
    EXPECT_EQ(s.Poll(), -1);
}

// ---- output ----

TEST_F(KitTest, WriteSysExWritesUpToTheFirstF7AndEndsABlockWithoutOne) {
    host->addPort("Out", false, true);
    PortMidiStream s;
    ASSERT_EQ(s.OpenOutput(0, 100, 0), 0);
    EXPECT_EQ(s.WriteSysEx(0, MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7}, 0), 0);
    EXPECT_EQ(s.WriteSysEx(0, MemoryBlock{0xF0, 0x01, 0xF7, 0x55, 0xF7}, 0), 0);
    EXPECT_EQ(s.WriteSysEx(0, MemoryBlock{0xF0, 0x7E, 0x7F}, 0), 0);
    EXPECT_EQ(s.WriteSysEx(0, MemoryBlock{0x90, 0x40}, 0), 0);
    const auto& w = host->written(0);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(hex(w[0]), "F0 7E 7F 11 00 F7");
    EXPECT_EQ(hex(w[1]), "F0 01 F7");
    EXPECT_EQ(hex(w[2]), "F0 7E 7F F7");
    EXPECT_EQ(hex(w[3]), "90 40 F7");
}

// ---- input packing, as ALSA and PortMidi 217 deliver it ----

struct PackingCase {
    const char* what;
    const char* sent;                  // raw bytes on the cable
    std::vector<std::string> events;   // what the program reads
};

TEST_F(KitTest, InputEventsArePackedAsPortMidiPacksThem) {
    const std::vector<PackingCase> cases = {
        {"note-on", "90 40 7F", {"90 40 7F 00"}},
        {"program change", "C0 05", {"C0 05 00 00"}},
        {"running status", "90 40 7F 41 7F", {"90 40 7F 00", "90 41 7F 00"}},
        {"six-byte SysEx", "F0 7E 7F 11 00 F7", {"F0 7E 7F 11", "00 F7 00 00"}},
        {"eight-byte SysEx", "F0 7D 01 02 03 04 05 F7", {"F0 7D 01 02", "03 04 05 F7"}},
        {"revision reply", "F0 7E 7F 21 06 01 02 10 23 00 4B 00 F7",
         {"F0 7E 7F 21", "06 01 02 10", "23 00 4B 00", "F7 00 00 00"}},
        {"two messages in one write", "F0 01 F7 F0 02 03 04 05 F7", {"F0 01 F7 00", "F0 02 03 04", "05 F7 00 00"}},
        {"clock inside a SysEx comes first", "F0 01 02 F8 03 04 F7", {"F8 00 00 00", "F0 01 02 03", "04 F7 00 00"}},
        {"active sensing dropped, clock kept", "FE F8 FE", {"F8 00 00 00"}},
        {"stray data bytes dropped", "40 7F 90 40 7F", {"90 40 7F 00"}},
        // A channel message cuts a SysEx short and is lost; PortMidi 217 keeps the cut bytes and
        // puts them in front of the next SysEx.
        {"SysEx cut by a note", "F0 01 02 90 40 7F F0 7E 7F 7F 00 F7",
         {"F0 01 02 F0", "7E 7F 7F 00", "F7 00 00 00"}},
    };
    const int in = host->addPort("In", true, false);
    for (const auto& c : cases) {
        PortMidiStream s;
        ASSERT_EQ(s.OpenInput(in, 100), 0);
        host->sendToProgram(in, hex(c.sent));
        EXPECT_EQ(drain(s), c.events) << c.what;
        s.Close();
    }
}

TEST_F(KitTest, OverflowIsReportedOnceAndLaterInputArrivesWhole) {
    const int in = host->addPort("In", true, false);
    PortMidiStream s;
    ASSERT_EQ(s.OpenInput(in, 100), 0);
    for (int i = 0; i < 120; ++i) host->sendToProgram(in, {0x90, std::uint8_t(i & 0x7F), 0x7F});
    // The SysEx that arrives while the queue is full is lost whole.
    host->sendToProgram(in, hex("F0 7E 7F 7F 00 F7"));
    auto got = drain(s);
    ASSERT_EQ(got.size(), 101u);
    EXPECT_EQ(got.front(), "90 00 7F 00");
    EXPECT_EQ(got[99], "90 63 7F 00");
    EXPECT_EQ(got[100], "-9996");
    EXPECT_EQ(s.Poll(), 0);

    host->sendToProgram(in, hex("F0 7E 7F 7F 00 F7"));
    EXPECT_EQ(drain(s), (std::vector<std::string>{"F0 7E 7F 7F", "00 F7 00 00"}));
}

TEST_F(KitTest, OverflowInsideASysExDropsItsRest) {
    const int in = host->addPort("In", true, false);
    PortMidiStream s;
    ASSERT_EQ(s.OpenInput(in, 3), 0);
    host->sendToProgram(in, hex("F0 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D F7 F0 0E F7"));
    EXPECT_EQ(drain(s), (std::vector<std::string>{"F0 01 02 03", "04 05 06 07", "08 09 0A 0B", "-9996"}));
    host->sendToProgram(in, hex("F0 0F F7"));
    EXPECT_EQ(drain(s), (std::vector<std::string>{"F0 0F F7 00"}));
}

TEST_F(KitTest, UnpluggedPortFailsAndLeavesTheListAtTheNextRescan) {
    const int out = host->addPort("Unit", false, true);
    const int in = host->addPort("Unit", true, false);
    const int other = host->addPort("Other", true, false);
    PortMidiStream o, i;
    ASSERT_EQ(o.OpenOutput(out, 100, 0), 0);
    ASSERT_EQ(i.OpenInput(in, 100), 0);
    host->unplug(out);
    host->unplug(in);

    std::shared_ptr<PortMidiEvent> e;
    EXPECT_EQ(o.WriteSysEx(0, MemoryBlock{0xF0, 0x7E, 0x7F, 0x11, 0x00, 0xF7}, 0), -10000);
    EXPECT_EQ(i.Poll(), -10000);
    EXPECT_EQ(i.Read(e), -10000);
    o.Close();
    PortMidiStream again;
    EXPECT_EQ(again.OpenOutput(out, 100, 0), -10000);  // still listed until the rescan

    PortMidiKit kit;
    EXPECT_EQ(kit.CountDevices(), 3);
    kit.ReInitialize();
    ASSERT_EQ(kit.CountDevices(), 1);
    EXPECT_EQ(kit.DeviceInfo(0)->Name(), "Other");
    EXPECT_NE(other, 0);
    // The rescan closed the open streams underneath; the layer forgets them when told to close.
    EXPECT_EQ(i.Poll(), -9995);
    i.Close();
    EXPECT_EQ(i.Poll(), -1);
}

}  // namespace
}  // namespace korvane::test
