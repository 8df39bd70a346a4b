#include "tools/link_check.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/context.h"
#include "app/level_guard.h"
#include "messages.h"
#include "text/parser.h"
#include "text/text_hash.h"
#include "view/link_index.h"
#include "view/meaning_cache.h"
#include "view/prefetch.h"
#include "view/value_display.h"

namespace quelmar {

namespace {

constexpr std::string_view kLink = "link:";

bool isLinkType(const std::string& typ)
{
    return typ.size() == 3 && ((typ[0] == 'm' && typ[1] == 'c' && typ[2] == 'h') ||
                               (typ[0] == 'p' && typ[1] == 'a' && typ[2] == 'r'));
}

bool holdsErr(std::string_view text) { return text.find("ERR") != std::string_view::npos; }

// The elements of one file by id, for one link check: the first element of each id, and
// whether the page's link to it would read like an error. That text is the element's id
// and the value of its last name field between markup that holds no "E" or "R", escaped by
// references that hold none either, so it holds "ERR" exactly when one of the two does.
// Ids written as plain numbers, the usual kind, are found by their value in an array; the
// others through a table of their own.
class IdTable {
public:
    explicit IdTable(const clsStructure& file)
    {
        const std::size_t count = file.SubStructs.Count();
        denseLimit_ = 4 * count + 64;
        for (std::size_t e = 0; e < count; ++e) {
            PrefetchAhead(file.SubStructs, e);
            const clsStructure& element = *file.SubStructs[e];
            // The id and the last name field's value in one pass over the fields ("" for no
            // name, which holds no "ERR" either).
            const ValueText* held = element.HeldId();
            std::string_view id = held ? held->view() : std::string_view();
            std::string_view name;
            for (const auto& field : element.Entries) {
                const FieldDef& def = field.Definition();
                if (def.IsName)
                    name = field.Value;
                if (def.IsId && !held)
                    id = field.Value;
            }
            const std::uint32_t code =
                static_cast<std::uint32_t>(2 * (e + 1)) | ((holdsErr(id) || holdsErr(name)) ? 1u : 0u);
            std::uint32_t value = 0;
            if (plainNumber(id, value) && value < denseLimit_) {
                if (value >= dense_.size())
                    dense_.resize(std::min<std::size_t>(denseLimit_, std::max<std::size_t>(value + 1, 2 * dense_.size())));
                if (dense_[value] == 0)  // the first of an id wins
                    dense_[value] = code;
            } else {
                others_.try_emplace(std::string(id), code);
            }
        }
    }

    // 0 for no element of that id; else 2 * its position, plus 1 when its link reads like
    // an error.
    std::uint32_t Find(std::string_view id) const
    {
        std::uint32_t value = 0;
        if (plainNumber(id, value) && value < denseLimit_)
            return value < dense_.size() ? dense_[value] : 0;
        if (others_.empty())
            return 0;
        const auto hit = others_.find(id);
        return hit == others_.end() ? 0 : hit->second;
    }

private:
    // Decimal digits without a sign or a leading zero, short enough for 32 bits.
    static bool plainNumber(std::string_view text, std::uint32_t& value)
    {
        if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1))
            return false;
        std::uint32_t v = 0;
        for (const char c : text) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + static_cast<std::uint32_t>(c - '0');
        }
        value = v;
        return true;
    }

    std::size_t denseLimit_ = 0;
    std::vector<std::uint32_t> dense_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> others_;
};

// The id tables of a search on several threads, each made once by the first that needs it.
struct SharedIds {
    explicit SharedIds(std::size_t files) : Tables(files), Made(files), IndexReady(files) {}
    std::vector<std::unique_ptr<IdTable>> Tables;  // by file position - 1
    std::vector<std::once_flag> Made;
    std::vector<std::once_flag> IndexReady;  // the context's link index has the file's ids
};

} // namespace

// One link check's lookups: each definition line's meanings, each link target's file and
// each file's ids once per check rather than once per field, and no text built for a link
// that holds.
class LinkChecker::Lookups {
public:
    explicit Lookups(AppContext& ctx) : ctx_(ctx), meanings_(ctx) {}
    // Lookups on a thread of their own, through a tokenizer of their own; `finding` guards
    // the context's link index, which they share with others.
    Lookups(AppContext& ctx, modParser& parser, std::mutex& finding, SharedIds& ids)
        : ctx_(ctx), meanings_(parser), finding_(&finding), shared_(&ids)
    {
    }

