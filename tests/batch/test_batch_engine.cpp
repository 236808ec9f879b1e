// The batch run without a window: output names, copies, conversions, resizing, and every
// failure an entry can meet.
#include "batch/core/BatchEngine.h"
#include "editing/core/OutputFormats.h"
#include "platform/Trace.h"
#include "support/FileKinds.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Outcome = BatchEntryResult::Outcome;

// A file that cannot be opened gives an empty array, the same as an empty file. The checks below
// compare with bytes known not to be empty, so a missing output still fails them.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that does not decode gives QSize(), which is -1 x -1 in Qt. No decoded image has that
// size, so comparing with a real size also checks that the file decodes.
QSize imageSizeOf(const QString& path) {
    trace::Capture quiet;
    const ImagePtr image = decodeImageFile(path);
    return image ? image->pixels().size() : QSize();
}

// The other fields keep the defaults of BatchSettings. With neither `convert` nor `resize`
// switched on, an entry is copied, which is what the copying tests use this for.
BatchSettings settingsInto(const QString& outdir) {
    BatchSettings settings;
    settings.outdir = outdir;
    return settings;
}

BatchSettings converting(const QString& outdir, BitmapFileType format = BitmapFileType::JPEG) {
    BatchSettings settings = settingsInto(outdir);
    settings.convert = true;
    settings.format = format;
    return settings;
}

// The settings come in by value and go out changed, so these helpers can be nested, as in
// resizing(converting(out()), 1, 20), without touching the caller's object. As the name cases
// show, field order 0 formats the counter alone, 1 the source name and then the counter, 2 the
// counter and then the name.
BatchSettings renaming(BatchSettings settings, const QString& newname, const QString& extension,
                       qint32 start = 1, qint32 inc = 1, int fieldOrder = 0) {
    settings.rename = true;
    settings.newname = newname;
    settings.extension = extension;
    settings.start_value = start;
    settings.inc = inc;
    settings.field_order = fieldOrder;
    return settings;
}

// Mode 0 reads `a` and `b` as width and height. Any other mode reads `a` as the longest side and
// drops `b`, and the fields of the mode not chosen keep their defaults.
BatchSettings resizing(BatchSettings settings, int mode, float a, float b = 0) {
    settings.resize = true;
    settings.resize_mode = mode;
    if (mode == 0) {
        settings.res_w = a;
        settings.res_h = b;
    } else {
        settings.longest = a;
    }
    return settings;
}

// A whole run, as the batch window makes it, with the traces kept.
struct RunResult {
    // Set when prepare() refuses the settings. No entry is run then, so `results` and `lines` stay
    // empty, and a test must check this before it indexes them.
    std::optional<QString> problem;
    QList<BatchEntryResult> results;
    QStringList lines;   // each entry's log line, in job order
    QStringList out;     // standard output
};

// prepare() comes first, and its answer decides whether the loop starts at all. After that a
// failed entry does not end the loop, so `results` and `lines` hold one item per job at the same
// index. The capture is made before the engine and read before it goes out of scope, so it spans
// both steps.
RunResult run(const BatchSettings& settings, const QStringList& jobs) {
    trace::Capture capture;
    BatchEngine engine(settings, jobs);
    RunResult result;
    result.problem = engine.prepare();
    for (int i = 0; !result.problem && i < engine.count(); ++i) {
        result.results << engine.runEntry(i);
        result.lines << result.results.back().logLine;
    }
    result.out = capture.outLines();
    return result;
}

// GoogleTest builds a new fixture object for every test, so each one has its own folder. The
// output folder is not made here: several tests check that a refused or empty run has not created
// it.
class BatchRun : public ::testing::Test {
protected:
    // An opaque w x h image of one colour saved as `name`, in the format its extension says.
    QString image(const QString& name, int w = 40, int h = 30, QColor colour = QColor(200, 60, 30)) {
        // Anything that does not end in exactly ".jpg" is saved as PNG, whatever its extension
        // says, so a new test that needs another source format has to call saveImage itself.
        return folder.saveImage(name, solidImage(w, h, colour), name.endsWith(".jpg") ? "jpg" : "png");
    }
    // Without a name this is the output folder itself, spelt with a slash at its end.
    QString out(const QString& name = {}) const { return folder.file("out/" + name); }

    TempFolder folder;
};

// --- Output names ------------------------------------------------------------------------

struct NameCase {
    // Also becomes the last part of the test's name, so it must be unique within its list and made
    // of letters, digits and underscores.
    const char* label;
    bool rename;
    const char* newname;
    const char* extension;
    // This and the counter fields below matter when `rename` is set. The rows with renaming off
    // just fill them with zeros.
    int fieldOrder;
    qint32 start;
    qint32 inc;
    // Position of the entry in the job list, counted from 0. The counter it gets is start + index
    // * inc.
    int index;
    const char* source;
    const char* expected;
};

