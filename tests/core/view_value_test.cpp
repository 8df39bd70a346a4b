/*
 * Checks how a field's value becomes HTML, from the meaning of a key up to a whole table, and how
 * a path of numbers finds its node. The trees are built in memory by small helpers, so no data
 * files are read. ResolveParameter finds the meaning of a field, FormatValue prints it or, when it
 * starts with link:, shows what ResolveLink gives, and GetTable puts such cells into rows with
 * edit, add and delete links. Links are answered from an index over the catalogue, so one test
 * changes the catalogue between lookups to show that no old answer comes back.
 */
#include <gtest/gtest.h>

#include "app/context.h"
#include "messages.h"
#include "scripted_ui.h"
#include "text/vb_error.h"
#include "view/entry_table.h"
#include "view/value_display.h"

using namespace quelmar;

namespace {

// Type, definition line and par key are set separately and not derived from each other, so a case
// must give a matching set itself. A par field needs both the line with for= and the parFor
// argument.
clsStructureEntry field(const std::string& name, const std::string& typ, const std::string& value,
                        const std::string& line = std::string(), const std::string& parFor = std::string())
{
    clsStructureEntry e;
    e.SetName(name);
    e.SetTyp(typ);
    e.Value = value;
    e.SetEntryCommand(line);
    e.SetParFor(parFor);
    return e;
}

// The id is stored twice, on the node and in a field marked as id, as is a name that isn't empty.
// With an empty name there is no name field at all, which is how the link text "7 " with its
// trailing space comes about.
NodePtr element(const std::string& id, const std::string& name)
{
    auto n = std::make_unique<clsStructure>();
    n->SetId(id);
    n->Name = name;
    clsStructureEntry idField = field("id", "int", id);
    idField.SetIsId(true);
    n->Entries.Add(idField);
    if (!name.empty()) {
        clsStructureEntry nameField = field("name", "str", name);
        nameField.SetIsName(true);
        n->Entries.Add(nameField);
    }
    return n;
}

// Takes the elements over from the caller; their order in the vector gives the positions, counted
// from 1, that links show.
NodePtr file(const std::string& name, std::vector<NodePtr> elements)
{
    auto f = std::make_unique<clsStructure>();
    f->Name = name;
    for (auto& e : elements)
        f->SubStructs.Add(std::move(e));
    return f;
}

// UI must stand before Ctx, since members are initialised in the order of their declaration and
// Ctx is built from UI. Expected links in the tests below depend on the order in the constructor:
// Wood is 1-1, the first element with id 2 is 1-2 and the one without a name is 1-4.
struct Catalogue {
    test::ScriptedUI UI;
    AppContext Ctx{UI};
    Catalogue()
    {
        std::vector<NodePtr> kinds;
        kinds.push_back(element("1", "Wood"));
        kinds.push_back(element("2", "St<e>el"));
        kinds.push_back(element("2", "Second two"));
        kinds.push_back(element("7", ""));
        kinds.push_back(element("-1x", "N"));
        // Links name this file as kinds, without the ending and in other letter cases, so the
        // mixed case here tests the comparison.
        Ctx.Files.Add(file("Kinds.DAT", std::move(kinds)));
        std::vector<NodePtr> more;
        more.push_back(element("-1", "Nobody"));
        Ctx.Files.Add(file("minus.dat", std::move(more)));
        Ctx.Files.Add(file("kinds.dat", {}));  // a later file of the same name is never linked to
    }
};

TEST(ResolveLink, FindsTheFirstFileInAnyCaseAndTheFirstElementOfTheExactId)
{
    struct Case {
        std::string File, Id, Html;
    };
    // Ids are compared as text, so 07 does not find 7, and -1 does not find -1x. A -1 that finds
    // no element shows as nothing, but in minus.dat, where such an element exists, it becomes an
    // ordinary link. The ending .dat is added to whatever the link says, so kinds.dat is looked up
    // as kinds.dat.dat. Error texts escape the file name and the id as well.
    const Case cases[] = {
        {"kinds", "1", "<a href=\"link1-1://\">1 Wood</a>"},
        {"KINDS", "2", "<a href=\"link1-2://\">2 St&lt;e&gt;el</a>"},  // the first of two
        {"kinds", "7", "<a href=\"link1-4://\">7 </a>"},                // no name field
        {"kinds", "07", "ERR: link to missing entry in kinds.dat (07)"},
        {"kinds", "-1", "-1 <i>nothing</i>"},
        {"minus", "-1", "<a href=\"link2-1://\">-1 Nobody</a>"},
        {"kinds", "<b>", "ERR: link to missing entry in kinds.dat (&lt;b&gt;)"},
        {"Weap&ns", "3", "ERR: link to:unknown file Weap&amp;ns.dat (3)"},
        {"kinds.dat", "1", "ERR: link to:unknown file kinds.dat.dat (1)"},
        {"", "", "ERR: link to:unknown file .dat ()"},
    };
    Catalogue c;
    for (int round = 0; round < 2; ++round)  // the second round answers from the index
        for (const auto& k : cases)
            EXPECT_EQ(ResolveLink(c.Ctx, k.File, k.Id), k.Html) << k.File << " " << k.Id;
    EXPECT_NE(ResolveLink(c.Ctx, "kinds", "9").find("ERR"), std::string::npos);
}

TEST(ResolveLink, FollowsChangesOfTheCatalogue)
{
    Catalogue c;
    // This lookup must come before the changes: it lets an index be built that the following steps
    // could wrongly answer from.
    ASSERT_EQ(ResolveLink(c.Ctx, "kinds", "2"), "<a href=\"link1-2://\">2 St&lt;e&gt;el</a>");

    // Removing an element moves the later ones up, also without a new TreeVersion.
    c.Ctx.Files.Item(1)->SubStructs.Remove(1);
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "2"), "<a href=\"link1-1://\">2 St&lt;e&gt;el</a>");
    // Wood was the removed element, so its id must be gone even though TreeVersion is still the
    // same.
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "1"), "ERR: link to missing entry in kinds.dat (1)");

    // An id changed in place, announced by the version.
    c.Ctx.Files.Item(1)->Sub(1).SetId("9");
    // Changing an id in place alters neither the number of elements nor their positions, so the
    // raised version is what announces it. Code that edits ids has to do the same.
    ++c.Ctx.TreeVersion;
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "9"), "<a href=\"link1-1://\">9 St&lt;e&gt;el</a>");
    // With the first holder of id 2 renamed to 9, the second one answers; it stood at position 3
    // and moved to 2 when Wood was removed.
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "2"), "<a href=\"link1-2://\">2 Second two</a>");

    // A reload: the catalogue emptied and filled anew.
    c.Ctx.Files.Clear();
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "9"), "ERR: link to:unknown file kinds.dat (9)");
    std::vector<NodePtr> fresh;
    fresh.push_back(element("9", "New"));
    c.Ctx.Files.Add(file("kinds.dat", std::move(fresh)));
    // The new file has the same name and position as the old one, but the answer must show the new
    // element's name. TreeVersion was not raised for the reload.
    EXPECT_EQ(ResolveLink(c.Ctx, "kinds", "9"), "<a href=\"link1-1://\">9 New</a>");
}

