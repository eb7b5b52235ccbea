// What a desktop does to the program's windows, on a real X server (Xvfb, started here). Close
// requests as a window manager sends them: a WM_DELETE_WINDOW message to the main window of the
// built program; without a download the program quits with exit code 0, during a download the
// window stays and the program runs on. Minimising under a real window manager (openbox): the
// port window minimised by the desktop comes back with the next press of "View Comms"; the trim
// chooser, opened at the pointer from a Trim cell, takes the main window it blocks along when
// minimised, and both come back when the main window is activated. Placement, on screens of
// several sizes, with openbox and without a window manager: the main window opens one
// window-width right of where a new window goes, as far as the screen's free area allows, frame
// included, and stays where the user then moves it. The file dialogs a desktop gives (Qt's own,
// GTK's, and the desktop portal's with its GTK and its KDE backend), typed into with real keys:
// a save over an existing file is asked about once, about the file written, No leaves that file
// whole and goes back to the folder chosen, the main window takes keys again once a dialog has
// closed, and Load and the firmware chooser open the file typed.
#include <gtest/gtest.h>
// After GoogleTest: Xlib defines macros (None, Bool, Status) that its headers would trip over.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A child process with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of its standard output, or -1
    int in = -1;   // write end of its standard input, or -1
};

Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1,
            bool captureOut = false, bool ownGroup = false) {
    int pipeFds[2] = {-1, -1};
    int inFds[2] = {-1, -1};
    if (captureOut && (pipe(pipeFds) != 0 || pipe(inFds) != 0)) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no X server or program left behind by a killed test
        if (ownGroup) setpgid(0, 0);      // its own children can be stopped with it
        if (captureOut) {
            dup2(pipeFds[1], STDOUT_FILENO);
            dup2(inFds[0], STDIN_FILENO);
            for (const int fd : {pipeFds[0], pipeFds[1], inFds[0], inFds[1]}) close(fd);
        }
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
        execv(args[0], args.data());
        _exit(127);
    }
    if (!captureOut) return {pid};
    close(pipeFds[1]);
    close(inFds[0]);
    return {pid, pipeFds[0], inFds[1]};
}

