#include "tools/link_check.h"

#include "app/context.h"
#include "app/level_guard.h"
#include "messages.h"
#include "view/value_display.h"

namespace quelmar {

std::optional<std::string> BrokenLinkText(AppContext& ctx, const clsStructure& N, int I)
{
    static constexpr std::string_view kLink = "link:";
    const clsStructureEntry& field = N.Entries[static_cast<std::size_t>(I - 1)];
    if (field.Typ() != "mch" && field.Typ() != "par")
        return std::nullopt;
    const std::string M = ResolveParameter(ctx, N, I);
    if (M.compare(0, kLink.size(), kLink) != 0)
        return std::nullopt;
    std::string R = ResolveLink(ctx, M.substr(kLink.size()), field.Value.str());
    if (R.find("ERR") == std::string::npos)
        return std::nullopt;
    return R;
}

void CheckLinksIn(AppContext& ctx, const clsStructure& N, const std::string& F, int& reported)
{
    LevelGuard level(ctx.LinkCheckLevel);
    if (ctx.LinkCheckLevel == 2) {
        ctx.LinkCheckCurrentId = N.id;
        ctx.Splash.lblCounter = msg::IdLabel + N.id;
        ctx.SplashRepaint();
    }

    for (std::size_t i = 0; i < N.Entries.Count(); ++i) {
        const auto R = BrokenLinkText(ctx, N, static_cast<int>(i + 1));
        if (!R)
            continue;
        ++reported;
        ctx.MsgBox(F + msg::CrLf + ctx.LinkCheckCurrentId + msg::CrLf + N.Entries[i].Name() + msg::CrLf + *R);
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
