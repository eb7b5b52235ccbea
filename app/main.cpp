/*
 * Start-up runs before the event loop; shut-down runs after it returns.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    korvane::App app(argc, argv);
    app.startUp();
    const int code = app.exec();
    app.shutDown();
    return code;
}
