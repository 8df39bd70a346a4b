#include "data/read_structure.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/context.h"
#include "data/away_ui.h"
#include "data/cut_block.h"
#include "data/data_reader.h"
#include "data/small_blocks.h"
#include "data/syntax_report.h"
#include "data/text_pool.h"
#include "messages.h"
#include "platform/platform.h"
#include "text/numeric.h"
#include "text/vb_error.h"

namespace quelmar {

namespace {

// The data file ended where the definition wanted another line.
struct DataFileExhausted {};

// Keyword tests against string_view literals: a length test first, no strlen per line.
using namespace std::string_view_literals;

const SharedText& typeText(std::string_view lowerCommand)
{
    static const SharedText i("int"), d("dec"), s("str"), m("mch"), p("par");
    if (lowerCommand == "int"sv)
        return i;
    if (lowerCommand == "dec"sv)
        return d;
    if (lowerCommand == "str"sv)
        return s;
    if (lowerCommand == "mch"sv)
        return m;
    return p;
}

// A lista count: the number the line holds, rounded half to even, within 16 bits.
int listaCount(const std::string& lastLine)
{
    auto number = ToNumber(StripComment(lastLine));
    if (!number)
        throw VbError::TypeMismatch();
    double rounded = std::nearbyint(*number);  // the default rounding mode is half to even
    if (rounded < -32768.0 || rounded > 32767.0)
        throw VbError::Overflow();
    return static_cast<int>(rounded);
}

} // namespace

// What one body line makes of the data line it reads, worked out from the definition once:
// a field, a nested block, or a line used up without a field.
struct PlanStep {
    enum class Kind : std::uint8_t { Field, Kept, Nested };
    Kind kind = Kind::Kept;
    bool firstBodyLine = false;
    bool valueType = false;  // int, dec, str
    bool isName = false;
    bool isId = false;
    bool noStartLine = false;  // nested blocks
    bool nestedLista = false;
    bool nameMissing = false;  // a field line without a name word: fails once its line is read
    std::int32_t lineNumber = 0;  // of the body line
    std::uint32_t def = 0;  // fields: their FieldDefs number
    // Fields of a line without a variable reference: the line as the tokenizer parses it,
    // held by the buffer's parses, for the syntax check of a data line without the tokenizer.
    const ParsedLine* parsed = nullptr;
    SharedText text, start, end;                             // nested blocks
    std::shared_ptr<const clsFileEmu::Store> nestedBody;     // null: cut it when it is met
};

// The steps of one pass over a block's body. A body without a var line is walked the same
// way for every element while the variables stay as they are, so it is walked once.
struct BlockPlan {
    std::vector<PlanStep> steps;
    bool usesVariables = false;  // a line holds a %reference%
    std::uint64_t varsVersion = 0;  // the variables' version it was made under
};

namespace {

// What the elements of one list share while it is read.
struct ListState {
    int limit = 32000;
    bool lista = false;
    bool readOne = false;
    SharedText elementName;  // of the unnamed elements
    BlockDefRef elementDef;  // the end marker, shared by the elements
    std::int16_t counter = 0;
    // Every pass of a body makes as many fields and nested blocks as the last.
    std::size_t fieldsPerElement = 0, nestedPerElement = 0;
};

// The number of the line a part of a list begins at, known once the part before it has
// counted the lines up to there: handed from that part to this one.
class LineHandoff {
public:
    // Nothing when the number is not to be known: the part before failed, or the part
    // waiting for it is no longer wanted. The first word holds.
    void Give(std::optional<std::int64_t> line)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (given_)
                return;
            line_ = line;
            given_ = true;
        }
        told_.notify_all();
    }
    std::optional<std::int64_t> Wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        told_.wait(lock, [this] { return given_; });
        return line_;
    }

private:
    std::mutex mutex_;
    std::condition_variable told_;
    bool given_ = false;
    std::optional<std::int64_t> line_;
};

// The rest of a long top-level list, read on a thread of its own from a line where an
// element is likely to begin, while the list's own reading goes on up to that line. Such a
// line is guessed from the bytes: the list's first nested block with a start marker comes
// after as many lines as its element has fields before it. The list's reading keeps the
// part only when it comes to that very line at the start of an element and the part read
// up to the list's end marker without a word to the user; otherwise it reads on itself, as
// it always did. Only lists whose lines set no variable and make no line without a field
// are read so: the tokenizer then reads each element the same way whatever came before it.
// A list read in several parts has them all started at once, each holding the one after
// it, which it keeps or drops as the list keeps or drops it.
class ListPart {
public:
    // Thrown inside a part that is no longer wanted.
    struct Stopped {};

