#include "data/log_file.h"

#include "text/append_number.h"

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
    const auto [at, fresh] = numbers_.try_emplace(key, static_cast<std::uint32_t>(texts_.size()));
    if (fresh) {
        try {
            texts_.push_back(header);
        } catch (...) {
            numbers_.erase(at);
            throw;
        }
    }
    return at->second;
}

void LogFile::push(Noted noted)
{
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
    const auto wide = static_cast<std::uint64_t>(lines);
    push({text, kWide});
    push({0, static_cast<std::uint32_t>(wide >> 32)});
    push({0, static_cast<std::uint32_t>(wide)});
}

void LogFile::WriteInto(LogFile& to)
{
    // Into a log file: the lines straight into its buffer. A big data set logs megabytes,
    // written while the load waits for nothing else.
    const bool direct = !to.inMemory_ && to.out_.is_open();
    // Into another log in memory: each header's number there is looked up once.
    std::vector<std::uint32_t> numbers;
    if (to.inMemory_)
        numbers.assign(texts_.size(), kWide);
    for (std::size_t n = 0; n < noted_; ++n) {
        const Noted& b = pages_[n / kPage][n % kPage];
        std::int64_t lines = b.Lines;
        if (b.Lines == kWide) {
            const std::uint64_t high = pages_[(n + 1) / kPage][(n + 1) % kPage].Lines;
            const std::uint64_t low = pages_[(n + 2) / kPage][(n + 2) % kPage].Lines;
            lines = static_cast<std::int64_t>(high << 32 | low);
            n += 2;
        }
        if (to.inMemory_ && lines != kPlainText) {
            std::uint32_t& number = numbers[b.Text];
            if (number == kWide)
                number = to.textNumber(texts_[b.Text]);
            to.note(number, lines);
            continue;
        }
        if (!direct) {
            if (lines == kPlainText)
                to << std::string_view(texts_[b.Text]);
            else
                to.BlockRead(lines, texts_[b.Text]);
            continue;
        }
        std::string& out = to.pending_;
        if (lines != kPlainText)
            out.append(DecimalText(lines).view()).append("  ", 2);
        out.append(texts_[b.Text].str());
        if (lines != kPlainText)
            out.append("\r\n", 2);
        if (out.size() >= kWriteAt)
            to.write();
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
    if (!pending_.empty() && out_.is_open())
        out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

} // namespace quelmar
