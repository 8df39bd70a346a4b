#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/long_text.h"
#include "data/value_text.h"

namespace quelmar {

// The long values met while one file is read, so that a value met again takes the block
// of the one before: the descriptions, hints and titles of a data set repeat many times
// over. The pool holds each of its blocks once; what it forgets or drops at its end stays
// with the values that hold it. It remembers a bounded number of texts, the latest where
// two fall on the same place, so that a file whose every value differs costs it little.
// One thread's alone.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;
    ~TextPool();

    // A value holding `text`: a block met before when it holds the same bytes.
    ValueText Value(std::string_view text);

private:
    struct Slot {
        std::uint64_t hash = 0;
        const LongText* text = nullptr;
    };
    void grow();

    static constexpr std::size_t kFirstSlots = 256;
    static constexpr std::size_t kMostSlots = std::size_t(1) << 13;
    // How far a text is looked for beyond its own place.
    static constexpr std::size_t kProbes = 8;

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

} // namespace quelmar
