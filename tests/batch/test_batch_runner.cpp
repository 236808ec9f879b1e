// The batch run on several workers: the same files and log lines as one entry after
// another, Stop, and memory that follows the workers rather than the job.
#include "batch/core/BatchEngine.h"
#include "batch/core/BatchRunner.h"
#include "batch/core/FileKeys.h"
#include "platform/Trace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Outcome = BatchEntryResult::Outcome;

// Every file under `root`, by its path relative to it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(root).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : "?");
    }
    return files;
}

struct Outcomes {
    QStringList lines;
    int done = 0;
};

Outcomes runOneAfterAnother(const BatchEngine& engine) {
    Outcomes o;
    for (int i = 0; i < engine.count(); ++i, ++o.done) o.lines << engine.runEntry(i).logLine;
    return o;
}

Outcomes runSideBySide(const BatchEngine& engine, int workers,
                       const std::function<void(BatchRunner&, int)>& onEntry = {}) {
    Outcomes o;
    BatchRunner runner(engine, workers);
    int expected = 0;
    o.done = runner.run([&](int index, const BatchEntryResult& result) {
        EXPECT_EQ(index, expected++);   // in list order, each once
        o.lines << result.logLine;
        if (onEntry) onEntry(runner, index);
    });
    return o;
}

// A job over a tree of files made afresh in `root`: its own settings and entries, which
// name files of that tree, so two trees give two runs of the same job.
struct Job {
    const char* label;
    std::function<BatchSettings(const QString& root)> settings;
    std::function<QStringList(const TempFolder& tree)> entries;
};

std::ostream& operator<<(std::ostream& out, const Job& j) { return out << j.label; }

// Photos of varied sizes, so entries take varied times and finish out of order.
QStringList photos(const TempFolder& tree, int count) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const int w = 20 + (i * 73) % 360, h = 20 + (i * 41) % 280;
        paths << tree.saveImage(QStringLiteral("src/p%1.png").arg(i, 2, 10, QLatin1Char('0')),
                                solidImage(w, h, QColor::fromHsv((i * 37) % 360, 200, 220)), "png");
    }
    return paths;
}

// Duplicates, two sources with one output name, an unreadable and a missing source, an
// output there before the run, and a source that an earlier entry writes.
QStringList mixedEntries(const TempFolder& tree) {
    QStringList e = photos(tree, 14);
    tree.saveImage("src/p03.jpg", solidImage(50, 50, Qt::green), "jpg");   // its output is p03's
    tree.write("src/broken.png", "not an image");
    tree.write("out/p05", "there before the run");
    e.insert(4, e[2]);
    e.insert(9, tree.file("src/p03.jpg"));
    e.insert(6, tree.file("src/broken.png"));
    e.insert(11, tree.file("src/missing.png"));
    e.insert(12, tree.file("out/p01"));   // written by the second entry
    e << e[0] << e[7];
    return e;
}

BatchSettings converting(const QString& root, bool overwrite) {
    BatchSettings s;
    s.convert = true;
    s.format = BitmapFileType::PNG;
    s.overwrite = overwrite;
    s.outdir = root + "/out";
    return s;
}

// The name format "same" has no counter: every entry writes one file, in turn.
BatchSettings oneNameForAll(const QString& root) {
    BatchSettings s = converting(root, true);
    s.resize = true;
    s.resize_mode = 1;
    s.longest = 64;
    s.rename = true;
    s.newname = "same";
    s.extension = ".png";
    return s;
}

// Outputs in the sources' folder: an output that is a later entry's source stays unwritten.
BatchSettings intoTheSourceFolder(const QString& root) {
    BatchSettings s = converting(root, true);
    s.rename = true;
    s.newname = "p%02d";
    s.extension = ".png";
    s.start_value = 1;
    s.inc = 1;
    s.outdir = root + "/src";
    return s;
}

BatchSettings copying(const QString& root, bool overwrite) {
    BatchSettings s = converting(root, overwrite);
    s.convert = false;
    return s;
}

class SideBySide : public ::testing::TestWithParam<Job> {};

