// A load that reads long lists in parts on threads of their own must give what a load on one
// thread gives, whatever the definition and the data: the same tree, messages, log, records
// and tokenizer. Each input is loaded both ways, as a plain load and as a syntax check, with
// parts of a few bytes so that every list is shared out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fuzz_support.h"
#include "data/field_def.h"
#include "data/structure.h"
#include "messages.h"

using namespace quelmar;

namespace {

void describe(std::ostringstream& out, const clsStructure& n)
{
    out << n.Name << '|' << n.id() << '|' << n.BlockStartStr() << '|' << n.BlockEndStr() << '|' << n.BlockCommand()
        << '|' << n.Specials() << '|' << n.StartLine() << '-' << n.EndLine() << '|' << n.NotDeleteable()
        << n.StoppedAtLimit() << n.EndNotRead();
    if (const KeptLines* k = n.Kept()) {
        out << "|kept " << k->Order << '|' << k->HasSkipped << k->Skipped << '@' << k->SkippedLine << '|' << k->Trailing;
        for (std::size_t i = 0; i < k->Lines.size(); ++i)
            out << '|' << k->LineNumbers[i] << '=' << k->Lines[i];
    }
    out << '\n';
    for (const auto& F : n.Entries)
        out << ' ' << F.Def << '@' << F.SourceLine << '=' << F.Value << '\n';
    for (const auto& sub : n.SubStructs)
        describe(out, *sub);
}

std::string loadAndDescribe(bool check, bool inParts)
{
    fuzz::QuietUI ui;
    AppContext ctx(ui);
    fuzz::Prepare(ctx, check);
    ctx.ReadInPartsFrom = inParts ? 16 : 0;
    std::ostringstream out;
    out << fuzz::Load(ctx) << ' ' << ui.Messages << ' ' << ctx.ReadFailures << ' ' << ctx.EmptyElements << ' '
        << ctx.CurrentBlockName << ' ' << ctx.Splash.lblCounter << '\n'
        << ctx.Parser.LineText() << '\n';
    for (std::size_t v = 0; v < ctx.Parser.VarNames().size(); ++v)
        out << ctx.Parser.VarNames()[v] << '=' << ctx.Parser.VarValues()[v] << '\n';
    for (const auto& [path, record] : ctx.DiskRecords)
        out << record.Size << ' ' << record.Hash << '\n';
    for (const auto& p : ctx.LoadProblems)
        out << p.Reason << '\n';
    for (const auto& file : ctx.Files)
        describe(out, *file);
    ctx.LoadLog.close();
    std::ifstream log(ctx.StateFile(msg::LogFile), std::ios::binary);
    out << log.rdbuf();
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto input = fuzz::SplitInput(bytes, size);
    fuzz::DataSetFolder::Get().Write(input.Definition, input.Data);
    for (bool check : {false, true}) {
        const std::string one = loadAndDescribe(check, false), parts = loadAndDescribe(check, true);
        if (one == parts)
            continue;
        // The first line that differs, for the report.
        std::istringstream a(one), b(parts);
        std::string lineA, lineB;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) {
        }
        std::fprintf(stderr, "%s: one thread: %s\n  in parts: %s\n", check ? "check" : "load", lineA.c_str(),
                     lineB.c_str());
        std::abort();
    }
    return 0;
}
