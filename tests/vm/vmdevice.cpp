// The device on the far side of a kernel MIDI port. What the program writes through PortMidi and
// the ALSA sequencer comes out of the port's raw MIDI file as a plain byte stream; this program
// reads it and hands it to the same DeviceModel that answers behind the virtual host in the
// window tests, which cuts it into whole system-exclusive messages, and writes the model's
// replies back one message at a time.
//
// Usage: korvane_vmdevice RAWMIDI REPORTDIR      (RAWMIDI e.g. /dev/snd/midiC0D0)
//
// Control, one command per line on standard input, each answered with one "ok ..." line:
//   report           writes REPORTDIR/received.txt (one message per line), image.bin, state.txt
//   clear            forgets the messages received so far (the model's state stays)
//   set NAME VALUE   revision HEX..., ip A.B.C.D, mask A.B.C.D, hasMask 0|1, options N,
//                    wendel HEX... (6 bytes), gpio N, silent 0|1, dropAcks N
//   send HEX...      writes one message towards the program, unasked
//   quit             report, then end (so does the end of standard input, and SIGTERM)
// Every message is also shown on standard output as it arrives ("rx HEX") and every message
// towards the program as it leaves ("tx HEX").
#include <fcntl.h>
#include <poll.h>
#include <sound/asound.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "devicemodel.h"
#include "hextext.h"

namespace {

using korvane::test::DeviceModel;
using korvane::test::Bytes;
using korvane::test::fromHex;
using korvane::test::toHex;

volatile std::sig_atomic_t stopRequested = 0;
void onStop(int) { stopRequested = 1; }

class RawDevice {
public:
    RawDevice(int fd, std::string reportDir) : fd_(fd), reportDir_(std::move(reportDir)) {
        model_.outlet = [this](const Bytes& bytes) {
            std::printf("tx %s\n", toHex(bytes).c_str());
            if (!writeMessage(bytes)) std::fprintf(stderr, "vmdevice: a message could not be written\n");
        };
    }

    int run();

private:
    bool readMidi();  // false when the port failed
    bool writeMessage(const Bytes& message);
    void command(const std::string& line);
    bool set(const std::string& name, std::istringstream& rest);
    void report();

    int fd_;
    std::string reportDir_;
    DeviceModel model_;
    std::size_t shown_ = 0;  // messages of model_.received already shown
    std::string input_;
    bool quit_ = false;
};

int RawDevice::run() {
    std::printf("ready\n");
    std::fflush(stdout);
    while (!quit_ && !stopRequested) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("vmdevice: poll");
            return 1;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            std::fprintf(stderr, "vmdevice: the raw MIDI port failed\n");
            report();
            return 1;
        }
        if ((fds[0].revents & POLLIN) && !readMidi()) return 1;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                quit_ = true;  // the controller went away
                break;
            }
            input_.append(buffer, static_cast<std::size_t>(got));
            std::size_t eol;
            while (!quit_ && (eol = input_.find('\n')) != std::string::npos) {
                const std::string line = input_.substr(0, eol);
                input_.erase(0, eol + 1);
                // What the program wrote before it asked arrived before the command: take it in
                // first, so a report never misses a message already sent.
                if (!readMidi()) return 1;
                command(line);
            }
        }
    }
    report();
    return 0;
}

bool RawDevice::readMidi() {
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR) return true;
            std::perror("vmdevice: read");
            return false;
        }
        if (got == 0) return true;
        // The model cuts the stream into whole messages; real-time bytes belong to none.
        const std::vector<Bytes> replies = model_.feed(buffer, static_cast<std::size_t>(got));
        for (; shown_ < model_.received.size(); ++shown_)
            std::printf("rx %s\n", toHex(model_.received[shown_]).c_str());
        for (const Bytes& reply : replies) model_.send(reply);
        std::fflush(stdout);
    }
}

// One whole message, then wait until the kernel has passed it on: a device answers one short
// message at a time, and large unpaced bursts towards the sequencer can be lost.
bool RawDevice::writeMessage(const Bytes& message) {
    std::size_t done = 0;
    while (done < message.size()) {
        const ssize_t put = ::write(fd_, message.data() + done, message.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{fd_, POLLOUT, 0};
                ::poll(&out, 1, 100);
                continue;
            }
            std::perror("vmdevice: write");
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    int stream = SNDRV_RAWMIDI_STREAM_OUTPUT;
    ::ioctl(fd_, SNDRV_RAWMIDI_IOCTL_DRAIN, &stream);
    return true;
}

bool parseAddress(const std::string& text, std::array<std::uint8_t, 4>& out) {
    unsigned a, b, c, d;
    char tail;
    if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
    if (a > 255 || b > 255 || c > 255 || d > 255) return false;
    out = {std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d)};
    return true;
}

