// pelmora-batch's command line: what each option sets, and what bad usage is told.
#include "batch/cli/BatchCommandLine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

BatchCommandLine parse(QStringList arguments) {
    arguments.prepend("pelmora-batch");
    return parseBatchCommandLine(arguments);
}

BatchSettings settingsOf(const QStringList& arguments) {
    const BatchCommandLine line = parse(arguments);
    EXPECT_TRUE(line.command) << line.error.toStdString();
    return line.command ? line.command->settings : BatchSettings{};
}

TEST(BatchCommandLine, DefaultsToJpegAtQualityThreeQuartersNamedByType) {
    const BatchCommandLine line = parse({"-o", "out", "a.png", "folder"});
    ASSERT_TRUE(line.command);
    const BatchSettings& s = line.command->settings;
    EXPECT_EQ(line.command->sources, QStringList({"a.png", "folder"}));
    EXPECT_EQ(s.outdir, "out");
    EXPECT_TRUE(s.convert);
    EXPECT_FALSE(s.resize || s.rename || s.overwrite);
    EXPECT_EQ(s.format, BitmapFileType::JPEG);
    EXPECT_EQ(s.extension, ".jpg");
    EXPECT_FLOAT_EQ(s.quality, 0.75f);
    EXPECT_TRUE(s.name_outputs_by_type);
    EXPECT_TRUE(s.keep_metadata);
    EXPECT_EQ(line.command->workers, 0);
    EXPECT_FALSE(line.command->dryRun);
}

TEST(BatchCommandLine, EveryOptionReachesTheSettings) {
    BatchSettings s = settingsOf({"--output=out", "-f", "jp2", "-q", "40", "--size", "640x480", "--overwrite", "x"});
    EXPECT_EQ(s.format, BitmapFileType::JPEG2000);
    EXPECT_EQ(s.extension, ".jp2");
    EXPECT_FLOAT_EQ(s.quality, 0.40f);
    EXPECT_TRUE(s.resize);
    EXPECT_EQ(s.resize_mode, 0);
    EXPECT_EQ(s.res_w, 640.0f);
    EXPECT_EQ(s.res_h, 480.0f);
    EXPECT_TRUE(s.overwrite);

    s = settingsOf({"-o", "out", "--format", "TIFF", "--longest", "1024", "--rename", "photo-$N-###", "--start", "-5",
                    "--inc", "10", "x"});
    EXPECT_EQ(s.format, BitmapFileType::TIFF);
    EXPECT_EQ(s.resize_mode, 1);
    EXPECT_EQ(s.longest, 1024.0f);
    EXPECT_TRUE(s.rename);
    EXPECT_EQ(s.newname, "photo-%s-%03d");
    EXPECT_EQ(s.field_order, 1);
    EXPECT_EQ(s.start_value, -5);
    EXPECT_EQ(s.inc, 10);

    s = settingsOf({"-o", "out", "--rename", "##", "x"});
    EXPECT_EQ(s.start_value, 1);
    EXPECT_EQ(s.inc, 1);

    s = settingsOf({"-o", "out", "--copy", "x"});
    EXPECT_FALSE(s.convert || s.resize);

    s = settingsOf({"-o", "out", "--strip", "x"});
    EXPECT_FALSE(s.keep_metadata);

    const BatchCommandLine line = parse({"-o", "out", "--jobs", "3", "--dry-run", "--", "-odd-name.png"});
    ASSERT_TRUE(line.command);
    EXPECT_EQ(line.command->workers, 3);
    EXPECT_TRUE(line.command->dryRun);
    EXPECT_EQ(line.command->sources, QStringList{"-odd-name.png"});
}

TEST(BatchCommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const BatchCommandLine line = parse({option});
        EXPECT_FALSE(line.command);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_TRUE(line.out.startsWith("Usage: pelmora-batch [OPTION]... -o OUTDIR FILE...\n"));
        EXPECT_TRUE(line.error.isEmpty());
    }
    EXPECT_EQ(parse({"--version"}).out, QStringLiteral("pelmora-batch %1\n").arg(PELMORA_VERSION));
}

struct BadUsage {
    const char* label;
    QStringList arguments;
    const char* said;   // a part of the message
};

