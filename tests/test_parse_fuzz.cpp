// Seeded random input for the parser, with the real windows behind it: valid replies cut,
// spliced, oversized and interleaved with channel and real-time events, plus plain noise. The
// parser must never fail, never write outside its buffer and never leave its buffer overfull.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>

#include "mainwindow/main.h"
#include "midi/midiio.h"
#include "midi/midisr.h"
#include "support/fixture.h"
#include "support/protocolsupport.h"

namespace korvane::test {
namespace {

// Blocks per run: millions in the normal build, fewer under the sanitizers, which are many
// times slower. KORVANE_FUZZ_BLOCKS overrides both.
std::size_t blockBudget() {
    const QByteArray env = qgetenv("KORVANE_FUZZ_BLOCKS");
    if (!env.isEmpty()) return static_cast<std::size_t>(env.toULongLong());
#if defined(__SANITIZE_ADDRESS__)
    return 2'000'000;
#else
    return 5'000'000;
#endif
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    // One burst of input: the bytes of zero or more messages and events, as they would reach the
    // input timer, already cut into 4-byte blocks by the caller.
    Bytes burst() {
        switch (pick(10)) {
        case 0: return noise(1 + pick(40));
        case 1: return cut(valid());
        case 2: return splice(valid(), valid());
        case 3: return oversized();
        case 4: return withEvents(valid());
        case 5: return mutate(valid());
        case 6: return Bytes{0xF7, byte(), byte(), byte()};
        default: return valid();
        }
    }

private:
    std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(pick(256)); }
    std::uint8_t data() { return static_cast<std::uint8_t>(pick(128)); }

    Bytes noise(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = byte();
        return b;
    }
    Bytes payload(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = data();
        return b;
    }
    Bytes frame(std::uint8_t id, std::uint8_t cmd, const Bytes& body) {
        Bytes m{0xF0, id, 0x7F, cmd};
        m.insert(m.end(), body.begin(), body.end());
        m.push_back(0xF7);
        return m;
    }
    Bytes valid() {
        static const std::uint8_t mainCommands[] = {0x21, 0x43, 0x7F, 0x7E, 0x25, 0x2E, 0x2F, 0x04, 0x11};
        static const std::uint8_t setupCommands[] = {0x2C, 0x2D, 0x0B, 0x0E, 0x0F, 0x38, 0x11};
        switch (pick(6)) {
        case 0: {
            const std::uint8_t cmd = mainCommands[pick(std::size(mainCommands))];
            const std::size_t n = pick(24);
            Bytes body{static_cast<std::uint8_t>(pick(4) == 0 ? data() : n)};
            const Bytes p = payload(n + (n + 6) / 7);
            body.insert(body.end(), p.begin(), p.end());
            return frame(0x7E, cmd, body);
        }
        case 1: return frame(0x7D, setupCommands[pick(std::size(setupCommands))], payload(pick(12)));
        case 2: return frame(0x7F, data(), payload(pick(6)));
        case 3: return frame(0x00, data(), payload(pick(6)));
        case 4: return frame(0x7E, 0x7F, Bytes{0x00});
        default: return frame(data(), data(), payload(pick(10)));
        }
    }
    Bytes cut(Bytes m) {
        m.resize(pick(static_cast<std::uint32_t>(m.size())));
        return m;
    }
    Bytes splice(Bytes a, const Bytes& b) {
        a.resize(pick(static_cast<std::uint32_t>(a.size())));
        a.insert(a.end(), b.begin() + pick(static_cast<std::uint32_t>(b.size())), b.end());
        return a;
    }
    Bytes oversized() {
        Bytes m{0xF0, 0x7E, 0x7F, 0x21, 0x06};
        const Bytes p = payload(100 + pick(300));
        m.insert(m.end(), p.begin(), p.end());
        m.push_back(0xF7);
        return m;
    }
    Bytes withEvents(const Bytes& m) {
        // Whole 4-byte event blocks between the blocks of the message, as the MIDI library
        // delivers channel and real-time events in the middle of a system-exclusive message.
        Bytes out;
        for (std::size_t i = 0; i < m.size(); i += 4) {
            for (std::size_t j = i; j < i + 4; ++j) out.push_back(j < m.size() ? m[j] : 0);
            if (pick(3) == 0) {
                const std::uint8_t status = pick(2) ? static_cast<std::uint8_t>(0x80 + pick(0x70)) : static_cast<std::uint8_t>(0xF8 + pick(8));
                out.insert(out.end(), {status, data(), data(), 0});
            }
        }
        return out;
    }
    Bytes mutate(Bytes m) {
        const std::size_t changes = 1 + pick(4);
        for (std::size_t k = 0; k < changes && !m.empty(); ++k) m[pick(static_cast<std::uint32_t>(m.size()))] = byte();
        return m;
    }

    std::mt19937 rng_;
};

class ParseFuzz : public AppFixture {};

TEST_F(ParseFuzz, RandomAndMalformedInputNeverFailsTheParser) {
    startWithDevice();
    device.silent = true;
    port().setvisible(true);
    port().cback()->setChecked(true);
    ImageFiles files;
    const QString image = files.write("fuzz.bin", Bytes(5000, 0x5A));

    Generator gen(0x6B6F7276);
    const std::size_t budget = blockBudget();
    std::size_t fed = 0;
    std::size_t round = 0;
    while (fed < budget) {
        // Now and then a download runs, so that acknowledgements send blocks from inside the parse.
        if (round % 512 == 0) {
            window().f = image;
            window().File2stream();
            midisr::values().downfw = round % 1024 == 0;
            port().kclear_Action();
        }
        ++round;
        for (const MemoryBlock& block : blocksOf(gen.burst())) {
            ASSERT_NO_THROW(midisr::parsemidimb3(block)) << "after " << fed << " blocks";
            ASSERT_LE(midisr::values().sysxlen, 128);
            ++fed;
        }
        window().Timer();  // what a reply scheduled goes out
    }

    // Whatever came in, each setup message the program wrote went out whole: no byte of a reply
    // ended up inside one as its end, or as anything else but a data byte.
    const std::map<std::uint8_t, std::size_t> setupLength = {{0x2C, 5}, {0x2D, 5}, {0x2E, 6}, {0x2F, 11}};
    std::size_t settings = 0;
    for (const Bytes& m : midi->written(deviceOut)) {
        if (m.size() < 4 || m[1] != 0x7D) continue;
        ++settings;
        ASSERT_TRUE(setupLength.count(m[3])) << hex(m);
        EXPECT_EQ(m.size(), setupLength.at(m[3])) << hex(m);
        EXPECT_TRUE(std::all_of(m.begin() + 1, m.end() - 1, [](std::uint8_t b) { return b < 0x80; })) << hex(m);
    }
    EXPECT_GT(settings, 20u);  // the replies made the program send settings to check

    // The generator reached the replies it means to: acknowledgements were parsed and counted.
    EXPECT_GT(port().ackcnt, 10000);
    EXPECT_GT(device.received.size(), 100u);

    // The parser still works after all of it.
    feed("F0 7E 7F 21 / 06 01 02 10 / 23 00 4B 00 / F7 00 00 00");
    EXPECT_EQ(window().corerev()->text(), "Core 10.23 Build 00.4B HW 01.02");
    const int acks = port().ackcnt;
    feed("F0 7E 7F 7F / 00 F7 00 00");
    EXPECT_EQ(port().ackcnt, acks + 1);
}

}  // namespace
}  // namespace korvane::test
