#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The byte work of writing a save's text: scans of the texts written, and the text itself
// with its room made ahead.
namespace quelmar::savetext {

// Eight bytes at a time: whether any byte of `word` is `c` (the zero-byte test of the word
// XOR c, exact for whether there is one, not for where).
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;
inline std::uint64_t anyByteIs(std::uint64_t word, unsigned char c)
{
    const std::uint64_t x = word ^ (kOnes * c);
    return (x - kOnes) & ~x & kHighs;
}
inline std::uint64_t wordAt(const char* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Where the first CR or LF of `text` stands (its size when none). Words without either are
// passed over whole; the word that holds one is looked at byte by byte.
inline std::size_t lineBreakIn(std::string_view text)
{
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        const std::uint64_t word = wordAt(text.data() + i);
        if (anyByteIs(word, '\r') | anyByteIs(word, '\n'))
            break;
    }
    for (; i < text.size(); ++i)
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    return text.size();
}

// Whether a line written in the game's format from `value` reads back as `value` for sure:
// without a semicolon, tab or line break the reader's cleaning and comment cut give the
// value back, up to spaces at its ends.
inline bool plainValue(std::string_view value)
{
    std::size_t i = 0;
    for (; i + 8 <= value.size(); i += 8) {
        const std::uint64_t word = wordAt(value.data() + i);
        if (anyByteIs(word, ';') | anyByteIs(word, '\t') | anyByteIs(word, '\r') | anyByteIs(word, '\n'))
            return false;
    }
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c == ';' || c == '\t' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

// Copies `k` bytes to `at` and gives the end of the copy. The short pieces most lines are
// made of are copied as two words that may overlap, with no call.
inline char* copyTo(char* at, const char* from, std::size_t k)
{
    if (k > 16) {
        std::memcpy(at, from, k);
    } else if (k >= 8) {
        const std::uint64_t head = wordAt(from), tail = wordAt(from + k - 8);
        std::memcpy(at, &head, 8);
        std::memcpy(at + k - 8, &tail, 8);
    } else if (k >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + k - 4, 4);
        std::memcpy(at, &head, 4);
        std::memcpy(at + k - 4, &tail, 4);
    } else if (k > 0) {
        at[0] = from[0];
        at[k / 2] = from[k / 2];
        at[k - 1] = from[k - 1];
    }
    return at + k;
}

// Writes `count` spaces to `at`, which has room for at least 16 bytes more than that, and
// gives their end.
inline char* spacesTo(char* at, std::size_t count)
{
    static constexpr char kSixteen[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (count <= 16)
        std::memcpy(at, kSixteen, 16);
    else
        std::memset(at, ' ', count);
    return at + count;
}

// The text of a save, appended straight into room made ahead in the string: a line is
// copied in place piece by piece, with none of a std::string append's bookkeeping per
// piece. Behind Size() the string holds room not yet written; Finish (or the end of its
// life) cuts it to the text.
class TextOut {
public:
    // Room asked for is this much longer than the bytes to be written, for spacesTo.
    static constexpr std::size_t kSlack = 16;

    explicit TextOut(std::string& s) : s_(s), n_(s.size()), buf_(s.data()), room_(s.size()) {}
    ~TextOut() { Finish(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Shrinking never reallocates; a string moved away meanwhile is left alone.
    void Finish()
    {
        if (s_.size() > n_)
            s_.resize(n_);
    }
    std::size_t Size() const { return n_; }
    std::size_t Capacity() const { return s_.capacity(); }
    std::string_view View() const { return std::string_view(s_.data(), n_); }
    // Whether the text is empty or its last line is ended (the text handed on counts).
    bool LineEnded() const { return n_ == 0 ? ended_ : endsLine(s_[n_ - 1]); }

    // Hands the text so far to `sink` and starts again from an empty string, its room kept;
    // the text goes on from where the handed text ended.
    template <class Sink>
    void HandOn(Sink&& sink)
    {
        if (n_ == 0)
            return;
        sink(View());
        ended_ = endsLine(s_[n_ - 1]);
        n_ = 0;
    }
    // Text handed on elsewhere (after this one's) goes on from `text`'s end.
    void FollowedBy(std::string_view text)
    {
        if (!text.empty())
            ended_ = endsLine(text.back());
    }

    // Where the next `k` bytes (and kSlack more) may be written; Advance(k) keeps them.
    char* Room(std::size_t k)
    {
        if (room_ - n_ < k + kSlack)
            grow(k + kSlack);
        return buf_ + n_;
    }
    void Advance(std::size_t k) { n_ += k; }

    void Put(std::string_view bytes)
    {
        if (bytes.size() >= kStep) {
            // A whole text written elsewhere: appended, with no room made (and filled) first.
            s_.resize(n_);
            s_.append(bytes);
            n_ = s_.size();
            buf_ = s_.data();
            room_ = n_;
            return;
        }
        copyTo(Room(bytes.size()), bytes.data(), bytes.size());
        n_ += bytes.size();
    }
    void Spaces(std::size_t count)
    {
        spacesTo(Room(count), count);
        n_ += count;
    }
    void CrLf()
    {
        char* at = Room(2);
        at[0] = '\r';
        at[1] = '\n';
        n_ += 2;
    }

private:
    static bool endsLine(char c) { return c == '\n' || c == '\r'; }
    void grow(std::size_t k)
    {
        std::size_t size = n_ + std::max(k, kStep);
        // The last step stops at the reserved capacity rather than move the whole text.
        if (size > s_.capacity() && n_ + k <= s_.capacity())
            size = s_.capacity();
        s_.resize(size);
        buf_ = s_.data();
        room_ = s_.size();
    }
    // Room is made in steps that stay in the cache until they are written.
    static constexpr std::size_t kStep = std::size_t(1) << 16;

    std::string& s_;
    std::size_t n_;
    char* buf_;
    std::size_t room_;  // bytes of s_ that may be written
    bool ended_ = true;  // of the text handed on before s_'s
};

} // namespace quelmar::savetext
