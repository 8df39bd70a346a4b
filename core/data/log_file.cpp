/*
 * Carries log text along one of two paths, chosen by whether the log was opened on a file or in
 * memory. File text gathers in one buffer that write() empties into the stream, so bytes reach the
 * file only when the buffer lacks room or on close(). In memory, push() appends small records that
 * refer to texts by index, and WriteInto() replays them in order into another log of either kind,
 * then empties this one.
 */
#include "data/log_file.h"

#include "text/append_number.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace quelmar {

void LogFile::open(const std::string& path)
{
    close();
    out_.clear();
    out_.open(path, std::ios::binary | std::ios::trunc);
}

void LogFile::close()
{
    // Records not yet passed to WriteInto are dropped here.
    if (inMemory_) {
        inMemory_ = false;
        pages_.clear();
        noted_ = 0;
        texts_.clear();
        numbers_.clear();
        return;
    }
    write();
    if (out_.is_open())
        out_.close();
}

std::uint32_t LogFile::textNumber(const SharedText& header)
{
    // A header's bytes stay where they are while texts_ holds it: they name it.
    const char* key = header.str().data();
    // The key is the address of the bytes, so equal headers held in separate storage get separate
    // numbers.
    const auto [at, fresh] = numbers_.try_emplace(key, static_cast<std::uint32_t>(texts_.size()));
    if (fresh) {
        try {
            texts_.push_back(header);
        } catch (...) {
            // Without this the map would keep a number that has no text behind it.
            numbers_.erase(at);
            throw;
        }
    }
    return at->second;
}

void LogFile::push(Noted noted)
{
    // True when all pages are full, also at the very start: record 4096 opens page 1 and lands in
    // its slot 0.
    if (noted_ == pages_.size() * kPage)
        pages_.push_back(std::make_unique<Noted[]>(kPage));
    pages_[noted_ / kPage][noted_ % kPage] = noted;
    ++noted_;
}

void LogFile::note(std::uint32_t text, std::int64_t lines)
{
    if (lines >= 0 && lines < kWide) {
        push({text, static_cast<std::uint32_t>(lines)});
        return;
    }
    // Negative counts come here too: kPlainText (-1) becomes two halves of all ones, which
    // WriteInto joins back into -1.
    const auto wide = static_cast<std::uint64_t>(lines);
    push({text, kWide});
    push({0, static_cast<std::uint32_t>(wide >> 32)});
    push({0, static_cast<std::uint32_t>(wide)});
}

void LogFile::WriteInto(LogFile& to)
{
    // Into another log in memory: each header's number there is looked up once.
    std::vector<std::uint32_t> numbers;
    if (to.inMemory_)
        numbers.assign(texts_.size(), kWide);
    for (std::size_t n = 0; n < noted_; ++n) {
        const Noted& b = pages_[n / kPage][n % kPage];
        std::int64_t lines = b.Lines;
        if (b.Lines == kWide) {
            // The three records of a wide count may straddle two pages, so each finds its own
            // page.
            const std::uint64_t high = pages_[(n + 1) / kPage][(n + 1) % kPage].Lines;
            const std::uint64_t low = pages_[(n + 2) / kPage][(n + 2) % kPage].Lines;
            lines = static_cast<std::int64_t>(high << 32 | low);
            n += 2;
        }
        if (to.inMemory_ && lines != kPlainText) {
            std::uint32_t& number = numbers[b.Text];
            // Here kWide marks a header not looked up yet.
            if (number == kWide)
                number = to.textNumber(texts_[b.Text]);
            to.note(number, lines);
            continue;
        }
        // Else as the log is told them: into a log file, straight into its buffer (a big
        // data set logs megabytes, written while the load waits for nothing else).
        if (lines == kPlainText)
            to << std::string_view(texts_[b.Text]);
        else
            to.BlockRead(lines, texts_[b.Text]);
    }
    pages_.clear();
    noted_ = 0;
    texts_.clear();
    numbers_.clear();
}

LogFile& LogFile::operator<<(std::int64_t number)
{
    return *this << DecimalText(number).view();
}

void LogFile::write()
{
    if (used_ > 0 && out_.is_open())
        out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

char* LogFile::buffer()
{
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
    return buffer_.get();
}

void LogFile::put(std::string_view text)
{
    if (!out_.is_open())
        return;
    // used_ never exceeds kBuffer, so the subtraction cannot wrap.
    if (text.size() > kBuffer - used_) {
        write();
        if (text.size() >= kBuffer) {
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
            return;
        }
    }
    std::memcpy(buffer() + used_, text.data(), text.size());
    used_ += text.size();
}

void LogFile::putLine(std::int64_t linesBefore, std::string_view header)
{
    // The longest value, the lowest 64-bit number, takes 19 digits and a sign.
    static constexpr std::size_t kMostDigits = 20;
    const std::size_t most = kMostDigits + 2 + header.size() + 2;
    if (most > kBuffer - used_) {
        write();
        // Too long even for the empty buffer: put() takes it piecewise and sends an oversized
        // header straight to the stream.
        if (most > kBuffer) {
            put(DecimalText(linesBefore).view());
            put("  ");
            put(header);
            put("\r\n");
            return;
        }
    }
    char* const start = buffer();
    char* at = std::to_chars(start + used_, start + used_ + kMostDigits, linesBefore).ptr;
    *at++ = ' ';
    *at++ = ' ';
    std::memcpy(at, header.data(), header.size());
    at += header.size();
    *at++ = '\r';
    *at++ = '\n';
    used_ = static_cast<std::size_t>(at - start);
}

} // namespace quelmar
