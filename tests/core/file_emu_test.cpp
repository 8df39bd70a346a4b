/*
 * Exercises clsFileEmu, a text buffer read through a one-based current line and an end-of-stream
 * flag. SetText splits at CR LF and SetTextUsingLf at LF; ReadLine and ReadAll then move on from
 * the current line. The flag is state of its own, so the same line number can go with either value
 * of it, and a read past the last line gives an error text or throws accordingly.
 */
#include <gtest/gtest.h>

#include "text/file_emu.h"
#include "text/vb_error.h"

using quelmar::clsFileEmu;

TEST(FileEmu, SetTextSplitsAtCrLfAndTextGivesItBack)
{
    clsFileEmu b;
    b.SetText("a\r\nb\r\n");
    EXPECT_EQ(b.LineCount(), 3);
    EXPECT_EQ(b.GetLine(3), "");
    EXPECT_EQ(b.Text(), "a\r\nb\r\n");
    EXPECT_EQ(b.AktLine(), 1);
    EXPECT_FALSE(b.AtEndOfStream());
}

TEST(FileEmu, EmptyTextIsAtEnd)
{
    clsFileEmu b;
    b.SetText("");
    EXPECT_EQ(b.LineCount(), 0);
    EXPECT_EQ(b.AktLine(), 0);
    EXPECT_TRUE(b.AtEndOfStream());
    EXPECT_EQ(b.ReadLine(), "fehler:AtEndOfStream");
    EXPECT_EQ(b.ReadAll(), "fehler:AtEndOfStream");
}

TEST(FileEmu, SetTextUsingLfKeepsCr)
{
    clsFileEmu b;
    b.SetTextUsingLf("a\r\nb");
    ASSERT_EQ(b.LineCount(), 2);
    EXPECT_EQ(b.GetLine(1), "a\r");
    EXPECT_EQ(b.GetLine(2), "b");
}

TEST(FileEmu, ReadAllDropsLeadingEmptyLines)
{
    clsFileEmu b;
    // The split gives five lines: two empty ones, x, an empty one and y. The two before x are
    // dropped, the one after it stays, and the current line ends at 6, one past the last.
    b.SetText("\r\n\r\nx\r\n\r\ny");
    EXPECT_EQ(b.ReadAll(), "x\r\n\r\ny");
    EXPECT_TRUE(b.AtEndOfStream());
    EXPECT_EQ(b.AktLine(), 6);

    clsFileEmu empties;
    empties.SetText("\r\n\r\n");
    EXPECT_EQ(empties.ReadAll(), "");
    EXPECT_TRUE(empties.AtEndOfStream());
}

TEST(FileEmu, ReadLineToTheEndAndPositioning)
{
    clsFileEmu b;
    b.SetText("a\r\nb");
    EXPECT_EQ(b.ReadLine(), "a");
    EXPECT_EQ(b.ReadLine(), "b");
    EXPECT_TRUE(b.AtEndOfStream());
    EXPECT_EQ(b.AktLine(), 3);

    // Past the last line: a buffer at its end stays at its end.
    b.SetAktLine(3);
    EXPECT_TRUE(b.AtEndOfStream());
    b.SetAktLine(1);
    EXPECT_FALSE(b.AtEndOfStream());
    EXPECT_EQ(b.ReadLine(), "a");
    EXPECT_EQ(b.Text(), "a\r\nb");

    // ...and a reading buffer stays reading, so its next read is an index error.
    b.SetAktLine(3);
    EXPECT_FALSE(b.AtEndOfStream());
    EXPECT_THROW(b.ReadLine(), quelmar::VbError);
    EXPECT_EQ(b.AktLine(), 3);
}

TEST(FileEmu, WriteLineOnAtEndBufferIsReadNext)
{
    clsFileEmu b;
    b.SetText("a");
    b.ReadLine();
    ASSERT_TRUE(b.AtEndOfStream());
    // After the read the current line is 2, which is where b lands. Writing must also clear the
    // end flag, or the next read would give the end text instead of b.
    b.WriteLine("b");
    EXPECT_FALSE(b.AtEndOfStream());
    EXPECT_EQ(b.ReadLine(), "b");
    EXPECT_THROW(b.GetLine(0), quelmar::VbError);
}

TEST(FileEmu, CopiesDoNotSeeEachOthersWrites)
{
    clsFileEmu a;
    a.SetText("x");
    clsFileEmu b = a;
    b.WriteLine("y");
    EXPECT_EQ(a.LineCount(), 1);
    EXPECT_EQ(b.LineCount(), 2);
}
