/*
 * Checks where traced text goes. While a capture object lives it gathers output and log messages,
 * and a nested one takes over until its scope ends. With no capture alive, a log message goes to
 * standard error behind a timestamp and the process id. Each test holds its captures as locals, so
 * none reaches into the next test.
 */
#include "platform/Trace.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(Trace, CaptureCollectsLinesWritesAndLog) {
    trace::Capture capture;
    trace::line("first");
    // A write adds no line end, so two of them can make up one line.
    trace::write("par");
    trace::write("tial\n");
    trace::line(QStringLiteral("größe 日本"));
    trace::log("a message");
    EXPECT_EQ(capture.out(), QStringLiteral("first\npartial\ngröße 日本\n").toUtf8());
    EXPECT_EQ(capture.outLines(), QStringList({"first", "partial", QStringLiteral("größe 日本")}));
    EXPECT_EQ(capture.logMessages(), QStringList({"a message"}));
    capture.clear();
    EXPECT_TRUE(capture.out().isEmpty());
    EXPECT_TRUE(capture.logMessages().isEmpty());
}

TEST(Trace, OutLinesKeepsAnUnfinishedLastLine) {
    trace::Capture capture;
    // An empty line in the middle counts too: three lines, the last without its line end.
    trace::write("a\n\nb");
    EXPECT_EQ(capture.outLines(), QStringList({"a", "", "b"}));
}

TEST(Trace, InnermostCaptureCollects) {
    trace::Capture outer;
    trace::line("to outer");
    {
        trace::Capture inner;
        trace::line("to inner");
        trace::log("inner log");
        EXPECT_EQ(inner.outLines(), QStringList({"to inner"}));
        EXPECT_EQ(inner.logMessages(), QStringList({"inner log"}));
    }
    trace::line("outer again");
    EXPECT_EQ(outer.outLines(), QStringList({"to outer", "outer again"}));
    EXPECT_TRUE(outer.logMessages().isEmpty());
}

TEST(Trace, LogLineOnStandardError) {
    testing::internal::CaptureStderr();
    // No capture may be alive here, or it would take the message.
    trace::log("hello log");
    const QString written = QString::fromStdString(testing::internal::GetCapturedStderr());
    const QRegularExpression pattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} Pelmora\[%1\] hello log\n$)")
                                          .arg(::getpid()));
    EXPECT_TRUE(pattern.match(written).hasMatch()) << written.toStdString();
}

}  // namespace
