#include "tools/link_check.h"

#include "app/context.h"
#include "app/level_guard.h"
#include "messages.h"
#include "view/value_display.h"

namespace quelmar {

void CheckLinksIn(AppContext& ctx, const clsStructure& N, const std::string& F, int& reported)
{
    static constexpr std::string_view kLink = "link:";
    LevelGuard level(ctx.LinkCheckLevel);
    if (ctx.LinkCheckLevel == 2) {
        ctx.LinkCheckCurrentId = N.id;
        ctx.Splash.lblCounter = msg::IdLabel + N.id;
        ctx.SplashRepaint();
    }

    for (std::size_t i = 0; i < N.Entries.Count(); ++i) {
        const clsStructureEntry& field = N.Entries[i];
        if (field.Typ != "mch" && field.Typ != "par")
            continue;
        const std::string M = ResolveParameter(ctx, N, static_cast<int>(i + 1));
        if (M.compare(0, kLink.size(), kLink) != 0)
            continue;
        const std::string R = ResolveLink(ctx, M.substr(kLink.size()), field.Value);
        if (R.find("ERR") == std::string::npos)
            continue;
        ++reported;
        ctx.MsgBox(F + msg::CrLf + ctx.LinkCheckCurrentId + msg::CrLf + field.Name + msg::CrLf + R);
    }

    for (const auto& sub : N.SubStructs)
        CheckLinksIn(ctx, *sub, F, reported);
}

int menCheckLinks(AppContext& ctx)
{
    ctx.SplashLoad();
    ctx.Splash.lblCaption = msg::CheckingLinks;
    ctx.SplashShow();
    ctx.UI.DoEvents();

    int reported = 0;
    for (const auto& file : ctx.Files) {
        ctx.Splash.lblAktFile = file->Name;
        ctx.SplashRepaint();
        CheckLinksIn(ctx, *file, file->Name, reported);
    }

    ctx.SplashUnload();
    ctx.MsgBox(msg::LinkCheckComplete);
    return reported;
}

} // namespace quelmar
