#pragma once
// The error kinds the program can meet, and the one route every escaping error takes.
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace korvane {

// An index outside a table, a byte buffer or a list.
class OutOfBoundsException : public std::out_of_range {
public:
    OutOfBoundsException() : std::out_of_range("OutOfBoundsException") {}
};

// Use of an absent object.
class NilObjectException : public std::runtime_error {
public:
    NilObjectException() : std::runtime_error("NilObjectException") {}
};

// Hands an error that escaped a handler to the application's policy (App::Event_UnhandledException).
void reportUnhandled(std::exception_ptr error);
// Where reportUnhandled sends errors; the application installs itself at start-up.
void setUnhandledHandler(std::function<void(std::exception_ptr)> handler);

// Wraps an event handler (a callable taking no arguments) so that an error ends only that
// handler and reaches the policy, instead of unwinding through Qt's event code.
template <class F>
auto guarded(F f) {
    return [f = std::move(f)]() {
        try {
            f();
        } catch (...) {
            reportUnhandled(std::current_exception());
        }
    };
}

}  // namespace korvane
