// Close requests as a window manager sends them: a WM_DELETE_WINDOW message to the main window of
// the built program on a real X server (Xvfb, started here). Without a download the program quits
// with exit code 0; during a download the window stays and the program runs on.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool, Status) that its headers would trip over.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its standard output, or -1
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1,
            bool captureOut = false) {
    int pipeFds[2] = {-1, -1};
    if (captureOut && pipe(pipeFds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no X server or program left behind by a killed test
        if (captureOut) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        execv(args[0], args.data());
        _exit(127);
    }
    if (captureOut) close(pipeFds[1]);
    return {pid, captureOut ? pipeFds[0] : -1};
}

// The child's exit code, or nothing when it has not ended within `limit`.
std::optional<int> waitExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < end);
    return std::nullopt;
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.out >= 0) close(child.out);
    child = {};
}

// Reads the child's output up to a line starting with `start`; false at its end or after `limit`.
bool waitForLine(int fd, const std::string& start, std::chrono::milliseconds limit, std::string& seen) {
    const auto end = Clock::now() + limit;
    std::string line;
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        seen += line + "\n";
        if (line.rfind(start, 0) == 0) return true;
        line.clear();
    }
    return false;
}

class CloseRequest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is missing: run scripts/setup.sh";
        // Xvfb picks a free display and writes its number to the pipe once it accepts clients.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        server_ = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x1024x24",
                         "-nolisten", "tcp"},
                        {}, ready[1]);
        close(ready[1]);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        dpy_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(dpy_, nullptr);
        // A window that is gone when it is asked about only means "not shown"; Xlib's own handler
        // would end this program instead.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

        // A home of its own, with a configuration file so that start-up has nothing to say.
        char folder[] = "/tmp/korvane-xvfb-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        home_ = folder;
        fs::create_directories(home_ / ".config");
        std::ofstream(home_ / ".config" / "korvane.ini");
        std::ofstream image(home_ / "image.bin", std::ios::binary);
        image << std::string(1000, '\x11');
    }

    void TearDown() override {
        stop(program_);
        if (dpy_) XCloseDisplay(dpy_);
        stop(server_);
        std::error_code ignored;
        if (!home_.empty()) fs::remove_all(home_, ignored);
    }

    void run(const std::string& program, const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        // Leak reports of the X and font libraries at exit would replace the exit code looked at.
        program_ = spawn(argv,
                         {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + home_.string(),
                          "XDG_CONFIG_HOME=" + (home_ / ".config").string(), "ASAN_OPTIONS=detect_leaks=0"},
                         -1, true);
        ASSERT_GT(program_.pid, 0);
    }

    // The shown top-level window titled `title`, or 0 after `limit`.
    Window findWindow(const char* title, std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            Window found = 0;
            if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    char* name = nullptr;
                    if (XFetchName(dpy_, children[i], &name) && name) {
                        if (std::string(name) == title && shown(children[i])) found = children[i];
                        XFree(name);
                    }
                }
                if (children) XFree(children);
            }
            if (found) return found;
            std::this_thread::sleep_for(50ms);
        }
        return 0;
    }

    bool shown(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }

    // What a window manager sends for Alt+F4 or its Close command.
    void sendDeleteWindow(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, w, False, NoEventMask, &e);
        XFlush(dpy_);
    }

    Child server_, program_;
    std::string display_;
    Display* dpy_ = nullptr;
    fs::path home_;
};

TEST_F(CloseRequest, TheProgramQuitsWithExitCodeZero) {
    run(KORVANE_PROGRAM);
    const Window main = findWindow("Dadozuru4", 20s);
    ASSERT_NE(main, 0u) << "the main window did not show";
    sendDeleteWindow(main);
    EXPECT_EQ(waitExit(program_.pid, 20s), std::optional<int>(0));
    program_.pid = -1;
}

TEST_F(CloseRequest, TheMainWindowStaysDuringADownload) {
    // No MIDI port here: the first block goes nowhere and no acknowledgement ever comes, so the
    // download stays running.
    run(KORVANE_LAUNCHER, {(home_ / "image.bin").string()});
    std::string seen;
    ASSERT_TRUE(waitForLine(program_.out, "download", 20s, seen)) << seen;
    ASSERT_NE(seen.find("download running"), std::string::npos) << seen;
    const Window main = findWindow("Dadozuru4", 20s);
    ASSERT_NE(main, 0u) << "the main window did not show";

    sendDeleteWindow(main);
    ASSERT_TRUE(waitForLine(program_.out, "close request handled", 20s, seen)) << seen;
    EXPECT_NE(seen.find("close request handled: window shown"), std::string::npos) << seen;
    XSync(dpy_, False);
    EXPECT_TRUE(shown(main));
    EXPECT_EQ(waitExit(program_.pid, 500ms), std::nullopt) << "the program ended";
}

}  // namespace
