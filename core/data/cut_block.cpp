#include "data/cut_block.h"

#include <unordered_map>
#include <vector>

#include "text/parser.h"

namespace quelmar {

// What cutting one block of a buffer gives. The same block is cut once for every element
// of a data file; the result is the same each time, so it is kept with the buffer's lines.
// The only effects of the parsing that outlive the cut are the variables of "var" lines
// and the tokenizer's last line, and those are replayed.
struct CutResult {
    std::shared_ptr<const clsFileEmu::Store> body;
    std::int32_t aktLineAfter = 0;
    bool atEndAfter = false;
    std::vector<std::string> varLines;  // cleaned, in order
    std::string lastParsed;             // cleaned; empty when nothing was parsed
    bool parsedAny = false;
};

struct CutCache {
    std::unordered_map<std::int32_t, CutResult> byOpening;
};

namespace {

CutResult cut(modParser& parser, clsFileEmu& lines, std::int32_t opening)
{
    CutResult result;
    lines.SetAktLine(opening + 1);
    int nesting = 1;
    std::vector<std::string> body;
    // From a cleaned body the nested body is a range of the same lines: no copy is made.
    const auto& from = lines.SharedStore();
    const bool shareLines = from->cleaned;
    std::size_t firstOfBody = 0, lineCount = 0;
    bool started = false;
    while (!lines.AtEndOfStream()) {
        std::string line = CleanLine(lines.ReadLine());
        parser.ParseLine(line);
        result.parsedAny = true;
        const std::string& cmd = parser.CommandLower();
        if (cmd == "var")
            result.varLines.push_back(line);
        result.lastParsed = line;
        if (cmd == "begin_struct")
            ++nesting;
        else if (cmd == "end_struct")
            --nesting;
        if (nesting == 0)
            break;
        // Empty lines before the first non-empty one vanish.
        if (!started && line.empty())
            continue;
        if (!started)
            firstOfBody = static_cast<std::size_t>(lines.AktLine() - 2);  // the line just read
        started = true;
        ++lineCount;
        if (!shareLines)
            body.push_back(std::move(line));
    }
    if (shareLines) {
        auto store = std::make_shared<clsFileEmu::Store>();
        store->all = from->all;
        store->first = from->first + (lineCount ? firstOfBody : 0);
        store->count = lineCount;
        store->cleaned = true;
        result.body = std::move(store);
    } else {
        result.body = clsFileEmu::MakeStore(std::move(body), true);
    }
    result.aktLineAfter = lines.AktLine();
    result.atEndAfter = lines.AtEndOfStream();
    return result;
}

} // namespace

clsFileEmu CutBlock(modParser& parser, clsFileEmu& lines, std::int32_t opening)
{
    clsFileEmu out;
    const auto& store = lines.SharedStore();
    // The cache serves the usual call, made right after reading the opening line.
    const bool cacheable = opening >= 1 && opening <= lines.LineCount() && lines.AktLine() == opening + 1 &&
                           lines.AtEndOfStream() == (opening == lines.LineCount());
    if (!cacheable) {
        out.Adopt(cut(parser, lines, opening).body);
        return out;
    }
    if (!store->cuts)
        store->cuts = std::make_shared<CutCache>();
    auto& cache = store->cuts->byOpening;
    auto hit = cache.find(opening);
    if (hit == cache.end()) {
        hit = cache.emplace(opening, cut(parser, lines, opening)).first;
    } else {
        const CutResult& r = hit->second;
        for (const auto& v : r.varLines)
            parser.ParseLine(v);
        if (r.parsedAny)
            parser.ParseLine(r.lastParsed);
        lines.SetPosition(r.aktLineAfter, r.atEndAfter);
    }
    out.Adopt(hit->second.body);
    return out;
}

} // namespace quelmar
