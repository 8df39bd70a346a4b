#include "app/context.h"

#include "data/data_reader.h"
#include "data/problem_sink.h"
#include "editing/entry_picker.h"
#include "editing/history.h"
#include "saving/file_system.h"

namespace quelmar {

AppContext::AppContext(IUserInterface& ui) : AppContext(ui, FileSystem::Real()) {}

AppContext::AppContext(IUserInterface& ui, FileSystem& fs)
    : UI(ui), FS(fs), VersionMajor(QUELMAR_VERSION_MAJOR), VersionMinor(QUELMAR_VERSION_MINOR),
      VersionRevision(QUELMAR_VERSION_PATCH)
{
    History = std::make_unique<EditHistory>();
}

AppContext::~AppContext() = default;

namespace {
std::string join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}
} // namespace

std::string AppContext::ProgramFile(const std::string& name) const { return join(ProgramDir, name); }
std::string AppContext::DataFile(const std::string& name) const { return join(DataPath, name); }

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
