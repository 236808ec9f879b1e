/*
 * Checks the files functions against the real file system: listing, existence queries, copying,
 * atomic writing and the home folder. Nearly every test builds its scene in a fresh TempFolder,
 * makes one or two calls, and then looks at what is on disk. Contents and modes are read with
 * QFile and lstat, but the check for leftovers goes through files::directoryContents itself, so it
 * is worth no more than the listing tests at the top. Tests that rely on permission bits first
 * call rerunUnprivileged and return when it answers true, because those bits do not stop root.
 */
#include "platform/FileServices.h"

#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path in the file system's own byte encoding, for the POSIX calls. The temporary lives until
// the end of the full expression, which is long enough for a call but not for a kept pointer.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A file that cannot be opened reads as empty, so comparing with non-empty text also fails when
// the file is missing.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target is stored as given: a relative one is resolved from the link's own folder, and it may
// name nothing. A failed ASSERT leaves this helper, not the test that called it.
void link(const QString& target, const QString& at) { ASSERT_EQ(::symlink(native(target), native(at)), 0); }

mode_t permissions(const QString& path) {
    struct stat st{};
    ::lstat(native(path), &st);
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type. After a failed
    // lstat the zeroed struct gives 0.
    return st.st_mode & 07777;
}

QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Nothing of a failed or refused operation may linger, temporary files included.
void expectOnlyEntries(const QString& folder, const QStringList& names) {
    // The order of a folder's entries is not fixed, so both sides are sorted before they are
    // compared.
    EXPECT_EQ(sorted(files::directoryContents(folder)), sorted(names));
}

TEST(Files, DirectoryContentsListsEveryEntryIncludingHidden) {
    TempFolder tmp;
    tmp.write("a.png", "a");
    tmp.write(".hidden", "h");
    tmp.mkdir("sub");
    link("a.png", tmp.file("link"));
    expectOnlyEntries(tmp.path(), {"a.png", ".hidden", "sub", "link"});
    EXPECT_TRUE(files::directoryContents(tmp.mkdir("empty")).isEmpty());
}

// An empty list is also the answer for an empty folder, so the locked folder gets a file: its
// empty answer can then come from the refusal alone.
TEST(Files, DirectoryContentsIsEmptyWhenUnlistable) {
    if (rerunUnprivileged()) return;
    TempFolder tmp;
    tmp.write("locked/inside", "x");
    ::chmod(native(tmp.file("locked")), 0);
    // Three causes: no such path, a file where a folder is needed, and a folder without read
    // permission. The mode is restored afterwards, since without it an ordinary user could not
    // delete what is inside.
    for (const QString& path : {tmp.file("missing"), tmp.write("file", "x"), tmp.file("locked")}) EXPECT_TRUE(files::directoryContents(path).isEmpty()) << path.toStdString();
    ::chmod(native(tmp.file("locked")), 0700);
}

TEST(Files, ExistenceQueriesAndLinks) {
    TempFolder tmp;
    tmp.write("file", "x");
    tmp.mkdir("folder");
    link("file", tmp.file("fileLink"));
    link("folder", tmp.file("folderLink"));
    link("nowhere", tmp.file("dangling"));
    struct Case {
        const char* name;
        bool exists, isDirectory, isLink, isRegular;
    };
    // Existence, folder and regular-file queries follow a link to its target, while isSymbolicLink
    // looks at the link itself. A dangling link therefore does not exist and yet is a link.
    const Case cases[] = {
        {"file", true, false, false, true},       {"folder", true, true, false, false},
        {"fileLink", true, false, true, true},    {"folderLink", true, true, true, false},
        {"dangling", false, false, true, false},  {"missing", false, false, false, false},
    };
    for (const Case& c : cases) {
        const QString path = tmp.file(c.name);
        // Starts as the opposite of the expected answer, so a call that leaves it untouched fails,
        // for missing paths too.
        bool isDirectory = !c.isDirectory;
        EXPECT_EQ(files::fileExists(path, &isDirectory), c.exists) << c.name;
        EXPECT_EQ(isDirectory, c.isDirectory) << c.name;
        EXPECT_EQ(files::isSymbolicLink(path), c.isLink) << c.name;
        EXPECT_EQ(files::isRegularFile(path), c.isRegular) << c.name;
        EXPECT_EQ(files::isReadableFile(path), c.exists) << c.name;
    }
}

