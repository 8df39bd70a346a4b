#include "data/loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/context.h"
#include "data/cut_block.h"
#include "data/data_reader.h"
#include "data/problem_sink.h"
#include "data/read_structure.h"
#include "editing/history.h"
#include "messages.h"
#include "platform/platform.h"
#include "saving/disk_record.h"
#include "saving/file_system.h"
#include "saving/safe_save.h"
#include "workbench/tree_events.h"

namespace quelmar {

bool ReadWholeFile(const std::string& path, std::string& text, std::string* reason)
{
    text.clear();
    if (platform::IsFolder(path)) {
        if (reason)
            *reason = std::strerror(EISDIR);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (reason)
            *reason = std::strerror(errno);
        return false;
    }
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        if (reason)
            *reason = std::strerror(err);
        return false;
    }
    return true;
}

namespace {

bool isFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

void problem(AppContext& ctx, const std::string& text, const std::string& path, const std::string& reason)
{
    ctx.LoadProblems.push_back({path, reason});
    ctx.MsgBox(text);
}

} // namespace

std::string_view StripByteOrderMark(std::string_view text)
{
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";
    return text.substr(0, kBom.size()) == kBom ? text.substr(kBom.size()) : text;
}

std::string TrimSettingLine(std::string_view line)
{
    const std::size_t to = line.find_last_not_of(" \t");
    return to == std::string_view::npos ? std::string() : std::string(line.substr(0, to + 1));
}

void SetProgramText(clsFileEmu& buffer, const std::string& text)
{
    if (text.find('\n') != std::string::npos && text.find("\r\n") == std::string::npos)
        buffer.SetTextUsingLf(text);
    else
        buffer.SetText(text);
}

void ReadDefinitionBlocks(AppContext& ctx, clsFileEmu& buffer)
{
    modParser& p = ctx.Parser;
    for (;;) {
        p.ParseLine(CleanLine(buffer.ReadLine()));
        const SharedText header = p.LineTextShared();
        const SharedText end = p.GetParamShared("end");
        const SharedText start = p.GetParamShared("start");
        clsFileEmu body = CutBlock(p, buffer, 1);
        NodePtr node = ReadStructure(ctx, header, 0, body, std::string());
        if (!node)
            node = std::make_unique<clsStructure>();
        node->BlockEndStr = end;
        node->Block().BlockStartStr = start;
        ctx.Files.Add(std::move(node));
        ++ctx.TreeVersion;
        if (buffer.AtEndOfStream())
            break;
        // What follows the block's end_struct, empty lines at its start dropped, is read as
        // the next block; only empty lines left make a header that does not exist.
        const std::string rest = buffer.ReadAll();
        buffer.SetText(rest);
    }
    // Text behind the last block (notes of the file's author, say) stays with the file.
    if (ctx.Reader && !ctx.Reader->AtEnd())
        ctx.Files[ctx.Files.Count() - 1]->Keep().Trailing = ctx.Reader->TakeRest();
}

std::shared_ptr<const std::string> BytesAsLoaded(AppContext& ctx, LoadedSource& source)
{
    if (!source.Bytes) {
        DataFileReader reader;
        if (reader.Open(ctx.DataFile(source.Name + ".dat"), true) && reader.BytesRead() == source.Size &&
            reader.Hash() == source.Hash)
            source.Bytes = reader.Bytes();
    }
    return source.Bytes;
}

