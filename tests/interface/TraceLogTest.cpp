/*
 * Points the process-wide logger at files in temporary folders, writes through TRACE_LOG and
 * compares the files with the expected bytes. The logger is shared state, so each test ends by
 * configuring an empty path with logging off, which keeps later messages out of a folder that is
 * gone. IsEntry checks one stamped line and Lines cuts a file into such lines.
 */
#include "base/TraceLog.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Each line: "[ dd/mm/yyyy hh:mm:ss ] " + message + CR LF.
bool IsEntry(const std::string& line, const std::string& message) {
    // The length is checked first because the loop below indexes the line without a bound of its
    // own. "second" needs 24 + 6 + 2 = 32 characters.
    if (line.size() != 24 + message.size() + 2 || line.compare(24, message.size(), message) != 0)
        return false;
    const std::string pattern = "[ 00/00/0000 00:00:00 ] ";
    // A '0' in the pattern accepts any digit, and other characters must match exactly. Whether the
    // date itself makes sense is not checked.
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '0' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != pattern[i])
            return false;
    return line.compare(line.size() - 2, 2, "\r\n") == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Each piece keeps its CR LF, and text after the last CR LF is dropped: "a\r\nb" gives one
    // line.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end + 2 - start));
    return lines;
}

} // namespace

TEST(TraceLog, NewFileStartsWithTheByteOrderMarkThenOneLinePerMessage) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("trace.txt");
    TraceLog::Instance().ConfigureLog(path, true, true);
    TRACE_LOG("first %d", 1);
    TRACE_LOG("second");
    TraceLog::Instance().ConfigureLog("", false, false);
    const std::string text = kpdftest::ReadFile(path);
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const auto lines = Lines(text.substr(3));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(IsEntry(lines[0], "first 1")) << lines[0];
    EXPECT_TRUE(IsEntry(lines[1], "second")) << lines[1];
}

TEST(TraceLog, ExistingFileIsAppendedWithoutAByteOrderMark) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("trace.txt");
    kpdftest::WriteFile(path, "before\r\n");
    TraceLog::Instance().ConfigureLog(path, true, true);
    TRACE_LOG("after");
    TraceLog::Instance().ConfigureLog("", false, false);
    // The file is split from its first byte, so a mark put before or after the old text would
    // break one of the comparisons.
    const auto lines = Lines(kpdftest::ReadFile(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "before\r\n");
    EXPECT_TRUE(IsEntry(lines[1], "after"));
}

TEST(TraceLog, TheLastConfigurationDecidesAndDisabledWritesNothing) {
    kpdftest::TempFolder folder;
    TraceLog::Instance().ConfigureLog(folder.Path("first.txt"), true, false);
    TraceLog::Instance().ConfigureLog(folder.Path("second.txt"), true, false);
    TRACE_LOG("where");
    TraceLog::Instance().ConfigureLog(folder.Path("off.txt"), false, false);
    TRACE_LOG("nowhere");
    EXPECT_FALSE(kpdftest::Exists(folder.Path("first.txt")));
    // The whole file is compared, so with the third argument false not even a byte order mark may
    // come first.
    EXPECT_TRUE(IsEntry(kpdftest::ReadFile(folder.Path("second.txt")), "where"));
    EXPECT_FALSE(kpdftest::Exists(folder.Path("off.txt")));
    TraceLog::Instance().ConfigureLog(folder.Path("missing/log.txt"), true, false);
    TRACE_LOG("dropped"); // a file that cannot be made disables logging quietly
    TraceLog::Instance().ConfigureLog("", false, false);
}

TEST(TraceLog, LongMessagesAreCutToTheBuffer) {
    kpdftest::TempFolder folder;
    const std::string path = folder.Path("long.txt");
    TraceLog::Instance().ConfigureLog(path, true, false);
    const std::string huge(70000, 'x');
    TRACE_LOG("%s", huge.c_str());
    TraceLog::Instance().ConfigureLog("", false, false);
    const std::string text = kpdftest::ReadFile(path);
    // The terminating NUL takes one place of the buffer; the 24 characters of the stamp and the CR
    // LF come on top.
    EXPECT_EQ(text.size(), 24 + TraceLog::kMessageBufferSize - 1 + 2);
}