TEST(Files, UnreadableFileIsNotReadable) {
    if (rerunUnprivileged()) return;
    TempFolder tmp;
    const QString path = tmp.write("secret", "x");
    ::chmod(native(path), 0);
    EXPECT_FALSE(files::isReadableFile(path));
}

TEST(Files, CopiesFileWithItsPermissions) {
    TempFolder tmp;
    // The length is given because of the zero byte: 6 + 1 + 4 = 11. A copy that treated the
    // content as a C string would stop after "pixels".
    const QString source = tmp.write("a.png", QByteArray("pixels\0more", 11));
    ::chmod(native(source), 0640);
    ASSERT_TRUE(files::copyPath(source, tmp.file("b.png")));
    EXPECT_EQ(readAll(tmp.file("b.png")), readAll(source));
    EXPECT_EQ(permissions(tmp.file("b.png")), 0640u);
}

TEST(Files, CopiesFolderTreeKeepingLinksAndLeavingOutSpecialFiles) {
    TempFolder tmp;
    tmp.write("src/a.txt", "A");
    tmp.write("src/sub/b.txt", "B");
    tmp.write("src/.hidden", "H");
    // The link's text must be copied unchanged: from dst/sub, "../a.txt" leads to dst/a.txt and
    // not back into src.
    link("../a.txt", tmp.file("src/sub/toA"));
    // Inside a tree a pipe is skipped and the copy still succeeds; given as the source itself, it
    // is refused.
    ASSERT_EQ(::mkfifo(native(tmp.file("src/pipe")), 0600), 0);
    ::chmod(native(tmp.file("src/sub")), 0750);

    ASSERT_TRUE(files::copyPath(tmp.file("src"), tmp.file("dst")));
    expectOnlyEntries(tmp.file("dst"), {"a.txt", "sub", ".hidden"});
    expectOnlyEntries(tmp.file("dst/sub"), {"b.txt", "toA"});
    EXPECT_EQ(readAll(tmp.file("dst/sub/b.txt")), "B");
    EXPECT_TRUE(files::isSymbolicLink(tmp.file("dst/sub/toA")));
    EXPECT_EQ(QFile::symLinkTarget(tmp.file("dst/sub/toA")), tmp.file("dst/a.txt"));
    EXPECT_EQ(permissions(tmp.file("dst/sub")), 0750u);
}

TEST(Files, CopyNeverReplacesAnExistingDestination) {
    TempFolder tmp;
    const QString file = tmp.write("source.png", "new");
    const QString folder = tmp.mkdir("sourceFolder");
    tmp.write("sourceFolder/inside", "new");
    const QString existing = tmp.write("existing.png", "old bytes");
    // fileExists answers false for a dangling link, so a copy relying on that answer would go
    // ahead and either replace the link or create "nowhere" through it.
    link("nowhere", tmp.file("dangling"));
    for (const QString& source : {file, folder}) {
        EXPECT_FALSE(files::copyPath(source, existing)) << source.toStdString();
        EXPECT_EQ(readAll(existing), "old bytes");
        EXPECT_FALSE(files::copyPath(source, tmp.file("dangling"))) << source.toStdString();
        EXPECT_TRUE(files::isSymbolicLink(tmp.file("dangling")));
        EXPECT_FALSE(files::fileExists(tmp.file("nowhere")));
    }
}

// Opening a pipe for reading waits for a writer, so a copy that opened it the plain way would hang
// here instead of failing.
TEST(Files, CopyRefusesFifoWithoutBlocking) {
    TempFolder tmp;
    ASSERT_EQ(::mkfifo(native(tmp.file("pipe")), 0600), 0);
    EXPECT_FALSE(files::copyPath(tmp.file("pipe"), tmp.file("copy")));
    EXPECT_FALSE(files::isSymbolicLink(tmp.file("copy")) || files::fileExists(tmp.file("copy")));
}