// GoogleTest prints a parameter through this operator when a case fails. Without it the message
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.label; }

class OutputName : public ::testing::TestWithParam<NameCase> {};

// The path is computed without prepare() or runEntry(), so no folder is made and neither "/out"
// nor the sources have to exist.
TEST_P(OutputName, FollowsTheRenameSettings) {
    const NameCase& c = GetParam();
    BatchSettings settings = settingsInto("/out");
    settings.format = BitmapFileType::PNG;  // never adds an extension of its own
    if (c.rename) settings = renaming(settings, c.newname, c.extension, c.start, c.inc, c.fieldOrder);
    // The list repeats the source index + 1 times, the shortest list in which that index is valid.
    // For index 2 it holds three entries and the last one is asked for.
    const BatchEngine engine(settings, QStringList(c.index + 1, QString::fromUtf8(c.source)));
    EXPECT_EQ(engine.outputPathFor(c.index), QStringLiteral("/out/") + QString::fromUtf8(c.expected));
}

// Start 10 with increment 5 gives the third entry 10 + 2 * 5 = 20. The width in the pattern is a
// minimum: "%02d" turns 100 into "100", and "%04d" turns -3 into "-003" because the sign takes one
// of the four places. INT_MAX + 1 must wrap to -2147483648, so the sum cannot be done in plain
// signed arithmetic, where overflow is undefined. A percent sign in a source name is text:
// "50%off" comes out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Each, OutputName,
    ::testing::Values(
        NameCase{"OffKeepsTheBaseWithoutExtension", false, "", "", 0, 0, 0, 0, "/p/beach.png", "beach"},
        NameCase{"OffDropsOnlyTheLastExtension", false, "", "", 0, 0, 0, 0, "/p/archive.tar.gz", "archive.tar"},
        NameCase{"First", true, "image%02d", ".jpg", 0, 1, 1, 0, "/p/a.png", "image01.jpg"},
        NameCase{"Third", true, "image%02d", ".jpg", 0, 1, 1, 2, "/p/a.png", "image03.jpg"},
        NameCase{"HundredthWidens", true, "image%02d", ".jpg", 0, 1, 1, 99, "/p/a.png", "image100.jpg"},
        NameCase{"StartAndIncrement", true, "image%02d", ".jpg", 0, 10, 5, 2, "/p/a.png", "image20.jpg"},
        NameCase{"NegativeCounter", true, "image%02d", ".jpg", 0, -5, 1, 0, "/p/a.png", "image-5.jpg"},
        NameCase{"NegativeCounterPadded", true, "n%04d", ".tif", 0, -3, 1, 0, "/p/a.png", "n-003.tif"},
        NameCase{"LargestCounter", true, "image%02d", ".jpg", 0, INT_MAX, 0, 4, "/p/a.png", "image2147483647.jpg"},
        NameCase{"CounterWrapsAround", true, "image%02d", ".jpg", 0, INT_MAX, 1, 1, "/p/a.png", "image-2147483648.jpg"},
        NameCase{"PercentInThePattern", true, "100%%_%02d", ".png", 0, 1, 1, 0, "/p/a.png", "100%_01.png"},
        NameCase{"PercentInTheSourceName", true, "%s_%03d", ".png", 1, 7, 0, 0, "/p/50%off.png", "50%off_007.png"},
        NameCase{"NameFirst", true, "%s_%03d", ".png", 1, 7, 0, 0, "/p/beach.jpg", "beach_007.png"},
        NameCase{"CounterFirst", true, "%03d-%s", ".gif", 2, 7, 0, 0, "/p/beach.jpg", "007-beach.gif"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(OutputNameByType, GivesEveryOutputTheExtensionOfWhatItHolds) {
    BatchSettings settings = settingsInto("/out");
    settings.name_outputs_by_type = true;
    // The settings are captured by reference and a new engine is built on each call, so every
    // change made to `settings` further down shows in the next name.
    const auto nameOf = [&](const char* source) {
        return BatchEngine(settings, {QString::fromUtf8(source)}).outputPathFor(0);
    };
    // A copy keeps the source's own extension, or none.
    EXPECT_EQ(nameOf("/p/beach.png"), "/out/beach.png");
    // The dot at the front does not start an extension here. If it did, the base name would be
    // empty.
    EXPECT_EQ(nameOf("/p/.hidden"), "/out/.hidden");
    EXPECT_EQ(nameOf("/p/README"), "/out/README");
    settings = renaming(settings, "image%02d", ".jpg");
    // The ".jpg" given to the rename settings is not used in this mode. The copy takes what
    // follows the last dot of its source, here ".%s%d", and it is added after the counter has been
    // formatted.
    EXPECT_EQ(nameOf("/p/odd.%s%d"), "/out/image01.%s%d");   // read as text, not as conversions
    // An encoded output gets the format's extension.
    settings.convert = true;
    EXPECT_EQ(nameOf("/p/beach.png"), "/out/image01.jpg");
    // The pattern and extension set earlier are still in the settings, but they have no effect
    // once `rename` is off.
    settings.rename = false;
    EXPECT_EQ(nameOf("/p/beach.png"), "/out/beach.jpg");
}

// --- Converting ----------------------------------------------------------------------------

TEST_F(BatchRun, RenamesEachEntryByItsPlaceInTheList) {
    // The three sources are alike in size and colour, so the test tells the outputs apart by name
    // and not by content.
    const QStringList jobs{image("a.png"), image("b.png"), image("c.png")};
    const RunResult r = run(renaming(converting(out()), "image%02d", ".jpg"), jobs);
    ASSERT_FALSE(r.problem);
    EXPECT_EQ(r.lines, (QStringList{"OK: a.png created.\n", "OK: b.png created.\n", "OK: c.png created.\n"}));
    for (const char* name : {"image01.jpg", "image02.jpg", "image03.jpg"}) EXPECT_EQ(imageSizeOf(out(name)), QSize(40, 30)) << name;
    EXPECT_TRUE(r.out.isEmpty());  // only a resize prints
}

TEST_F(BatchRun, WithoutRenamingTheOutputHasNoExtension) {
    const RunResult r = run(converting(out()), {image("beach.png")});
    EXPECT_EQ(r.lines, QStringList{"OK: beach.png created.\n"});
    // The result carries the full output path, so later checks can open the file without working
    // out its name again.
    EXPECT_EQ(r.results[0].output, out("beach"));
    EXPECT_TRUE(bytesOf(out("beach")).startsWith("\xFF\xD8\xFF"));  // JPEG data under the bare name
}

TEST_F(BatchRun, TheSameSourceTwiceFindsItsFirstOutput) {
    const QString beach = image("beach.png");
    // Both entries lead to "out/beach". The second finds the file the first has just written,
    // which shows that existence is checked as each entry runs and not once for the whole list. It
    // also fixes the default: without `overwrite`, an existing output stays.
    const RunResult r = run(converting(out()), {beach, beach});
    EXPECT_EQ(r.lines, (QStringList{"OK: beach.png created.\n", "Error: beach.png already exists\n"}));
    EXPECT_EQ(r.results[1].outcome, Outcome::Exists);
}

TEST_F(BatchRun, ASkippedEntryUsesUpItsNumber) {
    const QStringList jobs{image("a.png"), image("b.png"), image("c.png")};
    // Takes the name of entry 0 before the run. The counter follows the position in the list and
    // not the number of files written, so b.png still becomes image02.jpg instead of moving up to
    // a free number.
    folder.write("out/image01.jpg", "kept");
    const RunResult r = run(renaming(converting(out()), "image%02d", ".jpg"), jobs);
    EXPECT_EQ(r.lines, (QStringList{"Error: a.png already exists\n", "OK: b.png created.\n", "OK: c.png created.\n"}));
    EXPECT_EQ(bytesOf(out("image01.jpg")), "kept");
    EXPECT_EQ(r.results[1].output, out("image02.jpg"));
}

TEST_F(BatchRun, OverwriteDecidesWhetherAnExistingOutputIsReplaced) {
    const QString source = image("beach.png");
    for (const bool overwrite : {false, true}) {
        // Written again on each pass so that both start from the same old file, whatever the pass
        // before did to it.
        folder.write("out/beach", "old");
        BatchSettings settings = converting(out(), BitmapFileType::PNG);
        settings.overwrite = overwrite;
        const RunResult r = run(settings, {source});
        if (overwrite) {
            EXPECT_EQ(r.lines, QStringList{"Warning: beach.png already exists. Overwrited.\n"});
            EXPECT_EQ(r.results[0].outcome, Outcome::Overwritten);
            EXPECT_EQ(imageSizeOf(out("beach")), QSize(40, 30));
        } else {
            EXPECT_EQ(r.lines, QStringList{"Error: beach.png already exists\n"});
            EXPECT_EQ(bytesOf(out("beach")), "old");
        }
    }
}

TEST_F(BatchRun, EveryOutputFormatDecodesBack) {
    // The colour has a low red and a high blue, so swapped channels would be caught by the checks
    // below as well as a wrong size.
    const QString source = folder.saveImage("src.png", solidImage(37, 23, QColor(30, 160, 220)), "png");
    for (const OutputFormat& format : outputFormats()) {
        SCOPED_TRACE(format.title);
        // Every format writes "out01" plus its own extension into one folder with overwriting off.
        // Two formats with the same extension would collide, and the second would report an
        // existing file instead of "OK".
        const RunResult r = run(renaming(converting(out(), format.type), "out%02d", format.extension), {source});
        ASSERT_EQ(r.lines, QStringList{"OK: src.png created.\n"});
        trace::Capture quiet;
        const ImagePtr back = decodeImageFile(r.results[0].output);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixels().size(), QSize(37, 23));
        // The middle of a 37 x 23 image, as 37 / 2 = 18 and 23 / 2 = 11 in whole numbers.
        const QColor centre = back->pixels().pixelColor(18, 11);
        // The margin of 12 leaves room for formats that do not keep colours exactly.
        EXPECT_NEAR(centre.blue(), 220, 12);
        EXPECT_NEAR(centre.red(), 30, 12);
    }
}

// --- Resizing ------------------------------------------------------------------------------

struct ResizeCase {
    const char* label;
    const char* source;
    QSize sourceSize;
    int mode;
    // Width and height in mode 0. In mode 1 `a` is the longest side and `b` is unused.
    float a, b;
    QSize expected;
    // The one line a resize prints. It holds the computed size before it becomes whole pixels, so
    // it can show a fraction that `expected` cannot.
    const char* trace;
};

std::ostream& operator<<(std::ostream& out, const ResizeCase& c) { return out << c.label; }

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class BatchResize : public BatchRun, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(BatchResize, GivesTheSizeOfTheSettings) {
    const ResizeCase& c = GetParam();
    const QString source = image(c.source, c.sourceSize.width(), c.sourceSize.height());
    const RunResult r = run(resizing(converting(out(), BitmapFileType::PNG), c.mode, c.a, c.b), {source});
    // An assertion that stops the test, because the lines below index the first result.
    ASSERT_EQ(r.results.size(), 1);
    EXPECT_EQ(r.results[0].outcome, Outcome::Created);
    EXPECT_EQ(imageSizeOf(r.results[0].output), c.expected);
    // Compares the whole list, so a second printed line would fail the test as well as a wrong
    // one.
    EXPECT_EQ(r.out, QStringList{c.trace});
}

// With a longest side of 400, 800 x 600 becomes 400 wide and 600 * 400 / 800 = 300 high, and a
// tall source gets the 400 as its height. Smaller sources are enlarged: 200 x 100 becomes 400 x
// 200. An explicit size ignores the proportions, so 300 x 900 is stretched to 640 x 480.
INSTANTIATE_TEST_SUITE_P(
    Each, BatchResize,
    ::testing::Values(
        ResizeCase{"LongestWide", "w.jpg", {800, 600}, 1, 400, 0, {400, 300}, "W:400.000000 H:300.000000"},
        ResizeCase{"LongestTall", "t.jpg", {600, 800}, 1, 400, 0, {300, 400}, "W:300.000000 H:400.000000"},
        ResizeCase{"LongestSquare", "s.png", {500, 500}, 1, 400, 0, {400, 400}, "W:400.000000 H:400.000000"},
        // 300 x 400 / 700 in 32-bit float is 171.428574
        ResizeCase{"LongestKeepsTheFraction", "f.png", {700, 300}, 1, 400, 0, {400, 171}, "W:400.000000 H:171.428574"},
        ResizeCase{"LongestEnlarges", "e.jpg", {200, 100}, 1, 400, 0, {400, 200}, "W:400.000000 H:200.000000"},
        ResizeCase{"ExplicitWide", "w.jpg", {800, 600}, 0, 640, 480, {640, 480}, "W:640.000000 H:480.000000"},
        ResizeCase{"ExplicitTall", "t.png", {300, 900}, 0, 640, 480, {640, 480}, "W:640.000000 H:480.000000"},
        ResizeCase{"ExplicitSmall", "s.jpg", {100, 100}, 0, 640, 480, {640, 480}, "W:640.000000 H:480.000000"}),
    [](const auto& info) { return std::string(info.param.label); });

// A JPEG cut off at 1,000 bytes decodes only in part: its output is written from what
// could be read, and the entry says it is damaged instead of "OK".
TEST_F(BatchRun, ACutOffSourceIsWrittenAndReportedDamaged) {
    // Random pixels compress badly, so the JPEG comes out large and its first 1,000 bytes are a
    // small part of it. The fixed seed gives the same image on every run.
    QImage noise(400, 300, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xff000000u);
    const QByteArray whole = bytesOf(folder.saveImage("whole.jpg", noise, "jpg"));
    // Guards the premise of the test: in a small file, the cut could leave most or all of the
    // image readable.
    ASSERT_GT(whole.size(), 10000);
    const QString cut = folder.write("cut.jpg", whole.left(1000));
    // One pass converts and the other also resizes, since both paths have to report the damage.
    // The second writes into a folder of its own, otherwise it would find the outputs of the first
    // and report them as existing.
    for (const BatchSettings& settings : {converting(out(), BitmapFileType::PNG),
                                          resizing(converting(out("small"), BitmapFileType::PNG), 1, 100)}) {
        const RunResult r = run(settings, {cut, folder.file("whole.jpg")});
        ASSERT_EQ(r.results.size(), 2);
        EXPECT_EQ(r.results[0].outcome, Outcome::Damaged);
        EXPECT_EQ(r.lines, (QStringList{"Warning: cut.jpg is damaged: only part of it could be read.\n",
                                        "OK: whole.jpg created.\n"}));
        // Damaged counts as a warning, not a failure, because an output was written.
        EXPECT_FALSE(r.results[0].failed());
        EXPECT_NE(imageSizeOf(r.results[0].output), QSize()) << r.results[0].output.toStdString();
    }
}

TEST_F(BatchRun, ResizingWithoutConvertingStillEncodesInTheChosenFormat) {
    // `convert` stays off. The 40 x 30 source with a longest side of 20 becomes 20 x 15.
    BatchSettings settings = resizing(settingsInto(out()), 1, 20);
    settings.format = BitmapFileType::PNG;
    const RunResult r = run(settings, {image("photo.jpg")});
    EXPECT_EQ(r.lines, QStringList{"OK: photo.jpg created.\n"});
    EXPECT_TRUE(bytesOf(out("photo")).startsWith("\x89PNG"));
    EXPECT_EQ(imageSizeOf(out("photo")), QSize(20, 15));
}

TEST_F(BatchRun, ResizingWithoutAUsableSizeDoesNotStart) {
    // Resizing switched on before any size was chosen leaves 0 x 0.
    const struct {
        // For explicit sizes one zero side is enough to refuse the settings. For the longest side
        // both zero and a negative value are refused.
        BatchSettings settings;
        const char* said;
    } cases[] = {
        {resizing(converting(out()), 0, 0, 0), "(0 x 0 pixels)"},
        {resizing(converting(out()), 0, 640, 0), "(640 x 0 pixels)"},
        {resizing(converting(out()), 1, 0), "no usable longest side"},
        {resizing(converting(out()), 1, -5), "no usable longest side"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.settings, {image("a.png")});
        ASSERT_TRUE(r.problem);
        EXPECT_TRUE(r.problem->contains(c.said)) << r.problem->toStdString();
        EXPECT_TRUE(r.results.isEmpty());
        // The settings are checked before the output folder is made, so a refused run leaves
        // nothing behind.
        EXPECT_FALSE(QFile::exists(out()));
    }
}

TEST_F(BatchRun, AnEntryWhoseSizeCannotBeMadeCannotBeWritten) {
    // A longest side of a million pixels is a valid setting, yet no image can be that large.
    const RunResult r = run(resizing(converting(out()), 1, 1e6f), {image("a.png", 40, 30)});
    ASSERT_FALSE(r.problem);
    EXPECT_EQ(r.lines, QStringList{"Error: a.png cannot be written\n"});
    // The log line gives just the general outcome. The cause is kept in `reason`.
    EXPECT_TRUE(r.results[0].reason.startsWith("cannot resize")) << r.results[0].reason.toStdString();
}

TEST_F(BatchRun, AnEmptyJobMakesNothing) {
    // Tried for converting and for copying. The nested path means a parent folder made too early
    // would be noticed as well, since the check looks at "out" itself.
    for (const BatchSettings& settings : {converting(out("a/b")), settingsInto(out("a/b"))}) {
        const RunResult r = run(settings, {});
        EXPECT_FALSE(r.problem);
        EXPECT_FALSE(QFile::exists(out()));
    }
}

TEST_F(BatchRun, AnOutputNameOutsideTheFolderIsNeverWritten) {
    // Named after its source, a job entry spelt ".../sub/.." would be the folder's parent.
    folder.mkdir("sub");
    // The last part of this path is "..", and with renaming off it becomes the output name, so
    // "out/.." would point at the folder above. The run itself starts normally and the refusal is
    // the result of this one entry.
    const RunResult r = run(settingsInto(out()), {folder.file("sub/..")});
    ASSERT_EQ(r.results.size(), 1);
    EXPECT_EQ(r.results[0].outcome, Outcome::Unwritable);
    EXPECT_EQ(r.results[0].reason, "its output name leaves the output folder");
    EXPECT_TRUE(QDir(out()).isEmpty());
}

// A file made by another program between the check for an existing output and the final
// rename is never replaced: the entry then reports that it exists.
TEST_F(BatchRun, AFileAppearingBeforeTheRenameIsNeverReplaced) {
    const QString source = image("a.png");
    const struct {
        const char* label;
        BatchSettings settings;
    } cases[] = {{"converting", converting(out())}, {"copying", settingsInto(out())}};
    for (const auto& c : cases) {
        // Clears the output of the pass before. A leftover "a" would be caught by the ordinary
        // existence check, and the moment this test is about would not be reached.
        QDir(out()).removeRecursively();
        // Built by hand instead of through run(), because the hook has to be set before runEntry()
        // is called.
        BatchEngine engine(c.settings, {source});
        ASSERT_FALSE(engine.prepare());
        // Plays the other program: it creates the output right after the engine has found the name
        // free. The ASSERT inside returns from the lambda only, not from the test.
        engine.afterExistenceCheck = [](const QString& output) {
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("theirs");
        };
        trace::Capture quiet;
        const BatchEntryResult result = engine.runEntry(0);
        EXPECT_EQ(result.outcome, Outcome::Exists) << c.label;
        EXPECT_EQ(result.logLine, "Error: a.png already exists\n") << c.label;
        EXPECT_EQ(bytesOf(out("a")), "theirs") << c.label;
        // Hidden files are listed too, so a temporary file left in the folder after the failed
        // rename would show up here.
        EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a"})
            << c.label;
    }
}

// --- Copying -------------------------------------------------------------------------------

TEST_F(BatchRun, NeitherConvertingNorResizingCopiesSilently) {
    const QString source = image("a.png");
    const RunResult r = run(renaming(settingsInto(out()), "copy%02d", ".png"), {source});
    ASSERT_EQ(r.results.size(), 1);
    EXPECT_EQ(r.results[0].outcome, Outcome::Copied);
    // One entry with an empty line: a plain copy logs nothing, yet it keeps its place in the list
    // so that lines and jobs still match.
    EXPECT_EQ(r.lines, QStringList{QString()});
    // The bytes are compared, not the pixels: a copy must not decode and encode the image again.
    EXPECT_EQ(bytesOf(out("copy01.png")), bytesOf(source));
}

// Copies need both switches. `overwrite` alone, which is enough when converting, leaves the old
// file and reports it, and so does `copies_replace` alone.
TEST_F(BatchRun, ACopyReplacesAnExistingFileOnlyWhenAskedForByName) {
    const QString source = image("a.png");
    const struct {
        bool overwrite;
        bool copiesReplace;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        // Puts the old file back before each combination, so no case depends on the one before it.
        folder.write("out/a", "old");
        BatchSettings settings = settingsInto(out());
        settings.overwrite = c.overwrite;
        settings.copies_replace = c.copiesReplace;
        const RunResult r = run(settings, {source});
        if (c.overwrite && c.copiesReplace) {
            EXPECT_EQ(r.lines, QStringList{"Warning: a.png already exists. Overwrited.\n"});
            EXPECT_EQ(bytesOf(out("a")), bytesOf(source));
        } else {
            EXPECT_EQ(r.lines, QStringList{"Error: a.png already exists\n"});
            EXPECT_EQ(bytesOf(out("a")), "old");
        }
        EXPECT_EQ(QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a"});
    }
}

TEST_F(BatchRun, AFailedCopyCannotBeWritten) {
    // When copying, a missing source is reported as "cannot be written", while the same missing
    // file gives "cannot be read" when converting. The second job shows that the run goes on after
    // the failure.
    const RunResult r = run(settingsInto(out()), {folder.file("gone.png"), image("b.png")});
    EXPECT_EQ(r.lines, (QStringList{"Error: gone.png cannot be written\n", QString()}));
    EXPECT_TRUE(QFile::exists(out("b")));
}

// --- Failures ------------------------------------------------------------------------------

struct BadSource {
    const char* label;
    // Used both as the path of the source and in the expected log line, so it has to match the
    // name that `make` creates.
    const char* name;
    // Puts the bad source into the test's folder. It is a function because the folder does not
    // exist yet when the list of cases is built.
    std::function<void(const TempFolder&)> make;
};

std::ostream& operator<<(std::ostream& out, const BadSource& c) { return out << c.label; }

class BatchBadSource : public BatchRun, public ::testing::WithParamInterface<BadSource> {};

TEST_P(BatchBadSource, CannotBeReadAndTheRunGoesOn) {
    const QString bad = folder.file(GetParam().name);
    GetParam().make(folder);
    for (const bool resize : {false, true}) {
        // The two passes share one output folder, so they start their counters apart: r20 and r21
        // without resizing, r10 and r11 with it. With equal numbers the second pass would find the
        // good output of the first and report it as existing.
        BatchSettings settings = renaming(converting(out()), "r%02d", ".jpg", resize ? 10 : 20);
        if (resize) settings = resizing(settings, 1, 10);
        const RunResult r = run(settings, {bad, image("good.png")});
        EXPECT_EQ(r.lines, (QStringList{"Error: " + QString(GetParam().name) + " cannot be read\n", "OK: good.png created.\n"}));
        EXPECT_EQ(r.results[0].outcome, Outcome::Unreadable);
        // The result names an output path even for a failed entry, and no file may be left there.
        EXPECT_FALSE(QFile::exists(r.results[0].output));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, BatchBadSource,
    ::testing::Values(
        BadSource{"Missing", "gone.png", [](const TempFolder&) {}},
        BadSource{"NotAnImage", "noise.jpg",
                  [](const TempFolder& f) {
                      QByteArray bytes(2048, '\0');
                      // Fills the 2048 bytes as 512 numbers of 32 bits, with a fixed seed so that
                      // the content is the same on every run.
                      QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                      // Fixes the first byte, so the random data cannot happen to begin with the
                      // signature of a JPEG or PNG file.
                      bytes[0] = 'x';
                      f.write("noise.jpg", bytes);
                  }},
        // A PNG signature, then a header cut short.
        BadSource{"CorruptPng", "broken.png", [](const TempFolder& f) { f.write("broken.png", pngHeaderDeclaring(64, 64).left(20)); }},
        BadSource{"Folder", "folder.png", [](const TempFolder& f) { f.mkdir("folder.png"); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BatchRun, AFailedWriteLeavesWhatIsThere) {
    // A folder where the output goes cannot be replaced by a file, even as root.
    folder.write("out/beach/inside.txt", "inside");
    BatchSettings settings = converting(out());
    // Overwriting is on so that the entry goes on to the write and fails there, instead of
    // stopping with "already exists".
    settings.overwrite = true;
    const RunResult r = run(settings, {image("beach.png"), image("next.png")});
    EXPECT_EQ(r.lines, (QStringList{"Error: beach.png cannot be written\n", "OK: next.png created.\n"}));
    EXPECT_EQ(bytesOf(out("beach/inside.txt")), "inside");
}

TEST_F(BatchRun, AReadOnlyOutputFolderCannotBeWritten) {
    // The superuser is not bound by permission bits, so the read-only folder would not stop a run
    // as root. When the call returns true, this process leaves the checks out.
    if (rerunUnprivileged()) return;
    folder.write("out/a", "old");
    // Without write permission on a folder, no file can be created, renamed or removed in it,
    // though the files inside can still be read.
    ASSERT_EQ(::chmod(QFile::encodeName(out()).constData(), 0555), 0);
    BatchSettings settings = converting(out());
    settings.overwrite = true;
    // Covers a replacement, since "a" exists already, and a new file, "b". The mode is put back
    // straight after the run and before the checks, so the folder can be cleaned up even when one
    // of them fails.
    const RunResult r = run(settings, {image("a.png"), image("b.png")});
    ::chmod(QFile::encodeName(out()).constData(), 0755);
    EXPECT_EQ(r.lines, (QStringList{"Error: a.png cannot be written\n", "Error: b.png cannot be written\n"}));
    EXPECT_EQ(bytesOf(out("a")), "old");
}

// --- Before the run ------------------------------------------------------------------------

TEST_F(BatchRun, AMissingOutputFolderIsCreatedWithItsParents) {
    // None of the three folders exists, so prepare() has to make the whole path.
    const QString nested = folder.file("one/two/three");
    const RunResult r = run(converting(nested), {image("a.png")});
    EXPECT_FALSE(r.problem);
    EXPECT_EQ(r.lines, QStringList{"OK: a.png created.\n"});
    EXPECT_TRUE(QFile::exists(nested + "/a"));
}

TEST_F(BatchRun, AFileInTheWayOfTheOutputFolderStopsTheRun) {
    const QString file = folder.write("plain", "a file");
    // The file stands where the output folder should be, and then where its parent should be. Both
    // must give the system's "Not a directory" text along with the path that was asked for.
    for (const QString& outdir : {file, file + "/sub"}) {
        const RunResult r = run(converting(outdir), {image("a.png")});
        ASSERT_TRUE(r.problem) << outdir.toStdString();
        EXPECT_TRUE(r.problem->contains(outdir)) << r.problem->toStdString();
        EXPECT_TRUE(r.problem->contains("Not a directory")) << r.problem->toStdString();
        EXPECT_TRUE(r.results.isEmpty());
    }
    EXPECT_EQ(bytesOf(file), "a file");
}

TEST_F(BatchRun, AnInvalidRenamePatternStopsTheRunBeforeAnythingIsMade) {
    // The values just outside the valid field orders 0 to 2.
    for (const int order : {-1, 3}) {
        const RunResult r = run(renaming(converting(out()), "image%02d", ".jpg", 1, 1, order), {image("a.png")});
        ASSERT_TRUE(r.problem);
        EXPECT_TRUE(r.problem->startsWith("The rename pattern is invalid: ")) << r.problem->toStdString();
        EXPECT_FALSE(QFile::exists(out()));
    }
}

// --- Sources still to be read ----------------------------------------------------------------

struct LaterCase {
    const char* label;
    bool convert;
    bool overwrite;
    // A function because the path lies inside the test's own folder, and some spellings need a
    // subfolder or a link made first.
    std::function<QString(const TempFolder&)> laterSource;   // how the job list spells dir/b1.png
};

std::ostream& operator<<(std::ostream& out, const LaterCase& c) { return out << c.label; }

class BatchLaterSource : public BatchRun, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(BatchLaterSource, IsNeverWrittenOver) {
    const LaterCase& c = GetParam();
    const QString a = image("dir/a.png");
    // Given another size than the 40 x 30 of a.png, so the final check can tell which picture
    // ended up in b2.png.
    const QString b1 = image("dir/b1.png", 20, 10, Qt::blue);
    const QByteArray original = bytesOf(b1);
    // Entry 0 is named b1.png, the path of entry 1.
    BatchSettings settings = renaming(settingsInto(folder.file("dir")), "b%01d", ".png");
    settings.convert = c.convert;
    settings.format = BitmapFileType::PNG;
    settings.overwrite = c.overwrite;
    const RunResult r = run(settings, {a, c.laterSource(folder)});
    // The entry is reported in the same words as for any existing output, also when overwriting is
    // on.
    EXPECT_EQ(r.lines[0], "Error: a.png already exists\n");
    EXPECT_EQ(bytesOf(b1), original);
    EXPECT_EQ(r.results[1].output, folder.file("dir/b2.png"));
    // Entry 1 keeps its own number and holds the 20 x 10 picture, so it was read from the
    // untouched b1.png.
    EXPECT_EQ(imageSizeOf(folder.file("dir/b2.png")), QSize(20, 10));
}

TEST_F(BatchRun, AnEntryMayWriteOverItsOwnSource) {
    // Its own source is read before its output is written: it is no later entry's source.
    const QString b1 = image("dir/b1.png", 20, 10, Qt::blue);
    // The counter starts at 1, so the single entry b1.png is given its own path as output.
    BatchSettings settings = renaming(converting(folder.file("dir")), "b%01d", ".png");   // JPEG data
    settings.overwrite = true;
    const RunResult r = run(settings, {b1});
    EXPECT_EQ(r.lines, QStringList{"Warning: b1.png already exists. Overwrited.\n"});
    // The source was saved as PNG, so finding JPEG data under the same name proves that the file
    // was really replaced.
    EXPECT_EQ(fileKindAt(b1), "JPEG");
    EXPECT_EQ(imageSizeOf(b1), QSize(20, 10));
}

// The last two cases name the same file by another path: "dir/sub/../b1.png", and "link/b1.png"
// where `link` is a symbolic link to `dir`. Comparing the paths as text would miss both, so the
// engine has to recognise the file itself.
INSTANTIATE_TEST_SUITE_P(
    Each, BatchLaterSource,
    ::testing::Values(
        LaterCase{"ConvertingOverwriteOn", true, true, [](const TempFolder& f) { return f.file("dir/b1.png"); }},
        LaterCase{"ConvertingOverwriteOff", true, false, [](const TempFolder& f) { return f.file("dir/b1.png"); }},
        LaterCase{"CopyingOverwriteOn", false, true, [](const TempFolder& f) { return f.file("dir/b1.png"); }},
        LaterCase{"SpelledWithDotDot", true, true,
                  [](const TempFolder& f) { return f.mkdir("dir/sub") + "/../b1.png"; }},
        LaterCase{"ThroughALinkedFolder", true, true,
                  [](const TempFolder& f) {
                      ::symlink(QFile::encodeName(f.file("dir")).constData(), QFile::encodeName(f.file("link")).constData());
                      return f.file("link/b1.png");
                  }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
