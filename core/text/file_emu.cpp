#include "text/file_emu.h"

#include "text/vb_error.h"

namespace quelmar {

namespace {
std::vector<std::string> splitAt(const std::string& text, const std::string& sep)
{
    std::vector<std::string> lines;
    // An empty text has no lines, whereas a text that ends in the separator gets an empty last
    // line: "a\r\n" gives "a" and "".
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t hit = text.find(sep, start);
        if (hit == std::string::npos) {
            lines.emplace_back(text, start);
            break;
        }
        lines.emplace_back(text, start, hit - start);
        start = hit + sep.size();
    }
    return lines;
}
} // namespace

namespace {
// Every new buffer starts on the same empty lines; changing them copies them first. One
// store per thread: reading a block through lines notes things in their store.
const std::shared_ptr<const clsFileEmu::Store>& emptyStore()
{
    static thread_local const std::shared_ptr<const clsFileEmu::Store> empty = clsFileEmu::MakeStore({}, true);
    return empty;
}
} // namespace

std::shared_ptr<clsFileEmu::Store> clsFileEmu::MakeStore(std::vector<std::string> lines, bool cleaned)
{
    auto all = std::make_shared<Lines>();
    all->text = std::move(lines);
    auto store = std::make_shared<Store>();
    store->count = all->text.size();
    store->all = std::move(all);
    store->cleaned = cleaned;
    return store;
}

clsFileEmu::clsFileEmu() : store_(emptyStore()) {}

const std::string& clsFileEmu::EndOfStreamText()
{
    static const std::string text = "fehler:AtEndOfStream";
    return text;
}

std::int32_t clsFileEmu::LineCount() const
{
    return static_cast<std::int32_t>(store_->size());
}

void clsFileEmu::SetAktLine(std::int32_t line)
{
    aktLine_ = line;
    if (line <= LineCount())
        atEnd_ = false;
}

const std::string& clsFileEmu::GetLine(std::int32_t lineIndex) const
{
    // The store may be a range inside a longer array, so without this check a wrong number could
    // return a neighbouring block's line instead of failing.
    if (lineIndex < 1 || lineIndex > LineCount())
        throw VbError::SubscriptOutOfRange();
    return store_->line(static_cast<std::size_t>(lineIndex - 1));
}

std::string clsFileEmu::Text() const
{
    std::string text;
    bool first = true;
    for (std::size_t i = 0; i < store_->size(); ++i) {
        if (!first)
            text += "\r\n";
        text += store_->line(i);
        first = false;
    }
    return text;
}

void clsFileEmu::setLines(std::vector<std::string> lines)
{
    Adopt(MakeStore(std::move(lines), false));
}

void clsFileEmu::Adopt(std::shared_ptr<const Store> store)
{
    store_ = std::move(store);
    if (store_->size() == 0) {
        aktLine_ = 0;
        atEnd_ = true;
    } else {
        aktLine_ = 1;
        atEnd_ = false;
    }
}

void clsFileEmu::SetText(const std::string& text) { setLines(splitAt(text, "\r\n")); }

void clsFileEmu::SetTextUsingLf(const std::string& text) { setLines(splitAt(text, "\n")); }

const std::string& clsFileEmu::ReadLine()
{
    if (atEnd_)
        return EndOfStreamText();
    // The reference points into the store, so a caller that goes on to WriteLine or a text setter
    // has to copy the line first: those let go of this store.
    const std::string& line = GetLine(aktLine_);
    ++aktLine_;
    if (aktLine_ > LineCount())
        atEnd_ = true;
    return line;
}

std::string clsFileEmu::ReadAll()
{
    if (atEnd_)
        return EndOfStreamText();
    // Checked before anything changes, so that a failing read leaves the buffer as it was.
    if (aktLine_ < 1 || aktLine_ > LineCount())
        throw VbError::SubscriptOutOfRange();
    std::string result;
    do {
        const std::string& line = store_->line(static_cast<std::size_t>(aktLine_ - 1));
        if (!result.empty()) {
            result += "\r\n";
            result += line;
        } else {
            result = line;
        }
        ++aktLine_;
    } while (aktLine_ <= LineCount());
    atEnd_ = true;
    return result;
}

clsFileEmu::Store& clsFileEmu::mutableStore()
{
    // Copy on write: other buffers that share these lines keep theirs.
    std::vector<std::string> lines;
    lines.reserve(store_->size() + 1);
    for (std::size_t i = 0; i < store_->size(); ++i)
        lines.push_back(store_->line(i));
    auto copy = MakeStore(std::move(lines), false);
    store_ = copy;
    return *copy;
}

void clsFileEmu::WriteLine(const std::string& text)
{
    Store& store = mutableStore();
    // The array was just created for this buffer alone, so the cast changes nobody else's lines.
    // The count has to grow with it, because size() reads the count and not the array.
    std::const_pointer_cast<Lines>(store.all)->text.push_back(text);
    ++store.count;
    // A buffer read to its end stands one past the old last line, which is where the new line now
    // is, so reading goes on with it.
    atEnd_ = false;
}

} // namespace quelmar