TEST(Files, FailedReadLeavesNothing) {
    // A regular file whose first read fails, for root too.
    TempFolder tmp;
    // Reading starts at address 0, which is not mapped, so the open succeeds and the read fails.
    EXPECT_FALSE(files::copyPath("/proc/self/mem", tmp.file("copy")));
    expectOnlyEntries(tmp.path(), {});
}

TEST(Files, UnreadableFileInsideFolderLeavesNoPartialCopy) {
    if (rerunUnprivileged()) return;
    TempFolder tmp;
    tmp.write("src/a.txt", "A");
    tmp.write("src/sub/secret", "S");
    ::chmod(native(tmp.file("src/sub/secret")), 0);
    // Other files may already have been copied when the secret one fails, so the whole of dst has
    // to go.
    EXPECT_FALSE(files::copyPath(tmp.file("src"), tmp.file("dst")));
    EXPECT_FALSE(files::fileExists(tmp.file("dst")));
}

TEST(Files, CopyRefusesFolderIntoItself) {
    TempFolder tmp;
    tmp.write("src/a.txt", "A");
    // A copy that went ahead would meet its own output while walking src.
    EXPECT_FALSE(files::copyPath(tmp.file("src"), tmp.file("src/copy")));
    expectOnlyEntries(tmp.file("src"), {"a.txt"});
}

TEST(Files, WriteAtomicallyCreatesFileWithUsualPermissions) {
    TempFolder tmp;
    // The umask can only be read by setting it, so it is changed and put straight back. With 022
    // the new file must get 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_TRUE(files::writeAtomically(tmp.file("new.txt"), "hello"));
    EXPECT_EQ(readAll(tmp.file("new.txt")), "hello");
    EXPECT_EQ(permissions(tmp.file("new.txt")), 0666u & ~mask);
    expectOnlyEntries(tmp.path(), {"new.txt"});
}

TEST(Files, WriteAtomicallyReplacesExistingFile) {
    TempFolder tmp;
    // Longer than the new text, so that writing over it without truncating would show as "newuch
    // longer old content".
    const QString path = tmp.write("doc.txt", "a much longer old content");
    ASSERT_TRUE(files::writeAtomically(path, "new"));
    EXPECT_EQ(readAll(path), "new");
    expectOnlyEntries(tmp.path(), {"doc.txt"});
}

