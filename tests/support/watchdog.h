#pragma once
// For calls that could block for good, such as an open() on a named pipe that nobody writes to:
// when the guarded code has not returned in time, the test program ends at once with a message,
// so the test fails instead of hanging the whole run.
#include <QString>

namespace korvane::test {

class Watchdog {
public:
    Watchdog(unsigned seconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

// A named pipe (FIFO) at `path`, with nobody at either end.
bool makeFifo(const QString& path);

}  // namespace korvane::test
