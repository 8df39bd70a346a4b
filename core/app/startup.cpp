#include "app/startup.h"

#include <filesystem>
#include <fstream>

#include "app/context.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "app/options.h"
#include "data/loader.h"
#include "editing/entry_picker.h"
#include "messages.h"
#include "saving/save_file.h"
#include "platform/platform.h"
#include "text/vb_error.h"
#include "view/page.h"

namespace quelmar {

namespace {

bool isDir(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string fullPath(const std::string& path)
{
    std::error_code ec;
    auto canonical = std::filesystem::canonical(path, ec);
    return ec ? path : canonical.string();
}

// The first line of a text, without its line end, a byte-order mark an editor put before
// it, and blanks around it.
std::string firstLine(const std::string& text)
{
    const std::string_view body = StripByteOrderMark(text);
    return TrimSettingLine(body.substr(0, body.find_first_of("\r\n")));
}

void tellNotWritten(AppContext& ctx, const std::string& name, const char* consequence)
{
    ctx.MsgBox(std::string(msg::CouldntWrite) + ctx.StateFile(name) + "." + msg::CrLf + consequence,
               MsgButtons::OK, MsgIcon::Exclamation);
}

// The loader creates log.txt with failures ignored; the user hears of it once, here.
bool logWritable(const AppContext& ctx)
{
    std::ofstream probe(ctx.StateFile(msg::LogFile), std::ios::binary | std::ios::app);
    return static_cast<bool>(probe);
}

} // namespace

std::string MainCaption(const AppContext& ctx)
{
    return std::string(msg::CaptionBuild) + std::to_string(ctx.VersionMajor) + "-" + std::to_string(ctx.VersionMinor) +
           "-" + std::to_string(ctx.VersionRevision);
}

bool WriteDataPathFile(AppContext& ctx, const std::string& path)
{
    const std::string text = path + msg::CrLf;
    return ReplaceProgramFile(FileSystem::Real(), ctx.StateFile(msg::DataPathFile), text);
}

bool ReloadFiles(AppContext& ctx)
{
    ctx.Files.Clear();
    ++ctx.TreeVersion;
    return LoadAllFiles(ctx);
}

StartupResult Form_Load(AppContext& ctx)
{
    StartupResult result;
    result.Caption = MainCaption(ctx);

    const std::string dataPathFile = ctx.SettingFile(msg::DataPathFile);
    // A chosen folder that could not be written to datapath.txt is used as chosen: reading
    // the old file back would load the folder the user has just refused.
    std::string unsavedChoice;
    bool haveChoice = false;
    bool askFolder = !exists(dataPathFile);
    for (;;) {
        if (askFolder) {
            std::string chosen = ctx.UI.BrowseForFolder(msg::FolderPrompt);
            if (chosen.empty())
                throw QuitProgram{0};
            if (WriteDataPathFile(ctx, chosen)) {
                haveChoice = false;
            } else {
                tellNotWritten(ctx, msg::DataPathFile, msg::DataPathNotKept);
                unsavedChoice = chosen;
                haveChoice = true;
            }
        }
        std::string path;
        if (haveChoice) {
            path = unsavedChoice;
        } else {
            std::string text;
            // Read where it was just written: the state folder's, once there is one.
            if (ReadWholeFile(ctx.SettingFile(msg::DataPathFile), text))
                path = firstLine(text);
        }
        if (!isDir(path)) {
            // A datapath.txt brought over from Windows names a folder that cannot be here.
            ctx.MsgBox(platform::IsForeignPath(path) ? msg::ForeignDataPath + path : std::string(msg::PathDoesntExist));
            // A data folder that was moved or renamed is chosen again, as at the first start;
            // cancelling the dialog quits.
            haveChoice = false;
            askFolder = true;
            continue;
        }
        ctx.DataPath = fullPath(path);

        ctx.UI.Navigate2(msg::EmptyPage);
        if (!ReloadFiles(ctx))
            break;
        askFolder = true;
    }
    if (!logWritable(ctx))
        tellNotWritten(ctx, msg::LogFile, msg::LogNotKept);

    ReadOptions(ctx);
    result.StartMaximized = ctx.StartMaximized;
    if (ctx.StyleFile.empty())
        ctx.StyleFile = msg::DefaultStyle;

    if (WriteTempHtml(ctx, BuildStartPage(ctx)))
        ctx.UI.Navigate2(ctx.StateFile(msg::TempHtml));
    else
        tellNotWritten(ctx, msg::TempHtml, msg::PagesNotShown);

    if (ctx.Files.Count() > 0)
        ShowFile(ctx, ctx.Files[0]->Name.str());
    return result;
}

bool Form_QueryUnload(AppContext& ctx)
{
    // With unsaved changes their own question replaces "Do you really want to exit?": it
    // names what would be lost and can save it first.
    const bool cancel = HasUnsavedChanges(ctx) ? !ConfirmDiscardChanges(ctx)
                                               : ctx.MsgBox(msg::ReallyExit, MsgButtons::YesNo) != MsgResult::Yes;
    if (!WriteOptions(ctx))
        tellNotWritten(ctx, msg::OptionsFile, msg::SettingsNotKept);
    return cancel;
}

void Form_Unload(AppContext& ctx)
{
    ctx.Picker.reset();
    ctx.SplashUnload();
}

Form1Layout LayoutForm1(int innerWidth, int innerHeight)
{
    Form1Layout l;
    l.ListWidth = List1DesignWidth;
    l.ListHeight = innerHeight > 0 ? innerHeight : 0;
    l.IELeft = l.ListWidth + 5;
    l.IEHeight = l.ListHeight;
    const int width = innerWidth - l.ListWidth - 10;
    l.IEWidth = width > 0 ? width : 0;
    return l;
}

} // namespace quelmar
