/*
 * Checks one data line against its parsed definition and yields a fixed message, empty when the
 * line passes. The public functions share one checker and differ in where the definition comes
 * from and whether the line still needs cleaning. Reporting either hands the fault to the problem
 * sink and returns, or shows a message box and throws QuitProgram.
 */
#include "data/syntax_report.h"

#include <cmath>

#include "app/context.h"
#include "data/problem_sink.h"
#include "messages.h"
#include "text/numeric.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {

// The info text of the line's first fault; "" when it passes. `cleanedAlready`: the line is
// as CleanLine gives it, as the reader hands it over.
const char* faultOf(const ParsedLine& def, std::string_view cmd, std::string_view line, bool cleanedAlready)
{
    using namespace std::string_view_literals;
    const bool hasSemicolon = line.find(';') != std::string_view::npos;
    const std::string_view value = hasSemicolon ? StripCommentView(line) : line;
    std::string scratch;
    const std::string_view cleaned = cleanedAlready ? line : CleanLineView(line, scratch);
    const char* info = "";

    // A line may lack its semicolon if it is the end marker, belongs to begin_struct, or its
    // definition has no_comment in Special. A fault found by the command checks below replaces
    // this one.
    if (!hasSemicolon && cleaned != std::string_view(def.End.str()) && cmd != "begin_struct"sv &&
        def.Special.find("no_comment") == std::string::npos)
        info = msg::MissingSemicolon;

    if (cmd == "int"sv || cmd == "mch"sv) {
        // 3.0 equals its truncated value and passes, while 2.5 truncates to 2 and is reported as a
        // decimal.
        auto number = ToNumber(value);
        if (!number)
            info = msg::NoInteger;
        else if (*number != std::trunc(*number))
            info = msg::DecimalInsteadOfInteger;
    } else if (cmd == "dec"sv || cmd == "par"sv) {
        if (!IsNumeric(value))
            info = msg::NotANumber;
    } else if (cmd == "begin_struct"sv) {
        // An empty start marker in the definition turns this comparison off, as an empty end
        // marker does below.
        if (!def.Start.empty() && !EqualsNoCase(cleaned, def.Start.str()))
            info = msg::BadStartMarker;
    } else if (cmd == "end_struct"sv) {
        if (!def.End.empty() && !EqualsNoCase(cleaned, def.End.str()))
            info = msg::BadEndMarker;
    }
    return info;
}

const char* faultOf(AppContext& ctx, std::string_view line, bool cleanedAlready)
{
    return faultOf(ctx.Parser.Current(), ctx.Parser.CommandLower(), line, cleanedAlready);
}

} // namespace

std::string FindSyntaxFault(AppContext& ctx, std::string_view line) { return faultOf(ctx, line, false); }

const char* SyntaxFaultOf(const ParsedLine& definition, std::string_view command, std::string_view cleanedLine)
{
    return faultOf(definition, command, cleanedLine, true);
}

void ReportSyntaxError(AppContext& ctx, std::string_view line, long long lineNumber)
{
    const char* info = faultOf(ctx, line, true);
    if (*info == '\0')
        return;
    const std::string text(line);
    // With a sink the caller gets control back after a fault, so reading can go on.
    if (ctx.Problems) {
        ctx.Problems->SyntaxFault(ctx, text, lineNumber, info);
        return;
    }
    ReportSyntaxError(ctx, text, std::to_string(lineNumber));
}

void ReportSyntaxError(AppContext& ctx, const std::string& line, const std::string& lineNumber,
                       const std::string& definitionLine)
{
    // Parsing replaces the parser's current definition, which both the check and the "expected"
    // text below read, so it must come first.
    if (!definitionLine.empty())
        ctx.Parser.ParseLine(definitionLine);
    const std::string info = FindSyntaxFault(ctx, line);
    if (info.empty())
        return;
    const std::string crlf = msg::CrLf;
    std::string text = "File: " + ctx.CurrentFileName + ".dat" + crlf;
    text += "Found error at line " + lineNumber + "." + crlf;
    text += "Info: " + info + crlf;
    text += "expected: " + crlf;
    text += ctx.Parser.LineText().substr(0, 100) + crlf;
    text += "current block: " + ctx.CurrentBlockName + crlf;
    text += "line says: " + line;
    ctx.MsgBox(text, MsgButtons::OK, MsgIcon::Information, msg::FoundErrorTitle);
    throw QuitProgram{1};
}

} // namespace quelmar