// Starts a server that writes a line to the file descriptor that "{fd}" in its arguments stands
// for once it takes clients; that line, or nothing when none came within 10 s.
std::string startServer(Child& server, std::vector<std::string> argv, const std::vector<std::string>& env,
                        bool ownGroup = false) {
    int ready[2];
    if (pipe(ready) != 0) return {};
    for (std::string& a : argv)
        if (const std::size_t at = a.find("{fd}"); at != std::string::npos) a.replace(at, 4, std::to_string(ready[1]));
    server = spawn(argv, env, ready[1], false, ownGroup);
    close(ready[1]);
    std::string line;
    pollfd p{ready[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') line += c;
    close(ready[0]);
    return line;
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
    if (child.in >= 0) close(child.in);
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

// A window's rectangle on the screen.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

void PrintTo(const Rect& r, std::ostream* os) { *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y; }

// Whether `inner` lies wholly on `outer`.
bool within(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class XDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(access("/usr/bin/Xvfb", X_OK), 0) << "Xvfb is missing: run scripts/setup.sh";
        // Xvfb picks a free display and writes its number once it accepts clients.
        const std::string number = startServer(
            server_, {"/usr/bin/Xvfb", "-displayfd", "{fd}", "-screen", "0", screen_ + "x24", "-nolisten", "tcp"}, {});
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
        stop(manager_);
        if (dpy_) XCloseDisplay(dpy_);
        stop(server_);
        std::error_code ignored;
        if (!home_.empty()) fs::remove_all(home_, ignored);
    }

    void run(const std::string& program, const std::vector<std::string>& args = {},
             std::vector<std::string> env = {}) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        // Leak reports of the X and font libraries at exit would replace the exit code looked at.
        env.insert(env.end(), {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + home_.string(),
                               "XDG_CONFIG_HOME=" + (home_ / ".config").string(), "ASAN_OPTIONS=detect_leaks=0"});
        program_ = spawn(argv, env, -1, true);
        ASSERT_GT(program_.pid, 0);
    }

    // Starts openbox on the display and waits until it manages windows. openbox names itself on
    // the root window (_NET_SUPPORTING_WM_CHECK) before it takes requests and drops what it is
    // sent until then, so it is asked until it answers.
    void startWindowManager() {
        ASSERT_EQ(access("/usr/bin/openbox", X_OK), 0) << "openbox is missing: run scripts/setup.sh";
        manager_ = spawn({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + display_, "HOME=" + home_.string()});
        ASSERT_GT(manager_.pid, 0);
        ASSERT_TRUE(eventually([&] { return answers(200ms); }, 20s)) << "openbox did not start";
    }

    // Waits until the window manager has handled every event it was sent before this call.
    // (Start-up shows and hides the port window; a press handled by the program before the
    // manager has caught up with those would meet a manager still busy with the window.)
    void waitForWindowManager() { ASSERT_TRUE(answers(10s)) << "the window manager did not answer"; }

    // Whether the window manager answers a frame-extents request within `limit`; it answers in
    // turn, after the events it was sent before.
    bool answers(std::chrono::milliseconds limit) {
        const Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 10, 10, 0, 0, 0);
        const Atom extents = XInternAtom(dpy_, "_NET_FRAME_EXTENTS", False);
        clientMessage(DefaultRootWindow(dpy_), probe, "_NET_REQUEST_FRAME_EXTENTS", {}, ToWindowManager);
        const bool answered = eventually([&] { return property(probe, extents, XA_CARDINAL).size() == 4; }, limit);
        XDestroyWindow(dpy_, probe);
        return answered;
    }

    // The 32-bit items of a window's property (at most 4); none when it has no such property.
    std::vector<long> property(Window w, Atom name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(dpy_, w, name, 0, 4, False, type, &actual, &format, &items, &after, &data) == Success &&
            data && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
        if (data) XFree(data);
        return values;
    }

    // The window manager's word on a window (ICCCM WM_STATE): NormalState, IconicState, or none.
    std::optional<long> wmState(Window w) {
        const Atom state = XInternAtom(dpy_, "WM_STATE", False);
        const std::vector<long> values = property(w, state, state);
        return values.empty() ? std::nullopt : std::optional<long>(values.front());
    }

    // Waits up to `limit` for `condition`; its last answer.
    template <typename Condition>
    bool eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
        const auto end = Clock::now() + limit;
        while (!condition() && Clock::now() < end) std::this_thread::sleep_for(50ms);
        return condition();
    }

    // The shown window titled `title`, at any depth (a window manager puts each in a frame of
    // its own), or 0 after `limit`.
    Window findWindow(const char* title, std::chrono::milliseconds limit) {
        Window found = 0;
        eventually([&] { return (found = search(DefaultRootWindow(dpy_), title)) != 0; }, limit);
        return found;
    }

    // The main window, once its frame stands at left, top (framed by the window manager when one
    // runs: the frame is then wider than the window) and is still there a moment later.
    void mainWindowStandsAt(int left, int top, bool managed, Window& main) {
        main = findWindow("Dadozuru4", 20s);
        ASSERT_NE(main, 0u) << "the main window did not show";
        const auto placed = [&] {
            const Rect frame = frameOf(main);
            return (!managed || frame.width > 614) && frame.x == left && frame.y == top;
        };
        ASSERT_TRUE(eventually(placed)) << ::testing::PrintToString(frameOf(main));
        // A window that moved on once the window manager had framed it would leave only now.
        std::this_thread::sleep_for(500ms);
        if (managed) waitForWindowManager();
        EXPECT_TRUE(placed()) << ::testing::PrintToString(frameOf(main));
    }

    Window search(Window parentWindow, const char* title) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(dpy_, parentWindow, &root, &parent, &children, &count)) return 0;
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(dpy_, children[i], &name) && name) {
                if (std::string(name) == title && shown(children[i])) found = children[i];
                XFree(name);
            }
            if (!found) found = search(children[i], title);
        }
        if (children) XFree(children);
        return found;
    }

    // One command to the launcher; its report afterwards, the line starting with `report`.
    std::string tell(const std::string& command, const std::string& report) {
        std::string seen;
        const std::string line = command + "\n";
        if (write(program_.in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "not sent";
        if (!waitForLine(program_.out, report, 20s, seen)) return "no report: " + seen;
        return seen.substr(seen.rfind(report));
    }

    // One press of "View Comms" in the launcher; its report of the port window afterwards.
    std::string pressViewComms() { return tell("press", "port window"); }

    bool shown(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
    }

    // The outer rectangle of the frame window that the window manager put `client` in; the
    // window's own without a window manager.
    Rect frameOf(Window client) {
        const Window w = topOf(client);
        XWindowAttributes a{};
        if (!w || !XGetWindowAttributes(dpy_, w, &a)) return {};
        return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
    }

    // The top-level window that holds `w`: the window manager's frame around it, or `w` itself
    // without a window manager; 0 for a window that is gone.
    Window topOf(Window w) {
        for (;;) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == root) return w;
            w = parent;
        }
    }

    // What a taskbar sends when the user clicks a window's entry.
    void activate(Window w) {
        // Source 2: a request on the user's behalf, from a pager or taskbar.
        clientMessage(DefaultRootWindow(dpy_), w, "_NET_ACTIVE_WINDOW", {2, CurrentTime}, ToWindowManager);
    }

    // What a window manager sends for Alt+F4 or its Close command.
    void sendDeleteWindow(Window w) {
        clientMessage(w, w, "WM_PROTOCOLS",
                      {static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False)), CurrentTime}, NoEventMask);
    }

    static constexpr long ToWindowManager = SubstructureRedirectMask | SubstructureNotifyMask;

    // A client message of `type` about window `about`, with up to five items, sent to `to`.
    void clientMessage(Window to, Window about, const char* type, std::initializer_list<long> items, long mask) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = about;
        e.xclient.message_type = XInternAtom(dpy_, type, False);
        e.xclient.format = 32;
        std::copy(items.begin(), items.end(), e.xclient.data.l);
        XSendEvent(dpy_, to, False, mask, &e);
        XFlush(dpy_);
    }

    Child server_, program_, manager_;
    std::string screen_ = "1280x1024";  // the size of Xvfb's screen
    std::string display_;
    Display* dpy_ = nullptr;
    fs::path home_;
};

