#include "tools/full_check.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "app/context.h"
#include "app/level_guard.h"
#include "data/data_reader.h"
#include "data/loader.h"
#include "data/problem_sink.h"
#include "messages.h"
#include "platform/platform.h"
#include "text/append_number.h"
#include "tools/field_source.h"
#include "tools/link_check.h"

namespace quelmar {

namespace {

std::string baseName(const std::string& path)
{
    const auto slash = platform::LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Collects the load's findings as problems. Texts repeated from problem to problem are made
// shared once: a data set where every line is a fault must not cost a copy per line.
class Collector : public ProblemSink {
public:
    Collector(const ProblemHandler& handler, FullCheckSummary& summary) : handler_(handler), summary_(summary) {}

    void SyntaxFault(AppContext& ctx, const std::string& line, long long lineNumber, const std::string& info) override
    {
        Problem p;
        p.Kind = ProblemKind::Syntax;
        p.Line = static_cast<std::uint32_t>(lineNumber);
        setDataFile(ctx, p);
        p.Message = shared(info);
        p.Expected = ctx.Parser.LineTextShared();
        if (block_.str() != ctx.CurrentBlockName)
            block_ = ctx.CurrentBlockName;
        p.Block = block_;
        p.Text = line;
        emit(p);
    }

    void LoadMessage(AppContext& ctx, const std::string& text) override
    {
        Problem p;
        p.Kind = ProblemKind::Load;
        if (ctx.LoadProblems.size() > loadProblemsSeen_) {
            // An unreadable file of the loader's own: the file list, a definition, a data file.
            loadProblemsSeen_ = ctx.LoadProblems.size();
            p.Path = ctx.LoadProblems.back().Path;
            p.File = baseName(p.Path);
        } else {
            // A block that failed: where the reader stopped.
            setDataFile(ctx, p);
            if (ctx.Reader)
                p.Line = static_cast<std::uint32_t>(ctx.Reader->LineNumber() - 1);
            // A nested block that ran past the data's end fails every level around it in
            // turn, each with the same message at the same line: one failed block, one problem.
            if (p.Path.str() == lastFailure_.Path.str() && p.Line == lastFailure_.Line && text == lastFailure_.Message.str())
                return;
            lastFailure_ = p;
            lastFailure_.Message = text;
        }
        p.Message = text;
        emit(p);
    }

    void MissingFile(AppContext& ctx, const std::string& name) override
    {
        Problem p;
        p.Kind = ProblemKind::Load;
        setDataFile(ctx, p);
        p.Message = msg::CouldntFind + name + msg::DotDatIn + ctx.DataPath + ".";
        emit(p);
    }

    void FileRead(AppContext&, const std::string&, long long lines) override
    {
        ++summary_.Files;
        summary_.CheckedLines += lines;
    }

    void emit(const Problem& p)
    {
        ++summary_.Problems;
        handler_(p);
    }

private:
    void setDataFile(AppContext& ctx, Problem& p)
    {
        if (fileName_ != ctx.CurrentFileName || file_.empty()) {
            fileName_ = ctx.CurrentFileName;
            file_ = fileName_ + ".dat";
            path_ = ctx.DataFile(fileName_ + ".dat");
        }
        p.File = file_;
        p.Path = path_;
    }

    SharedText shared(const std::string& text)
    {
        auto [it, fresh] = texts_.try_emplace(text);
        if (fresh)
            it->second = text;
        return it->second;
    }

    const ProblemHandler& handler_;
    FullCheckSummary& summary_;
    std::size_t loadProblemsSeen_ = 0;
    Problem lastFailure_;
    std::string fileName_;
    SharedText file_, path_, block_;
    std::unordered_map<std::string, SharedText> texts_;
};

// The link check's walk, collecting instead of asking: the same fields, the same test
// (BrokenLinkText, through the check's LinkChecker), the same element id, in the same order.
class LinkWalk {
public:
    LinkWalk(AppContext& ctx, Collector& out) : ctx_(ctx), out_(out), links_(ctx) {}

    // File node `node`, at position f + 1 of Files; the walk goes over every file in order.
    void file(std::size_t f, const clsStructure& node, const SharedText& fileName, const SharedText& path)
    {
        file_ = fileName;
        path_ = path;
        fileNode_ = node.Name;
        level_ = 0;
        if (!found_) {
            walk(node);
            return;
        }
        links_.WalkFound(
            f, node, level_, [&](const clsStructure& N) { noteElement(N); },
            [&](const clsStructure& N, std::size_t i) { report(N, i); });
    }
    void FindAhead() { found_ = links_.FindAhead(); }

private:
    void walk(const clsStructure& N)
    {
        LevelGuard level(level_);
        if (level_ == 2)
            noteElement(N);
        for (std::size_t i = 0; i < N.Entries.Count(); ++i)
            report(N, i);
        for (const auto& sub : N.SubStructs)
            walk(*sub);
    }
    // The walk has come to top-level element N.
    void noteElement(const clsStructure& N)
    {
        id_ = N.id();
        // In the counter's own storage: no text made per element.
        ctx_.Splash.lblCounter.assign(msg::IdLabel).append(id_.view());
        ctx_.SplashRepaint();
    }
    void report(const clsStructure& N, std::size_t i)
    {
        auto R = links_.BrokenText(N, i);
        if (!R)
            return;
        const FieldSource field = SourceOf(N.Entries[i]);
        Problem p;
        p.Kind = ProblemKind::Link;
        p.Line = field.Line;
        p.File = file_;
        p.Path = path_;
        p.Message = *R;
        p.Element = id_.view();
        p.Field = field.Name;
        p.FileNode = fileNode_;
        out_.emit(p);
    }

    AppContext& ctx_;
    Collector& out_;
    LinkChecker links_;
    bool found_ = false;  // the broken links found ahead
    SharedText file_, path_, fileNode_;
    ValueText id_;  // of the element walked: a copy per element, with no allocation
    int level_ = 0;
};

// Restores what the check changes in the context for the length of its load.
class CheckModeGuard {
public:
    explicit CheckModeGuard(AppContext& ctx)
        : ctx_(ctx), syntax_(ctx.SyntaxCheckMode), commandLine_(ctx.CommandLine), sink_(ctx.Problems)
    {
    }
    ~CheckModeGuard()
    {
        ctx_.SyntaxCheckMode = syntax_;
        ctx_.CommandLine = commandLine_;
        ctx_.Problems = sink_;
    }
    CheckModeGuard(const CheckModeGuard&) = delete;
    CheckModeGuard& operator=(const CheckModeGuard&) = delete;

private:
    AppContext& ctx_;
    bool syntax_;
    std::string commandLine_;
    ProblemSink* sink_;
};

} // namespace

FullCheckSummary RunFullCheck(AppContext& ctx, const FullCheckOptions& options, const ProblemHandler& handler)
{
    FullCheckSummary summary;
    {
        std::string text;
        if (!ReadWholeFile(ctx.ProgramFile("files.cfg"), text, &summary.Reason)) {
            summary.Reason = ctx.ProgramFile("files.cfg") + ": " + summary.Reason;
            summary.CouldNotRun = true;
            return summary;
        }
    }
    Collector collector(handler, summary);
    {
        CheckModeGuard guard(ctx);
        ctx.Problems = &collector;
        ctx.CommandLine.clear();  // the file list of files.cfg
        ctx.SyntaxCheckMode = options.Syntax;
        LoadAllFiles(ctx);
        ctx.SplashUnload();
    }
    if (!options.Links)
        return summary;

    // A file node is reported under the data file its name of the list gave.
    std::unordered_map<const clsStructure*, const LoadedSource*> sourceOf;
    for (const auto& source : ctx.LoadedSources)
        for (const clsStructure* node : source.Nodes)
            sourceOf[node] = &source;

    ctx.SplashLoad();
    ctx.Splash.lblCaption = msg::CheckingLinks;
    ctx.SplashShow();
    LinkWalk walk(ctx, collector);
    walk.FindAhead();
    const LoadedSource* last = nullptr;
    SharedText file, path;
    for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
        const NodePtr& node = ctx.Files[f];
        auto found = sourceOf.find(node.get());
        const LoadedSource* source = found == sourceOf.end() ? nullptr : found->second;
        if (source != last || file.empty()) {
            last = source;
            const std::string name = source ? source->Name : node->Name.str();
            file = name + ".dat";
            path = ctx.DataFile(name + ".dat");
        }
        ctx.Splash.lblAktFile = node->Name;
        ctx.SplashRepaint();
        walk.file(f, *node, file, path);
    }
    ctx.SplashUnload();
    return summary;
}

namespace {

struct LocateWalk {
    std::uint32_t line = 0;
    std::uint32_t bestLine = 0;
    LineLocation best;
    int filePos = 0;
    std::string idPath;

