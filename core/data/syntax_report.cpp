#include "data/syntax_report.h"

#include <cmath>

#include "app/context.h"
#include "messages.h"
#include "text/numeric.h"
#include "text/vb_error.h"

namespace quelmar {

std::string FindSyntaxFault(AppContext& ctx, const std::string& line)
{
    const modParser& p = ctx.Parser;
    const std::string& cmd = p.CommandLower();
    const std::string value = StripComment(line);
    const std::string cleaned = CleanLine(line);
    std::string info;

    if (cleaned != p.GetParamShared("end").str() && cmd != "begin_struct" &&
        p.GetParamShared("special").find("no_comment") == std::string::npos && line.find(';') == std::string::npos)
        info = msg::MissingSemicolon;

    if (cmd == "int" || cmd == "mch") {
        auto number = ToNumber(value);
        if (!number)
            info = msg::NoInteger;
        else if (*number != std::trunc(*number))
            info = msg::DecimalInsteadOfInteger;
    } else if (cmd == "dec" || cmd == "par") {
        if (!IsNumeric(value))
            info = msg::NotANumber;
    } else if (cmd == "begin_struct") {
        const SharedText start = p.GetParamShared("start");
        if (!start.empty() && !EqualsNoCase(cleaned, start.str()))
            info = msg::BadStartMarker;
    } else if (cmd == "end_struct") {
        const SharedText end = p.GetParamShared("end");
        if (!end.empty() && !EqualsNoCase(cleaned, end.str()))
            info = msg::BadEndMarker;
    }
    return info;
}

void ReportSyntaxError(AppContext& ctx, const std::string& line, const std::string& lineNumber,
                       const std::string& definitionLine)
{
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
