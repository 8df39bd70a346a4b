/*
 * Loads the user's settings from a text file with one command per line, and writes them back.
 * Reading runs through the context's shared parser, so the words it held before are lost. Switches
 * are written only when on, because reading can turn them on but never off.
 */
#include "app/options.h"

#include <filesystem>
#include <fstream>

#include "app/context.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "data/loader.h"
#include "messages.h"
#include "text/parser.h"

namespace quelmar {

namespace {
bool isFile(const std::string& path)
{
    // With an error code passed in, a path that cannot be examined counts as no file instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
} // namespace

void ReadOptions(AppContext& ctx)
{
    std::string text;
    const std::string path = ctx.SettingFile(msg::OptionsFile);
    if (isFile(path) && ReadWholeFile(path, text)) {
        modParser& parser = ctx.Parser;
        std::size_t from = 0;
        // A last line without a line feed is still read: for "a\nb" the second pass takes end = 3
        // and sets from to 4, past the size of 3, which ends the loop.
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(from, end - from);
            from = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Each line as it stands: options.txt lines are not cleaned.
            parser.ParseLine(line);
            const std::string& command = parser.CommandLower();
            if (command == "style") {
                if (parser.WordCount() >= 1 && !parser.Words(1).empty() && isFile(ctx.ProgramFile(parser.Words(1))))
                    ctx.StyleFile = parser.Words(1);
            } else if (command == "start_maximized") {
                ctx.StartMaximized = true;
            } else if (command == "list_width") {
                // Older versions ignore this line; a width that is no plain number is ignored.
                const std::string width = parser.WordCount() >= 1 ? parser.Words(1) : std::string();
                // Six digits at most, so stoi cannot overflow an int: "999999" passes, while
                // "1000000", "-5" and "12px" leave the width as it was.
                if (!width.empty() && width.size() < 7 && width.find_first_not_of("0123456789") == std::string::npos)
                    ctx.ListWidth = std::stoi(width);
            } else if (command == "references_hidden") {
                ctx.ReferencesHidden = true;
            } else if (command == "keep_layout") {
                ctx.KeepLayout = true;
            }
        }
    }
    if (ctx.StyleFile.empty())
        ctx.StyleFile = msg::DefaultStyle;
}

bool WriteOptions(AppContext& ctx)
{
    std::string text = "style \"" + ctx.StyleFile + "\"" + msg::CrLf;
    if (ctx.StartMaximized)
        text += std::string("start_maximized") + msg::CrLf;
    // Width 0 stands for the start size and needs no line.
    if (ctx.ListWidth > 0)
        text += "list_width " + std::to_string(ctx.ListWidth) + msg::CrLf;
    if (ctx.ReferencesHidden)
        text += std::string("references_hidden") + msg::CrLf;
    if (ctx.KeepLayout)
        text += std::string("keep_layout") + msg::CrLf;
    return ReplaceProgramFile(FileSystem::Real(), ctx.StateFile(msg::OptionsFile), text);
}

} // namespace quelmar
