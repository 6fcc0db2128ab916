// The trace file stays bounded: a full file becomes the older one, and a
// new file begins, whether the lines come in one run or over several.
#include <gtest/gtest.h>

#include <QString>

#include "device/report_trace.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"

namespace varkel::testing {
namespace {

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::string text = ReadText(file);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

int LineNumber(const std::string& line) { return std::stoi(line.substr(line.rfind(' ') + 1)); }

TEST(TraceFile, AFullFileBecomesTheOlderOneAndANewOneBegins) {
    CoreApp();
    TempFolder folder;
    const std::filesystem::path file = folder / "trace.log";
    const std::filesystem::path older = folder / "trace.log.1";
    constexpr std::int64_t kLimit = 1000;
    int next = 0;
    // Two runs of the program: the second continues the first one's file.
    for (int run = 0; run < 2; ++run) {
        auto trace = device::TraceToFile(file, kLimit);
        ASSERT_NE(trace, nullptr);
        for (int i = 0; i < 60; ++i) trace->note(QStringLiteral("line %1").arg(next++));
    }

    EXPECT_LE(std::filesystem::file_size(file), static_cast<std::uintmax_t>(kLimit));
    EXPECT_LE(std::filesystem::file_size(older), static_cast<std::uintmax_t>(kLimit));
    EXPECT_FALSE(std::filesystem::exists(folder / "trace.log.2"));
    // The newest lines, in order and without a gap between the two files.
    const std::vector<std::string> newer = Lines(file);
    const std::vector<std::string> before = Lines(older);
    ASSERT_FALSE(newer.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(LineNumber(newer.back()), next - 1);
    EXPECT_EQ(LineNumber(before.back()) + 1, LineNumber(newer.front()));
    EXPECT_EQ(LineNumber(before.front()) + static_cast<int>(before.size() + newer.size()), next);
}

}  // namespace
}  // namespace varkel::testing
