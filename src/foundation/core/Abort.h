#pragma once

#include <exception>

namespace qel {

// Stops a dataset operation silently: a before-hook throws it after it has shown its own
// message (or after the user answered No). The operation leaves everything as it was and
// rethrows; the window that started it catches Abort and shows nothing more.
// Deliberately not a qel::Error, so the generic error handlers do not show an empty message.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

} // namespace qel
