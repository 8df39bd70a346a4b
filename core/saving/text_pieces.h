#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quelmar {

// A text handed out piece by piece, in order. A save's text too big to be held whole is made
// anew each time it is asked for (to be written, then to be compared with what lies on the
// disk) and gives the same bytes each time.
class TextPieces {
public:
    using Sink = std::function<void(std::string_view)>;

    virtual ~TextPieces() = default;
    // Hands every byte of the text to `sink`, in order, in pieces of any size (none empty);
    // what `sink` throws ends the handing out and leaves it.
    virtual void Write(const Sink& sink) const = 0;
    // The whole text when it is held in one string; null when it is only made piece by piece.
    virtual const std::string* Whole() const { return nullptr; }
};

// A text held whole: one piece.
class WholeText final : public TextPieces {
public:
    explicit WholeText(const std::string& text) : text_(text) {}
    void Write(const Sink& sink) const override
    {
        if (!text_.empty())
            sink(text_);
    }
    const std::string* Whole() const override { return &text_; }

private:
    const std::string& text_;
};

} // namespace quelmar
