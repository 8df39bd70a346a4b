#include "app/commands.h"

#include <cerrno>
#include <cstring>

#include "app/context.h"
#include "app/startup.h"
#include "data/data_reader.h"
#include "data/loader.h"
#include "editing/history.h"
#include "messages.h"
#include "saving/save_file.h"
#include "text/parser.h"
#include "view/page.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {

// Steps 2 and 3 of the loop with a folder already chosen; true when the data set loaded.
bool useFolder(AppContext& ctx, const std::string& chosen)
{
    ctx.DataPath = chosen;
    if (!WriteDataPathFile(ctx, chosen))
        ctx.MsgBox(std::string(msg::CouldntWrite) + ctx.StateFile(msg::DataPathFile) + "." + msg::CrLf +
                       msg::DataPathNotKept,
                   MsgButtons::OK, MsgIcon::Exclamation);
    return !ReloadFiles(ctx);
}

// What the list and the page showed before a reload, to show it again from the new tree.
struct ShownPlace {
    int File = 0;
    std::string FileName;
    int Row = -1;
};

ShownPlace shownPlace(const AppContext& ctx)
{
    ShownPlace place;
    place.File = ctx.ShownFileIndex;
    if (place.File >= 1 && static_cast<std::size_t>(place.File) <= ctx.Files.Count())
        place.FileName = ctx.Files.Item(place.File)->Name.str();
    place.Row = ctx.List1.ListIndex;
    return place;
}

// After a reload the list and the page show the new tree: the same file and element by
// position where they still exist, the start page otherwise. A page of the old tree would
// offer links that act on other elements than the ones it shows.
void showAgain(AppContext& ctx, const ShownPlace& place)
{
    const bool fileThere = place.File >= 1 && static_cast<std::size_t>(place.File) <= ctx.Files.Count() &&
                           EqualsNoCase(ctx.Files.Item(place.File)->Name, place.FileName);
    if (fileThere) {
        ShowFile(ctx, place.FileName);
        if (place.Row >= 0 && place.Row < ctx.List1.ListCount()) {
            SelectListRow(ctx, place.Row);
            return;
        }
    } else if (ctx.Files.Count() > 0) {
        ShowFile(ctx, ctx.Files[0]->Name.str());
    } else {
        ctx.List1 = ElementList{};
        ctx.UI.ListRowsChanged(ctx.List1.Rows);
    }
    if (WriteTempHtml(ctx, BuildStartPage(ctx)))
        ctx.UI.Navigate2(ctx.StateFile(msg::TempHtml));
    else
        ctx.UI.Navigate2(msg::EmptyPage);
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
    // With unsaved changes their own question replaces the warning: it names what would be
    // lost and can save it first.
    if (HasUnsavedChanges(ctx)) {
        if (!ConfirmDiscardChanges(ctx))
            return;
    } else if (ctx.MsgBox(msg::ReloadWarning, MsgButtons::OKCancel) != MsgResult::OK) {
        return;
    }
    const ShownPlace place = shownPlace(ctx);
    if (ReloadFiles(ctx))
        DataPathLoop(ctx);
    showAgain(ctx, place);
}

void menReadAgainSyntCheck(AppContext& ctx)
{
    if (!ConfirmDiscardChanges(ctx))
        return;
    const ShownPlace place = shownPlace(ctx);
    if (ReloadFiles(ctx)) {
        DataPathLoop(ctx);
        showAgain(ctx, place);
    } else {
        showAgain(ctx, place);
        ctx.MsgBox(msg::Ok);
    }
}

void menChangeDatapath(AppContext& ctx)
{
    if (!ConfirmDiscardChanges(ctx))
        return;
    const std::string chosen = askFolder(ctx);
    if (chosen.empty())
        return;
    const ShownPlace place = shownPlace(ctx);
    if (!useFolder(ctx, chosen))
        DataPathLoop(ctx);
    showAgain(ctx, place);
}

bool ReadFileAgain(AppContext& ctx, const std::string& dataPath)
{
    LoadedSource* source = nullptr;
    for (auto& s : ctx.LoadedSources)
        if (ctx.DataFile(s.Name + ".dat") == dataPath)
            source = &s;
    if (!source)
        return false;
    std::string definition, reason;
    const std::string definitionPath = ctx.ProgramFile(source->Name + ".cfg");
    if (!ReadWholeFile(definitionPath, definition, &reason)) {
        ctx.MsgBox(msg::CantReadDefinition + definitionPath + ": " + reason, MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }

    // Read as the load read it: the same definition with the variables as they were then.
    AppContext scratch(ctx.UI, ctx.FS);
    scratch.ProgramDir = ctx.ProgramDir;
    scratch.DataPath = ctx.DataPath;
    scratch.Parser.RestoreVars(source->VarNames, source->VarValues);
    scratch.Parser.Clock = ctx.Parser.Clock;
    scratch.CurrentFileName = source->Name;
    DataFileReader reader;
    if (!reader.Open(dataPath, ctx.KeepLayout)) {
        ctx.MsgBox(msg::CantOpenDataFile + dataPath + ": " + std::strerror(errno), MsgButtons::OK,
                   MsgIcon::Exclamation);
        return false;
    }
    ReadDefinitionBlocks(scratch, definition, reader);

    std::vector<int> places;
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
        for (const clsStructure* node : source->Nodes)
            if (ctx.Files[f].get() == node)
                places.push_back(static_cast<int>(f + 1));
    if (places.size() != scratch.Files.Count())
        return false;
    const ShownPlace place = shownPlace(ctx);
    source->Nodes.clear();
    for (std::size_t n = 0; n < places.size(); ++n) {
        ctx.History->Forget(places[n]);
        ctx.Files.Item(places[n]) = std::move(scratch.Files.Item(static_cast<long long>(n + 1)));
        source->Nodes.push_back(ctx.Files.Item(places[n]).get());
    }
    // The lines a save keeps as read are those of this reading now.
    reader.ReadToEnd();
    source->Bytes = reader.Bytes();
    source->Size = reader.BytesRead();
    source->Hash = reader.Hash();
    source->Definition = definition;
    ctx.ReadFailures += scratch.ReadFailures;
    ctx.DiskRecords[dataPath] = RecordOf(ctx.FS, dataPath);
    ++ctx.TreeVersion;
    // Pages of the tree before are stale now: their positions may name other elements.
    ++ctx.LoadGeneration;
    showAgain(ctx, place);
    return true;
}

bool menStartUpMax(AppContext& ctx)
{
    ctx.StartMaximized = !ctx.StartMaximized;
    return ctx.StartMaximized;
}

bool menKeepLayout(AppContext& ctx)
{
    ctx.KeepLayout = !ctx.KeepLayout;
    return ctx.KeepLayout;
}

} // namespace quelmar
