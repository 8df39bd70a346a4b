#pragma once

#include <string>
#include <string_view>

namespace quelmar {

struct AppContext;
struct ParsedLine;

// Tests a data line against its definition line (the tokenizer's last line when
// `definitionLine` is empty). Returns when the line passes; otherwise shows the report and
// ends the program (throws QuitProgram with code 1).
void ReportSyntaxError(AppContext& ctx, const std::string& line, const std::string& lineNumber,
                       const std::string& definitionLine = std::string());

// The same with the line's number as a number: the reader's form, for a line as CleanLine
// gives it, which copies the line and formats the number only for a line that fails.
void ReportSyntaxError(AppContext& ctx, std::string_view line, long long lineNumber);

// The info text of the first fault of the line, or "" when it passes.
std::string FindSyntaxFault(AppContext& ctx, std::string_view line);

// The same against a definition line as the tokenizer parsed it (`command` its command in
// lower case, as the tokenizer would give it), for a line as CleanLine gives it: a fixed
// text, "" when it passes.
const char* SyntaxFaultOf(const ParsedLine& definition, std::string_view command, std::string_view cleanedLine);

} // namespace quelmar