    // Whether the field is a broken link as far as the lookups tell (BrokenLinkText has the
    // last word); `asked`: the field is of a type that may link, whose meaning was looked at.
    bool Broken(const clsStructure& N, std::size_t i, bool& asked) { return broken(N, i, &asked); }
    bool MetLive() const noexcept { return meanings_.MetLive(); }

    std::optional<std::string> BrokenText(const clsStructure& N, std::size_t i)
    {
        if (!broken(N, i))
            return std::nullopt;
        // A broken link's text, and with it the message, comes from BrokenLinkText itself.
        meanings_.Sync();
        return BrokenLinkText(ctx_, N, static_cast<int>(i + 1));
    }

private:
    bool broken(const clsStructure& N, std::size_t i, bool* asked = nullptr)
    {
        const clsStructureEntry& field = N.Entries[i];
        if (!linkType(field))
            return false;
        if (asked)
            *asked = true;
        if (!meanings_.MayMean(N, i, kLink))
            return false;
        const std::string_view meaning = meanings_.Meaning(N, i);
        int f;
        if (meanings_.LastMeaningStays() && meaning.data() == lastMeaning_.data() &&
            meaning.size() == lastMeaning_.size()) {
            f = lastFile_;  // the same option of the same definition line as the field before
        } else {
            f = meaning.compare(0, kLink.size(), kLink) != 0 ? kNotALink : fileOf(meaning.substr(kLink.size()));
            if (meanings_.LastMeaningStays()) {
                lastMeaning_ = meaning;
                lastFile_ = f;
            }
        }
        if (f == kNotALink)
            return false;
        if (f == 0)
            return true;
        const std::string_view id = field.Value;
        const std::uint32_t found = idsOf(f).Find(id);
        const bool broken = found == 0 ? id != std::string_view("-1") : (found & 1) != 0;
        if (broken && finding_ && shared_)
            readyIndexOf(f);
        return broken;
    }

    // The text of a broken link is made through the context's link index, which knows the
    // elements of the link's file once it has been asked for one: asked here, on a thread of
    // the search, rather than when the walk makes its first text into that file.
    // The ids are made outside the lock, so that the threads make those of two big files at
    // once (a few milliseconds each); each file's once, by the first thread that needs them.
    void readyIndexOf(int f)
    {
        const std::size_t at = static_cast<std::size_t>(f - 1);
        if (at >= indexReady_.size())
            indexReady_.resize(ctx_.Files.Count(), false);
        if (indexReady_[at])
            return;
        indexReady_[at] = true;
        std::call_once(shared_->IndexReady[at], [&] {
            {
                const std::lock_guard<std::mutex> hold(*finding_);
                if (LinkIndex::Of(ctx_).HasIds(ctx_, f))
                    return;
            }
            LinkIndex::FileIds ids = LinkIndex::MakeIds(*ctx_.Files[at]);
            const std::lock_guard<std::mutex> hold(*finding_);
            LinkIndex::Of(ctx_).TakeIds(ctx_, f, std::move(ids));
        });
    }

    // Whether the field's type is one that may link ("mch", "par"), by its definition's
    // number: a walk asks it of every field.
    bool linkType(const clsStructureEntry& field)
    {
        if (field.Def >= linkTypes_.size())
            linkTypes_.resize(field.Def + 1, kUnknown);
        std::uint8_t& known = linkTypes_[field.Def];
        if (known == kUnknown)
            known = isLinkType(field.Typ().str()) ? kLinks : kNoLinks;
        return known == kLinks;
    }

