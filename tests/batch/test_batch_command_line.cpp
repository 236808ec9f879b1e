// pelmora-batch's command line: what each option sets, and what bad usage is told.
#include "batch/cli/BatchCommandLine.h"
#include "batch/cli/FileList.h"
#include "batch/cli/JsonLog.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The parser gets the whole argument list, program name first, as main would pass it on.
BatchCommandLine parse(QStringList arguments) {
    arguments.prepend("pelmora-batch");
    return parseBatchCommandLine(arguments);
}

// A refused command line is recorded as a failure with its message, and default settings are
// returned, so the caller's checks go on without reading an empty command. ASSERT_TRUE cannot be
// used here, because it needs a function that returns nothing.
BatchSettings settingsOf(const QStringList& arguments) {
    const BatchCommandLine line = parse(arguments);
    EXPECT_TRUE(line.command) << line.error.toStdString();
    return line.command ? line.command->settings : BatchSettings{};
}

TEST(BatchCommandLine, DefaultsToJpegAtQualityThreeQuartersNamedByType) {
    const BatchCommandLine line = parse({"-o", "out", "a.png", "folder"});
    ASSERT_TRUE(line.command);
    const BatchSettings& s = line.command->settings;
    // The sources keep the order they were given in, and the folder is still one entry: parsing
    // does not expand it.
    EXPECT_EQ(line.command->sources, QStringList({"a.png", "folder"}));
    EXPECT_EQ(s.outdir, "out");
    EXPECT_TRUE(s.convert);
    EXPECT_FALSE(s.resize || s.rename || s.overwrite);
    EXPECT_EQ(s.format, BitmapFileType::JPEG);
    EXPECT_EQ(s.extension, ".jpg");
    EXPECT_FLOAT_EQ(s.quality, 0.75f);
    EXPECT_TRUE(s.name_outputs_by_type);
    EXPECT_TRUE(s.keep_metadata);
    // 0 stands for no --jobs given. It cannot be mistaken for a user's choice, since --jobs 0 is
    // refused (see ZeroJobs below).
    EXPECT_EQ(line.command->workers, 0);
    EXPECT_FALSE(line.command->dryRun);
}

// Options are given in long and short forms, and with the value both after an equals sign and as
// the next argument, so that each way of writing them is covered.
TEST(BatchCommandLine, EveryOptionReachesTheSettings) {
    BatchSettings s = settingsOf({"--output=out", "-f", "jp2", "-q", "40", "--size", "640x480", "--overwrite", "x"});
    EXPECT_EQ(s.format, BitmapFileType::JPEG2000);
    EXPECT_EQ(s.extension, ".jp2");
    // The per cent on the command line becomes a fraction: 40 is stored as 0.40.
    EXPECT_FLOAT_EQ(s.quality, 0.40f);
    EXPECT_TRUE(s.resize);
    EXPECT_EQ(s.resize_mode, 0);
    EXPECT_EQ(s.res_w, 640.0f);
    EXPECT_EQ(s.res_h, 480.0f);
    EXPECT_TRUE(s.overwrite);

    // The format's name is in capitals here and in small letters above, and both are accepted. The
    // -5 after --start must be read as its value, not as an option.
    s = settingsOf({"-o", "out", "--format", "TIFF", "--longest", "1024", "--rename", "photo-$N-###", "--start", "-5",
                    "--inc", "10", "x"});
    EXPECT_EQ(s.format, BitmapFileType::TIFF);
    // Mode 1 goes with --longest, mode 0 with --size; only the fields of the chosen mode are
    // checked.
    EXPECT_EQ(s.resize_mode, 1);
    EXPECT_EQ(s.longest, 1024.0f);
    EXPECT_TRUE(s.rename);
    // The pattern is turned into a printf format: $N becomes %s, and the run of three # becomes
    // %03d, a number padded to three digits.
    EXPECT_EQ(s.newname, "photo-%s-%03d");
    EXPECT_EQ(s.field_order, 1);
    EXPECT_EQ(s.start_value, -5);
    EXPECT_EQ(s.inc, 10);

    // Without --start and --inc the counter begins at 1 and goes up by 1.
    s = settingsOf({"-o", "out", "--rename", "##", "x"});
    EXPECT_EQ(s.start_value, 1);
    EXPECT_EQ(s.inc, 1);

    // Conversion is on by default, so --copy has to switch it off.
    s = settingsOf({"-o", "out", "--copy", "x"});
    EXPECT_FALSE(s.convert || s.resize);

    s = settingsOf({"-o", "out", "--strip", "x"});
    EXPECT_FALSE(s.keep_metadata);

    // After a bare -- whatever follows is a source, even a name that begins with a dash.
    const BatchCommandLine line = parse({"-o", "out", "--jobs", "3", "--dry-run", "--", "-odd-name.png"});
    ASSERT_TRUE(line.command);
    EXPECT_EQ(line.command->workers, 3);
    EXPECT_TRUE(line.command->dryRun);
    EXPECT_EQ(line.command->sources, QStringList{"-odd-name.png"});
}