TEST(ResolveParameter, FindsTheMeaningOfTheKey)
{
    struct Case {
        const char* What;
        std::vector<clsStructureEntry> Fields;
        std::string Meaning;
    };
    const std::string options = "mch kind 0=melee 1=ranged -1=none else=other";
    // The field under test is the last one in its list. A mch field looks up its own value, a par
    // field the value of the sibling named by for=: with kind at 1 the option 1=arrows is chosen,
    // and the par field's own 5 plays no part. When no option fits, else= gives the meaning, and
    // without else= it is empty.
    const Case cases[] = {
        {"mch option", {field("kind", "mch", "1", options)}, "ranged"},
        {"mch -1 option", {field("kind", "mch", "-1", options)}, "none"},
        {"mch else", {field("kind", "mch", "3", options)}, "other"},
        {"mch no option, no else", {field("kind", "mch", "3", "mch kind 0=melee")}, ""},
        {"key compared without case", {field("kind", "mch", "A", "mch kind a=lower")}, "lower"},
        {"par keyed by sibling",
         {field("kind", "int", "1"), field("x", "par", "5", "par x for=kind 0=link:kinds 1=arrows", "kind")},
         "arrows"},
        {"par sibling found without case",
         {field("KIND", "int", "0"), field("x", "par", "5", "par x for=kind 0=link:kinds 1=arrows", "kind")},
         "link:kinds"},
        {"par later sibling wins",
         {field("kind", "int", "0"), field("kind", "int", "1"),
          field("x", "par", "5", "par x for=kind 0=zero 1=one", "kind")},
         "one"},
        {"par without sibling: empty key, else",
         {field("x", "par", "5", "par x for=nothing 0=zero else=fallback", "nothing")}, "fallback"},
    };
    test::ScriptedUI ui;
    AppContext ctx(ui);
    for (const auto& c : cases) {
        clsStructure node;
        for (const auto& f : c.Fields)
            node.Entries.Add(f);
        // Fields are numbered from 1, so the count is also the number of the last field.
        const int last = static_cast<int>(node.Entries.Count());
        EXPECT_EQ(ResolveParameter(ctx, node, last), c.Meaning) << c.What;
        // The tokenizer is shared through the context, and the call leaves it on the definition
        // line of the field it resolved. This side effect is part of the expected behaviour, so a
        // shortcut that skips parsing must still produce it.
        EXPECT_EQ(ctx.Parser.LineText(), node.Entries.Item(last).EntryCommand().str()) << c.What;
    }
    clsStructure empty;
    // Field 1 does not exist in an empty node, and this gives an error instead of an empty
    // meaning.
    EXPECT_THROW(ResolveParameter(ctx, empty, 1), VbError);
}