    // What every part of a list reads with.
    struct OfList {
        std::string path;
        SharedText header, name, elementName;
        BlockDefRef def, elementDef;
        std::string endMarker;
        int limit = 32000;
        std::size_t fieldsPerElement = 0, nestedPerElement = 0;
        bool syntaxCheck = false;
        bool logging = false;
        std::string fileName;
        std::vector<std::string> varNames, varValues;
        std::function<std::time_t()> clock;
    };
    struct Setup {
        OfList list;
        std::uint64_t from = 0;     // a line start before the part, numbered fromLine
        std::int64_t fromLine = 1;
        // For a part after the first: where fromLine comes from, as the part before this
        // one counts its lines. This part counts its own stretch meanwhile.
        std::shared_ptr<LineHandoff> lineAtFrom;
        std::uint64_t at = 0;       // where the part begins
        std::shared_ptr<LineHandoff> lineAtStart;  // given by this part: the line at `at`
        std::unique_ptr<ListPart> next;            // the part after this one, if any
        clsFileEmu body;            // the list's lines, a copy of their own
    };

    explicit ListPart(Setup setup) : s_(std::move(setup)) { thread_ = std::thread([this] { run(); }); }
    ListPart(const ListPart&) = delete;
    ListPart& operator=(const ListPart&) = delete;
    ~ListPart()
    {
        stop_ = true;
        // A part that still waits for its start line waits no more.
        if (s_.lineAtFrom)
            s_.lineAtFrom->Give(std::nullopt);
        join();
    }

    std::uint64_t At() const { return s_.at; }
    const Setup& setup() const { return s_; }
    std::unique_ptr<ListPart> TakeNext() { return std::move(s_.next); }
    const std::atomic<bool>& stopFlag() const { return stop_; }
    // Waits for the part; true when it is there to keep.
    bool Finish()
    {
        join();
        return usable_;
    }

    // What the part read, once finished: its context, the block node holding its elements,
    // where its reader stopped, and the count its splash window showed last (-1: none).
    std::unique_ptr<AppContext> Ctx;
    NodePtr Block;
    std::uint64_t EndOffset = 0;
    std::int64_t EndLine = 0;
    long Shown = -1;

private:
    void run();
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    Setup s_;
    AwayUI ui_;
    std::atomic<bool> stop_{false};
    bool usable_ = false;
    std::thread thread_;
};

