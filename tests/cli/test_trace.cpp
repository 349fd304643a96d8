// talvek --trace: every exchange of the run on stderr, in the exchange log
// window's line format; without it, none.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "CliTestSupport.h"

namespace {

// Fixture for the trace tests; run, addEmulator and regArgs are called unqualified inside the
// TEST_F bodies.
class Trace : public ::testing::Test, public CliFixture {};

// Keeps only lines that contain " cmd=", in their original order, so other stderr text is not
// counted; empty input gives an empty list.
QStringList traceLines(const QString &err) {
    QStringList lines;
    for (const QString &line : err.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(" cmd=")))
            lines << line;
    return lines;
}

}  // namespace

TEST_F(Trace, GoodsGetPrintsTheInfoBlockReadAndOneHundredTwentyFiveSlices) {
    talvek_emu::Emulator &emu = addEmulator();
    const CliRun get = run(QStringList{QStringLiteral("--trace")} + regArgs(emu) +
                           QStringList{QStringLiteral("goods"), QStringLiteral("get"), QStringLiteral("-o"),
                                       QStringLiteral("goods.csv")});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    const QStringList lines = traceLines(get.err);
    // 126 lines: one info-block read plus 125 reads of four blocks each, which covers 500 goods
    // blocks.
    ASSERT_EQ(lines.size(), 126) << get.err.toStdString();
    // The timestamp must have six fractional digits; sent must be 20 and result 0. First block,
    // count and bytes received are captured for the checks below.
    const QRegularExpression shape(QStringLiteral(
        R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} cmd=C2 first=(\d+) count=(\d) sent=20 received=(\d+) result=0 us=\d+$)"));
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QRegularExpressionMatch m = shape.match(lines[i]);
        ASSERT_TRUE(m.hasMatch());
        const uint32_t first = i == 0 ? 0 : emu.layout().goodsStart + 4 * uint32_t(i - 1);
        EXPECT_EQ(m.captured(1).toUInt(), first);
        EXPECT_EQ(m.captured(2).toUInt(), i == 0 ? 1u : 4u);
        // 272 bytes come back for one block and 1040 for four; the pattern allows a single-digit
        // count only.
        EXPECT_EQ(m.captured(3).toUInt(), i == 0 ? 272u : 1040u);
    }

    // The same command without --trace must put no trace lines on stderr.
    const CliRun quiet = run(regArgs(emu) + QStringList{QStringLiteral("goods"), QStringLiteral("get"),
                                                        QStringLiteral("-o"), QStringLiteral("goods.csv")});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_TRUE(traceLines(quiet.err).isEmpty());
}

// Two registers at once: each register's lines come whole, from its own thread.
TEST_F(Trace, SeveralRegistersAtOnceEachPrintTheirExchanges) {
    talvek_emu::Emulator &a = addEmulator();
    talvek_emu::Emulator &b = addEmulator();
    // With --jobs 2 both registers run together, so their trace output can interleave on stderr.
    const CliRun get = run(QStringList{QStringLiteral("--trace"), QStringLiteral("--jobs"), QStringLiteral("2")} +
                           regArgs(a) + regArgs(b) +
                           QStringList{QStringLiteral("goods"), QStringLiteral("get"), QStringLiteral("-o"),
                                       QStringLiteral("goods")});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    const QStringList lines = traceLines(get.err);
    // Each register adds its own 126 lines; a line cut into by the other thread would fail the
    // check on its parts below.
    EXPECT_EQ(lines.size(), 2 * 126);
    for (const QString &line : lines)
        EXPECT_TRUE(line.contains(QStringLiteral(" cmd=C2 ")) && line.contains(QStringLiteral(" result=0 us=")))
            << line.toStdString();
}