TEST(Files, WriteAtomicallyNewNeverReplacesWhatIsThere) {
    TempFolder tmp;
    const QString target = tmp.write("target.txt", "target");
    link(target, tmp.file("link.txt"));
    tmp.mkdir("folder");
    for (const char* name : {"target.txt", "link.txt", "folder"}) {
        // Starts false here and true further down, so both answers have to be written by the call.
        bool exists = false;
        QString reason;
        EXPECT_FALSE(files::writeAtomicallyNew(tmp.file(name), "new", &exists, &reason)) << name;
        EXPECT_TRUE(exists) << name;
        EXPECT_EQ(reason, "File exists") << name;
    }
    EXPECT_EQ(readAll(target), "target");
    EXPECT_TRUE(files::isSymbolicLink(tmp.file("link.txt")));
    expectOnlyEntries(tmp.path(), {"folder", "link.txt", "target.txt"});

    bool exists = true;
    ASSERT_TRUE(files::writeAtomicallyNew(tmp.file("new.txt"), "new", &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(readAll(tmp.file("new.txt")), "new");
}

TEST(Files, WriteAtomicallyReplacesLinkInsteadOfWritingThrough) {
    TempFolder tmp;
    const QString target = tmp.write("target.txt", "target");
    link(target, tmp.file("link.txt"));
    // A rename replaces the name it is given, so the link goes and its target keeps its bytes.
    ASSERT_TRUE(files::writeAtomically(tmp.file("link.txt"), "replaced"));
    EXPECT_FALSE(files::isSymbolicLink(tmp.file("link.txt")));
    EXPECT_EQ(readAll(tmp.file("link.txt")), "replaced");
    EXPECT_EQ(readAll(target), "target");
}

TEST(Files, WriteAtomicallyFailsCleanlyInMissingFolder) {
    TempFolder tmp;
    QString reason;
    EXPECT_FALSE(files::writeAtomically(tmp.file("missing/doc.txt"), "x", &reason));
    EXPECT_EQ(reason, "No such file or directory");
    expectOnlyEntries(tmp.path(), {});
}

TEST(Files, WriteAtomicallyLeavesOldFileWhenRenameFails) {
    // A folder in the way makes the final rename fail after the temporary file is written.
    TempFolder tmp;
    // The file inside shows that the folder survives with its content.
    tmp.write("doc.txt/keep", "old");
    QString reason;
    EXPECT_FALSE(files::writeAtomically(tmp.file("doc.txt"), "new", &reason));
    EXPECT_EQ(reason, "Is a directory");
    expectOnlyEntries(tmp.path(), {"doc.txt"});
    EXPECT_EQ(readAll(tmp.file("doc.txt/keep")), "old");
}

TEST(Files, WriteAtomicallyFailsInReadOnlyFolderKeepingOldFile) {
    if (rerunUnprivileged()) return;
    TempFolder tmp;
    // The folder's mode 0500 forbids new names, but the file stays writable by its owner. Writing
    // straight into it would succeed, and the read-back would show that.
    const QString path = tmp.write("ro/doc.txt", "old");
    ::chmod(native(tmp.file("ro")), 0500);
    EXPECT_FALSE(files::writeAtomically(path, "new"));
    EXPECT_EQ(readAll(path), "old");
    expectOnlyEntries(tmp.file("ro"), {"doc.txt"});
    ::chmod(native(tmp.file("ro")), 0700);
}

// Content written as it is made, through the descriptor: seeks and reads back included.
TEST(Files, WriteAtomicallyTakesContentWrittenThroughTheDescriptor) {
    TempFolder tmp;
    const QString path = tmp.write("doc.txt", "old");
    const files::FileContent content = [](int fd, QString*) {
        char start[5];
        // The pread needs a descriptor open for reading as well as writing.
        return ::write(fd, "hello world", 11) == 11 && ::pwrite(fd, "J", 1, 0) == 1 &&
               ::pread(fd, start, 5, 0) == 5 && QByteArray(start, 5) == "Jello";
    };
    ASSERT_TRUE(files::writeAtomically(path, content));
    EXPECT_EQ(readAll(path), "Jello world");
    bool exists = false;
    ASSERT_TRUE(files::writeAtomicallyNew(tmp.file("new.txt"), content, &exists));
    EXPECT_EQ(readAll(tmp.file("new.txt")), "Jello world");
    EXPECT_FALSE(files::writeAtomicallyNew(path, content, &exists));
    EXPECT_TRUE(exists);
    expectOnlyEntries(tmp.path(), {"doc.txt", "new.txt"});
}

TEST(Files, ContentThatGivesUpLeavesTheOldFileAndNothingElse) {
    TempFolder tmp;
    const QString path = tmp.write("doc.txt", "old");
    QString reason;
    const files::FileContent halfThenGiveUp = [](int fd, QString* error) {
        *error = QStringLiteral("out of ideas");
        // The write succeeds, so the comparison is false: the content reports failure with half
        // its bytes already in the temporary file.
        return ::write(fd, "half", 4) < 0;
    };
    EXPECT_FALSE(files::writeAtomically(path, halfThenGiveUp, &reason));
    EXPECT_EQ(reason, "out of ideas");
    // Starts true and must become false: giving up is not the same failure as finding the name
    // taken.
    bool exists = true;
    EXPECT_FALSE(files::writeAtomicallyNew(tmp.file("new.txt"), halfThenGiveUp, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(readAll(path), "old");
    expectOnlyEntries(tmp.path(), {"doc.txt"});
}

TEST(Files, HomeDirectoryFollowsHome) {
    // The environment belongs to the whole process, so HOME is put back for the tests that follow.
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/somewhere/else");
    EXPECT_EQ(files::homeDirectory(), "/somewhere/else");
    qputenv("HOME", saved);
}

}  // namespace