std::ostream& operator<<(std::ostream& out, const BadUsage& c) { return out << c.label; }

class BatchCommandLineRefuses : public ::testing::TestWithParam<BadUsage> {};

TEST_P(BatchCommandLineRefuses, WithStatusTwoAndAClearMessage) {
    const BatchCommandLine line = parse(GetParam().arguments);
    EXPECT_FALSE(line.command);
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(line.out.isEmpty());
    EXPECT_TRUE(line.error.startsWith("pelmora-batch: ")) << line.error.toStdString();
    EXPECT_TRUE(line.error.contains(GetParam().said)) << line.error.toStdString();
    EXPECT_TRUE(line.error.endsWith("Try 'pelmora-batch --help' for more information.\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Each, BatchCommandLineRefuses,
    ::testing::Values(
        BadUsage{"NoArguments", {}, "no output folder"},
        BadUsage{"NoOutputFolder", {"a.png"}, "no output folder"},
        BadUsage{"NoFiles", {"-o", "out"}, "no files"},
        BadUsage{"UnknownOption", {"-o", "out", "--bogus", "a"}, "Unknown option 'bogus'"},
        BadUsage{"MissingValue", {"a", "-o"}, "Missing value after '-o'"},
        BadUsage{"UnknownFormat", {"-o", "out", "-f", "webp", "a"}, "unknown format \"webp\""},
        BadUsage{"QualityAbove100", {"-o", "out", "-q", "101", "a"}, "--quality wants a whole number from 0 to 100"},
        BadUsage{"QualityNotANumber", {"-o", "out", "-q", "high", "a"}, "not \"high\""},
        BadUsage{"SizeWithoutHeight", {"-o", "out", "--size", "640", "a"}, "--size wants WIDTHxHEIGHT"},
        BadUsage{"ZeroSize", {"-o", "out", "--size", "0x480", "a"}, "--size wants WIDTHxHEIGHT"},
        BadUsage{"NegativeSize", {"-o", "out", "--size", "-640x480", "a"}, "--size wants WIDTHxHEIGHT"},
        BadUsage{"SizeOverTheBudget", {"-o", "out", "--size", "100000x100000", "a"}, "larger than"},
        BadUsage{"ZeroLongest", {"-o", "out", "--longest", "0", "a"}, "--longest wants a whole number"},
        BadUsage{"SizeAndLongest", {"-o", "out", "--size", "6x4", "--longest", "6", "a"}, "not both"},
        BadUsage{"CopyAndFormat", {"-o", "out", "--copy", "-f", "png", "a"}, "--format has no use"},
        BadUsage{"CopyAndResize", {"-o", "out", "--copy", "--longest", "9", "a"}, "--longest has no use"},
        BadUsage{"CopyAndStrip", {"-o", "out", "--copy", "--strip", "a"}, "--strip has no use"},
        BadUsage{"PatternWithoutCounter", {"-o", "out", "--rename", "photo", "a"}, "no \"#\""},
        BadUsage{"PatternWithTwoCounters", {"-o", "out", "--rename", "#a#", "a"}, "more than one run of \"#\""},
        BadUsage{"PatternWithTwoNames", {"-o", "out", "--rename", "$N$N#", "a"}, "\"$N\" more than once"},
        BadUsage{"StartWithoutRename", {"-o", "out", "--start", "3", "a"}, "give --rename PATTERN too"},
        BadUsage{"IncreaseOutOfRange", {"-o", "out", "--rename", "#", "--inc", "3000000000", "a"}, "--inc wants"},
        BadUsage{"ZeroJobs", {"-o", "out", "--jobs", "0", "a"}, "--jobs wants a whole number from 1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BatchSources, AFolderStandsForItsImageFilesInNameOrder) {
    TempFolder f;
    for (const char* name : {"img10.png", "img2.jpg", "notes.txt", "IMG1.JPG"}) f.write(QStringLiteral("album/") + name, "x");
    f.mkdir("album/sub.png");   // a folder, however named
    f.mkdir("empty");
    const QString album = f.file("album");
    EXPECT_EQ(expandSources({f.file("lone.gif"), album, f.file("empty")}),
              QStringList({f.file("lone.gif"), album + "/IMG1.JPG", album + "/img2.jpg", album + "/img10.png"}));
}

}  // namespace