TEST_P(SideBySide, GivesTheFilesAndLinesOfOneAfterAnother) {
    const Job& job = GetParam();
    trace::Capture quiet;
    TempFolder sequential;
    BatchEngine expectedEngine(job.settings(sequential.path()), job.entries(sequential));
    ASSERT_FALSE(expectedEngine.prepare());
    const Outcomes expected = runOneAfterAnother(expectedEngine);
    const QMap<QString, QByteArray> expectedFiles = filesUnder(sequential.path());

    for (const int workers : {2, 5}) {
        TempFolder parallel;
        BatchEngine engine(job.settings(parallel.path()), job.entries(parallel));
        ASSERT_FALSE(engine.prepare());
        const Outcomes got = runSideBySide(engine, workers);
        EXPECT_EQ(got.done, expected.done) << workers << " workers";
        EXPECT_EQ(got.lines, expected.lines) << workers << " workers";
        const QMap<QString, QByteArray> files = filesUnder(parallel.path());
        EXPECT_EQ(files.keys(), expectedFiles.keys()) << workers << " workers";
        EXPECT_TRUE(files == expectedFiles) << workers << " workers: some file differs";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SideBySide,
    ::testing::Values(
        Job{"MixedWithoutOverwrite", [](const QString& r) { return converting(r, false); }, mixedEntries},
        Job{"MixedWithOverwrite", [](const QString& r) { return converting(r, true); }, mixedEntries},
        Job{"EveryEntryWritesOneFile", oneNameForAll, mixedEntries},
        Job{"OutputsOverLaterSources", intoTheSourceFolder, [](const TempFolder& t) { return photos(t, 12); }},
        Job{"CopiesWithoutOverwrite", [](const QString& r) { return copying(r, false); }, mixedEntries},
        Job{"CopiesWithOverwrite", [](const QString& r) { return copying(r, true); }, mixedEntries},
        Job{"CopiesOfFolders", [](const QString& r) { return copying(r, false); },
            [](const TempFolder& t) {
                QStringList e = photos(t, 6);
                t.write("src/album/inner.txt", "inside");
                e.insert(2, t.file("src/album"));
                e.insert(4, t.file("out/album/inner.txt"));   // only there once the folder is copied
                return e;
            }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BatchRunnerOrder, AWriterWaitsForEarlierReadersAndWritersOfItsFile) {
    TempFolder tree;
    const QString a = tree.write("a.png", "a"), b = tree.write("b.png", "b");
    // 0 reads a, writes x; 1 reads x, writes a; 2 reads b, writes y; 3 reads a, writes x.
    const EntryOrder order({a, tree.file("x"), b, a}, {tree.file("x"), a, tree.file("y"), tree.file("x")},
                           {false, false, false, false});
    EXPECT_EQ(order.waitsFor(0), std::vector<int>{});
    EXPECT_EQ(order.waitsFor(1), (std::vector<int>{0, 0}));   // x written by 0; a read by 0
    EXPECT_EQ(order.waitsFor(2), std::vector<int>{});
    EXPECT_EQ(order.waitsFor(3), (std::vector<int>{1, 0, 1}));   // a written by 1; x by 0, read by 1
}

TEST(FileKeys, OneFileHoweverItsPathIsSpelt) {
    TempFolder tree;
    const QString a = tree.write("a.png", "a");
    tree.mkdir("real");
    ASSERT_TRUE(QFile::link(tree.file("real"), tree.file("linked")));
    ASSERT_TRUE(QFile::link(a, tree.file("to-a")));
    ASSERT_TRUE(QFile::link(tree.file("real/later"), tree.file("dangling")));
    FileKeys keys;
    const QString key = keys.of(a).key;
    const QString real = keys.of(tree.file("real")).key;
    EXPECT_FALSE(keys.of(a).isFolder);
    EXPECT_TRUE(keys.of(tree.file("linked")).isFolder);
    const struct {
        QString path;
        QString key;
    } cases[] = {
        {tree.path() + "/./sub/../a.png", key},           // also through a folder that is not there
        {tree.file("to-a"), key},                          // a link to it
        {tree.path() + "/real/../a.png", key},
        {tree.file("linked/new"), real + "/new"},          // not there yet, in a linked folder
        {tree.path() + "/sub/../new", keys.of(tree.file("new")).key},
        {tree.file("dangling"), real + "/later"},          // a dangling link is its target
        {tree.file("linked/."), real},
    };
    for (const auto& c : cases) EXPECT_EQ(keys.of(c.path).key, c.key) << c.path.toStdString();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(tree.path());
    EXPECT_EQ(keys.of("a.png").key, key);   // relative to the working folder
    QDir::setCurrent(previous);
}

TEST(BatchRunnerOrder, AnEntryThatRunsAloneWaitsForAllBeforeItAndAllAfterItWaitForIt) {
    TempFolder tree;
    const QString a = tree.write("a.png", "a"), b = tree.write("b.png", "b"), c = tree.write("c.png", "c");
    // 1 copies a whole folder; the others touch files of their own.
    const EntryOrder order({a, tree.mkdir("album"), b, c}, {tree.file("x"), tree.file("out/album"), tree.file("y"), tree.file("z")},
                           {false, true, false, false});
    EXPECT_FALSE(order.waitsForAllEarlier(0));
    EXPECT_TRUE(order.waitsForAllEarlier(1));
    EXPECT_EQ(order.waitsFor(2), std::vector<int>{1});
    EXPECT_EQ(order.waitsFor(3), std::vector<int>{1});
}

TEST(BatchRunnerStop, FinishesTheEntriesInHandAndLeavesNothingHalfWritten) {
    trace::Capture quiet;
    TempFolder tree;
    QStringList entries;
    for (int i = 0; i < 40; ++i)
        entries << tree.saveImage(QStringLiteral("src/s%1.png").arg(i), solidImage(300, 200, QColor(i * 6, 90, 40)),
                                  "png");
    BatchSettings s = converting(tree.path(), false);
    s.format = BitmapFileType::JPEG;
    BatchEngine engine(s, entries);
    ASSERT_FALSE(engine.prepare());
    const Outcomes o = runSideBySide(engine, 3, [](BatchRunner& runner, int index) {
        if (index == 1) runner.stop();
    });
    EXPECT_GE(o.done, 2);
    EXPECT_LT(o.done, 40);
    EXPECT_EQ(o.lines.size(), o.done);
    // Exactly the entries done have outputs, each a whole image; no temporary file is left.
    const QStringList written = QDir(tree.file("out")).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs |
                                                               QDir::NoDotAndDotDot, QDir::Name);
    QStringList expected;
    for (int i = 0; i < o.done; ++i) expected << QStringLiteral("s%1").arg(i);
    expected.sort();
    EXPECT_EQ(written, expected);
    for (const QString& name : written) EXPECT_NE(decodeImageFile(tree.file("out/" + name)), nullptr) << name.toStdString();
}

TEST(BatchRunnerStop, BeforeTheRunTakesNoEntry) {
    TempFolder tree;
    BatchEngine engine(converting(tree.path(), false), photos(tree, 3));
    ASSERT_FALSE(engine.prepare());
    BatchRunner runner(engine, 2);
    runner.stop();
    EXPECT_EQ(runner.run([](int, const BatchEntryResult&) { ADD_FAILURE() << "an entry ran"; }), 0);
    EXPECT_FALSE(QFileInfo::exists(tree.file("out/p00")));
}

TEST(BatchRunnerMemory, FollowsTheWorkersNotTheLengthOfTheJob) {
    TempFolder tree;
    const QString source = tree.saveImage("big.jpg", solidImage(1000, 1000, QColor(90, 120, 200)), "jpg");
    BatchSettings s = converting(tree.path(), false);
    s.format = BitmapFileType::JPEG;
    s.resize = true;
    s.resize_mode = 1;
    s.longest = 500;
    s.rename = true;
    s.newname = "m%03d";
    s.start_value = 1;
    s.inc = 1;
    s.extension = ".jpg";
    BatchEngine engine(s, QStringList(200, source));
    trace::Capture quiet;
    ASSERT_FALSE(engine.prepare());
    restartPeakResident();   // the peak so far belongs to earlier tests
    qint64 afterFirst = 0;
    const Outcomes o = runSideBySide(engine, 2, [&](BatchRunner&, int index) {
        if (index == 19) afterFirst = peakResidentKiB();
    });
    const qint64 afterAll = peakResidentKiB();
    EXPECT_EQ(o.lines, QStringList(200, "OK: big.jpg created.\n"));
    ASSERT_GT(afterFirst, 0);
    EXPECT_LT(afterAll - afterFirst, 50 * 1024) << afterFirst << " KiB after 20 entries, " << afterAll << " KiB after 200";
}

}  // namespace