TEST(FormatValue, ShowsValuesMeaningsAndLinks)
{
    struct Case {
        clsStructureEntry Field;
        std::string Html;
    };
    // Type names and the link: prefix are matched in exact case: INT shows nothing, and Link:kinds
    // is printed as a plain meaning. An mch field without a fitting option still gets its empty
    // italic part. The par case names itself in for=, so its own -1 is the key; else= then leads
    // to kinds, where -1 shows as nothing.
    const Case cases[] = {
        {field("a", "int", "5"), "5"},
        {field("a", "dec", "1.50"), "1.50"},
        {field("a", "str", "a <b> & \"c\" \xf6"), "a &lt;b&gt; &amp; &quot;c&quot; \xf6"},
        {field("a", "str", ""), ""},
        {field("a", "mch", "2", "mch a 2=pistol"), "2 <i>pistol</i>"},
        {field("a", "mch", "2", "mch a 1=x"), "2 <i></i>"},
        {field("a", "mch", "<", "mch a else=r&d"), "&lt; <i>r&amp;d</i>"},
        {field("a", "mch", "1", "mch a else=link:kinds"), "<a href=\"link1-1://\">1 Wood</a>"},
        {field("a", "mch", "1", "mch a else=Link:kinds"), "1 <i>Link:kinds</i>"},
        {field("a", "mch", "3", "mch a else=link:nofile"), "ERR: link to:unknown file nofile.dat (3)"},
        {field("a", "par", "-1", "par a for=a else=link:kinds", "a"), "-1 <i>nothing</i>"},
        {field("a", "INT", "5"), ""},
        {field("a", "text", "5"), ""},
    };
    Catalogue c;
    for (const auto& k : cases) {
        // A new node for each case keeps the field at number 1 and leaves no siblings that a par
        // field could find.
        clsStructure node;
        node.Entries.Add(k.Field);
        EXPECT_EQ(FormatValue(c.Ctx, node, 1), k.Html) << k.Field.Typ() << " " << k.Field.Value;
    }
}