TEST_F(XDesktop, TheProgramQuitsWithExitCodeZero) {
    run(KORVANE_PROGRAM);
    const Window main = findWindow("Dadozuru4", 20s);
    ASSERT_NE(main, 0u) << "the main window did not show";
    sendDeleteWindow(main);
    EXPECT_EQ(waitExit(program_.pid, 20s), std::optional<int>(0));
    program_.pid = -1;
}

TEST_F(XDesktop, TheMainWindowStaysDuringADownload) {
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

TEST_F(XDesktop, APortWindowMinimisedByTheWindowManagerComesBackWithTheNextPress) {
    startWindowManager();
    run(KORVANE_LAUNCHER);
    std::string seen;
    ASSERT_TRUE(waitForLine(program_.out, "started", 20s, seen)) << seen;
    const char* title = "Select Midi Input and Output Ports";
    waitForWindowManager();

    ASSERT_EQ(pressViewComms(), "port window: open\n");
    const Window port = findWindow(title, 20s);
    ASSERT_NE(port, 0u) << "the port window did not show";
    ASSERT_TRUE(eventually([&] { return wmState(port) == NormalState; }));

    // The title bar's minimise button: the window manager iconifies the window.
    XIconifyWindow(dpy_, port, DefaultScreen(dpy_));
    XFlush(dpy_);
    ASSERT_TRUE(eventually([&] { return wmState(port) == IconicState && !shown(port); })) << "not minimised";

    EXPECT_EQ(pressViewComms(), "port window: open\n");
    EXPECT_TRUE(eventually([&] { return wmState(port) == NormalState && shown(port); })) << "still minimised";

    EXPECT_EQ(pressViewComms(), "port window: closed\n");
    EXPECT_TRUE(eventually([&] { return !shown(port); })) << "still shown";
}

TEST_F(XDesktop, TheTrimChooserMinimisedByTheWindowManagerTakesTheMainWindowAlongAndComesBackWithIt) {
    startWindowManager();
    run(KORVANE_LAUNCHER);
    std::string seen;
    ASSERT_TRUE(waitForLine(program_.out, "started", 20s, seen)) << seen;
    const Window main = findWindow("Dadozuru4", 20s);
    ASSERT_NE(main, 0u) << "the main window did not show";
    ASSERT_TRUE(eventually([&] { return wmState(main) == NormalState; }));
    waitForWindowManager();

    const std::string report = tell("trim", "trim chooser");
    int pointerX = 0, pointerY = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "trim chooser: open, pointer at %d,%d", &pointerX, &pointerY), 2)
        << report;
    const Window chooser = findWindow("Trim O/P", 20s);
    ASSERT_NE(chooser, 0u) << "the chooser did not show";
    ASSERT_TRUE(eventually([&] { return wmState(chooser) == NormalState; }));
    // Its frame stands at the mouse pointer, not centred on the main window.
    const auto framedAt = [&] {
        const Rect frame = frameOf(chooser);
        return std::to_string(frame.x) + "," + std::to_string(frame.y);
    };
    const std::string pointer = std::to_string(pointerX) + "," + std::to_string(pointerY);
    EXPECT_TRUE(eventually([&] { return framedAt() == pointer; }))
        << framedAt() << " for the pointer at " << pointer;
    // The program's own requests for the new window (its activation) are handled before ours.
    waitForWindowManager();

    // The chooser's minimise button. The main window, which the chooser blocks, must never stay
    // in sight without it: nothing there would answer the user, and nothing would bring the chooser
    // back. Now and then, under load, openbox gives the main window the focus while it minimises
    // the two, Qt passes the focus on to the modal chooser, and both come back together; the
    // button is then pressed again, as a user would.
    std::string states, last;  // the two windows' states (chooser/main), as they change
    bool apart = false;
    auto pressed = Clock::now() - 1h;
    const bool minimised = eventually([&] {
        const std::optional<long> c = wmState(chooser), m = wmState(main);
        const std::string now = std::to_string(c.value_or(-1)) + "/" + std::to_string(m.value_or(-1));
        if (now != last) states += now + " ";
        last = now;
        apart = apart || (c == IconicState && m == NormalState);
        if (c == NormalState && Clock::now() - pressed > 1s) {
            XIconifyWindow(dpy_, chooser, DefaultScreen(dpy_));
            XFlush(dpy_);
            pressed = Clock::now();
        }
        return c == IconicState && m == IconicState && !shown(chooser) && !shown(main);
    });
    EXPECT_TRUE(minimised) << "states seen: " << states;
    EXPECT_FALSE(apart) << "the main window was left shown: " << states;

    // The main window's taskbar entry brings both back.
    activate(main);
    EXPECT_TRUE(eventually([&] { return wmState(main) == NormalState && shown(main); })) << "main window";
    EXPECT_TRUE(eventually([&] { return wmState(chooser) == NormalState && shown(chooser); })) << "chooser";
}

