// A sequence of lines, "var" lines included, through one tokenizer: each line is parsed,
// then every query is asked of it, and the line cleaners run on it too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/parser.h"
#include "text/vb_error.h"

using namespace quelmar;

namespace {
void require(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    modParser p;
    p.Clock = [] { return std::time_t(1700000000); };

    bool parsedAny = false;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t stop = all.find('\n', start);
        if (stop == std::string_view::npos)
            stop = all.size();
        const std::string line(all.substr(start, stop - start));
        start = stop + 1;

        const std::string cleaned = CleanLine(line);
        require(cleaned.find('\t') == std::string::npos);
        // Spaces go before tabs: a space behind a leading tab survives, so only the tabs
        // are sure to be gone.
        const std::string stripped = StripComment(line);
        require(line.compare(0, stripped.size(), stripped) == 0);

        // Raw lines and cleaned ones: the readers pass cleaned lines, others may not.
        for (const std::string* l : {&line, &cleaned}) {
            p.ParseLine(*l);
            if (!l->empty()) {
                require(p.LineText() == *l);
                require(p.LineCommand() == l->substr(0, l->find(' ')));
            } else {
                require(p.LineCommand().empty());
            }
            require(p.ParamValues().size() <= p.ParamNames().size());
            for (std::size_t k = 1; k <= p.WordCount(); ++k)
                (void)p.Words(k);
            try {
                (void)p.Words(p.WordCount() + 1);
                std::abort();
            } catch (const VbError&) {
            }
            for (const auto& n : p.ParamNames()) {
                require(p.HasParam(n.str()));
                (void)p.GetParam(n.str());
            }
            for (const char* name : {"start", "end", "special", "for", "else", ""})
                (void)p.GetParam(name);
            (void)p.HasWord("is_id");
            (void)p.ReplaceVars(*l);
        }
        parsedAny = parsedAny || !line.empty() || !cleaned.empty();
        // The predefined variables exist from the first line that was not empty.
        if (parsedAny)
            require(p.VarNames().size() >= 2 && p.VarNames()[0] == "Datum" && p.VarNames()[1] == "Zeit");
        require(p.VarNames().size() == p.VarValues().size());
        if (stop == all.size())
            break;
    }
    return 0;
}
