/*
 * Builds the program-wide state, turns bare file names into full paths and passes messages and
 * splash calls on to the user interface. Writing and reading of settings part ways here: StateFile
 * names the place to write, SettingFile the place to read.
 */
#include "app/context.h"

#include "data/data_reader.h"
#include "data/problem_sink.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "platform/platform.h"
#include "saving/file_system.h"

namespace quelmar {

AppContext::AppContext(IUserInterface& ui) : AppContext(ui, FileSystem::Real()) {}

AppContext::AppContext(IUserInterface& ui, FileSystem& fs)
    : UI(ui), FS(fs), VersionMajor(QUELMAR_VERSION_MAJOR), VersionMinor(QUELMAR_VERSION_MINOR),
      VersionRevision(QUELMAR_VERSION_PATCH)
{
    History = std::make_unique<EditHistory>();
}

// Defined here, where the editing headers are included: the unique_ptr members cannot delete types
// that context.h only forward-declares.
AppContext::~AppContext() = default;

std::string AppContext::ProgramFile(const std::string& name) const { return platform::JoinPath(ProgramDir, name); }
std::string AppContext::DataFile(const std::string& name) const { return platform::JoinPath(DataPath, name); }

std::string AppContext::StateFile(const std::string& name) const
{
    return StateDir.empty() ? ProgramFile(name) : platform::JoinPath(StateDir, name);
}

std::string AppContext::SettingFile(const std::string& name) const
{
    const std::string own = StateFile(name);
    // With a state folder set but no options.txt in it yet, the program folder's copy is read;
    // once one is written there, that one wins.
    return StateDir.empty() || platform::IsRegularFile(own) ? own : ProgramFile(name);
}

MsgResult AppContext::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    // A full check collects what the load would show; nobody is there to press OK.
    if (Problems) {
        Problems->LoadMessage(*this, text);
        return MsgResult::OK;
    }
    return UI.MsgBox(text, buttons, icon, title.empty() ? std::string(msg::ProgramTitle) : title);
}

void AppContext::SplashLoad()
{
    if (Splash.Loaded)
        return;
    // Resets the labels, so that text from an earlier showing does not reappear.
    Splash = frmSplash{};
    Splash.Loaded = true;
}

void AppContext::SplashShow()
{
    SplashLoad();
    UI.SplashShow(Splash);
}

void AppContext::SplashRepaint() { UI.SplashRepaint(Splash); }

void AppContext::SplashUnload()
{
    if (!Splash.Loaded)
        return;
    Splash.Loaded = false;
    UI.SplashUnload();
}

} // namespace quelmar