TEST(BatchCommandLine, AListOfFilesAndTheLogFormat) {
    BatchCommandLine line = parse({"-o", "out", "--files-from", "-", "-0", "--log", "jsonl"});
    ASSERT_TRUE(line.command) << line.error.toStdString();
    // A command without sources is accepted here because a list is named; without the list it is
    // bad usage (see NoFiles below).
    EXPECT_TRUE(line.command->sources.isEmpty());
    // The dash is handed on as it was given; nothing is read from standard input while parsing.
    EXPECT_EQ(line.command->filesFrom, "-");
    EXPECT_TRUE(line.command->nulSeparated);
    EXPECT_EQ(line.command->log, BatchCommand::Log::Jsonl);

    // --null is the long form of -0, and a list may be combined with sources on the command line.
    line = parse({"-o", "out", "--files-from=list.txt", "--null", "a.png"});
    ASSERT_TRUE(line.command);
    EXPECT_EQ(line.command->filesFrom, "list.txt");
    EXPECT_TRUE(line.command->nulSeparated);
    EXPECT_EQ(line.command->sources, QStringList{"a.png"});
    EXPECT_EQ(line.command->log, BatchCommand::Log::Text);

    line = parse({"-o", "out", "--log", "text", "a.png"});
    ASSERT_TRUE(line.command);
    EXPECT_TRUE(line.command->filesFrom.isEmpty());
    EXPECT_FALSE(line.command->nulSeparated);
}

