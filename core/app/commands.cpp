#include "app/commands.h"

#include "app/context.h"
#include "app/startup.h"
#include "messages.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {

// Steps 2 and 3 of the loop with a folder already chosen; true when the data set loaded.
bool useFolder(AppContext& ctx, const std::string& chosen)
{
    ctx.DataPath = chosen;
    if (!WriteDataPathFile(ctx, chosen))
        ctx.MsgBox(std::string(msg::CouldntWrite) + ctx.ProgramFile(msg::DataPathFile) + "." + msg::CrLf +
                       msg::DataPathNotKept,
                   MsgButtons::OK, MsgIcon::Exclamation);
    return !ReloadFiles(ctx);
}

std::string askFolder(AppContext& ctx) { return ctx.UI.BrowseForFolder(msg::FolderPrompt); }

} // namespace

void DataPathLoop(AppContext& ctx)
{
    for (;;) {
        const std::string chosen = askFolder(ctx);
        if (chosen.empty())
            throw QuitProgram{0};
        if (useFolder(ctx, chosen))
            return;
    }
}

void menReloadAll(AppContext& ctx)
{
    if (ctx.MsgBox(msg::ReloadWarning, MsgButtons::OKCancel) != MsgResult::OK)
        return;
    if (ReloadFiles(ctx))
        DataPathLoop(ctx);
}

void menReadAgainSyntCheck(AppContext& ctx)
{
    if (ReloadFiles(ctx))
        DataPathLoop(ctx);
    else
        ctx.MsgBox(msg::Ok);
}

void menChangeDatapath(AppContext& ctx)
{
    const std::string chosen = askFolder(ctx);
    if (chosen.empty())
        return;
    if (!useFolder(ctx, chosen))
        DataPathLoop(ctx);
}

bool menStartUpMax(AppContext& ctx)
{
    ctx.StartMaximized = !ctx.StartMaximized;
    return ctx.StartMaximized;
}

} // namespace quelmar