bool LoadAllFiles(AppContext& ctx)
{
    ++ctx.TreeVersion;
    NoteTreeReplaced(ctx);
    ctx.LoadProblems.clear();
    // A reload empties the catalogue first; what was read before it is gone.
    if (ctx.Files.Empty()) {
        ctx.LoadedSources.clear();
        ctx.DiskRecords.clear();
    }
    // Every edit and its undo belong to the tree they were made on.
    ctx.History->Clear();
    ++ctx.LoadGeneration;
    ctx.ReadFailures = 0;
    ctx.SplashLoad();
    ctx.Splash.lblCaption = msg::LoadingFiles;
    ctx.SplashShow();

    ctx.LoadLog.close();
    // Made anew as a file of its own first: a symbolic link at its name is replaced, never
    // followed into another file.
    ReplaceProgramFile(FileSystem::Real(), ctx.StateFile(msg::LogFile), std::string());
    ctx.LoadLog.open(ctx.StateFile(msg::LogFile));

    clsFileEmu list;
    const std::string& cmdLine = ctx.CommandLine;
    if (cmdLine.empty() || EqualsNoCase(cmdLine, msg::CheckAll)) {
        if (!cmdLine.empty())
            ctx.SyntaxCheckMode = true;
        const std::string path = ctx.ProgramFile("files.cfg");
        std::string text, reason;
        if (!ReadWholeFile(path, text, &reason)) {
            problem(ctx, msg::CantReadFileList + path + ": " + reason, path, reason);
        }
        SetProgramText(list, std::string(StripByteOrderMark(text)));
    } else {
        ctx.SyntaxCheckMode = true;
        list.SetText(cmdLine);
    }

    while (!list.AtEndOfStream()) {
        const std::string name = TrimSettingLine(list.ReadLine());
        if (name == msg::EndOfFileList)
            break;
        if (name.empty())
            continue;
        ctx.CurrentFileName = name;
        // Not `= "0"`: GCC 12 at -O3 takes that assignment for an overlapping copy (-Wrestrict).
        ctx.Splash.lblCounter.assign(1, '0');

        const std::string dataPath = ctx.DataFile(name + ".dat");
        if (!isFile(dataPath)) {
            if (name[0] == '#')
                continue;
            if (ctx.Problems) {
                ctx.Problems->MissingFile(ctx, name);
                continue;
            }
            ctx.MsgBox(msg::CouldntFind + name + msg::DotDatIn + ctx.DataPath + "." + msg::CrLf +
                       msg::SelectCorrectPath + msg::CrLf + msg::AbortQuits);
            ctx.LoadLog.close();
            return true;
        }

        // Taken before the first byte is read: a change while the file is read shows at the save.
        const FileSystem::Stamp stamp = ctx.FS.StatFile(dataPath);
        DataFileReader reader;
        // Only a save that keeps the layout writes lines back from the file's bytes.
        if (!reader.Open(dataPath, ctx.KeepLayout)) {
            const std::string reason = std::strerror(errno);
            problem(ctx, msg::CantOpenDataFile + dataPath + ": " + reason, dataPath, reason);
            continue;
        }
        ctx.Splash.lblAktFile = name + ".dat";
        ctx.SplashRepaint();

        const std::string defPath = ctx.ProgramFile(name + ".cfg");
        std::string defText, reason;
        if (!ReadWholeFile(defPath, defText, &reason)) {
            problem(ctx, msg::CantReadDefinition + defPath + ": " + reason + msg::CrLf + msg::FileNotLoaded, defPath,
                    reason);
            continue;
        }
        clsFileEmu buffer;
        SetProgramText(buffer, defText);

        LoadedSource source{name, ctx.Parser.VarNames(), ctx.Parser.VarValues(), {}, {}, defText};
        const std::size_t firstNode = ctx.Files.Count();
        ctx.Reader = &reader;
        try {
            ReadDefinitionBlocks(ctx, buffer);
        } catch (...) {
            ctx.Reader = nullptr;
            throw;
        }
        ctx.Reader = nullptr;
        // The record of the file is the hash of the bytes read, the lines the reading left
        // (behind a block that stopped early) included.
        if (!reader.ReadToEnd()) {
            const std::string reason = std::strerror(errno);
            while (ctx.Files.Count() > firstNode)
                ctx.Files.Remove(static_cast<long long>(ctx.Files.Count()));
            problem(ctx, msg::CantOpenDataFile + dataPath + ": " + reason, dataPath, reason);
            continue;
        }
        if (ctx.Problems)
            ctx.Problems->FileRead(ctx, name, reader.LineNumber() - 1);
        source.Bytes = reader.Bytes();
        source.Size = reader.BytesRead();
        source.Hash = reader.Hash();
        const DiskRecord record = RecordOfRead(stamp, reader.BytesRead(), reader.Hash());
        reader.Close();
        for (std::size_t n = firstNode; n < ctx.Files.Count(); ++n) {
            const clsStructure& node = *ctx.Files[n];
            source.Nodes.push_back(&node);
            // A save writes a node only to the file it was read from; a header that names
            // another file would make that node unsavable, which the check says at once.
            if (ctx.SyntaxCheckMode && !node.Name.empty() && !EqualsNoCase(node.Name, name + ".dat")) {
                ctx.MsgBox(msg::HeaderNotOwnFile + node.Name.str() + " (" + dataPath + ")", MsgButtons::OK,
                           MsgIcon::Exclamation, msg::SyntaxCheckerTitle);
                ++ctx.ReadFailures;
            }
        }
        ctx.DiskRecords[dataPath] = record;
        ctx.LoadedSources.push_back(std::move(source));
    }

    ctx.LoadLog.close();
    ctx.SplashUnload();
    // A check that could not read every line has not found the data free of errors.
    if (ctx.SyntaxCheckMode && !ctx.Problems && ctx.LoadProblems.empty() && ctx.ReadFailures == 0)
        ctx.MsgBox(msg::SyntaxOk, MsgButtons::OK, MsgIcon::Information, msg::SyntaxCheckerTitle);
    return false;
}

} // namespace quelmar