struct Placement {
    const char* name;
    const char* screen;
    bool manager;  // openbox runs
    int panel;     // the height of a panel along the top of the screen, or 0
    int left;      // where the main window's frame must stand
    int top;
};

void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }

// The main window is 614x512 and goes to 0,0 before it moves; openbox frames it in 616x533 (a 1 px
// border and a 20 px title bar). Without a window manager there is no frame.
const Placement placements[] = {
    {"WideScreen", "1280x1024", true, 0, 614, 0},
    {"NarrowScreen", "1024x768", true, 0, 1024 - 616, 0},
    {"PanelAtTheTop", "1280x1024", true, 40, 614, 40},
    {"NarrowScreenWithoutWindowManager", "1024x768", false, 0, 1024 - 614, 0},
};

class XDesktopPlacement : public XDesktop, public ::testing::WithParamInterface<Placement> {
protected:
    XDesktopPlacement() { screen_ = GetParam().screen; }

    // A dock along the top of the screen that keeps `height` pixels for itself, as a panel does;
    // waits until the window manager has taken it off the free area.
    void addPanel(int height) {
        const int width = DisplayWidth(dpy_, DefaultScreen(dpy_));
        const Window panel = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, width, height, 0, 0, 0);
        const Atom dock = XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dock), 1);
        const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        XChangeProperty(dpy_, panel, XInternAtom(dpy_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
        XMapWindow(dpy_, panel);
        XFlush(dpy_);
        ASSERT_TRUE(eventually([&] { return freeArea().y == height; })) << "the panel took no room";
    }

    // The desktop's free area as the window manager gives it (_NET_WORKAREA); without one, the
    // screen.
    Rect freeArea() {
        const std::vector<long> area =
            property(DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_WORKAREA", False), XA_CARDINAL);
        if (area.size() != 4)
            return {0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
    }

    // What a pager or the user's drag asks of the window manager: the frame of `client` to x, y.
    void moveFrame(Window client, int x, int y) {
        const long flags = NorthWestGravity | 1 << 8 | 1 << 9 | 2 << 12;  // x and y given, by the user
        clientMessage(DefaultRootWindow(dpy_), client, "_NET_MOVERESIZE_WINDOW", {flags, x, y}, ToWindowManager);
    }
};

TEST_P(XDesktopPlacement, TheMainWindowOpensOneWidthRightAsFarAsTheScreenAllowsThenStaysWhereTheUserPutsIt) {
    const Placement& c = GetParam();
    if (c.manager) startWindowManager();
    if (c.panel) addPanel(c.panel);
    run(KORVANE_LAUNCHER);
    std::string seen;
    ASSERT_TRUE(waitForLine(program_.out, "started", 20s, seen)) << seen;
    Window main = 0;
    ASSERT_NO_FATAL_FAILURE(mainWindowStandsAt(c.left, c.top, c.manager, main));
    const Rect frame = frameOf(main);
    const Rect area = freeArea();
    EXPECT_TRUE(within(frame, area))
        << ::testing::PrintToString(frame) << " outside " << ::testing::PrintToString(area);
    if (!c.manager) return;

    // Moved by the user partly off the screen, it stays there.
    const int left = area.x + area.width - 100;
    moveFrame(main, left, c.top);
    const auto moved = [&] { return frameOf(main).x == left; };
    ASSERT_TRUE(eventually(moved)) << ::testing::PrintToString(frameOf(main));
    std::this_thread::sleep_for(500ms);
    waitForWindowManager();
    EXPECT_TRUE(moved()) << ::testing::PrintToString(frameOf(main));
}

INSTANTIATE_TEST_SUITE_P(Screens, XDesktopPlacement, ::testing::ValuesIn(placements),
                         [](const ::testing::TestParamInfo<Placement>& info) { return info.param.name; });

// Two monitors side by side on Xvfb's one screen, defined as RandR 1.5 monitors (which Qt takes
// for screens and openbox for monitors), under openbox. Wherever the primary stands, the main
// window opens on it: one window-width right of its top left, as far as its free area allows,
// frame included. The port window then opens on the same monitor.
struct TwoMonitors {
    const char* name;
    Rect primary, other;
    int left, top;  // where the main window's frame must stand
};

void PrintTo(const TwoMonitors& m, std::ostream* os) { *os << m.name; }

// The main window's frame is 616x533, as above.
const TwoMonitors twoMonitors[] = {
    // A laptop right of a larger monitor, their bottoms in line.
    {"PrimaryOnTheRight", {1280, 256, 1024, 768}, {0, 0, 1280, 1024}, 1280 + 1024 - 616, 256},
    {"PrimaryOnTheLeft", {0, 0, 1024, 768}, {1024, 0, 1280, 1024}, 1024 - 616, 0},
    {"LargerPrimaryOnTheRight", {1024, 0, 1280, 1024}, {0, 256, 1024, 768}, 1024 + 614, 0},
};

class XDesktopMonitors : public XDesktop, public ::testing::WithParamInterface<TwoMonitors> {
protected:
    XDesktopMonitors() {
        const Rect &a = GetParam().primary, &b = GetParam().other;
        screen_ = std::to_string(std::max(a.x + a.width, b.x + b.width)) + "x" +
                  std::to_string(std::max(a.y + a.height, b.y + b.height));
    }

    // Defines a monitor on the screen, at 96 dpi; a name starting with '*' makes it the primary.
    // Xvfb's one output has a monitor of its own over the whole screen until a monitor takes it.
    // Monitors last while the fixture's own connection keeps Xvfb from resetting.
    void setMonitor(const std::string& name, const Rect& r, const char* output) {
        ASSERT_EQ(access("/usr/bin/xrandr", X_OK), 0) << "xrandr is missing: run scripts/setup.sh";
        const std::string size = std::to_string(r.width) + "/" + std::to_string(r.width * 254 / 960) + "x" +
                                 std::to_string(r.height) + "/" + std::to_string(r.height * 254 / 960) + "+" +
                                 std::to_string(r.x) + "+" + std::to_string(r.y);
        Child xrandr = spawn({"/usr/bin/xrandr", "--setmonitor", name, size, output}, {"DISPLAY=" + display_}, -1,
                             true);
        const std::optional<int> code = waitExit(xrandr.pid, 10s);
        if (code) xrandr.pid = -1;
        stop(xrandr);
        ASSERT_EQ(code, std::optional<int>(0)) << "xrandr --setmonitor " << name << " " << size;
    }
};

TEST_P(XDesktopMonitors, TheMainWindowOpensWhollyOnThePrimaryAndThePortWindowOnTheSameMonitor) {
    const TwoMonitors& m = GetParam();
    setMonitor("*primary", m.primary, "screen");
    setMonitor("other", m.other, "none");
    startWindowManager();
    run(KORVANE_LAUNCHER);
    std::string seen;
    ASSERT_TRUE(waitForLine(program_.out, "started", 20s, seen)) << seen;
    ASSERT_EQ(tell("screens", "screens"), "screens: 2, primary " + ::testing::PrintToString(m.primary) + "\n");

    Window main = 0;
    ASSERT_NO_FATAL_FAILURE(mainWindowStandsAt(m.left, m.top, true, main));
    const Rect frame = frameOf(main);
    EXPECT_TRUE(within(frame, m.primary))
        << ::testing::PrintToString(frame) << " outside " << ::testing::PrintToString(m.primary);

    ASSERT_EQ(pressViewComms(), "port window: open\n");
    const Window port = findWindow("Select Midi Input and Output Ports", 20s);
    ASSERT_NE(port, 0u) << "the port window did not show";
    EXPECT_TRUE(eventually([&] { return frameOf(port).width > 756 && within(frameOf(port), m.primary); }))
        << ::testing::PrintToString(frameOf(port)) << " outside " << ::testing::PrintToString(m.primary);
}

INSTANTIATE_TEST_SUITE_P(Monitors, XDesktopMonitors, ::testing::ValuesIn(twoMonitors),
                         [](const ::testing::TestParamInfo<TwoMonitors>& info) { return info.param.name; });

// The file dialogs a desktop gives the program: Qt's own, GTK's (a GNOME desktop's platform
// theme), and the desktop portal's, shown by another process (xdg-desktop-portal with its GTK or
// its KDE backend, as a Flatpak-style or KDE desktop gives them).
struct FileDialogs {
    const char* name;
    const char* theme;   // QT_QPA_PLATFORMTHEME: "generic" gives Qt's own dialogs
    const char* portal;  // the desktop whose portal backend shows them, or nullptr for none
    enum Owner { Qt, Gtk, AnotherProcess } owner;
    bool addsExtension;     // the dialog adds ".tqt" itself, and asks about that name
    const char* replaceKey; // with Alt: the dialog's own question's button that replaces the file
};

void PrintTo(const FileDialogs& d, std::ostream* os) { *os << d.name; }

class XDesktopDialogs : public XDesktop, public ::testing::WithParamInterface<FileDialogs> {
protected:
    static constexpr const char* kTitle = "Select a PLK-1 file";  // the settings dialogs' title

    void TearDown() override {
        // The portal's services are the bus's children, in its process group.
        if (bus_.pid > 0) kill(-bus_.pid, SIGKILL);
        stop(bus_);
        XDesktop::TearDown();
    }

    // The launcher with the desktop's dialogs, under openbox, its main window shown.
    void start() {
        startWindowManager();
        const fs::path runtime = home_ / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        // GTK without accessibility bus or settings daemon: settings in memory.
        std::vector<std::string> env{std::string("QT_QPA_PLATFORMTHEME=") + GetParam().theme,
                                     "XDG_RUNTIME_DIR=" + runtime.string(), "GSETTINGS_BACKEND=memory",
                                     "NO_AT_BRIDGE=1"};
        if (GetParam().portal) {
            ASSERT_NO_FATAL_FAILURE(startPortal(runtime, env));
        }
        run(KORVANE_LAUNCHER, {}, env);
        std::string seen;
        ASSERT_TRUE(waitForLine(program_.out, "started", 20s, seen)) << seen;
        main_ = findWindow("Dadozuru4", 20s);
        ASSERT_NE(main_, 0u) << "the main window did not show";
        ASSERT_TRUE(eventually([&] { return wmState(main_) == NormalState; }));
        waitForWindowManager();
        ASSERT_EQ(tell("dialogs", "dialogs"), "dialogs: the desktop's\n");
    }

    // A session bus of its own that starts the portal and the backend of the parameter's desktop
    // when they are first asked for, as a desktop session does, and nothing else (no document
    // portal, which would mount a file system). Its address goes into `env`.
    void startPortal(const fs::path& runtime, std::vector<std::string>& env) {
        ASSERT_EQ(access("/usr/libexec/xdg-desktop-portal", X_OK), 0) << "the portal is missing: run scripts/setup.sh";
        const fs::path services = home_ / "bus-services";
        fs::create_directories(services);
        for (const char* name : {"org.freedesktop.portal.Desktop", "org.freedesktop.impl.portal.PermissionStore",
                                 "org.freedesktop.impl.portal.desktop.gtk", "org.freedesktop.impl.portal.desktop.kde"}) {
            const fs::path service = fs::path("/usr/share/dbus-1/services") / (std::string(name) + ".service");
            if (fs::exists(service)) fs::copy_file(service, services / service.filename());
        }
        const std::string address = "unix:path=" + (runtime / "bus").string();
        std::ofstream(home_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>"
            << address << "</listen><auth>EXTERNAL</auth><servicedir>" << services.string()
            << "</servicedir><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        // What the services it starts inherit: they show their windows on this display (the
        // tests run with QT_QPA_PLATFORM=offscreen, which would hide the KDE backend's), with
        // no platform theme of the program's (which could send the KDE backend's own dialogs to
        // the portal).
        const std::vector<std::string> busEnv{
            "DISPLAY=" + display_, "HOME=" + home_.string(), "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
            "XDG_RUNTIME_DIR=" + runtime.string(), std::string("XDG_CURRENT_DESKTOP=") + GetParam().portal,
            "DBUS_SESSION_BUS_ADDRESS=" + address, "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORMTHEME=",
            "GSETTINGS_BACKEND=memory", "NO_AT_BRIDGE=1"};
        const std::string printed = startServer(bus_,
                                                {"/usr/bin/dbus-daemon", "--config-file=" + (home_ / "bus.conf").string(),
                                                 "--nofork", "--nopidfile", "--print-address={fd}"},
                                                busEnv, true);
        ASSERT_FALSE(printed.empty()) << "the session bus did not start";
    }

    // The launcher's next line of output, or what it said before it stopped.
    std::string nextLine() {
        std::string seen;
        return waitForLine(program_.out, "", 30s, seen) ? seen : "no report: " + seen;
    }

    // The top-level window that holds the keyboard focus now, or 0.
    Window focusTop() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &w, &revert);
        return w > PointerRoot ? topOf(w) : 0;
    }

    // The window whose title starts with `title` that comes to hold the keyboard focus, other
    // than `other`, or 0 after `limit`: keys typed then go to it.
    Window focused(const char* title, Window other, std::chrono::milliseconds limit = 30s) {
        Window found = 0;
        eventually(
            [&] {
                Window w = 0;
                int revert = 0;
                XGetInputFocus(dpy_, &w, &revert);
                while (w > PointerRoot && !found) {
                    char* name = nullptr;
                    if (XFetchName(dpy_, w, &name) && name) {
                        if (std::string(name).rfind(title, 0) == 0 && w != other && shown(w)) found = w;
                        XFree(name);
                    }
                    Window root = 0, parent = 0, *children = nullptr;
                    unsigned int count = 0;
                    if (!XQueryTree(dpy_, w, &root, &parent, &children, &count)) break;
                    if (children) XFree(children);
                    w = parent == root ? 0 : parent;
                }
                return found != 0;
            },
            limit);
        return found;
    }

    // The shown top-level window that comes to hold the keyboard focus, other than those of
    // `dialog` and of the main window (a question the dialog asks itself, whatever its title), or 0.
    Window focusedOther(Window dialog) {
        Window found = 0;
        eventually([&] {
            const Window top = focusTop();
            if (top && top != topOf(dialog) && top != topOf(main_) && shown(top)) found = top;
            return found != 0;
        }, 30s);
        return found;
    }

    // One key, pressed and released with the modifiers held, through the X server's input.
    void key(const char* name, std::initializer_list<const char*> modifiers = {}) {
        const auto code = [&](const char* keysym) { return XKeysymToKeycode(dpy_, XStringToKeysym(keysym)); };
        for (const char* m : modifiers) XTestFakeKeyEvent(dpy_, code(m), True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code(name), True, CurrentTime);
        XTestFakeKeyEvent(dpy_, code(name), False, CurrentTime);
        for (const char* m : modifiers) XTestFakeKeyEvent(dpy_, code(m), False, CurrentTime);
        XFlush(dpy_);
    }

    // Letters, digits, '.', '-' and '/', as typed: at a typist's pace, since GTK opens its location
    // field on the first key and would give the keys that come before it to the file list.
    void type(const std::string& text) {
        for (const char c : text) {
            std::this_thread::sleep_for(25ms);
            if (c == '.') key("period");
            else if (c == '/') key("slash");
            else if (c == '-') key("minus");
            else if (std::isupper(static_cast<unsigned char>(c)))
                key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))).c_str(), {"Shift_L"});
            else key(std::string(1, c).c_str());
        }
    }

    // A key pressed in a window that has just taken the focus, a moment later, as a user does:
    // until then it may not take keys yet (GTK's dialogs drop them).
    void press(const char* name, std::initializer_list<const char*> modifiers = {}) {
        std::this_thread::sleep_for(300ms);
        key(name, modifiers);
    }

    // What a user types into a dialog's name or location field: everything in it replaced by
    // `name`, then Return. With a pause before the Return, too: GTK's location field looks the
    // path up as it is typed, and a Return that comes before it is done opens nothing.
    void typeName(const std::string& name) {
        press("a", {"Control_L"});
        type(name);
        std::this_thread::sleep_for(500ms);
        key("Return");
    }

    // File > Save, with the menu's shortcut or the launcher's command; the dialog once it has the
    // focus.
    Window openSave(bool shortcut) {
        // Not the instant the last dialog has closed, as no user does: the window may get the
        // focus back only a moment later.
        std::this_thread::sleep_for(1s);
        if (shortcut) key("s", {"Control_L"});
        else if (write(program_.in, "save\n", 5) != 5) ADD_FAILURE() << "not sent: " << std::strerror(errno);
        const Window dialog = focused(kTitle, 0);
        if (!dialog)
            ADD_FAILURE() << "the launcher said: " << said() << "; the X focus is "
                          << (focusTop() && focusTop() == topOf(main_) ? "on the main window" : "elsewhere") << "; "
                          << tell("focus", "focus");
        return dialog;
    }

    // What the launcher has said and not been read, and whether it has ended.
    std::string said() {
        std::string seen;
        waitForLine(program_.out, "\n", 1s, seen);  // no line starts with a line break: all of it
        int status = 0;
        if (waitpid(program_.pid, &status, WNOHANG) == program_.pid) {
            seen += "(ended: " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ")";
            program_.pid = -1;
        }
        return seen;
    }

    // The program's question, over the main window, answered: No or Yes.
    void answerProgram(const std::string& file, bool replace, Window& question) {
        ASSERT_EQ(nextLine(), "question: " + file + " already exists. Do you want to replace it?\n");
        question = focused(kTitle, 0);
        ASSERT_NE(question, 0u) << "the question has no focus";
        Window over = 0;
        EXPECT_TRUE(XGetTransientForHint(dpy_, question, &over) && over == main_) << "not over the main window";
        press(replace ? "y" : "n", {"Alt_L"});
    }

    // The dialog's own question about the name it returns, answered: Escape, or its replace key.
    void answerDialog(Window dialog, bool replace, Window& question) {
        question = focusedOther(dialog);
        ASSERT_NE(question, 0u) << "the dialog asked nothing";
        if (replace) press(GetParam().replaceKey, {"Alt_L"});
        else press("Escape");
    }

    // Whether `w` comes to hold the keyboard focus.
    bool holdsFocus(Window w) {
        return eventually([&] { return focusTop() && focusTop() == topOf(w); }, 30s);
    }

    // Whether `dialog` is shown by the parameter's owner: Qt and GTK in the program's own process
    // (GTK over a connection to the X server of its own), the portal in another.
    bool ofOwner(Window dialog) {
        const Atom leader = XInternAtom(dpy_, "WM_CLIENT_LEADER", False);
        const Atom pid = XInternAtom(dpy_, "_NET_WM_PID", False);
        const std::vector<long> owner = property(dialog, pid, XA_CARDINAL);
        const bool ours = owner.size() == 1 && owner[0] == program_.pid;
        const bool gtk = property(dialog, leader, XA_WINDOW) != property(main_, leader, XA_WINDOW);
        switch (GetParam().owner) {
            case FileDialogs::Qt: return ours && !gtk;
            case FileDialogs::Gtk: return ours && gtk;
            case FileDialogs::AnotherProcess: return !owner.empty() && !ours;
        }
        return false;
    }

    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Window main_ = 0;
    Child bus_;
};