    // Fields in file order: an element's own fields, then its nested blocks, depth first.
    void element(const clsStructure& E, int topRow)
    {
        for (std::size_t i = 0; i < E.Entries.Count(); ++i) {
            const FieldSource field = SourceOf(E.Entries[i]);
            if (field.Line == 0 || field.Line > line || field.Line <= bestLine)
                continue;
            bestLine = field.Line;
            best.Found = true;
            best.FileIndex = filePos;
            best.ListRow = topRow;
            best.IdPath = idPath;
            best.FieldPosition = static_cast<int>(i + 1);
            best.FieldName = field.Name.str();
            best.Exact = field.Line == line;
        }
        for (std::size_t k = 0; k < E.SubStructs.Count(); ++k) {
            const std::size_t blockLength = idPath.size();
            idPath += '-';
            AppendNumber(idPath, static_cast<long long>(k + 1));
            const clsStructure& block = *E.SubStructs[k];
            for (std::size_t j = 0; j < block.SubStructs.Count(); ++j) {
                const std::size_t length = idPath.size();
                idPath += '-';
                AppendNumber(idPath, static_cast<long long>(j + 1));
                element(*block.SubStructs[j], topRow);
                idPath.resize(length);
            }
            idPath.resize(blockLength);
        }
    }
};

} // namespace

LineLocation LocateLine(const AppContext& ctx, const std::string& name, std::uint32_t line)
{
    LocateWalk walk;
    walk.line = line;
    for (const auto& source : ctx.LoadedSources) {
        if (source.Name != name)
            continue;
        for (const clsStructure* node : source.Nodes) {
            int filePos = 0;
            for (std::size_t f = 0; f < ctx.Files.Count(); ++f)
                if (ctx.Files[f].get() == node)
                    filePos = static_cast<int>(f + 1);
            if (filePos == 0)
                continue;  // no longer in the catalogue
            walk.filePos = filePos;
            for (std::size_t e = 0; e < node->SubStructs.Count(); ++e) {
                walk.idPath.clear();
                AppendNumber(walk.idPath, filePos);
                walk.idPath += '-';
                AppendNumber(walk.idPath, static_cast<long long>(e + 1));
                walk.element(*node->SubStructs[e], static_cast<int>(e));
            }
        }
    }
    return walk.best;
}

int OccurrencesBeforeRow(std::string_view page, const std::string& idPath, int fieldPosition, std::string_view needle)
{
    std::string target = "\"edit";
    AppendNumber(target, fieldPosition);
    target += "at";
    target += idPath;
    target += "://\"";
    const std::size_t href = page.find(target);
    if (href == std::string_view::npos || needle.empty())
        return -1;
    const std::size_t rowStart = page.rfind("<tr>", href);
    const std::string_view before = page.substr(0, rowStart == std::string_view::npos ? href : rowStart);

    // The visible text before the row: no tags, no style sheet, the four references read.
    std::string visible;
    visible.reserve(before.size());
    for (std::size_t i = 0; i < before.size();) {
        if (before.compare(i, 7, "<style>") == 0) {
            const std::size_t end = before.find("</style>", i);
            i = end == std::string_view::npos ? before.size() : end + 8;
        } else if (before[i] == '<') {
            const std::size_t end = before.find('>', i);
            i = end == std::string_view::npos ? before.size() : end + 1;
        } else if (before[i] == '&') {
            static const std::pair<std::string_view, char> refs[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
            bool read = false;
            for (const auto& [ref, c] : refs) {
                if (before.compare(i, ref.size(), ref) == 0) {
                    visible += c;
                    i += ref.size();
                    read = true;
                    break;
                }
            }
            if (!read)
                visible += before[i++];
        } else {
            visible += before[i++];
        }
    }
    int count = 0;
    for (std::size_t at = visible.find(needle); at != std::string::npos; at = visible.find(needle, at + 1))
        ++count;
    return count;
}

RowFind PlanRowFind(std::string_view page, const std::string& idPath, int fieldPosition, const std::string& fieldName)
{
    RowFind plan;
    const int byName = OccurrencesBeforeRow(page, idPath, fieldPosition, fieldName);
    if (byName < 0)
        return plan;
    plan.Needle = fieldName;
    plan.Times = byName + 1;
    // A nested element's path is file-element(-block-element)...: the last part is its place
    // in its block, the rest the block's path, as the element's "delete" link writes them.
    const std::size_t last = idPath.rfind('-');
    if (plan.Times > 1 && std::count(idPath.begin(), idPath.end(), '-') >= 3) {
        const std::string anchor = "delete " + idPath.substr(last + 1) + "at" + idPath.substr(0, last);
        const int byAnchor = OccurrencesBeforeRow(page, idPath, fieldPosition, anchor);
        if (byAnchor > 0 && byAnchor < plan.Times) {
            plan.Needle = anchor;
            plan.Times = byAnchor;
        }
    }
    return plan;
}

} // namespace quelmar
