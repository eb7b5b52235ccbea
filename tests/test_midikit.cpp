// The layer over PortMidi: the real library on this machine, and the virtual host that stands in
// for it in the window tests, held to what PortMidi 217 does on ALSA.
#include <gtest/gtest.h>

#include <QFile>

#include "midi/midikit.h"
#include "midi/portmidihost.h"
#include "support/fixture.h"
#include "support/kernelpath.h"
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
        for (int guard = 0; guard < 1000 && s.Poll() > 0; ++guard) out.push_back(readEvent(s));
        return out;
    }

    VirtualMidiHost* host = nullptr;
    DeviceModel model;  // outlives the host, which lets go of it when it goes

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

// ---- input packing, as the kernel path delivers it ----

// The same table runs over a kernel MIDI port in the VM (tests/vm/endtoend.cpp).
TEST_F(KitTest, InputEventsArriveAsOverTheKernelPath) {
    const int in = host->addPort("In", true, false);
    for (const KernelPathCase& c : kernelPathCases()) {
        PortMidiStream s;
        ASSERT_EQ(s.OpenInput(in, c.queue), 0) << c.what;
        for (const KernelPathStep& step : c.steps) {
            host->sendToProgram(in, hex(step.sent.c_str()));
            EXPECT_EQ(summary(drain(s)), summary(step.events)) << c.what << "; sent " << step.sent;
        }
        s.Close();
    }
}

// ---- output: what a device behind the virtual host receives ----

// The same table runs over a kernel MIDI port in the VM, where the device model reads the port.
TEST_F(KitTest, WrittenBytesReachTheDeviceAsOverACable) {
    const int out = host->addPort("Out", false, true);
    const int in = host->addPort("In", true, false);
    host->attach(&model, in, out);
    PortMidiStream s;
    ASSERT_EQ(s.OpenOutput(out, 100, 0), 0);
    std::size_t seen = 0;
    for (const KernelPathWrite& w : kernelPathWrites()) {
        EXPECT_EQ(s.WriteSysEx(0, MemoryBlock(hex(w.written.c_str())), 0), w.result) << w.what;
        std::vector<std::string> got;
        for (; seen < model.received.size(); ++seen) got.push_back(hex(model.received[seen]));
        EXPECT_EQ(got, w.received) << w.what;
    }
    EXPECT_EQ(host->written(out).size(), kernelPathWrites().size());  // the program wrote every one
}

// 0x82 in the payload of a setting is a note-off on the cable: the unit never takes the setting,
// and the request after it is answered from the state the unit kept.
TEST_F(KitTest, AStatusByteInAPayloadReachesTheUnitCut) {
    const int out = host->addPort("Out", false, true);
    const int in = host->addPort("In", true, false);
    model.options = 0x05;
    host->attach(&model, in, out);
    PortMidiStream o, i;
    ASSERT_EQ(o.OpenOutput(out, 100, 0), 0);
    ASSERT_EQ(i.OpenInput(in, 100), 0);
    EXPECT_EQ(o.WriteSysEx(0, MemoryBlock{0xF0, 0x7D, 0x7F, 0x2E, 0x01, 0x82, 0xF7}, 0), 0);
    EXPECT_EQ(o.WriteSysEx(0, MemoryBlock{0xF0, 0x7D, 0x7F, 0x2C, 0xF7}, 0), 0);
    EXPECT_EQ(hex(host->written(out)[0]), "F0 7D 7F 2E 01 82 F7");
    ASSERT_EQ(model.received.size(), 1u);
    EXPECT_EQ(hex(model.received[0]), "F0 7D 7F 2C F7");
    EXPECT_EQ(model.options, 0x05);
    EXPECT_EQ(drain(i), (std::vector<std::string>{"F0 7D 7F 2C", "05 F7 00 00"}));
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