TEST(FileList, SplitsAtLineEndsOrNulBytesKeepingEveryOtherCharacter) {
    using L = QList<QByteArray>;
    // The lists with NUL bytes state their length, because a QByteArray made from a bare literal
    // ends at the first NUL. In the longest one, names of 12, 9 and 14 bytes, each with its NUL,
    // make 38.
    const struct {
        QByteArray list;
        bool nul;
        L paths;
    } cases[] = {
        {"a.png\nb c.png\n-dash.png\n", false, {"a.png", "b c.png", "-dash.png"}},
        {"a.png\n\nlast.png", false, {"a.png", "last.png"}},   // empty lines skipped, none at the end needed
        {" lead and trail \n", false, {" lead and trail "}},
        {QByteArray("new\nline.png\0-dash.png\0with space.png\0", 38), true,
         {"new\nline.png", "-dash.png", "with space.png"}},
        {QByteArray("a\0\0b", 4), true, {"a", "b"}},
        {"", false, {}},
        {QByteArray("\0", 1), true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitFileList(c.list, c.nul), c.paths) << c.list.toStdString();
}

TEST(FileList, AMissingListSaysWhy) {
    TempFolder f;
    QString error;
    EXPECT_FALSE(readFileList(f.file("none.txt"), &error));
    // These are the system's words for ENOENT, passed through unchanged.
    EXPECT_EQ(error, "No such file or directory");
    const QString list = f.write("list.txt", "a.png\n");
    // The content comes back whole, line end included; cutting it into names is left to
    // splitFileList.
    EXPECT_EQ(readFileList(list, &error), QByteArray("a.png\n"));
}

// Every outcome's line parses back as JSON with the fields a tool needs.
TEST(JsonLog, EveryOutcomeGivesOneObjectALine) {
    using O = BatchEntryResult::Outcome;
    // Created and Copied share one word, so a reader of the log cannot tell them apart by it.
    // Damaged carries no reason, although it is not a plain success.
    const struct {
        O outcome;
        const char* word;
        const char* reason;   // expected, or null for none
    } cases[] = {
        {O::Created, "created", nullptr},         {O::Copied, "created", nullptr},
        {O::Overwritten, "overwritten", nullptr}, {O::Damaged, "damaged", nullptr},
        {O::Exists, "exists", "the output already exists"},
        {O::Unreadable, "unreadable", "not a readable image"},
        {O::Unwritable, "unwritable", "Permission denied"},
    };
    for (const auto& c : cases) {
        BatchEntryResult result;
        result.outcome = c.outcome;
        // Accented letters and quotation marks in the name check that the former survive and the
        // latter are escaped.
        result.output = QStringLiteral("out/\u00e9t\u00e9 \"1\".png");
        // For Exists the result is left without a reason, so the text expected for it has to come
        // from jsonLogLine itself.
        if (c.reason && c.outcome != O::Exists) result.reason = QString::fromLatin1(c.reason);
        // The source holds a tab, which JSON does not allow unescaped inside a string.
        const QByteArray line = jsonLogLine("in/a\tb.png", result);
        ASSERT_TRUE(line.endsWith('\n'));
        // The one line break is the last character, so a reader can split the log at line ends
        // before parsing it.
        EXPECT_EQ(line.count('\n'), 1);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_EQ(object.value("source").toString(), "in/a\tb.png");
        EXPECT_EQ(object.value("output").toString(), result.output);
        EXPECT_EQ(object.value("outcome").toString(), c.word);
        EXPECT_EQ(object.contains("reason"), c.reason != nullptr) << c.word;
        if (c.reason) {
            EXPECT_EQ(object.value("reason").toString(), c.reason);
        }
        // For a valid name the flag is left out altogether, not written as false.
        EXPECT_FALSE(object.contains("source_escaped"));
    }
}

// A name that is not UTF-8 stays valid JSON, flagged, and its bytes can be had back.
TEST(JsonLog, NamesThatAreNotUtf8AreEscapedReversibly) {
    // Reverses the two escapes a reader has to know: a doubled backslash is one backslash, and \x
    // with two hex digits is one byte. For \xe9 the loop takes the digits at i + 2, and i += 3
    // with the loop's own ++i passes all four characters.
    const auto unescape = [](const QString& text) {
        QByteArray bytes;
        const QByteArray utf8 = text.toUtf8();
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            // Both backslashes are consumed together; otherwise the second one, followed by x41,
            // would be taken for an escaped byte. At the end of the text mid() gives an empty
            // array, so a last lone backslash is copied.
            if (utf8[i] == '\\' && utf8.mid(i + 1, 1) == "\\") {
                bytes += '\\';
                ++i;
            } else if (utf8[i] == '\\' && utf8.mid(i + 1, 1) == "x") {
                bytes += char(utf8.mid(i + 2, 2).toInt(nullptr, 16));
                i += 3;
            } else {
                bytes += utf8[i];
            }
        }
        return bytes;
    };
    // Each name has at least one byte that breaks UTF-8, next to parts that are valid, so both
    // kinds must come through the same escaping.
    const QByteArray names[] = {
        "in/caf\xe9.png",            // Latin-1
        "in/a\\x41\xff.png",        // a backslash that looks like an escape, and a stray byte
        "in/\xc3\x28.png",            // a broken two-byte sequence
        "in/\xed\xa0\x80.png",        // an encoded surrogate
        "in/\xf0\x9f\x98\x80\x80.png",  // a whole emoji, then a stray continuation byte
    };
    for (const QByteArray& name : names) {
        BatchEntryResult result;
        result.output = "out/x.png";
        const QByteArray line = jsonLogLine(name, result);
        // fromUtf8 puts the replacement character where the bytes are not valid UTF-8, so finding
        // none shows that no raw stray byte reached the line.
        EXPECT_FALSE(QString::fromUtf8(line).contains(QChar::ReplacementCharacter)) << line.toStdString();
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(object.value("source_escaped").toBool()) << line.toStdString();
        // Compared as bytes with the original name: the escaping must lose nothing.
        EXPECT_EQ(unescape(object.value("source").toString()), name) << line.toStdString();
    }
    // Set to true beforehand, so that the check below fails if the function leaves the flag
    // untouched.
    bool escaped = true;   // valid UTF-8, backslashes included, is written as it is
    // The backslash is doubled only as JSON requires, and a JSON parser turns it back into one.
    EXPECT_EQ(jsonStringContents("caf\xc3\xa9 \\x41", &escaped), "caf\xc3\xa9 \\\\x41");
    EXPECT_FALSE(escaped);
}

