/*
 * Answers which fields link to one element by loading the data set, checking both positions and
 * asking for the references. The file position is checked with the load and the element position
 * here, before either is used to look anything up.
 */
#include <iostream>

#include "commands.h"
#include "workbench/field_ref.h"
#include "workbench/references.h"

namespace quelmar::cli {
namespace {

// One line per field that links to element E of file F: file, element position, id,
// name, field name, tab-separated.
int refs(Invocation& inv)
{
    long long f = 0, e = 0;
    if (inv.args.size() != 2 || !ParsePosition(inv.args[0], f) || !ParsePosition(inv.args[1], e)) {
        std::cerr << "usage: quelmar-cli refs F E\n";
        return kCannotRun;
    }
    AppContext& ctx = inv.ctx;
    if (int status = PlainLoadWithFile(ctx, f); status != kOk)
        return status;
    const std::size_t elements = ctx.Files.Item(f)->SubStructs.Count();
    // Zero needs its own test: as an unsigned value it would pass the comparison with the count.
    if (e < 1 || static_cast<std::size_t>(e) > elements) {
        std::cerr << "quelmar-cli: file " << f << " has no element " << e << " (" << elements << " elements)\n";
        return kCannotRun;
    }
    std::string out;
    for (const FieldRef& ref : ReferencesTo(ctx, static_cast<int>(f), static_cast<int>(e)))
        out += ref.FileName + '\t' + std::to_string(ref.Element) + '\t' + ref.ElementId + '\t' + ref.ElementName + '\t' +
               ref.FieldName + '\n';
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    std::cout.flush();
    // An element that nothing links to prints no lines and still gives kOk.
    return kOk;
}

RegisterCommand reg("refs", "refs F E       every field that links to element E of file F (1-based)", refs);

} // namespace
} // namespace quelmar::cli