// One save over an existing file asks one question, about the file written: the dialog's own
// about the name it returns, the program's (naming the file in full) where it adds the extension
// itself. No goes back to the dialog in the folder chosen, with the name kept; only the file asked
// about is ever replaced; and once a dialog has closed, the main window takes keys again.
TEST_P(XDesktopDialogs, OneQuestionAboutTheFileWrittenAndTheWindowTakesKeysAfterwards) {
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(dpy_, &event, &error, &major, &minor)) << "the X server takes no typed keys";
    const fs::path documents = home_ / "Documents", desktop = home_ / "Desktop";
    fs::create_directories(documents);
    fs::create_directories(desktop);
    const std::string first = "settings of the PLK-1 #1\n", second = "settings of the PLK-1 #2\n";  // 25 bytes
    std::ofstream(documents / "setup.tqt", std::ios::binary) << first;
    std::ofstream(desktop / "setup.tqt", std::ios::binary) << second;
    ASSERT_NO_FATAL_FAILURE(start());
    const FileDialogs& d = GetParam();

    // "setup.tqt": the dialog asks, the program does not. No (Escape) keeps the dialog.
    Window dialog = openSave(false), question = 0;
    ASSERT_NE(dialog, 0u) << "the save dialog did not show";
    ASSERT_TRUE(ofOwner(dialog)) << "not the dialog of " << d.name;
    typeName("setup.tqt");
    ASSERT_NO_FATAL_FAILURE(answerDialog(dialog, false, question));
    ASSERT_TRUE(holdsFocus(dialog)) << "the dialog did not stay";
    press("Escape");
    EXPECT_EQ(nextLine(), "file dialog: cancelled\n");
    EXPECT_EQ(nextLine(), "save: done\n");

    // "setup": asked about setup.tqt once, by whoever adds the extension.
    dialog = openSave(false);
    ASSERT_NE(dialog, 0u) << "the save dialog did not show";
    typeName("setup");
    if (d.addsExtension) {
        ASSERT_NO_FATAL_FAILURE(answerDialog(dialog, false, question));
    } else {
        ASSERT_NO_FATAL_FAILURE(answerProgram((documents / "setup.tqt").string(), false, question));
    }
    dialog = focused(kTitle, question);
    ASSERT_NE(dialog, 0u) << "the dialog did not come back";
    press("Escape");
    EXPECT_EQ(nextLine(), "file dialog: cancelled\n");
    EXPECT_EQ(nextLine(), "save: done\n");
    EXPECT_EQ(contents(documents / "setup.tqt"), first);

    // Over setup.tqt of another folder: No, then Return alone asks about that same file again
    // (the dialog is back in that folder, the name kept), and Yes replaces it, and only it.
    dialog = openSave(false);
    ASSERT_NE(dialog, 0u) << "the save dialog did not show";
    typeName("../Desktop/setup");
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        if (d.addsExtension) {
            ASSERT_NO_FATAL_FAILURE(answerDialog(dialog, replace, question));
        } else {
            ASSERT_NO_FATAL_FAILURE(answerProgram((desktop / "setup.tqt").string(), replace, question));
        }
        if (replace) break;
        dialog = focused(kTitle, question);
        ASSERT_NE(dialog, 0u) << "the dialog did not come back";
        press("Return");
    }
    EXPECT_EQ(nextLine(), "file dialog: " + (desktop / (d.addsExtension ? "setup.tqt" : "setup")).string() + "\n");
    EXPECT_EQ(nextLine(), "save: done\n");
    EXPECT_EQ(contents(desktop / "setup.tqt"), "");
    EXPECT_EQ(contents(documents / "setup.tqt"), first);

    // Escape, then the menu's shortcut with no click in between, twice: the dialog each time.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        dialog = openSave(true);
        ASSERT_NE(dialog, 0u) << "Ctrl+S opened no dialog";
        press("Escape");
        EXPECT_EQ(nextLine(), "file dialog: cancelled\n");
    }
}