    // As ResolveLink finds the file of a link's target. Link fields name the same few
    // targets over and over.
    int fileOf(std::string_view target)
    {
        for (const auto& [text, f] : recent_)
            if (target.compare(text) == 0)
                return f;
        auto hit = files_.find(target);
        if (hit == files_.end()) {
            std::string datName;
            datName.reserve(target.size() + 4);
            datName.append(target).append(".dat");
            std::unique_lock<std::mutex> hold;
            if (finding_)
                hold = std::unique_lock<std::mutex>(*finding_);
            hit = files_.emplace(std::string(target), LinkIndex::Of(ctx_).FindFile(ctx_, datName)).first;
        }
        if (recent_.size() < 8)
            recent_.emplace_back(hit->first, hit->second);
        return hit->second;
    }

    const IdTable& idsOf(int f)
    {
        const std::size_t at = static_cast<std::size_t>(f - 1);
        if (shared_) {
            std::call_once(shared_->Made[at],
                           [&] { shared_->Tables[at] = std::make_unique<IdTable>(*ctx_.Files[at]); });
            return *shared_->Tables[at];
        }
        if (at >= ids_.size())
            ids_.resize(ctx_.Files.Count());
        if (!ids_[at])
            ids_[at] = std::make_unique<IdTable>(*ctx_.Files[at]);
        return *ids_[at];
    }


    AppContext& ctx_;
    MeaningCache meanings_;  // ends where BrokenLinkText field by field would leave the tokenizer
    std::mutex* finding_ = nullptr;
    SharedIds* shared_ = nullptr;
    std::vector<bool> indexReady_;  // by file position - 1
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> files_;  // link target -> file position
    std::vector<std::pair<std::string, int>> recent_;  // the first few of files_
    std::vector<std::unique_ptr<IdTable>> ids_;  // by file position - 1
    enum : std::uint8_t { kUnknown, kNoLinks, kLinks };
    std::vector<std::uint8_t> linkTypes_;  // by FieldDefs number
    // The last meaning that stays, and what it gave: its file, or kNotALink.
    static constexpr int kNotALink = -1;
    std::string_view lastMeaning_;
    int lastFile_ = kNotALink;
};

// The broken links of every file, found by the lookups on threads of their own (a file to a
// thread), for a walk over all files in their order that then only asks BrokenLinkText of
// those fields. What the tokenizer is left on is worked out as the walk would have left it.
struct LinkChecker::Ahead {
    using Field = std::pair<const clsStructure*, std::size_t>;
    struct Found {
        std::vector<AheadLink> Broken;  // in the walk's order
        Field LastAsked{nullptr, 0};
        bool LastAskedIsBroken = false;
        bool Usable = false;
    };

    std::vector<AheadLink> Broken;  // of all files, in the walk's order
    std::size_t Next = 0;    // the next BrokenText should ask of
    std::size_t Walked = 0;  // the next WalkFound comes to
    // The line a walk over everything leaves the tokenizer on; null: BrokenLinkText's.
    const std::string* LastLine = nullptr;

