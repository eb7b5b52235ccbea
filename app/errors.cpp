/*
 * Keeps one process-wide handler for escaped errors; reportUnhandled passes each error to it and
 * drops the error when none is set.
 */
#include "app/errors.h"

namespace korvane {
namespace {
std::function<void(std::exception_ptr)>& unhandledHandler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}
}  // namespace

void setUnhandledHandler(std::function<void(std::exception_ptr)> handler) {
    unhandledHandler() = std::move(handler);
}

void reportUnhandled(std::exception_ptr error) {
    if (unhandledHandler()) unhandledHandler()(error);
}

}  // namespace korvane
