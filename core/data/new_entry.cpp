#include "data/new_entry.h"

#include "app/context.h"
#include "data/cut_block.h"
#include "data/read_structure.h"
#include "messages.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {

// The data line a new element pretends to read for every definition line.
constexpr const char* kDefaultDataLine = "0;";

const SharedText& typeText(const std::string& lowerCommand)
{
    static const SharedText i("int"), d("dec"), s("str"), m("mch"), p("par");
    if (lowerCommand == "int")
        return i;
    if (lowerCommand == "dec")
        return d;
    if (lowerCommand == "str")
        return s;
    if (lowerCommand == "mch")
        return m;
    return p;
}

NodePtr buildSubStructure(AppContext& ctx, const SharedText& C, const clsFileEmu& L, int depth);

// Fills X from the definition lines L, one pass, as the reader fills an element. Returns
// false when the block's end marker is "0;": the element must not be appended. Throws
// VbError when a line has no name word; X is then incomplete and must be dropped.
bool fillElement(AppContext& ctx, clsFileEmu& L, const std::string& endMarker, clsStructure& X, int depth)
{
    modParser& p = ctx.Parser;
    static const std::string defaultValue = StripComment(kDefaultDataLine);
    L.SetAktLine(1);
    // Lines the reader would use up without a field get the same default line, so that a
    // save writes them and the next load reads the element as built.
    std::string order;
    auto keepDefault = [&] {
        KeptLines& kept = X.Keep();
        kept.Lines.emplace_back(kDefaultDataLine);
        kept.LineNumbers.push_back(0);
        order += 'K';
    };
    for (;;) {
        if (L.AtEndOfStream()) {
            KeepReadOrder(X, order);
            return true;
        }
        if (EqualsNoCase(endMarker, kDefaultDataLine))
            return false;
        const std::int32_t lineNumber = L.AktLine();
        p.ParseLine(CleanLine(L.ReadLine()));
        const std::string& cmd = p.CommandLower();

        if (cmd == "begin_struct") {
            const SharedText text = p.LineTextShared();
            const SharedText start = p.GetParamShared("start");
            const SharedText end = p.GetParamShared("end");
            const std::string special = p.GetParam("special");
            if (!ContainsNoCase(special, "no_start_line") && start.empty() && !ContainsNoCase(special, "lista"))
                keepDefault();
            clsFileEmu nestedBody = CutBlock(p, L, lineNumber);
            NodePtr N = buildSubStructure(ctx, text, nestedBody, depth + 1);
            N->SetBlockStartStr(start);
            N->SetBlockEndStr(end);
            N->Lines().NotDeleteable = true;
            X.SubStructs.Add(std::move(N));
            order += 'N';
            continue;
        }

        const bool isValueType = cmd == "int" || cmd == "dec" || cmd == "str";
        if (!isValueType && cmd != "mch" && cmd != "par") {
            keepDefault();
            continue;
        }
        order += 'F';

        FieldDef D;
        if (p.HasParam("special"))
            D.Specials = p.GetParamShared("special");
        D.Typ = typeText(cmd);
        D.Name = p.WordShared(1);
        clsStructureEntry F;
        F.Value = defaultValue;
        if (isValueType) {
            if (p.HasWord("is_name")) {
                X.Name = F.Value;
                D.IsName = true;
            }
            if (p.HasWord("is_id"))
                D.IsId = true;  // the element's id is this field's value from here on
        } else {
            D.EntryCommand = p.LineTextShared();
            if (cmd == "par")
                D.ParFor = p.GetParamShared("for");
        }
        F.Def = FieldDefs::Intern(D);
        X.Entries.Add(std::move(F));
    }
}

// Parses a block's command line. An empty one (a block whose reading failed keeps none)
// would leave the tokenizer on some other line, so it counts as a line without a name.
void parseCommand(modParser& p, const SharedText& command)
{
    if (command.empty())
        throw VbError::SubscriptOutOfRange();
    p.ParseLine(command.str());
}

NodePtr buildSubStructure(AppContext& ctx, const SharedText& C, const clsFileEmu& L, int depth)
{
    if (depth > kMaxBlockDepth)
        throw VbError::OutOfStackSpace();
    modParser& p = ctx.Parser;
    auto B = std::make_unique<clsStructure>();
    B->SetScriptBlock(std::make_unique<clsFileEmu>(L));
    B->SetBlockCommand(C);

    parseCommand(p, C);
    const SharedText E = p.GetParamShared("end");
    const SharedText W = p.WordShared(1);
    if (p.HasParam("special"))
        B->SetSpecials(p.GetParamShared("special"));
    if (ContainsNoCase(B->Specials().str(), "skip_line")) {
        KeptLines& kept = B->Keep();
        kept.HasSkipped = true;
        kept.Skipped = kDefaultDataLine;
    }

    auto X = std::make_unique<clsStructure>();
    X->Name = W + msg::EntrySuffix;
    X->SetBlockEndStr(E);
    B->Name = W;

    // The block's lines are walked on a copy, so that B keeps them as they were cut.
    clsFileEmu lines(L);
    if (fillElement(ctx, lines, E.str(), *X, depth))
        B->SubStructs.Add(std::move(X));
    return B;
}

} // namespace

void BuildNewEntry(AppContext& ctx, clsStructure& N)
{
    modParser& p = ctx.Parser;
    parseCommand(p, N.BlockCommand());
    const SharedText E = p.GetParamShared("end");
    const SharedText W = p.WordShared(1);

    auto X = std::make_unique<clsStructure>();
    X->Name = W + msg::EntrySuffix;
    X->SetBlockEndStr(E);

    // Everything is built before anything is changed: a definition line without a name
    // fails the call and leaves N as it was.
    clsFileEmu lines;
    if (N.ScriptBlock())
        lines = *N.ScriptBlock();
    else
        lines.SetText(std::string());
    const bool append = fillElement(ctx, lines, E.str(), *X, 0);

    N.Name = W;
    if (append) {
        N.SubStructs.Add(std::move(X));
        ++ctx.TreeVersion;
    }
}

NodePtr BuildNewSubStructure(AppContext& ctx, const SharedText& C, const clsFileEmu& L)
{
    return buildSubStructure(ctx, C, L, 0);
}

} // namespace quelmar
