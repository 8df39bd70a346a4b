// Clicks on links, after a load of fuzzed files: the input's third part is a list of URLs,
// one a line, each handed to the navigation dispatcher as the view would, with a user who
// says yes to every question, types a value taken from the input into the value editor and
// picks a row in the entry picker. After every click the page on show must still hold only
// the program's own tags and targets.
#include <algorithm>
#include <cstdio>

#include "editing/entry_picker.h"
#include "fuzz_support.h"
#include "page_check.h"
#include "view/navigation.h"
#include "view/page.h"
#include "workbench/references.h"
#include "workbench/reverse_links.h"

using namespace quelmar;

namespace {

class ClickingUI : public fuzz::QuietUI {
public:
    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override
    {
        fuzz::QuietUI::MsgBox(text, buttons, icon, title);
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::OK;
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override
    {
        return {false, Typed};
    }
    void ShowEntryPicker(frmSelectEntry& picker) override
    {
        if (picker.Rows.size() > 0) {
            picker.ListIndex = static_cast<int>(Typed.size() % picker.Rows.size());
            picker.cmdOK();
        } else {
            picker.cmdCancel();
        }
    }
    std::string Typed;
};

constexpr std::string_view kUrls = "\n@@urls@@\n";

std::string refsText(const std::vector<FieldRef>& refs)
{
    std::string text;
    for (const FieldRef& r : refs)
        text += r.FileName + "|" + std::to_string(r.Element) + "|" + r.EditTarget() + "\n";
    return text;
}

// The kept reverse link index answers as one built from the tree as it is now (the first
// elements of every file).
void checkReferences(AppContext& ctx, const std::string& url)
{
    ReverseLinkIndex fresh;
    for (int f = 1; f <= static_cast<int>(ctx.Files.Count()); ++f) {
        const int elements = static_cast<int>(std::min<std::size_t>(ctx.Files.Item(f)->SubStructs.Count(), 32));
        for (int e = 1; e <= elements; ++e) {
            if (refsText(ReferencesTo(ctx, f, e)) != refsText(fresh.LinksTo(ctx, f, e))) {
                std::fprintf(stderr, "references of %d-%d after %s differ from a fresh index\n", f, e, url.c_str());
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    const std::size_t at = all.find(kUrls);
    const std::string_view files = all.substr(0, at);
    const std::string_view urls = at == std::string_view::npos ? std::string_view() : all.substr(at + kUrls.size());
    const auto input = fuzz::SplitInput(reinterpret_cast<const std::uint8_t*>(files.data()), files.size());
    fuzz::DataSetFolder::Get().Write(input.Definition, input.Data);

    ClickingUI ui;
    AppContext ctx(ui);
    fuzz::Prepare(ctx, false);
    fuzz::Load(ctx);
    if (ctx.Files.Count() > 0) {
        ShowFile(ctx, ctx.Files[0]->Name.str());
        SelectListRow(ctx, ctx.List1.ListCount() > 0 ? 0 : -1);
    }

    // Every click builds the page again, and a page may list 32000 elements: past a few
    // megabytes of pages a run only repeats itself, slowly.
    constexpr std::size_t kPageBytes = 8 << 20;
    if (ctx.Files.Count() > 0)
        ReferencesTo(ctx, 1, 1);  // built now, the index must follow every click
    std::size_t built = 0;
    std::size_t from = 0;
    for (int clicks = 0; from <= urls.size() && clicks < 64 && built < kPageBytes; ++clicks) {
        std::size_t stop = urls.find('\n', from);
        if (stop == std::string_view::npos)
            stop = urls.size();
        const std::string url(urls.substr(from, stop - from));
        from = stop + 1;
        ui.Typed = url.substr(0, url.find(' '));
        bool cancel = false;
        BeforeNavigate2(ctx, url, cancel);
        // The whole page and the view's (nested tables cut at the row limit).
        for (auto build : {BuildEntryPage, BuildViewPage}) {
            if (auto page = build(ctx)) {
                built += 2 * page->size();  // the dispatcher built it once already
                const std::string fault = fuzz::CheckPage(*page);
                if (!fault.empty()) {
                    std::fprintf(stderr, "page check after %s: %s\n", url.c_str(), fault.c_str());
                    std::abort();
                }
            }
        }
        checkReferences(ctx, url);
        if (stop == urls.size())
            break;
    }
    return 0;
}