// The start of the first line from about `near` on, and before `until`, where an element of
// a list is likely to begin: `fieldsBefore` lines before a line that reads `marker`. 0 when
// there is none. Lines are taken as ended by LF here; a file with lines ended by a CR alone
// only makes the guess wrong, which the list's reading sees.
std::uint64_t likelyElementStart(const std::string& path, std::uint64_t near, std::uint64_t until,
                                 std::string_view marker, std::size_t fieldsBefore)
{
    static constexpr std::size_t kWindow = std::size_t(1) << 17;
    std::string reason;
    const int handle = platform::OpenForReading(path, reason);
    if (handle < 0)
        return 0;
    std::string window(kWindow, '\0');
    std::string cleaned;
    std::deque<std::uint64_t> recent;  // the starts of the lines before, up to fieldsBefore of them
    std::uint64_t found = 0;
    bool atLineStart = false;
    for (std::uint64_t at = near; !found && at < until;) {
        std::size_t got = 0;
        if (!platform::SeekTo(handle, at, reason))
            break;
        while (got < window.size()) {
            const long long n = platform::ReadSome(handle, window.data() + got, window.size() - got, reason);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        const std::string_view w(window.data(), got);
        std::size_t pos = 0;
        if (!atLineStart) {
            // A line begins behind every LF, alone or as part of CR LF.
            pos = w.find('\n');
            if (pos == std::string_view::npos) {
                at += got;
                if (got < window.size())
                    break;
                continue;
            }
            ++pos;
            atLineStart = true;
        }
        const std::size_t first = pos;
        for (;;) {
            const std::size_t lf = w.find('\n', pos);
            if (lf == std::string_view::npos)
                break;  // read again whole with the next window
            std::string_view line = w.substr(pos, lf - pos);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            const std::uint64_t start = at + pos;
            if (recent.size() == fieldsBefore && CleanLineView(line, cleaned) == marker) {
                found = fieldsBefore == 0 ? start : recent.front();
                break;
            }
            recent.push_back(start);
            if (recent.size() > fieldsBefore)
                recent.pop_front();
            pos = lf + 1;
        }
        // A line longer than the window, or the file's end.
        if (pos == first || got < window.size())
            break;
        at += pos;
    }
    platform::CloseFile(handle, reason);
    return found;
}

// What the blocks read from one file (or one part of it) share: the definition records of
// the nested block nodes and elements read so far, to share with the next read through the
// same definitions, and the long values met so far.
struct FileReading {
    std::vector<BlockDefRef> Defs;
    TextPool Texts;
};

// ReadStructure with what the blocks of this file read so far share; `nested`: the step of
// the definition line that reads a nested block, whose markers the node takes.
NodePtr readStructure(AppContext& ctx, const SharedText& header, int depth, clsFileEmu& body,
                      const std::string& lastLine, FileReading& file, const PlanStep* nested);

class BlockReader {
public:
    BlockReader(AppContext& ctx, int depth, FileReading& file) : ctx_(ctx), depth_(depth), file_(file) {}

    NodePtr read(const SharedText& header, clsFileEmu& body, const std::string& lastLine, const PlanStep* nested);
    // Reads a part of a top-level list on a part's own thread.
    NodePtr readPart(ListPart& part);
    // The count the splash window showed last while reading a top-level list; -1: none.
    long Shown() const { return shown_; }
    // The tokenizer as a walk that parses every step's line would have left it: a check
    // against a plan's parse leaves that step's line to be parsed when it is next asked for.
    void parsePending();

private:
    // Reads the elements of block B through its body up to the list's end.
    NodePtr readElements(NodePtr B, clsFileEmu& body, ListState& list);
    // Starts reading the rest of a long top-level list away, where it is worth it. Not
    // inlined, nor keepPart: a definition nested a thousand deep takes a frame of the reader
    // per level, and these need a large one only at the top.
    [[gnu::noinline]] void startPart(const clsStructure& B, const clsFileEmu& body, const ListState& list, const BlockPlan* plan);
    // Takes the elements a part read into B, as if this reading had read them; false when
    // the part holds what this reading would not have read so (the list's limit reached on
    // the way), and nothing was taken.
    [[gnu::noinline]] bool keepPart(clsStructure& B, ListPart& part, const ListState& list);
    // The step of the body line the parser holds (read at lineNumber).
    PlanStep stepOfParsedLine(bool firstBodyLine, std::int32_t lineNumber) const;
    // The body's plan, made on first use; null for a body that must be walked per element.
    std::shared_ptr<const BlockPlan> planOf(clsFileEmu& body);
    // Reads what step S makes into element E; false when the list ends there. fromPlan:
    // the parser does not hold S's line.
    bool runStep(const PlanStep& S, bool fromPlan, clsStructure& E, clsFileEmu& body, std::string& order,
                 bool& named);
    // Reads the next data line into lastData_ (cleaned); false when it begins with the end
    // marker while the first body line is served (the list ends there). A syntax check
    // checks it against `step`'s definition line when given, else against the line the
    // tokenizer holds.
    bool takeDataLine(bool firstBodyLine, const PlanStep* step = nullptr, const clsFileEmu* body = nullptr);
    // Passes over the next data line, keeping it with block B.
    void skipDataLine(clsStructure& B);
    // Keeps the data line just read (raw) with element E, for a body line that makes no field.
    void keepDataLine(clsStructure& E, std::string& order);
    std::uint32_t lineRead() const { return static_cast<std::uint32_t>(ctx_.Reader->LineNumber() - 1); }
    // Whether the data file holds more of the list after its limit: a next line that is
    // not the list's end marker. Takes no line.
    bool listGoesOn();
    void check();
    // The record equal to def made before in this file, or a new one (kept for the next).
    BlockDefRef sharedDef(BlockDef def)
    {
        // The one asked for last comes first: the blocks of an element take their records in
        // turn, so the search is short.
        for (std::size_t k = 0; k < file_.Defs.size(); ++k)
            if (*file_.Defs[k] == def) {
                std::rotate(file_.Defs.begin(), file_.Defs.begin() + static_cast<std::ptrdiff_t>(k),
                            file_.Defs.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                return file_.Defs.front();
            }
        BlockDefRef made;
        made.Edit() = std::move(def);
        // A definition file holds few nested definitions; a list of them all is short.
        if (file_.Defs.size() < 64)
            file_.Defs.push_back(made);
        return made;
    }

    // The copy of the definition's lines a block node keeps, shared with the other block
    // nodes read through the same lines from the same place.
    static std::shared_ptr<clsFileEmu> scriptOf(const clsFileEmu& body)
    {
        const auto& store = body.SharedStore();
        if (auto shared = store->script.lock();
            shared && shared->AktLine() == body.AktLine() && shared->AtEndOfStream() == body.AtEndOfStream())
            return shared;
        auto script = std::make_shared<clsFileEmu>(body);
        store->script = script;
        return script;
    }
    static SharedText elementNameOf(const clsFileEmu& body, const SharedText& blockName)
    {
        const auto& store = body.SharedStore();
        if (store->elementName.empty() || store->elementNameOf != blockName) {
            store->elementNameOf = blockName;
            store->elementName = blockName + msg::EntrySuffix;
        }
        return store->elementName;
    }

    // The raw line as read, a view of the data file's bytes: copied only where it is kept.
    static std::string_view& raw()
    {
        static thread_local std::string_view line;
        return line;
    }

    AppContext& ctx_;
    int depth_;
    std::string_view lastData_;  // of the raw line, or of cleaned_
    FileReading& file_;
    std::string cleaned_;
    std::string lastLine_;  // the line a nested block is read after
    std::string usualOrder_;  // the order of the last planned element that needed no keeping
    std::string endMarker_;
    clsStructure* block_ = nullptr;
    const clsFileEmu* pendingBody_ = nullptr;
    std::int32_t pendingLine_ = 0;
    long shown_ = -1;
    // A part of the list read away, and for a part itself: the flag that tells it to stop.
    std::unique_ptr<ListPart> part_;
    const std::atomic<bool>* stop_ = nullptr;
    bool isPart_ = false;
    static constexpr int kMostParts = 4;
};

void BlockReader::parsePending()
{
    if (!pendingBody_)
        return;
    const clsFileEmu* body = pendingBody_;
    pendingBody_ = nullptr;
    ctx_.Parser.ParseBufferLine(*body, pendingLine_);
}

PlanStep BlockReader::stepOfParsedLine(bool firstBodyLine, std::int32_t lineNumber) const
{
    const modParser& p = ctx_.Parser;
    const ParsedLine& def = p.Current();
    const std::string_view cmd = p.CommandLower();
    PlanStep S;
    S.firstBodyLine = firstBodyLine;
    S.lineNumber = lineNumber;
    if (cmd == "begin_struct"sv) {
        S.kind = PlanStep::Kind::Nested;
        S.text = p.LineTextShared();
        S.start = def.Start;
        S.end = def.End;
        S.nestedLista = ContainsNoCase(def.Special.str(), "lista");
        S.noStartLine = ContainsNoCase(def.Special.str(), "no_start_line");
        return S;
    }
    S.valueType = cmd == "int"sv || cmd == "dec"sv || cmd == "str"sv;
    if (!S.valueType && cmd != "mch"sv && cmd != "par"sv)
        return S;  // Kept: used up, and given back by a save
    S.kind = PlanStep::Kind::Field;
    FieldDef F;
    F.Specials = def.Special;  // empty when the line has none
    F.Typ = typeText(cmd);
    if (def.Words.empty())
        S.nameMissing = true;
    else
        F.Name = def.Words.front();
    if (S.valueType) {
        S.isName = F.IsName = def.IsNameWord;
        S.isId = F.IsId = def.IsIdWord;
    } else {
        F.EntryCommand = p.LineTextShared();
        if (cmd == "par"sv)
            F.ParFor = def.For;
    }
    S.def = FieldDefs::Intern(F);
    return S;
}

std::shared_ptr<const BlockPlan> BlockReader::planOf(clsFileEmu& body)
{
    const auto& store = body.SharedStore();
    modParser& p = ctx_.Parser;
    if (store->plan && (!store->plan->usesVariables || store->plan->varsVersion == p.VarsVersion()))
        return store->plan;
    if (store->planTried && !store->plan)
        return nullptr;
    store->planTried = true;
    store->plan = nullptr;
    bool usesVariables = false;
    for (std::size_t i = 0; i < store->size(); ++i) {
        const std::string& line = store->line(i);
        if (BeginsWithVar(line))
            return nullptr;
        usesVariables = usesVariables || line.find('%') != std::string::npos;
    }
    auto plan = std::make_shared<BlockPlan>();
    plan->usesVariables = usesVariables;
    // Taken first: should the clock move on during the walk, the plan is made again.
    plan->varsVersion = usesVariables ? p.VarsVersion() : 0;
    // The walk only plans: the tokenizer is left on the line it held, as the reading of the
    // elements, which parses their lines when asked for them, would leave it. A block with
    // no element then leaves it on its header, whether its plan was made now or before.
    struct Keeping {
        modParser& p;
        modParser::SavedLine saved;
        ~Keeping() { p.RestoreLine(std::move(saved)); }
    } keeping{p, p.SaveLine()};
    try {
        body.SetAktLine(1);
        while (!body.AtEndOfStream()) {
            const bool firstBodyLine = body.AktLine() == 1;
            const std::int32_t lineNumber = body.AktLine();
            p.ParseBufferLine(body, lineNumber);
            body.ReadLine();
            PlanStep S = stepOfParsedLine(firstBodyLine, lineNumber);
            if (S.kind == PlanStep::Kind::Field && store->line(static_cast<std::size_t>(lineNumber - 1)).find('%') ==
                                                       std::string::npos)
                S.parsed = &p.Current();
            if (S.kind == PlanStep::Kind::Nested)
                S.nestedBody = CutBlock(p, body, lineNumber).SharedStore();
            plan->steps.push_back(std::move(S));
        }
    } catch (const VbError&) {
        return nullptr;  // walked per element, which meets the fault where it always did
    }
    store->plan = plan;
    return store->plan;
}

bool BlockReader::runStep(const PlanStep& S, bool fromPlan, clsStructure& E, clsFileEmu& body, std::string& order,
                          bool& named)
{
    modParser& p = ctx_.Parser;
    // The check of a data line asks for its definition line: a field's comes with its
    // step, every other line's from the tokenizer.
    const bool checkByStep = fromPlan && ctx_.SyntaxCheckMode && S.parsed;
    if (fromPlan && ctx_.SyntaxCheckMode && !checkByStep) {
        parsePending();
        p.ParseBufferLine(body, S.lineNumber);
    }
    if (S.kind == PlanStep::Kind::Nested) {
        std::uint32_t startLine = 0;
        if (!S.noStartLine) {
            if (!takeDataLine(S.firstBodyLine))
                return false;
            startLine = lineRead();
            // A start line that is neither a start marker nor a count is written
            // back as it was read.
            if (S.start.empty() && !S.nestedLista)
                keepDataLine(E, order);
        }
        clsFileEmu nestedBody;
        if (S.nestedBody)
            nestedBody.Adopt(S.nestedBody);
        else
            nestedBody = CutBlock(p, body, S.lineNumber);
        ctx_.CurrentBlockName = block_->Name;
        lastLine_.assign(lastData_);
        NodePtr N = readStructure(ctx_, S.text, depth_ + 1, nestedBody, lastLine_, file_, &S);
        lastData_ = lastLine_;  // the nested block's reading has moved the reader's window on
        if (!N) {
            N = std::make_unique<clsStructure>();
            N->SetBlockStartStr(S.start);
            N->SetBlockEndStr(S.end);
        }
        N->Lines().NotDeleteable = true;
        N->Lines().StartLine = BlockPart::LineOf(startLine);
        E.SubStructs.Add(std::move(N));
        order += 'N';
        if (depth_ == 0) {
            shown_ = static_cast<long>(block_->SubStructs.Count());
            ctx_.Splash.lblCounter = std::to_string(block_->SubStructs.Count());
            ctx_.SplashRepaint();
        }
        return true;
    }

    if (!takeDataLine(S.firstBodyLine, checkByStep ? &S : nullptr, &body))
        return false;
    if (S.kind == PlanStep::Kind::Kept) {
        keepDataLine(E, order);  // used up, and given back by a save
        return true;
    }
    if (S.nameMissing)
        throw VbError::SubscriptOutOfRange();
    order += 'F';

    clsStructureEntry F;
    F.Def = S.def;
    F.Value = file_.Texts.Value(StripCommentView(lastData_));
    F.SourceLine = lineRead();
    if (S.isName) {
        E.Name = F.Value;
        named = true;
    }
    // An id field's value is the element's id from here on: id() reads it from the fields.
    E.Entries.Add(std::move(F));
    return true;
}

bool BlockReader::listGoesOn()
{
    std::string next;
    if (!ctx_.Reader || !ctx_.Reader->PeekLine(next))
        return false;
    const std::string cleaned = CleanLine(next);
    return endMarker_.empty() || cleaned.compare(0, endMarker_.size(), endMarker_) != 0;
}

void BlockReader::skipDataLine(clsStructure& B)
{
    std::string_view& rawLine = raw();
    if (!ctx_.Reader || !ctx_.Reader->ReadLineView(rawLine))
        throw DataFileExhausted{};
    KeptLines& kept = B.Keep();
    kept.HasSkipped = true;
    kept.Skipped = rawLine;
    kept.SkippedLine = lineRead();
}

void BlockReader::keepDataLine(clsStructure& E, std::string& order)
{
    KeptLines& kept = E.Keep();
    kept.Lines.emplace_back(raw());
    kept.LineNumbers.push_back(lineRead());
    order += 'K';
}

bool BlockReader::takeDataLine(bool firstBodyLine, const PlanStep* step, const clsFileEmu* body)
{
    std::string_view& rawLine = raw();
    if (!ctx_.Reader || !ctx_.Reader->ReadLineView(rawLine))
        throw DataFileExhausted{};
    lastData_ = CleanLineView(rawLine, cleaned_);
    if (firstBodyLine && !endMarker_.empty() && lastData_.compare(0, endMarker_.size(), endMarker_) == 0) {
        block_->Lines().EndLine = BlockPart::LineOf(lineRead());
        return false;
    }
    if (step) {
        // Parsed when asked for next, or now for the report of a fault.
        pendingBody_ = body;
        pendingLine_ = step->lineNumber;
        if (*SyntaxFaultOf(*step->parsed, step->parsed->CommandLower, lastData_) == '\0')
            return true;
        parsePending();
    }
    if (ctx_.SyntaxCheckMode)
        ReportSyntaxError(ctx_, lastData_, static_cast<long long>(ctx_.Reader->LineNumber() - 1));
    return true;
}

NodePtr BlockReader::read(const SharedText& header, clsFileEmu& body, const std::string& lastLine,
                          const PlanStep* nested)
{
    modParser& p = ctx_.Parser;
    auto B = std::make_unique<clsStructure>();
    block_ = B.get();
    BlockDef def;
    def.ScriptBlock = scriptOf(body);
    def.BlockCommand = header;
    p.ParseLine(header.str());

    if (ctx_.LoadLog.is_open())
        ctx_.LoadLog.BlockRead(ctx_.Reader ? ctx_.Reader->LineNumber() - 1 : 0, header);

    if (p.Current().HasSpecial)
        def.Specials = p.Current().Special;
    if (nested) {
        def.BlockStartStr = nested->start;
        def.BlockEndStr = nested->end;
    }
    B->ShareDef(sharedDef(std::move(def)));
    if (depth_ > kMaxBlockDepth)
        throw VbError::OutOfStackSpace();
    if (ContainsNoCase(B->Specials().str(), "skip_line"))
        skipDataLine(*B);

    int limit = 32000;
    const bool lista = ContainsNoCase(B->Specials().str(), "lista");
    if (lista)
        limit = listaCount(lastLine);

    const SharedText endMarker = p.Current().End;
    endMarker_ = endMarker.str();
    B->Name = p.WordShared(1);
    const SharedText elementName = elementNameOf(body, B->Name.Shared());  // shared by the unnamed elements
    BlockDefRef elementDef;  // the end marker, shared by the elements
    if (!endMarker.empty()) {
        BlockDef ofElements;
        ofElements.BlockEndStr = endMarker;
        elementDef = sharedDef(std::move(ofElements));
    }
    ListState list;
    list.limit = limit;
    list.lista = lista;
    list.readOne = B->Specials().find("read_one") != std::string::npos;
    list.elementName = elementName;
    list.elementDef = std::move(elementDef);
    return readElements(std::move(B), body, list);
}

NodePtr BlockReader::readElements(NodePtr B, clsFileEmu& body, ListState& list)
{
    modParser& p = ctx_.Parser;
    std::string order;                 // of the element in progress, as KeptLines::Order
    std::shared_ptr<const BlockPlan> plan = planOf(body);
    // A part read away that the list does not take is stopped when the list's reading ends.
    struct Dropping {
        std::unique_ptr<ListPart>& part;
        ~Dropping() { part.reset(); }
    } dropping{part_};
    if (depth_ == 0)
        startPart(*B, body, list, plan.get());
    for (;;) {
        if (stop_ && stop_->load(std::memory_order_relaxed))
            throw ListPart::Stopped{};
        if (part_ && ctx_.Reader->Offset() >= part_->At()) {
            // The part is kept when this reading has come to its line at an element's start.
            std::unique_ptr<ListPart> part = std::move(part_);
            if (ctx_.Reader->Offset() == part->At() && part->Finish() && keepPart(*B, *part, list))
                return B;
        }
        if (list.counter == list.limit) {
            B->Lines().StoppedAtLimit = !list.lista && listGoesOn();
            B->Lines().EndNotRead = !endMarker_.empty();
            return B;
        }
        if (list.counter == INT16_MAX)
            throw VbError::Overflow();
        ++list.counter;

        auto E = std::make_unique<clsStructure>();
        E->ShareDef(list.elementDef);
        E->Entries.Reserve(list.fieldsPerElement);
        E->SubStructs.Reserve(list.nestedPerElement);
        bool named = false;
        order.clear();
        const std::int64_t linesBefore = ctx_.Reader ? ctx_.Reader->LineNumber() : 0;

        if (plan && plan->usesVariables && plan->varsVersion != p.VarsVersion()) {
            plan = planOf(body);
            usualOrder_.clear();
        }
        if (plan) {
            for (const PlanStep& S : plan->steps)
                if (!runStep(S, true, *E, body, order, named))
                    return B;
        } else {
            body.SetAktLine(1);
            while (!body.AtEndOfStream()) {
                const bool firstBodyLine = body.AktLine() == 1;
                const std::int32_t lineNumber = body.AktLine();
                p.ParseBufferLine(body, lineNumber);
                body.ReadLine();
                if (!runStep(stepOfParsedLine(firstBodyLine, lineNumber), false, *E, body, order, named))
                    return B;
            }
        }

        if ((ctx_.Reader ? ctx_.Reader->LineNumber() : 0) == linesBefore && ++ctx_.EmptyElements > kMaxEmptyElements)
            throw VbError::OutOfMemory();
        if (!named)
            E->Name = list.elementName;
        list.fieldsPerElement = E->Entries.Count();
        list.nestedPerElement = E->SubStructs.Count();
        // Every element read through a plan meets its steps in the same order: once that
        // order needed no keeping, it needs none for the next element either.
        if (!plan || order != usualOrder_) {
            KeepReadOrder(*E, order);
            if (plan && !E->Kept())
                usualOrder_ = order;
        }
        B->SubStructs.Add(std::move(E));
        if (list.readOne) {
            B->Lines().EndNotRead = !endMarker_.empty();
            return B;
        }
    }
}

void BlockReader::startPart(const clsStructure& B, const clsFileEmu& body, const ListState& list,
                            const BlockPlan* plan)
{
    const DataFileReader* reader = ctx_.Reader;
    if (!reader || reader->Path().empty() || ctx_.KeepLayout || !plan || list.lista || list.readOne ||
        endMarker_.empty())
        return;
    // The line a part begins at is guessed from the first nested block with a start marker;
    // every line before it in the element must be a field's.
    std::size_t fieldsBefore = 0;
    const PlanStep* marked = nullptr;
    for (const PlanStep& S : plan->steps) {
        if (S.kind == PlanStep::Kind::Kept)
            return;
        if (!marked && S.kind == PlanStep::Kind::Nested) {
            if (S.noStartLine || S.start.empty())
                return;
            marked = &S;
        }
        if (!marked)
            ++fieldsBefore;
    }
    if (!marked)
        return;
    if (isPart_ || ctx_.ReadInPartsFrom == 0 || std::thread::hardware_concurrency() < 2)
        return;
    const std::uint64_t from = reader->Offset();
    const platform::FileStamp stamp = platform::StatFile(reader->Path());
    if (!stamp.Exists || static_cast<std::uint64_t>(stamp.Size) <= from)
        return;
    const auto size = static_cast<std::uint64_t>(stamp.Size);
    const int parts = static_cast<int>(std::min<std::uint64_t>(kMostParts, (size - from) / ctx_.ReadInPartsFrom));
    // Each part is looked for from its share of what is left after the one before on, no
    // further than half way to the end.
    std::vector<std::uint64_t> starts;
    for (std::uint64_t after = from; parts - static_cast<int>(starts.size()) >= 2;) {
        const std::uint64_t near = after + (size - after) / static_cast<std::uint64_t>(parts - starts.size());
        const std::uint64_t at =
            likelyElementStart(reader->Path(), near, near + (size - near) / 2, marked->start.str(), fieldsBefore);
        if (at <= after)
            break;
        starts.push_back(at);
        after = at;
    }
    if (starts.empty())
        return;

    std::vector<std::string> lines;
    const auto& store = *body.SharedStore();
    lines.reserve(store.size());
    for (std::size_t i = 0; i < store.size(); ++i)
        lines.push_back(store.line(i));
    ListPart::OfList ofList;
    ofList.path = reader->Path();
    ofList.header = B.BlockCommand();
    ofList.name = B.Name.Shared();
    ofList.elementName = list.elementName;
    ofList.def = B.Def();
    ofList.elementDef = list.elementDef;
    ofList.endMarker = endMarker_;
    ofList.limit = list.limit;
    ofList.fieldsPerElement = list.fieldsPerElement;
    ofList.nestedPerElement = list.nestedPerElement;
    ofList.syntaxCheck = ctx_.SyntaxCheckMode;
    ofList.logging = ctx_.LoadLog.is_open();
    ofList.fileName = ctx_.CurrentFileName;
    ofList.varNames = ctx_.Parser.VarNames();
    ofList.varValues = ctx_.Parser.VarValues();
    ofList.clock = ctx_.Parser.Clock;

    // The parts are started together, the last first: each holds the one after it. A part
    // counts the lines of the stretch before it while the part before it counts its own.
    std::vector<std::shared_ptr<LineHandoff>> lineAt(starts.size());
    for (auto& handoff : lineAt)
        handoff = std::make_shared<LineHandoff>();
    std::unique_ptr<ListPart> next;
    try {
        for (std::size_t k = starts.size(); k-- > 0;) {
            ListPart::Setup setup;
            setup.list = ofList;
            if (k == 0) {
                setup.from = from;
                setup.fromLine = reader->LineNumber();
            } else {
                setup.from = starts[k - 1];
                setup.lineAtFrom = lineAt[k - 1];
            }
            setup.at = starts[k];
            setup.lineAtStart = lineAt[k];
            setup.next = std::move(next);
            // A tokenizer keeps caches in the lines it reads through: each part reads a copy
            // of its own.
            setup.body.Adopt(clsFileEmu::MakeStore(std::vector<std::string>(lines), store.cleaned));
            next = std::make_unique<ListPart>(std::move(setup));
        }
    } catch (const std::system_error&) {
        return;  // no thread to be had: this reading reads it all; the parts made are stopped
    }
    part_ = std::move(next);
    // The bytes the parts read are hashed meanwhile, for the record of the file.
    ctx_.Reader->HashAhead();
}

bool BlockReader::keepPart(clsStructure& B, ListPart& part, const ListState& list)
{
    AppContext& away = *part.Ctx;
    clsStructure& rest = *part.Block;
    // Every element counts towards the list's limit; reading on would have stopped there.
    // The part's tokenizer put its own lines' variables in: no more than this reading may
    // still add, as it would have put in no more of them.
    if (list.counter + static_cast<long long>(rest.SubStructs.Count()) >= list.limit ||
        ctx_.EmptyElements + away.EmptyElements > kMaxEmptyElements ||
        modParser::kMaxVarGrowthPerRead - away.Parser.VarGrowthLeft() > ctx_.Parser.VarGrowthLeft())
        return false;
    if (!ctx_.Reader->JumpTo(part.EndOffset, part.EndLine))
        throw DataFileExhausted{};
    const std::size_t before = B.SubStructs.Count();
    B.SubStructs.Reserve(before + rest.SubStructs.Count());
    for (NodePtr& E : rest.SubStructs)
        B.SubStructs.Add(std::move(E));
    rest.SubStructs.Clear();
    B.Lines().EndLine = rest.EndLine();
    if (ctx_.LoadLog.is_open())
        away.LoadLog.WriteInto(ctx_.LoadLog);
    // The part's tokenizer read the list's last lines.
    pendingBody_ = nullptr;
    ctx_.Parser.TakeLineFrom(away.Parser);
    ctx_.EmptyElements += away.EmptyElements;
    if (away.CurrentBlockName != kNotNamed)
        ctx_.CurrentBlockName = away.CurrentBlockName;
    if (part.Shown >= 0) {
        shown_ = static_cast<long>(before) + part.Shown;
        ctx_.Splash.lblCounter = std::to_string(shown_);
        ctx_.SplashRepaint();
    }
    ctx_.ListPartsKept += 1 + away.ListPartsKept;
    return true;
}

NodePtr BlockReader::readPart(ListPart& part)
{
    const ListPart::OfList& s = part.setup().list;
    stop_ = &part.stopFlag();
    isPart_ = true;
    part_ = part.TakeNext();
    // As the list's own reading began: its header is the line the tokenizer read last.
    ctx_.Parser.ParseLine(s.header.str());
    auto B = std::make_unique<clsStructure>();
    block_ = B.get();
    B->ShareDef(s.def);
    B->Name = s.name;
    endMarker_ = s.endMarker;
    ListState list;
    list.limit = s.limit;
    list.elementName = s.elementName;
    list.elementDef = s.elementDef;
    list.fieldsPerElement = s.fieldsPerElement;
    list.nestedPerElement = s.nestedPerElement;
    clsFileEmu body = part.setup().body;
    return readElements(std::move(B), body, list);
}

void ListPart::run()
{
    try {
        Ctx = std::make_unique<AppContext>(ui_);
        AppContext& a = *Ctx;
        a.SyntaxCheckMode = s_.list.syntaxCheck;
        a.Parser.Clock = s_.list.clock;
        a.Parser.RestoreVars(s_.list.varNames, s_.list.varValues);
        a.Parser.ResetVarGrowth();
        a.CurrentFileName = s_.list.fileName;
        a.CurrentBlockName = kNotNamed;
        if (s_.list.logging)
            a.LoadLog.OpenInMemory();
        DataFileReader reader;
        // A part after the first counts its lines from 0 and numbers them once the part
        // before it has told where they begin.
        bool counted =
            reader.OpenAt(s_.list.path, s_.from, s_.lineAtFrom ? 0 : s_.fromLine) && reader.CountLinesTo(s_.at);
        if (counted && s_.lineAtFrom) {
            const std::optional<std::int64_t> fromLine = s_.lineAtFrom->Wait();
            counted = fromLine.has_value();
            if (counted)
                reader.RenumberBy(*fromLine);
        }
        if (s_.lineAtStart)
            s_.lineAtStart->Give(counted ? std::optional<std::int64_t>(reader.LineNumber()) : std::nullopt);
        if (counted) {
            struct Pointing {
                AppContext& ctx;
                ~Pointing() { ctx.Reader = nullptr; }
            } pointing{a};
            a.Reader = &reader;
            FileReading file;
            BlockReader r(a, 0, file);
            Block = r.readPart(*this);
            r.parsePending();
            Shown = r.Shown();
            EndOffset = reader.Offset();
            EndLine = reader.LineNumber();
            // Only a list that ended at its end marker, read without a failure.
            usable_ = Block && a.ReadFailures == 0 && !Block->EndNotRead() && !Block->StoppedAtLimit() &&
                      !reader.Failed();
        }
    } catch (...) {
        usable_ = false;
    }
    if (!usable_) {
        Block.reset();
        Ctx.reset();
    }
    SmallBlocks::LeaveThread();
    platform::GiveBackFreedMemory();
}

NodePtr readStructure(AppContext& ctx, const SharedText& header, int depth, clsFileEmu& body,
                      const std::string& lastLine, FileReading& file, const PlanStep* nested)
{
    // Each call handles the failures of its own steps: it shows them and yields no node.
    if (depth == 0) {
        ctx.EmptyElements = 0;
        ctx.Parser.ResetVarGrowth();
    }
    BlockReader reader(ctx, depth, file);
    try {
        NodePtr node = reader.read(header, body, lastLine, nested);
        reader.parsePending();
        return node;
    } catch (const DataFileExhausted&) {
        reader.parsePending();
        ++ctx.ReadFailures;
        ctx.MsgBox(msg::ReadPastEnd);
    } catch (const VbError& e) {
        reader.parsePending();
        ++ctx.ReadFailures;
        ctx.MsgBox(msg::ErrorPrefix + std::to_string(e.Number) + msg::CrLf + e.Description);
    }
    return nullptr;
}

} // namespace

NodePtr ReadStructure(AppContext& ctx, const SharedText& header, int depth, clsFileEmu& body,
                      const std::string& lastLine)
{
    FileReading file;
    return readStructure(ctx, header, depth, body, lastLine, file, nullptr);
}

} // namespace quelmar