// Fields and nested nodes are numbered separately, each from 1, so the list after two fields is
// 3-7-1. A node marked NotDeleteable gets an add link with its own path; others get a delete link
// made of their position and the parent's path, as in del1at3-7-1. The table's class number grows
// by one with each level.
TEST(EntryTable, RowsLinksAndNesting)
{
    Catalogue c;
    clsStructure node;
    node.Entries.Add(field("Speed", "int", "5"));
    node.Entries.Add(field("Wh<o>", "mch", "2", "mch who else=link:kinds"));
    auto list = std::make_unique<clsStructure>();
    list->Name = "list";
    list->Block().NotDeleteable = true;
    list->SubStructs.Add(element("4", "inner"));
    node.SubStructs.Add(std::move(list));
    auto loose = element("5", "A&B");
    // Clearing the fields leaves the node's Name, so the row still has its heading while the table
    // inside is empty.
    loose->Entries.Clear();
    node.SubStructs.Add(std::move(loose));

    // The path 3-7 leads to no node in this catalogue; GetTable uses the text as a prefix for its
    // links and does not look it up.
    EXPECT_EQ(GetTable(c.Ctx, node, "3-7"),
              "<table border=1 class=\"table1\">\r\n"
              "<tr><td><b>Speed</b></td><td>5</td><td><a href=\"edit1at3-7://\">[edit]</a></td> </tr>\r\n"
              "<tr><td><b>Wh&lt;o&gt;</b></td><td><a href=\"link1-2://\">2 St&lt;e&gt;el</a></td>"
              "<td><a href=\"edit2at3-7://\">[edit]</a></td> </tr>\r\n"
              "\r\n\r\n<tr><td><b>list</b><br><a class=\"add\" href=\"add3-7-1://\">add to 3-7-1</a></td><td>"
              "<table border=1 class=\"table2\">\r\n"
              "\r\n\r\n<tr><td><b>inner</b><br><a class=\"delete\" href=\"del1at3-7-1://\">delete 1at3-7-1</a></td><td>"
              "<table border=1 class=\"table3\">\r\n"
              "<tr><td><b>id</b></td><td>4</td><td><a href=\"edit1at3-7-1-1://\">[edit]</a></td> </tr>\r\n"
              "<tr><td><b>name</b></td><td>inner</td><td><a href=\"edit2at3-7-1-1://\">[edit]</a></td> </tr>\r\n"
              "\r\n</table></td></tr>"
              "\r\n</table></td></tr>"
              "\r\n\r\n<tr><td><b>A&amp;B</b><br><a class=\"delete\" href=\"del2at3-7://\">delete 2at3-7</a></td><td>"
              "<table border=1 class=\"table2\">\r\n\r\n</table></td></tr>"
              "\r\n</table>");

    clsStructure bare;
    // The last argument sets the level at which the class numbers start; without it they start at
    // 1.
    EXPECT_EQ(GetTable(c.Ctx, bare, "1", 4), "<table border=1 class=\"table4\">\r\n\r\n</table>");
}

TEST(GetStructure, WalksTheIdPathOrFails)
{
    Catalogue c;
    // Comparing addresses shows that the node in the catalogue itself is returned, so edits made
    // through the reference reach the tree.
    EXPECT_EQ(&GetStructure(c.Ctx, "1"), c.Ctx.Files.Item(1).get());
    EXPECT_EQ(GetStructure(c.Ctx, "2-1").Name, "Nobody");
    // The parts of a path are positions, not ids: 1-5 is the fifth element of the first file,
    // whose id happens to be -1x.
    EXPECT_EQ(GetStructure(c.Ctx, "1-5").id(), "-1x");
    // The catalogue has three files and the first has five elements, so 4 and 1-6 lie just past
    // the end, and 1-1-1 goes below an element without children. Zero, empty parts, signs, spaces,
    // a decimal point and a number too long for 64 bits are refused with the same error rather
    // than read in part.
    for (const char* bad : {"", "0", "4", "1-6", "1-0", "1--1", "-1", "1-", "x", "1-x", "1 -1", "+1", "1-1-1",
                            "99999999999999999999", "1.0"})
        EXPECT_THROW(GetStructure(c.Ctx, bad), VbError) << bad;
}

} // namespace