    // False when the lookups met a line they cannot take alone: every field is then asked
    // in turn.
    bool Find(AppContext& ctx)
    {
        const std::size_t count = ctx.Files.Count();
        const unsigned cores = std::thread::hardware_concurrency();
        if (count == 0 || cores < 2)
            return false;
        // Runs of elements of a file, in the walk's order; the first of a file also takes the
        // file node's own fields. A big file is shared out among the threads.
        struct Run {
            std::size_t File, From, To;
            std::uint64_t Lines;  // about as many as it was read from: what it costs, roughly
        };
        std::vector<Run> runs;
        std::size_t elements = 0;
        for (std::size_t f = 0; f < count; ++f)
            elements += ctx.Files[f]->SubStructs.Count();
        const std::size_t perRun = std::max<std::size_t>(kLeastPerRun, elements / (4 * kMostThreads));
        for (std::size_t f = 0; f < count; ++f) {
            const clsStructure& file = *ctx.Files[f];
            const std::size_t n = file.SubStructs.Count();
            std::size_t from = 0;
            std::uint32_t fromLine = n ? FirstSourceLine(*file.SubStructs[0]) : 0;
            do {
                const std::size_t to = std::min(n, from + perRun);
                const std::uint32_t toLine = to < n ? FirstSourceLine(*file.SubStructs[to]) : file.EndLine();
                runs.push_back({f, from, to, toLine > fromLine ? toLine - fromLine : 0u});
                from = to;
                fromLine = toLine;
            } while (from < n);
        }
        if (runs.size() < 2)
            return false;
        // The costliest runs first, so that the last to end is not one begun late: a run of
        // one element may be a world map of a hundred thousand tiles. The runs' findings stay
        // in the walk's order.
        std::vector<std::size_t> order(runs.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return runs[a].Lines > runs[b].Lines; });
        std::vector<Found> found(runs.size());
        LinkIndex::Of(ctx);  // made current here, then only read
        std::mutex finding;
        SharedIds ids(count);
        std::atomic<std::size_t> next{0};
        std::atomic<bool> unusable{false};
        auto work = [&] {
            try {
                modParser parser = ctx.Parser;
                Lookups lookups(ctx, parser, finding, ids);
                for (std::size_t taken; !unusable && (taken = next.fetch_add(1)) < runs.size();) {
                    const std::size_t k = order[taken];
                    const Run& run = runs[k];
                    const clsStructure& file = *ctx.Files[run.File];
                    Found& into = found[k];
                    if (run.From == 0)
                        fieldsOf(lookups, file, {run.File, kFileNode}, into);
                    for (std::size_t e = run.From; e < run.To; ++e)
                        walk(lookups, *file.SubStructs[e], {run.File, e}, into);
                    into.Usable = !lookups.MetLive();
                    if (!into.Usable)
                        unusable = true;
                }
            } catch (...) {
                unusable = true;  // the run taken stays unusable
            }
        };
        std::vector<std::thread> threads;
        try {
            for (std::size_t t = 0; t < std::min<std::size_t>({runs.size(), cores, kMostThreads}); ++t)
                threads.emplace_back(work);
        } catch (const std::system_error&) {
        }
        for (std::thread& t : threads)
            t.join();
        for (const Found& f : found) {
            if (!f.Usable)
                return false;
            Broken.insert(Broken.end(), f.Broken.begin(), f.Broken.end());
            if (f.LastAsked.first)
                LastLine = f.LastAskedIsBroken
                               ? nullptr
                               : &f.LastAsked.first->Entries[f.LastAsked.second].EntryCommand().str();
        }
        return true;
    }

private:
    static constexpr std::size_t kMostThreads = 8;
    static constexpr std::size_t kLeastPerRun = 256;

    // Where a node lies: its file's position - 1 and the element of the file it lies in.
    struct Place {
        std::size_t File, Top;
    };
    static void walk(Lookups& lookups, const clsStructure& N, Place at, Found& into)
    {
        fieldsOf(lookups, N, at, into);
        for (const auto& sub : N.SubStructs)
            walk(lookups, *sub, at, into);
    }
    static void fieldsOf(Lookups& lookups, const clsStructure& N, Place at, Found& into)
    {
        for (std::size_t i = 0; i < N.Entries.Count(); ++i) {
            bool asked = false;
            const bool broken = lookups.Broken(N, i, asked);
            if (broken)
                into.Broken.push_back({&N, i, at.File, at.Top});
            if (asked) {
                into.LastAsked = {&N, i};
                into.LastAskedIsBroken = broken;
            }
        }
    }
};

LinkChecker::LinkChecker(AppContext& ctx) : ctx_(ctx), lookups_(std::make_unique<Lookups>(ctx)) {}

LinkChecker::~LinkChecker()
{
    // A walk over every file ends with the tokenizer where it would have; one cut short by
    // a failure leaves it where it stopped.
    if (ahead_ && ahead_->LastLine && std::uncaught_exceptions() == 0) {
        try {
            ctx_.Parser.ParseLine(*ahead_->LastLine);
        } catch (...) {
            // Only an exhausted memory can fail here; the tokenizer then stays where it is.
        }
    }
}

bool LinkChecker::FindAhead()
{
    if (!ctx_.FindLinksAhead)
        return false;
    auto ahead = std::make_unique<Ahead>();
    if (ahead->Find(ctx_))
        ahead_ = std::move(ahead);
    return ahead_ != nullptr;
}

