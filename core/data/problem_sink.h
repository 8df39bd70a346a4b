#pragma once

#include <string>

namespace quelmar {

struct AppContext;

// Where a load sends what it finds when it is to collect every problem instead of stopping
// at the first: set in AppContext::Problems for the length of such a load. While it is set,
// the load's message boxes go here instead of to the user, a syntax fault does not end the
// program, and a missing data file does not end the load.
class ProblemSink {
public:
    virtual ~ProblemSink() = default;
    // A data line that fails the definition line the tokenizer holds; `info` is the fault's
    // fixed text.
    virtual void SyntaxFault(AppContext& ctx, const std::string& line, long long lineNumber, const std::string& info) = 0;
    // The text of a message box the load would show (a failed block, an unreadable file).
    virtual void LoadMessage(AppContext& ctx, const std::string& text) = 0;
    // A listed data file that does not exist.
    virtual void MissingFile(AppContext& ctx, const std::string& name) = 0;
    // A data file was read to the end of its definition; `lines` is the count of its lines read.
    virtual void FileRead(AppContext& ctx, const std::string& name, long long lines) = 0;
};

} // namespace quelmar