// Load and the firmware chooser open what is typed into the same dialogs.
TEST_P(XDesktopDialogs, LoadAndTheFirmwareChooserOpenTheFileTyped) {
    const fs::path documents = home_ / "Documents";
    fs::create_directories(documents);
    std::ofstream(documents / "setup.tqt", std::ios::binary) << "settings of the PLK-1 #1\n";
    std::ofstream(documents / "image.bin", std::ios::binary) << std::string("\xD7\0V1.2\0\0002012\0", 12);
    ASSERT_NO_FATAL_FAILURE(start());

    struct Command {
        const char* name;
        const char* title;  // of its dialog
        const char* file;   // typed there
        const char* done;   // its report once over
    };
    const Command commands[] = {{"load", kTitle, "setup.tqt", "load: done"},
                                {"firmware", "Select a Bin file", "image.bin", "firmware: V1.2 2012"}};
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        const std::string line = std::string(c.name) + "\n";
        ASSERT_EQ(write(program_.in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const Window dialog = focused(c.title, 0);
        ASSERT_NE(dialog, 0u) << "the dialog did not show";
        EXPECT_TRUE(ofOwner(dialog)) << "not the dialog of " << GetParam().name;
        // The whole path: the portal's open dialog cannot be told where to start.
        typeName((documents / c.file).string());
        EXPECT_EQ(nextLine(), "file dialog: " + (documents / c.file).string() + "\n");
        EXPECT_EQ(nextLine(), std::string(c.done) + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, XDesktopDialogs,
    ::testing::Values(FileDialogs{"QtDialog", "generic", nullptr, FileDialogs::Qt, false, "y"},
                      FileDialogs{"GtkDialog", "gtk3", nullptr, FileDialogs::Gtk, false, "r"},
                      FileDialogs{"PortalGtk", "xdgdesktopportal", "GNOME", FileDialogs::AnotherProcess, false, "r"},
                      FileDialogs{"PortalKde", "xdgdesktopportal", "KDE", FileDialogs::AnotherProcess, true, "o"}),
    [](const ::testing::TestParamInfo<FileDialogs>& info) { return info.param.name; });

}  // namespace