// Neither option yields a command, so there is nothing to run, yet the exit code is 0 and the
// error text is empty, unlike bad usage.
TEST(BatchCommandLine, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const BatchCommandLine line = parse({option});
        EXPECT_FALSE(line.command);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_TRUE(line.out.startsWith("Usage: pelmora-batch [OPTION]... -o OUTDIR FILE...\n"));
        EXPECT_TRUE(line.error.isEmpty());
    }
    // The expected number is the build's own macro, so a new version needs no change here.
    EXPECT_EQ(parse({"--version"}).out, QStringLiteral("pelmora-batch %1\n").arg(PELMORA_VERSION));
}

struct BadUsage {
    // Used as the test's name, so it must be unique and made of letters, digits and underscores.
    const char* label;
    QStringList arguments;
    const char* said;   // a part of the message
};

// Lets GoogleTest print a case by its label; without it the struct would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const BadUsage& c) { return out << c.label; }

class BatchCommandLineRefuses : public ::testing::TestWithParam<BadUsage> {};

// The start and the end of the message are the same for all cases, and only the part between them
// depends on the mistake. Nothing may go to the text for standard output, which a script might be
// reading.
TEST_P(BatchCommandLineRefuses, WithStatusTwoAndAClearMessage) {
    const BatchCommandLine line = parse(GetParam().arguments);
    EXPECT_FALSE(line.command);
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(line.out.isEmpty());
    EXPECT_TRUE(line.error.startsWith("pelmora-batch: ")) << line.error.toStdString();
    EXPECT_TRUE(line.error.contains(GetParam().said)) << line.error.toStdString();
    EXPECT_TRUE(line.error.endsWith("Try 'pelmora-batch --help' for more information.\n"));
}

// Nearly all cases hold a single mistake, so the message cannot come from another check.
// NoArguments lacks files as well, and the missing folder is what must be named. In NegativeSize
// the value begins with a dash and still has to be read as the value of --size. 100000 x 100000 is
// 10,000,000,000 pixels, and 3000000000 is past the 2147483647 of a 32-bit int.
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
        BadUsage{"PatternLeavingTheFolder", {"-o", "out", "--rename", "../escaped##", "a"}, "outside the output folder"},
        BadUsage{"NulWithoutList", {"-o", "out", "-0", "a"}, "give --files-from FILE too"},
        BadUsage{"EmptyListName", {"-o", "out", "--files-from", "", "a"}, "--files-from wants a file"},
        BadUsage{"UnknownLogFormat", {"-o", "out", "--log", "json", "a"}, "--log wants text or jsonl, not \"json\""},
        BadUsage{"StartWithoutRename", {"-o", "out", "--start", "3", "a"}, "give --rename PATTERN too"},
        BadUsage{"IncreaseOutOfRange", {"-o", "out", "--rename", "#", "--inc", "3000000000", "a"}, "--inc wants"},
        BadUsage{"ZeroJobs", {"-o", "out", "--jobs", "0", "a"}, "--jobs wants a whole number from 1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BatchSources, AFolderStandsForItsVisibleImageFilesInNameOrder) {
    TempFolder f;
    // The files hold just an "x", so they are picked by name, not by content. The names also tell
    // the orders apart: byte order would put img10 before img2, while the expected order ignores
    // case and compares numbers by value.
    for (const char* name : {"img10.png", "img2.jpg", "notes.txt", "IMG1.JPG", ".hidden.png", "._img2.jpg"})
        f.write(QStringLiteral("album/") + name, "x");
    f.mkdir("album/sub.png");   // a folder, however named
    f.mkdir("empty");
    const QString album = f.file("album");
    // lone.gif is not created, yet it stays in the result: a source that is no folder is passed on
    // without a check. The empty folder adds nothing.
    EXPECT_EQ(expandSources({f.file("lone.gif"), album, f.file("empty")}),
              QStringList({f.file("lone.gif"), album + "/IMG1.JPG", album + "/img2.jpg", album + "/img10.png"}));
}

}  // namespace
