/*
 * Turns problems into report output in four forms: plain text, gcc lines, JSON and GitHub workflow
 * commands. The helpers at the top shape a message, a path or an escaped string, and ProblemReport
 * puts them together. Its constructor opens the output, each Add writes one problem straight to
 * the stream, and Finish writes the held notes and the totals, so Finish has to come last and
 * once. The count of problems written so far decides the separators between them.
 */
#include "tools/problem_report.h"

#include <algorithm>

#include "messages.h"
#include "platform/platform.h"

namespace quelmar {

// The comparison is exact and case counts: "json" gives Json, while "JSON" or an empty word gives
// nothing.
std::optional<ReportFormat> ParseReportFormat(std::string_view word)
{
    if (word.compare("text") == 0)
        return ReportFormat::Text;
    if (word.compare("gcc") == 0)
        return ReportFormat::Gcc;
    if (word.compare("json") == 0)
        return ReportFormat::Json;
    if (word.compare("github") == 0)
        return ReportFormat::Github;
    return std::nullopt;
}

std::string OneLineMessage(const Problem& p)
{
    // Syntax and link messages go back unchanged, line breaks included; GccText, githubEscape and
    // appendJson each deal with breaks in their own way.
    if (p.Kind != ProblemKind::Load)
        return p.Message.str();
    // A message box's lines: "Fehler 9" and its description read as "Fehler 9: ...", a
    // sentence and the next as two sentences.
    std::string out;
    std::string_view rest = p.Message.str();
    while (!rest.empty()) {
        // Either character ends a line, so a CR LF pair yields an extra empty line, which is
        // skipped below. At the last line `end` is npos and `rest` becomes empty, which ends the
        // loop.
        const std::size_t end = rest.find_first_of("\r\n");
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // The separator depends on how the text so far ends: "Done." and "Next" give "Done. Next",
        // but "Fehler 9" and "Next" give "Fehler 9: Next".
        if (!out.empty())
            out += (out.back() == '.' || out.back() == ':') ? " " : ": ";
        out += line;
    }
    return out;
}

std::string ReportText(const Problem& p)
{
    std::string text;
    switch (p.Kind) {
    case ProblemKind::Syntax:
        text = "File: " + p.File.str() + "\n";
        text += "Found error at line " + std::to_string(p.Line) + ".\n";
        text += "Info: " + p.Message.str() + "\n";
        text += "expected: \n";
        // At most the first 100 bytes of the expected text are shown; a shorter one is taken
        // whole.
        text += p.Expected.substr(0, 100) + "\n";
        text += "current block: " + p.Block.str() + "\n";
        text += "line says: " + p.Text;
        break;
    case ProblemKind::Link:
        text = p.FileNode.str() + "\n" + p.Element.str() + "\n" + p.Field.str() + "\n" + p.Message.str();
        break;
    case ProblemKind::Load:
        for (std::size_t i = 0; i < p.Message.size(); ++i) {
            // Drops the CR of a CR LF pair only, so that lines are joined by LF; a CR standing
            // alone stays in the text.
            if (p.Message[i] == '\r' && i + 1 < p.Message.size() && p.Message[i + 1] == '\n')
                continue;
            text += p.Message[i];
        }
        break;
    }
    return text;
}

std::string DisplayPath(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return path;
    // `n` is the folder's length without a trailing separator, so "/a/b" and "/a/b/" both give 4.
    const std::size_t n = platform::IsPathSeparator(folder.back()) ? folder.size() - 1 : folder.size();
    // The byte at `n` must be a separator, so with folder "/a/b" the path "/a/b/c" becomes "c" but
    // "/a/bc/d" stays whole. The size test demands something after that separator, so the folder
    // itself is never shortened to nothing. Letters are compared exactly, case included.
    if (path.size() > n + 1 && path.compare(0, n, folder, 0, n) == 0 && platform::IsPathSeparator(path[n]))
        return path.substr(n + 1);
    return path;
}

namespace {

const char* titleOf(ProblemKind kind)
{
    // Load leaves the switch for the final return, so the function has a result on every path.
    switch (kind) {
    case ProblemKind::Syntax:
        return msg::SyntaxCheckTitle;
    case ProblemKind::Link:
        return msg::LinkCheckTitle;
    case ProblemKind::Load:
        break;
    }
    return msg::LoadTitle;
}

const char* kindWord(ProblemKind kind)
{
    switch (kind) {
    case ProblemKind::Syntax:
        return "syntax";
    case ProblemKind::Link:
        return "link";
    case ProblemKind::Load:
        break;
    }
    return "load";
}

std::string location(const std::string& path, long line)
{
    // A line of 0 or less means that no line is known, and the path then stands alone.
    return line > 0 ? path + ":" + std::to_string(line) : path;
}

// The note line of the gcc form that follows the error line; "" when there is none.
std::string gccNote(const Problem& p)
{
    if (p.Kind == ProblemKind::Syntax)
        return msg::ExpectedNote + p.Expected.substr(0, 100);
    if (p.Kind == ProblemKind::Link)
        return msg::InElement + p.Element.str() + msg::FieldLabel + p.Field.str();
    return std::string();
}

// A JSON string. The data files' bytes are not UTF-8: every byte above 127 is written as
// \u00XX with the byte's own value, so that a reader gets back exactly the file's bytes.
void appendJson(std::string& out, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : text) {
        // Without the unsigned cast, bytes above 127 could be negative, and both the range tests
        // and the index into `hex` would go wrong.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// A member that applies to the kind is written also when empty (an empty data line, an element
// without id, a field outside any nested block), so that every problem of a kind has the same
// members.
void jsonField(std::string& out, const char* name, std::string_view value)
{
    // The comma comes first, so a member without one must already stand in the object; callers
    // write "kind" before using this. The name is not escaped and has to be a plain word.
    out += ",\"";
    out += name;
    out += "\":";
    appendJson(out, value);
}

// Escapes of the workflow commands: the message may hold line breaks, a property neither
// them nor the separators "," and ":".
std::string githubEscape(std::string_view text, bool property)
{
    std::string out;
    // Each source character is replaced once in a single pass, so the "%" of an inserted escape is
    // not escaped again. As a property, "a:b,5%" becomes "a%3Ab%2C5%25".
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (property && c == ':')
            out += "%3A";
        else if (property && c == ',')
            out += "%2C";
        else
            out += c;
    }
    return out;
}

} // namespace

// A text on one line: a definition line may hold a lone CR (definitions break at CR LF only),
// and a line matcher must see each problem's line whole.
std::string oneLine(std::string text)
{
    // Each break character becomes one space, so a CR LF pair leaves two.
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string GccText(const Problem& p, const std::string& folder)
{
    // The path goes through oneLine as well, and both the error line and the note line start with
    // this same location.
    const std::string where = location(oneLine(DisplayPath(p.Path.str(), folder)), static_cast<long>(p.Line));
    std::string text = where + ": error: " + oneLine(OneLineMessage(p)) + "\n";
    const std::string note = gccNote(p);
    if (!note.empty())
        text += where + ": note: " + oneLine(note) + "\n";
    return text;
}

ProblemReport::ProblemReport(std::ostream& out, ReportFormat format, std::string folder)
    : out_(out), format_(format), folder_(std::move(folder))
{
    // The array is opened at once, so even a report without problems is complete JSON after
    // Finish.
    if (format_ == ReportFormat::Json)
        out_ << "{\"problems\":[";
}

void ProblemReport::Add(const Problem& p)
{
    const std::string path = shown(p.Path.str());
    switch (format_) {
    case ReportFormat::Text:
        // The blank line goes before every problem but the first, so none trails the last one
        // here.
        if (written_ > 0)
            out_ << "\n";
        out_ << ReportText(p) << "\n";
        break;
    case ReportFormat::Gcc:
        out_ << GccText(p, folder_);
        break;
    case ReportFormat::Github:
        out_ << "::error file=" << githubEscape(path, true);
        if (p.Line > 0)
            out_ << ",line=" << p.Line;
        out_ << ",title=" << githubEscape(titleOf(p.Kind), true) << "::" << githubEscape(OneLineMessage(p), false)
             << "\n";
        break;
    case ReportFormat::Json: {
        // The separator is written ahead of the object, because Add cannot know whether another
        // problem follows; this leaves no comma after the last one.
        std::string o = written_ > 0 ? ",\n{" : "\n{";
        o += "\"kind\":\"";
        o += kindWord(p.Kind);
        o += '"';
        jsonField(o, "file", p.File.str());
        // JSON carries the full path; the folder shortens paths in the other forms only.
        jsonField(o, "path", p.Path.str());
        if (p.Line > 0)
            o += ",\"line\":" + std::to_string(p.Line);
        jsonField(o, "message", OneLineMessage(p));
        if (p.Kind == ProblemKind::Syntax) {
            jsonField(o, "expected", p.Expected.substr(0, 100));
            jsonField(o, "block", p.Block.str());
            jsonField(o, "text", p.Text);
        }
        if (p.Kind == ProblemKind::Link) {
            jsonField(o, "element", p.Element.str());
            jsonField(o, "field", p.Field.str());
        }
        o += '}';
        out_ << o;
        break;
    }
    }
    // Raised after writing, so the first problem still sees 0 and gets no separator.
    ++written_;
}

void ProblemReport::AddNote(ReportNote note) { notes_.push_back(std::move(note)); }

void ProblemReport::Finish(const ReportTotals& totals)
{
    if (format_ == ReportFormat::Json) {
        // With no problems the bracket closes directly, giving "[]"; otherwise it stands on a line
        // of its own.
        std::string o = written_ > 0 ? "\n]" : "]";
        o += ",\"notes\":[";
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            o += i > 0 ? ",\n{" : "\n{";
            o += "\"kind\":\"note\"";
            jsonField(o, "file", notes_[i].Path.substr(platform::LastSeparator(notes_[i].Path) + 1));
            jsonField(o, "path", notes_[i].Path);
            if (notes_[i].Line > 0)
                o += ",\"line\":" + std::to_string(notes_[i].Line);
            jsonField(o, "message", notes_[i].Message);
            o += '}';
        }
        o += notes_.empty() ? "]" : "\n]";
        o += ",\"files\":" + std::to_string(totals.Files);
        o += ",\"checked_lines\":" + std::to_string(totals.CheckedLines);
        o += ",\"reported\":" + std::to_string(totals.Reported);
        o += ",\"silenced\":" + std::to_string(totals.Silenced);
        o += "}\n";
        out_ << o;
        out_.flush();
        // JSON carries the totals as members, so the plain totals line below must not follow the
        // closed object.
        return;
    }
    // Sets the notes and totals apart from the last problem's text.
    if (format_ == ReportFormat::Text && written_ > 0)
        out_ << "\n";
    for (const ReportNote& note : notes_) {
        const std::string where = location(shown(note.Path), note.Line);
        if (format_ == ReportFormat::Github)
            out_ << "::notice file=" << githubEscape(shown(note.Path), true)
                 << (note.Line > 0 ? ",line=" + std::to_string(note.Line) : std::string())
                 << ",title=" << githubEscape(msg::IgnoreFile, true) << "::" << githubEscape(note.Message, false) << "\n";
        else
            out_ << where << ": note: " << note.Message << "\n";
    }
    out_ << "problems: " << totals.Reported << ", silenced: " << totals.Silenced << ", files: " << totals.Files
         << ", lines checked: " << totals.CheckedLines << "\n";
    out_.flush();
}

} // namespace quelmar
