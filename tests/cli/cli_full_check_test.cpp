/*
 * Tests the commands that report every problem instead of stopping at the first, on a prepared set
 * with ten known problems: five syntax, two link and three load. Golden files fix the complete
 * output of each format, and the JSON tests look at single fields. Further tests cover ignore
 * rules, a clean set and commands that cannot run. Most tests enter the set's folder first,
 * because argsOf passes relative folder names.
 */
#include <gtest/gtest.h>

#include "example_copy.h"
#include "full_check_set.h"
#include "json_value.h"
#include "run_cli.h"

using quelmar::test::FullCheckSet;
using quelmar::test::InFolder;
using quelmar::test::kSep;
using quelmar::test::JsonValue;
using quelmar::test::RunCli;

namespace {

// The commands run from the set's folder with folders given relatively, so that the
// reports' paths are relative as a CI job sees them.
std::vector<std::string> argsOf(std::initializer_list<std::string> rest)
{
    // These names resolve only while the current folder is the set's root, so an InFolder must be
    // alive when the command runs.
    std::vector<std::string> a{"--program-dir", "program", "--data-path", "data"};
    a.insert(a.end(), rest);
    return a;
}

struct GoldenCase {
    const char* Name;
    std::vector<std::string> Command;
    const char* Golden;
};

class FullCheckGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FullCheckGolden, PrintsEveryProblemAsTheGoldenFileHasIt)
{
    FullCheckSet set;
    // Declared after the set, so it is destroyed before it.
    InFolder here(set.Root);
    std::vector<std::string> args = argsOf({});
    args.insert(args.end(), GetParam().Command.begin(), GetParam().Command.end());
    const auto run = RunCli(args);
    EXPECT_EQ(run.ExitStatus, 1) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(set.Portable(run.Out), FullCheckSet::Expected(GetParam().Golden));
}

