#include "app/context.h"
#include "text/parser.h"
#include "view/value_display.h"

namespace quelmar {

std::string ResolveParameter(AppContext& ctx, const clsStructure& St, int I)
{
    const clsStructureEntry& field = St.Entries.Item(I);
    // A "par" value means what the option of its sibling's value says; the last sibling of
    // that name gives the key.
    std::string_view key = field.Value;
    if (field.Typ() != "mch") {
        key = std::string_view();
        for (const auto& other : St.Entries)
            if (EqualsNoCase(other.Name().str(), field.ParFor().str()))
                key = other.Value;
    }
    modParser& parser = ctx.Parser;
    parser.ParseLine(field.EntryCommand());
    if (parser.HasParam(key))
        return parser.GetParam(key);
    if (parser.HasParam("else"))
        return parser.GetParam("else");
    return std::string();
}

} // namespace quelmar
