/*
 * Arms SIGALRM so that, if the guard is still alive when the alarm fires, the guarded description
 * goes to standard error and the process exits with code 1; destroying the guard cancels it.
 */
#include "watchdog.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>

namespace korvane::test {

namespace {

// Only the pointer is kept, so the text passed in must outlive the watchdog.
const char* guarded = "";

void expired(int) {
    // Only async-signal-safe calls here.
    const char head[] = "\nWatchdog: still blocked, the test fails: ";
    (void)!write(STDERR_FILENO, head, sizeof head - 1);
    (void)!write(STDERR_FILENO, guarded, std::strlen(guarded));
    (void)!write(STDERR_FILENO, "\n", 1);
    // _exit, not exit: no atexit handlers or destructors run from inside the signal handler.
    _exit(1);
}

}  // namespace

Watchdog::Watchdog(unsigned seconds, const char* what) {
    guarded = what;
    struct sigaction action {};
    action.sa_handler = expired;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}

Watchdog::~Watchdog() {
    alarm(0);
    signal(SIGALRM, SIG_DFL);
}

bool makeFifo(const QString& path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

}  // namespace korvane::test
