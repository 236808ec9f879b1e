/*
 * Pins down how paths are split, joined and converted as text. Tables pair each input with the
 * expected result: expectEach runs a one-argument operation over its table, while joining has a
 * table of its own with two inputs. The last test sends paths through a file URL and back. No test
 * creates the files it names.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

struct JoinCase {
    const char* path;
    const char* name;
    const char* expected;
};

TEST(Paths, AppendingPathComponentUsesExactlyOneSlash) {
    // A slash is added only where neither side brings one: "/tmp/" with "a" and "/tmp" with "/a"
    // both give "/tmp/a". An empty side adds no slash, so "a" stays relative and "/tmp" gains no
    // slash at its end.
    const JoinCase cases[] = {
        {"/", "a", "/a"},
        {"/tmp", "a", "/tmp/a"},
        {"/tmp/", "a", "/tmp/a"},
        {"/home/u", "Pictures/batch", "/home/u/Pictures/batch"},
        {"", "a", "a"},
        {"/tmp", "", "/tmp"},
        {"/tmp", "/a", "/tmp/a"},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(paths::appendingPathComponent(c.path, c.name).toStdString(), c.expected) << c.path << " + " << c.name;
}

// Takes a plain function pointer, so each operation passed must have exactly this signature.
// toStdString makes the comparison one of text, and the input is printed in quotes so that an
// empty one still shows in a failure.
void expectEach(QString (*operation)(const QString&), std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(operation(c.input).toStdString(), c.expected) << "input: \"" << c.input << '"';
}

TEST(Paths, LastPathComponent) {
    expectEach(paths::lastPathComponent, {
                                             {"/tmp/scratch.tiff", "scratch.tiff"},
                                             {"/tmp/scratch", "scratch"},
                                             {"/tmp/", "tmp"},
                                             {"scratch///", "scratch"},
                                             {"/", "/"},
                                             {"name", "name"},
                                             {"", ""},
                                         });
}

TEST(Paths, PathExtension) {
    // Only the last component counts, after trailing slashes are dropped: "/scratch.tiff/" gives
    // "tiff", but "a.b/c" gives nothing because its dot belongs to the folder.
    expectEach(paths::pathExtension, {
                                         {"/tmp/scratch.tiff", "tiff"},
                                         {".scratch.tiff", "tiff"},
                                         {"/tmp/", ""},
                                         {"/scratch..tiff", "tiff"},
                                         {"/scratch.tiff/", "tiff"},
                                         {"/scratch", ""},
                                         {"a.b/c", ""},
                                         {"x.", ""},
                                         {"/tmp/.hidden", "hidden"},
                                     });
}

TEST(Paths, DeletingLastPathComponent) {
    // The root is its own parent, and a single relative name leaves an empty string.
    expectEach(paths::deletingLastPathComponent, {
                                                     {"/tmp/scratch.tiff", "/tmp"},
                                                     {"/tmp/lock/", "/tmp"},
                                                     {"/tmp/", "/"},
                                                     {"/tmp", "/"},
                                                     {"/", "/"},
                                                     {"scratch.tiff", ""},
                                                     {"a/b", "a"},
                                                 });
}

TEST(Paths, DeletingPathExtension) {
    // A leading dot is not cut here, though pathExtension does report "hidden" for "/tmp/.hidden";
    // removing it would leave no name. Only the last extension goes, so "a.tar.gz" becomes
    // "a.tar".
    expectEach(paths::deletingPathExtension, {
                                                 {"/tmp/scratch.tiff", "/tmp/scratch"},
                                                 {"/tmp/", "/tmp"},
                                                 {"scratch.bundle/", "scratch"},
                                                 {"scratch..tiff", "scratch."},
                                                 {"a.tar.gz", "a.tar"},
                                                 {"/", "/"},
                                                 {"noext", "noext"},
                                                 {"/a.b/c", "/a.b/c"},
                                                 {"/tmp/.hidden", "/tmp/.hidden"},
                                             });
}

TEST(Paths, FileUrlRoundTripsAwkwardNames) {
    // Read as URL text, # would start a fragment, ? a query and % an escape, so these names
    // survive only if they are escaped.
    for (const QString& path : {QStringLiteral("/tmp/plain.png"), QStringLiteral("/tmp/with space/a b.png"),
                                QStringLiteral("/tmp/#1.png"), QStringLiteral("/tmp/100%.png"),
                                QStringLiteral("/tmp/what?.png"), QStringLiteral("/tmp/Füße/日本.png")}) {
        const QUrl url = paths::fileUrlFromPath(path);
        EXPECT_TRUE(url.isLocalFile()) << path.toStdString();
        EXPECT_EQ(paths::pathFromUrl(url).toStdString(), path.toStdString());
        EXPECT_EQ(paths::pathFromUrl(QUrl(url.toString())).toStdString(), path.toStdString()) << "through text: " << url.toString().toStdString();
    }
}

}  // namespace
