#include <iostream>

#include "commands.h"
#include "workbench/field_ref.h"
#include "workbench/search_all.h"

namespace quelmar::cli {
namespace {

// One line per field whose value contains TEXT (letter case ignored): file, element
// position, id, name, field name, value, tab-separated. Exit 1 when nothing was found.
int find(Invocation& inv)
{
    if (inv.args.size() != 1) {
        std::cerr << "usage: quelmar-cli find TEXT\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoad(ctx); status != kOk)
        return status;
    const std::vector<FieldRef> hits = FindInAllFiles(ctx, inv.args[0]);
    std::string out;
    for (const FieldRef& hit : hits)
        out += hit.FileName + '\t' + std::to_string(hit.Element) + '\t' + hit.ElementId + '\t' + hit.ElementName + '\t' +
               hit.FieldName + '\t' + hit.Value + '\n';
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cout.flush();
    return hits.empty() ? kFound : kOk;
}

RegisterCommand reg("find", "find TEXT      every field of every file whose value contains TEXT (any case)", find);

} // namespace
} // namespace quelmar::cli