// "text" and "text_named" share one golden file, which proves that text is the default format.
// Every case here has to find problems, since the test expects status 1.
INSTANTIATE_TEST_SUITE_P(
    Forms, FullCheckGolden,
    ::testing::Values(GoldenCase{"text", {"check-all"}, "check-all.text"},
                      GoldenCase{"text_named", {"check-all", "--format", "text"}, "check-all.text"},
                      GoldenCase{"gcc", {"check-all", "--format", "gcc"}, "check-all.gcc"},
                      GoldenCase{"json", {"check-all", "--format", "json"}, "check-all.json"},
                      GoldenCase{"github", {"check-all", "--format", "github"}, "check-all.github"},
                      GoldenCase{"syntax_only", {"check", "--all", "--format", "gcc"}, "check--all.gcc"},
                      GoldenCase{"links_only", {"links", "--all"}, "links--all.text"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CliFullCheck, JsonReportParsesAndCarriesWhatAppliesToEachKind)
{
    FullCheckSet set;
    InFolder here(set.Root);
    const auto run = RunCli(argsOf({"check-all", "--format", "json"}));
    // An assertion, so that parsing is not tried on the output of a run that went wrong.
    ASSERT_EQ(run.ExitStatus, 1) << run.Err;
    const JsonValue report = JsonValue::Parse(run.Out);
    EXPECT_EQ(report["files"].N, 4);
    EXPECT_EQ(report["checked_lines"].N, 33);
    const auto& problems = report["problems"].A;
    // This must stop the test on a mismatch, because problems[8] is read further down.
    ASSERT_EQ(problems.size(), 10u);
    int syntax = 0, link = 0, load = 0;
    for (const JsonValue& p : problems) {
        const std::string kind = p["kind"].S;
        EXPECT_TRUE(p.Has("file") && p.Has("path") && p.Has("message"));
        // The path starts at the set's root although the folders were given relatively.
        EXPECT_EQ(p["path"].S.rfind(set.Root + kSep, 0), 0u) << p["path"].S;
        if (kind == "syntax") {
            ++syntax;
            EXPECT_TRUE(p.Has("line") && p.Has("expected") && p.Has("block") && p.Has("text"));
            EXPECT_FALSE(p.Has("element"));
        } else if (kind == "link") {
            ++link;
            EXPECT_TRUE(p.Has("line") && p.Has("element") && p.Has("field"));
            EXPECT_FALSE(p.Has("expected") || p.Has("text") || p.Has("block"));
        } else {
            // Any kind besides syntax and link must be a load problem, so an unknown kind fails
            // here.
            EXPECT_EQ(kind, "load");
            ++load;
            EXPECT_FALSE(p.Has("expected") || p.Has("element"));
        }
    }
    EXPECT_EQ(syntax, 5);
    EXPECT_EQ(link, 2);
    EXPECT_EQ(load, 3);
    // The nested block's broken link, with the line its field was read from.
    EXPECT_EQ(problems[8]["file"].S, "creatures.dat");
    EXPECT_EQ(problems[8]["line"].N, 8);
    EXPECT_EQ(problems[8]["element"].S, "10");
    EXPECT_EQ(problems[8]["field"].S, "item");
}

TEST(CliFullCheck, JsonKeepsEveryByteOfTheDataLine)
{
    FullCheckSet set;
    std::string items = set.Set.ReadData("items.dat");
    const std::string odd = "h\xe9\"av\\y\t;//w";  // a Windows-1252 byte, a quote, a backslash, a tab
    // The 14 is the length of "heavy;//weight"; the new text keeps the value no number, so the
    // line is still reported.
    items.replace(items.find("heavy;//weight"), 14, odd);
    set.Set.Data("items.dat", items);
    InFolder here(set.Root);
    const auto run = RunCli(argsOf({"check", "--all", "--format", "json"}));
    const JsonValue report = JsonValue::Parse(run.Out);
    bool seen = false;
    for (const JsonValue& p : report["problems"].A)
        if (p.Has("text") && p["line"].N == 7) {
            EXPECT_EQ(p["text"].S, "h\xe9\"av\\y;//w");  // the reader cleans tabs away
            seen = true;
        }
    EXPECT_TRUE(seen) << run.Out;
}

TEST(CliFullCheck, CleanSetExitsZeroWithTheSummaryOnly)
{
    quelmar::test::ExampleCopy ex;
    for (const char* command : {"check-all", "check", "links"}) {
        std::vector<std::string> args = ex.Args({command});
        // check-all covers everything by itself; check and links need --all to print this summary.
        if (std::string(command) != "check-all")
            args.push_back("--all");
        const auto run = RunCli(args);
        EXPECT_EQ(run.ExitStatus, 0) << command << run.Err;
        // Only the start is compared, so the number of lines is left open.
        EXPECT_EQ(run.Out.find("problems: 0, silenced: 0, files: 2, lines checked: "), 0u) << run.Out;
    }
}

TEST(CliFullCheck, CannotRunExitsTwo)
{
    FullCheckSet set;
    InFolder here(set.Root);
    EXPECT_EQ(RunCli(argsOf({"check-all", "--format", "xml"})).ExitStatus, 2);
    EXPECT_EQ(RunCli(argsOf({"check-all", "--ignore", "no-such-file.txt"})).ExitStatus, 2);
    EXPECT_EQ(RunCli(argsOf({"check-all", "extra"})).ExitStatus, 2);
    // Comes last because the set cannot be loaded any more without files.cfg.
    std::filesystem::remove(set.Set.ProgramDir + kSep + "files.cfg");
    const auto run = RunCli(argsOf({"check-all"}));
    EXPECT_EQ(run.ExitStatus, 2);
    EXPECT_NE(run.Err.find("files.cfg"), std::string::npos) << run.Err;
}

TEST(CliFullCheck, IgnoreFileInTheProgramFolderSilencesAndReportsStaleRules)
{
    FullCheckSet set;
    set.Set.Program("quelmar-ignore.txt", "# known problems\r\n"
                                          "items.dat:6\r\n"
                                          "creatures.dat:*:Value is no integer number.\r\n"
                                          "link creatures.dat 11 power\r\n"
                                          "spells.dat:2\r\n");
    InFolder here(set.Root);
    const auto run = RunCli(argsOf({"check-all", "--format", "gcc"}));
    EXPECT_EQ(run.ExitStatus, 1);
    EXPECT_EQ(run.Out.find("items.dat:6:"), std::string::npos);
    EXPECT_EQ(run.Out.find("creatures.dat:9:"), std::string::npos);
    EXPECT_EQ(run.Out.find("spells.dat (99)"), std::string::npos);
    EXPECT_NE(run.Out.find("program" + kSep + "quelmar-ignore.txt:5: note: this ignore rule matches no problem: spells.dat:2\n"),
              std::string::npos)
        << run.Out;
    // Three of the ten problems are silenced and seven remain. The unmatched rule is a note and
    // does not count as a problem.
    EXPECT_NE(run.Out.find("problems: 7, silenced: 3, files: 4, lines checked: 33\n"), std::string::npos) << run.Out;

    // --ignore names another file; silencing everything leaves exit status 0.
    set.Set.Program("all.txt", "items.dat:5\nitems.dat:6\nitems.dat:7\ncreatures.dat:9\ncreatures.dat:15\n"
                               "ghosts.dat:*:Couldn't find the file ghosts.dat in " + set.Root + kSep + "data.\n"
                               "broken.dat:4\nnodef.cfg:*:Couldn't read the definition file " + set.Root + kSep +
                               "program" + kSep + "nodef.cfg: No such file or directory: The file is not loaded.\n"
                               "link creatures.dat 10 item\nlink creatures.dat 11 power\n");
    const auto all = RunCli(argsOf({"check-all", "--ignore", "program/all.txt"}));
    EXPECT_EQ(all.ExitStatus, 0) << all.Out;
    // The exact match also proves that the named file replaces quelmar-ignore.txt: that file is
    // still in the program folder, and its unmatched rule would have added a note.
    EXPECT_EQ(all.Out, "problems: 0, silenced: 10, files: 4, lines checked: 33\n");
}

TEST(CliFullCheck, WithoutAllTheCommandsStopAtTheFirstFaultAsBefore)
{
    FullCheckSet set;
    InFolder here(set.Root);
    const auto check = RunCli(argsOf({"check"}));
    EXPECT_EQ(check.ExitStatus, 1);
    // Only the first of the set's problems appears, in the older report form without a summary
    // line.
    EXPECT_EQ(check.Out, "File: items.dat\nFound error at line 5.\nInfo: Value is decimal instead of integer.\n"
                         "expected: \nint id is_id\ncurrent block: \nline says: 2.5;//id\n");
}

} // namespace
