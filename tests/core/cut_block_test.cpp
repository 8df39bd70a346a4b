/*
 * Checks how CutBlock takes the body of a block out of a buffer whose head line has already been
 * read. The body comes back as a buffer of its own, while the source moves on behind the closing
 * end_struct. The parser passed in sees the lines too, so its last line and its variables change
 * with each cut.
 */
#include <gtest/gtest.h>

#include "data/cut_block.h"
#include "fixture.h"
#include "text/parser.h"

using quelmar::clsFileEmu;
using quelmar::CutBlock;
using quelmar::modParser;
using quelmar::test::CrLf;

namespace {

clsFileEmu buffer(std::initializer_list<std::string> lines)
{
    clsFileEmu b;
    b.SetText(CrLf(lines, false));
    return b;
}

TEST(CutBlock, CutsTheBodyCountingNestingAndDroppingLeadingEmptyLines)
{
    modParser p;
    clsFileEmu b = buffer({"head x", "", "  int a", "begin_struct n", "\tint b", "END_STRUCT", "", "int c",
                           "end_struct", "next"});
    b.ReadLine();
    clsFileEmu body = CutBlock(p, b, 1);
    // The inner begin_struct raises the depth from 1 to 2 and END_STRUCT, in any letter case,
    // lowers it again, so both stay in the body. The last end_struct closes the block and is left
    // out.
    EXPECT_EQ(body.Text(), CrLf({"int a", "begin_struct n", "int b", "END_STRUCT", "", "int c"}, false));
    EXPECT_EQ(body.AktLine(), 1);
    EXPECT_EQ(b.ReadLine(), "next");
    EXPECT_EQ(p.LineText(), "end_struct");  // the tokenizer holds the last line passed
}

TEST(CutBlock, UnclosedBlockTakesTheRestAndEmptyBodyIsAtEnd)
{
    modParser p;
    clsFileEmu b = buffer({"head", "int a", "int b"});
    b.ReadLine();
    EXPECT_EQ(CutBlock(p, b, 1).LineCount(), 2);
    EXPECT_TRUE(b.AtEndOfStream());

    clsFileEmu only = buffer({"head"});
    only.ReadLine();
    clsFileEmu empty = CutBlock(p, only, 1);
    EXPECT_EQ(empty.LineCount(), 0);
    EXPECT_TRUE(empty.AtEndOfStream());
}

TEST(CutBlock, RepeatedCutsGiveTheSameBodyAndReplayVarLines)
{
    // The reader cuts a nested block once per element; every cut must behave as the first.
    modParser p;
    // Each run of this var line puts one more 1 behind hp.
    clsFileEmu b = buffer({"begin_struct n", "var hp=%hp%1", "int x", "end_struct", "str after"});
    p.ParseLine("var hp=0");
    for (int pass = 1; pass <= 3; ++pass) {
        b.SetAktLine(1);
        b.ReadLine();
        clsFileEmu body = CutBlock(p, b, 1);
        // The body keeps %hp% unreplaced, or a later pass would read a fixed value.
        EXPECT_EQ(body.Text(), CrLf({"var hp=%hp%1", "int x"}, false));
        EXPECT_EQ(b.AktLine(), 5);
        EXPECT_FALSE(b.AtEndOfStream());
        EXPECT_EQ(p.LineText(), "end_struct");
        p.ParseLine("x %hp%");
        // The parser lives through all passes, so hp is 01, then 011, then 0111: one run per cut.
        std::string expected = "0";
        expected.append(static_cast<std::size_t>(pass), '1');
        EXPECT_EQ(p.Words(1), expected);
    }
}

} // namespace