std::string address(const std::array<std::uint8_t, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

bool RawDevice::set(const std::string& name, std::istringstream& rest) {
    std::string value;
    std::getline(rest >> std::ws, value);
    auto number = [&](int& out) {
        try {
            std::size_t used = 0;
            out = std::stoi(value, &used, 0);
            return used == value.size();
        } catch (...) {
            return false;
        }
    };
    int n = 0;
    if (name == "revision") {
        auto bytes = fromHex(value);
        if (!bytes || (bytes->size() != 6 && bytes->size() != 10)) return false;
        model_.revision = *bytes;
        return true;
    }
    if (name == "wendel") {
        auto bytes = fromHex(value);
        if (!bytes || bytes->size() != model_.wendel.size()) return false;
        std::copy(bytes->begin(), bytes->end(), model_.wendel.begin());
        return true;
    }
    if (name == "ip") return parseAddress(value, model_.ip);
    if (name == "mask") return parseAddress(value, model_.mask);
    if (!number(n)) return false;
    if (name == "hasMask") model_.hasMask = n != 0;
    else if (name == "options") model_.options = static_cast<std::uint8_t>(n);
    else if (name == "gpio") model_.gpio = static_cast<std::uint8_t>(n);
    else if (name == "silent") model_.silent = n != 0;
    else if (name == "dropAcks") model_.dropAcks = n;
    else return false;
    return true;
}

void RawDevice::command(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty()) return;
    if (verb == "report") {
        report();
        std::printf("ok report blocks=%d endMarkers=%d image=%zu received=%zu\n", model_.blocks, model_.endMarkers,
                    model_.image.size(), model_.received.size());
    } else if (verb == "clear") {
        model_.received.clear();
        shown_ = 0;
        std::printf("ok clear\n");
    } else if (verb == "set") {
        std::string name;
        in >> name;
        if (set(name, in)) std::printf("ok set %s\n", name.c_str());
        else std::printf("error set: %s\n", line.c_str());
    } else if (verb == "send") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        auto bytes = fromHex(rest);
        if (bytes && !bytes->empty()) {
            model_.send(*bytes);
            std::printf("ok send\n");
        } else {
            std::printf("error send: %s\n", line.c_str());
        }
    } else if (verb == "quit") {
        quit_ = true;
        std::printf("ok quit\n");
    } else {
        std::printf("error unknown command: %s\n", line.c_str());
    }
    std::fflush(stdout);
}

void RawDevice::report() {
    {
        std::ofstream out(reportDir_ + "/received.txt", std::ios::trunc);
        for (const Bytes& m : model_.received) out << toHex(m) << '\n';
    }
    {
        std::ofstream out(reportDir_ + "/image.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(model_.image.data()), static_cast<std::streamsize>(model_.image.size()));
    }
    std::ofstream out(reportDir_ + "/state.txt", std::ios::trunc);
    out << "received " << model_.received.size() << '\n'
        << "blocks " << model_.blocks << '\n'
        << "endMarkers " << model_.endMarkers << '\n'
        << "downloadMode " << model_.downloadMode << '\n'
        << "image " << model_.image.size() << '\n'
        << "ip " << address(model_.ip) << '\n'
        << "mask " << address(model_.mask) << '\n'
        << "hasMask " << model_.hasMask << '\n'
        << "options " << toHex({model_.options}) << '\n'
        << "gpio " << toHex({model_.gpio}) << '\n'
        << "wendel " << toHex(Bytes(model_.wendel.begin(), model_.wendel.end())) << '\n'
        << "resets " << model_.resets << '\n'
        << "factoryResets " << model_.factoryResets << '\n';
}

// The raw file as a device needs it: the kernel passes on what the program sends only once the
// file has been read or polled after opening, and its input buffer (4096 bytes by default) must
// hold a whole burst when the reader falls behind.
int openPort(const char* path) {
    const int fd = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    pollfd once{fd, POLLIN, 0};
    ::poll(&once, 1, 0);
    snd_rawmidi_params params{};
    params.stream = SNDRV_RAWMIDI_STREAM_INPUT;
    params.buffer_size = 1 << 20;
    params.avail_min = 1;
    params.no_active_sensing = 1;
    if (::ioctl(fd, SNDRV_RAWMIDI_IOCTL_PARAMS, &params) < 0)
        std::perror("vmdevice: enlarging the input buffer");
    params = {};
    params.stream = SNDRV_RAWMIDI_STREAM_OUTPUT;
    params.buffer_size = 4096;
    params.avail_min = 1;
    params.no_active_sensing = 1;
    if (::ioctl(fd, SNDRV_RAWMIDI_IOCTL_PARAMS, &params) < 0)
        std::perror("vmdevice: output parameters");
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RAWMIDI REPORTDIR\n", argv[0]);
        return 2;
    }
    struct sigaction sa {};
    sa.sa_handler = onStop;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int fd = openPort(argv[1]);
    if (fd < 0) {
        std::fprintf(stderr, "vmdevice: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    RawDevice device(fd, argv[2]);
    const int rc = device.run();
    ::close(fd);
    return rc;
}
