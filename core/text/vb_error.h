#pragma once

#include <stdexcept>
#include <string>

namespace quelmar {

// A failure of a step that the caller carries on past (the reader, the page builder and
// the navigation dispatcher each catch it at the level that handles it). The number and
// description are what the "Fehler " message shows.
class VbError : public std::runtime_error {
public:
    VbError(int number, const std::string& description)
        : std::runtime_error(description), Number(number), Description(description)
    {
    }
    int Number;
    std::string Description;

    static VbError SubscriptOutOfRange() { return VbError(9, "Subscript out of range"); }
    static VbError TypeMismatch() { return VbError(13, "Type mismatch"); }
    static VbError Overflow() { return VbError(6, "Overflow"); }
    static VbError OutOfStackSpace() { return VbError(28, "Out of stack space"); }
    static VbError OutOfMemory() { return VbError(7, "Out of memory"); }
};

// Ends the program at once: no exit question, no settings written, no further loading.
// Thrown through every layer of the core; the program's main loop (desktop program or
// CLI) catches it and leaves with Code.
struct QuitProgram {
    int Code = 0;
};

} // namespace quelmar
