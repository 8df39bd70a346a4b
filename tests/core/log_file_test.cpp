// The load's log: what a file's log held in memory gives, written into the load's log file,
// is what writing every line straight into the file gives, whatever the lines' lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/log_file.h"
#include "fixture.h"

using namespace quelmar;

namespace {

struct Line {
    long long LinesBefore;  // -1: a plain text
    std::string Text;
};

std::string expected(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& l : lines)
        out += l.LinesBefore < 0 ? l.Text : std::to_string(l.LinesBefore) + "  " + l.Text + "\r\n";
    return out;
}

void put(LogFile& log, const std::vector<Line>& lines, const std::vector<SharedText>& headers)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].LinesBefore < 0)
            log << lines[i].Text;
        else
            log.BlockRead(lines[i].LinesBefore, headers[i]);
    }
}

TEST(LoadLog, LinesOfEveryLengthGiveTheSameBytesStraightOrFromMemory)
{
    // Lines that fill the write buffer exactly, pass its end, and are longer than it.
    std::vector<Line> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back({i * 7, "begin_struct upgrades start=begin_upgrades end=end_upgrades"});
    lines.push_back({9223372036854775807LL, "h"});
    lines.push_back({-1, "a plain text\r\n"});
    lines.push_back({12, std::string(300000, 'x')});
    lines.push_back({-1, std::string(270000, 'p')});
    for (std::size_t n = 1; n < 600; ++n)
        lines.push_back({static_cast<long long>(n), std::string(n * 37 % 4099, 'y')});
    lines.push_back({4294967296LL, "wide"});
    std::vector<SharedText> headers;
    for (const Line& l : lines)
        headers.emplace_back(l.Text);

    quelmar::test::TempDataSet set;
    const std::string straight = set.Root + quelmar::test::kSep + "straight.txt";
    const std::string viaMemory = set.Root + quelmar::test::kSep + "memory.txt";
    {
        LogFile log;
        log.open(straight);
        put(log, lines, headers);
    }
    {
        LogFile memory;
        memory.OpenInMemory();
        put(memory, lines, headers);
        LogFile log;
        log.open(viaMemory);
        log << "first\r\n";
        memory.WriteInto(log);
    }
    const std::string want = expected(lines);
    EXPECT_TRUE(quelmar::test::ReadFile(straight) == want);
    EXPECT_TRUE(quelmar::test::ReadFile(viaMemory) == "first\r\n" + want);
}

} // namespace
