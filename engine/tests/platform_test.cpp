// The engine's few platform branches: the code page, the shuffle's clock, the
// memory size, and replacing an output file that another program holds open.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <limits>

#include "numbrook/code_page.h"
#include "numbrook/core.h"
#include "numbrook/shuffle.h"
#include "numbrook/testing/gtest_files.h"
#include "system_memory.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace numbrook {
namespace {

using testing_support::readAll;
using testing_support::writeFile;

// The code page must be GB18030 on Linux and GBK (the ANSI code page 936 of a
// Chinese Windows) there; the two agree on every text below.
bool chineseCodePage() {
#if defined(_WIN32)
    return GetACP() == 936;
#else
    return true;
#endif
}

struct CodePageCase {
    const char* name;
    const char16_t* text;
    const char* bytes;
};

void PrintTo(const CodePageCase& c, std::ostream* os) {
    *os << c.name;
}

const CodePageCase kCodePageCases[] = {
    {"Ascii", u"35693803000000", "35693803000000"},
    {"Chinese", u"处理完毕！", "\xB4\xA6\xC0\xED\xCD\xEA\xB1\xCF\xA3\xA1"},
    {"FullWidthDigitsAndSign", u"０９－＋", "\xA3\xB0\xA3\xB9\xA3\xAD\xA3\xAB"},
    {"Empty", u"", ""},
};

class CodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageTest, ConvertsBothWays) {
    if (!chineseCodePage()) GTEST_SKIP() << "the system code page is not Chinese";
    const CodePageCase& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(codepage::fromUnicode(text), std::string(c.bytes));
    EXPECT_EQ(codepage::toUnicode(c.bytes), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, CodePageTest, testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, NeverFallsBackToLatin1) {
    // A converter that is missing or Latin-1 would give "\xFF" or nothing.
    const std::string bytes = codepage::fromUnicode(u"\u00FF\u4E2D");
    EXPECT_NE(bytes.substr(0, 1), std::string("\xFF"));
    EXPECT_TRUE(bytes.ends_with("\xD6\xD0") || !chineseCodePage());
}

TEST(ShuffleClock, MovesWithTheTimeOfDay) {
    const std::uint32_t before = MillisecondsSinceStart();
    QThread::msleep(300);
    // Unsigned difference: right across the 32-bit wrap too. The tick count
    // moves in steps of up to about 16 ms.
    const std::uint32_t elapsed = MillisecondsSinceStart() - before;
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 30000u);
}

TEST(SystemMemory, IsTheMachinesAndBoundsTheShuffle) {
    const std::uint64_t bytes = detail::physicalMemory();
    EXPECT_GE(bytes, std::uint64_t{128} << 20);
    EXPECT_LE(bytes, std::uint64_t{1} << 50);
    EXPECT_TRUE(detail::shuffleFitsInMemory(1000, 1000));
    // Each value takes more than a byte: as many values as bytes never fit.
    EXPECT_FALSE(detail::shuffleFitsInMemory(bytes, bytes));
    EXPECT_FALSE(detail::shuffleFitsInMemory(
        1, std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1));
}

#if defined(_WIN32)
// Another program (a spreadsheet, an editor) keeps the output file open
// without sharing it: the run fails with the system's reason and the old
// file stays as it was, with nothing left beside it.
TEST(ReplacingAnOpenFile, FailsWithTheReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("held.txt"));
    writeFile(out, "old content");
    const HANDLE held =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(out).utf16()),
                    GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    GenerateTexts texts;
    texts.start = "35693803000000";
    texts.count = "10";
    OutputTarget target = OutputTarget::file(out);
    ShuffleRng rng;
    const RunResult result = generate(readGenerateSettings(texts), target, rng);
    CloseHandle(held);

    EXPECT_EQ(result.status, RunStatus::WriteFailed);
    EXPECT_FALSE(result.reason.isEmpty());
    const UserMessage message = messageFor(result, QStringLiteral("Vantrel"));
    EXPECT_TRUE(message.text.contains(QDir::toNativeSeparators(out))) << message.text.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("held.txt")});
}
#endif

}  // namespace
}  // namespace numbrook