void LinkChecker::WalkFound(std::size_t f, const clsStructure& file, int& level,
                            const std::function<void(const clsStructure&)>& atElement,
                            const std::function<void(const clsStructure&, std::size_t)>& atLink)
{
    Ahead& a = *ahead_;
    auto linksUpTo = [&](std::size_t top) {
        for (; a.Walked < a.Broken.size() && a.Broken[a.Walked].File == f && a.Broken[a.Walked].Top == top;
             ++a.Walked)
            atLink(*a.Broken[a.Walked].Node, a.Broken[a.Walked].Field);
    };
    LevelGuard outer(level);
    linksUpTo(kFileNode);
    for (std::size_t e = 0; e < file.SubStructs.Count(); ++e) {
        LevelGuard inner(level);
        PrefetchNodeFarAhead(file.SubStructs, e);
        if (level == 2)
            atElement(*file.SubStructs[e]);
        linksUpTo(e);
    }
}

std::optional<std::string> LinkChecker::BrokenText(const clsStructure& N, std::size_t zeroBased)
{
    if (!ahead_)
        return lookups_->BrokenText(N, zeroBased);
    Ahead& a = *ahead_;
    if (a.Next >= a.Broken.size() || a.Broken[a.Next].Node != &N || a.Broken[a.Next].Field != zeroBased)
        return std::nullopt;
    ++a.Next;
    // Where the lookups would have brought the tokenizer before the text is made.
    ctx_.Parser.ParseLine(N.Entries[zeroBased].EntryCommand().str());
    return BrokenLinkText(ctx_, N, static_cast<int>(zeroBased + 1));
}

namespace {

// The walk has come to top-level element N: its id goes to the message and the splash window.
void noteElement(AppContext& ctx, const clsStructure& N)
{
    const std::string_view id = N.id().view();  // read from the fields: asked once
    ctx.LinkCheckCurrentId.assign(id);
    ctx.Splash.lblCounter.assign(msg::IdLabel).append(id);
    ctx.SplashRepaint();
}

// Tells of field i of N, in file F, when it is a broken link.
void reportLink(AppContext& ctx, LinkChecker& links, const clsStructure& N, std::size_t i, const std::string& F,
                int& reported)
{
    const auto R = links.BrokenText(N, i);
    if (!R)
        return;
    ++reported;
    ctx.MsgBox(F + msg::CrLf + ctx.LinkCheckCurrentId + msg::CrLf + N.Entries[i].Name() + msg::CrLf + *R);
}

void checkLinksIn(AppContext& ctx, LinkChecker& links, const clsStructure& N, const std::string& F, int& reported)
{
    LevelGuard level(ctx.LinkCheckLevel);
    if (ctx.LinkCheckLevel == 2)
        noteElement(ctx, N);
    for (std::size_t i = 0; i < N.Entries.Count(); ++i)
        reportLink(ctx, links, N, i, F, reported);
    for (const auto& sub : N.SubStructs)
        checkLinksIn(ctx, links, *sub, F, reported);
}

} // namespace

std::optional<std::string> BrokenLinkText(AppContext& ctx, const clsStructure& N, int I)
{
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
    LinkChecker links(ctx);
    checkLinksIn(ctx, links, N, F, reported);
}

int menCheckLinks(AppContext& ctx)
{
    ctx.SplashLoad();
    ctx.Splash.lblCaption = msg::CheckingLinks;
    ctx.SplashShow();
    ctx.UI.DoEvents();

    int reported = 0;
    {
        LinkChecker links(ctx);
        const bool found = links.FindAhead();
        for (std::size_t f = 0; f < ctx.Files.Count(); ++f) {
            const clsStructure& file = *ctx.Files[f];
            ctx.Splash.lblAktFile = file.Name;
            ctx.SplashRepaint();
            if (!found) {
                checkLinksIn(ctx, links, file, file.Name.str(), reported);
                continue;
            }
            const std::string F = file.Name.str();
            links.WalkFound(
                f, file, ctx.LinkCheckLevel, [&](const clsStructure& element) { noteElement(ctx, element); },
                [&](const clsStructure& N, std::size_t i) { reportLink(ctx, links, N, i, F, reported); });
        }
    }

    ctx.SplashUnload();
    ctx.MsgBox(msg::LinkCheckComplete);
    return reported;
}

} // namespace quelmar
