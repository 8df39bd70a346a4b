#include "app/state_folder.h"

#include "app/context.h"
#include "platform/platform.h"

namespace quelmar {

void ChooseStateFolder(AppContext& ctx, bool programDirWritable, const std::string& userStateDir)
{
    ctx.StateDir.clear();
    // Without a state folder the program folder stays the place: every write there then
    // fails with the messages it always had.
    if (programDirWritable || userStateDir.empty() || !platform::MakeFolders(userStateDir))
        return;
    ctx.StateDir = userStateDir;
}

void ChooseStateFolder(AppContext& ctx)
{
    ChooseStateFolder(ctx, platform::FolderWritable(ctx.ProgramDir), platform::UserStateDir());
}

} // namespace quelmar
