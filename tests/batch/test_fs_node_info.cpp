// File-system nodes: paths, names, entry kinds, listings and icons.
#include "batch/FSNodeInfo.h"
#include "batch/NodeIcons.h"
#include "platform/ImageFileTypes.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sorts by UTF-16 code unit, so a test needn't depend on the order in which nodes are listed.
// Expected lists must be written in that same order: names starting with a dot come before
// letters, and upper case before lower case.
QStringList namesOf(const std::vector<FSNodeInfo>& nodes) {
    QStringList names;
    for (const FSNodeInfo& node : nodes) names << node.relativePath();
    std::sort(names.begin(), names.end());
    return names;
}

// QImage equality can fail on a format difference alone, so both sides of a comparison are
// converted to this one format first.
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// The icon's pixels at exactly `size`, as a node draws them.
QImage premultiplied(const QIcon& icon, QSize size) {
    // The ratio of 1.0 keeps a high-density screen from enlarging the pixmap. QIcon may return a
    // pixmap smaller than the size asked for, so the scaling step stretches it to exactly that
    // size.
    return icon.pixmap(size, 1.0)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(kFormat);
}

// Makes the icon theme lookups find nothing while it lives.
class NoIconThemes {
public:
    // The search paths are global to the process. They are saved in the initializers, before the
    // body empties them.
    NoIconThemes() : searchPaths_(QIcon::themeSearchPaths()), fallbackPaths_(QIcon::fallbackSearchPaths()) {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
    }
    // Puts the saved paths back, so tests run later in the same process can still find themed
    // icons.
    ~NoIconThemes() {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setFallbackSearchPaths(fallbackPaths_);
    }

private:
    QStringList searchPaths_;
    QStringList fallbackPaths_;
};

}  // namespace

// A folder with every kind of entry a listing must sort out.
class FolderNodes : public ::testing::Test {
protected:
    // Each entry tests one rule: "album.jpg" is a folder named like an image, and "c.Jpg" has a
    // spelling that is not in the extension list. If a link can't be made, the ASSERT ends the
    // setup and the test body is not run.
    void SetUp() override {
        temp.write("a.png", "x");
        temp.write("b.JPG", "x");
        temp.write("c.Jpg", "x");
        temp.write("notes.txt", "x");
        temp.write(".hidden.png", "x");
        temp.mkdir("album.jpg");
        temp.mkdir("sub");
        temp.mkdir(".cache");
        ASSERT_TRUE(QFile::link(temp.file("sub"), temp.file("linkdir")));
        // "gone.png" is never created, so this link dangles while its own name still has an image
        // extension. The next link dangles too, but without an extension, and must not be listed.
        ASSERT_TRUE(QFile::link(temp.file("gone.png"), temp.file("old.png")));
        ASSERT_TRUE(QFile::link(temp.file("gone"), temp.file("dangling")));
    }

    TempFolder temp;
    // Extensions match by exact case: "b.JPG" is accepted through the third entry, while "c.Jpg"
    // matches none of the three.
    ScopedImageFileTypes types{{"png", "jpg", "JPG"}};
};

TEST_F(FolderNodes, SubNodesAreTheFoldersAndImageFilesHiddenOnesIncluded) {
    const FSNodeInfo root(nullptr, temp.path());
    // "linkdir" is listed because its target is a folder, and "old.png" because of its name,
    // although its target is missing. "notes.txt", "c.Jpg" and "dangling" drop out.
    EXPECT_EQ(namesOf(root.subNodes()),
              QStringList({".cache", ".hidden.png", "a.png", "album.jpg", "b.JPG", "linkdir", "old.png", "sub"}));
}

TEST_F(FolderNodes, VisibleSubNodesLeaveOutDotNames) {
    const FSNodeInfo root(nullptr, temp.path());
    EXPECT_EQ(namesOf(root.visibleSubNodes()), QStringList({"a.png", "album.jpg", "b.JPG", "linkdir", "old.png", "sub"}));
}

TEST_F(FolderNodes, AnUpperCaseExtensionCountsOnlyWhenTheListHasIt) {
    ScopedImageFileTypes lowerOnly({"png", "jpg"});
    const FSNodeInfo root(nullptr, temp.path());
    EXPECT_FALSE(namesOf(root.subNodes()).contains("b.JPG"));
}

TEST_F(FolderNodes, ChildrenKeepTheirParentAndTheNameListed) {
    const FSNodeInfo root(nullptr, temp.path());
    for (const FSNodeInfo& child : root.subNodes()) {
        // A child holds the address of its parent node, not a copy, so the parent has to outlive
        // the children made from it.
        EXPECT_EQ(child.parentNode(), &root);
        EXPECT_EQ(child.absolutePath(), temp.path() + "/" + child.relativePath());
        EXPECT_EQ(child.lastPathComponent(), child.relativePath());
    }
    const FSNodeInfo made = FSNodeInfo::nodeWithParent(&root, "a.png");
    EXPECT_EQ(made.parentNode(), &root);
    EXPECT_EQ(made.relativePath(), "a.png");
}

TEST_F(FolderNodes, EntryKinds) {
    const FSNodeInfo root(nullptr, temp.path());
    struct Case {
        const char* name;
        bool directory, link, visible;
        const char* type;
    };
    // The directory answer follows a link and the link answer does not, so "linkdir" is both.
    // "old.png" is a link that leads nowhere, which makes it a non-directory.
    const Case cases[] = {
        {"a.png", false, false, true, "Non-Directory"},  {"sub", true, false, true, "Directory"},
        {"album.jpg", true, false, true, "Directory"},   {"linkdir", true, true, true, "Directory"},
        {"old.png", false, true, true, "Non-Directory"}, {".cache", true, false, false, "Directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FSNodeInfo node(&root, c.name);
        EXPECT_EQ(node.isDirectory(), c.directory);
        EXPECT_EQ(node.isLink(), c.link);
        EXPECT_EQ(node.isVisible(), c.visible);
        EXPECT_EQ(node.fsType(), c.type);
    }
    EXPECT_TRUE(FSNodeInfo(&root, "a.png").isReadable());
    // Readability is judged on the link's target, which doesn't exist here.
    EXPECT_FALSE(FSNodeInfo(&root, "old.png").isReadable());
}

TEST_F(FolderNodes, AMissingEntryAnswersFalseButStillHasANameATypeAndAnIcon) {
    const FSNodeInfo root(nullptr, temp.path());
    const FSNodeInfo missing(&root, "nothing.png");
    EXPECT_FALSE(missing.isDirectory());
    EXPECT_FALSE(missing.isLink());
    EXPECT_FALSE(missing.isReadable());
    EXPECT_TRUE(missing.subNodes().empty());
    EXPECT_EQ(missing.lastPathComponent(), "nothing.png");
    EXPECT_EQ(missing.fsType(), "Non-Directory");
    EXPECT_FALSE(missing.iconImageOfSize(QSizeF(16, 16)).isNull());
}

TEST_F(FolderNodes, AFileOrAMissingFolderListsNothing) {
    EXPECT_TRUE(FSNodeInfo(nullptr, temp.file("a.png")).subNodes().empty());
    EXPECT_TRUE(FSNodeInfo(nullptr, temp.file("nowhere")).subNodes().empty());
}

TEST_F(FolderNodes, AnUnreadableFolderListsNothing) {
    // Root can list a folder whatever its mode bits say, which would defeat this test. When the
    // call returns true, this process skips the rest.
    if (rerunUnprivileged()) return;
    const QString locked = temp.mkdir("locked");
    // The file has to be written before the mode is cleared, since nothing can be created in the
    // folder afterwards.
    temp.write("locked/inside.png", "x");
    // Later checks are EXPECTs, which don't return early, so the closing chmod is reached even if
    // one fails.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const FSNodeInfo node(nullptr, locked);
    EXPECT_FALSE(node.isReadable());
    // Finding out the kind of an entry needs access to its parent folder only, so this still holds
    // with mode 0.
    EXPECT_TRUE(node.isDirectory());
    EXPECT_TRUE(node.subNodes().empty());
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST(NodePaths, TheRootIsItsOwnPathAndName) {
    const FSNodeInfo root(nullptr, "/");
    EXPECT_EQ(root.absolutePath(), "/");
    EXPECT_EQ(root.lastPathComponent(), "/");
    EXPECT_TRUE(root.isVisible());
    EXPECT_TRUE(root.isDirectory());
}

TEST(NodePaths, ChildrenOfTheRootHaveOneLeadingSeparator) {
    const FSNodeInfo root(nullptr, "/");
    // The parent path already ends in a separator, so none is added: "/Users", not "//Users".
    EXPECT_EQ(FSNodeInfo(&root, "Users").absolutePath(), "/Users");
    const std::vector<FSNodeInfo> children = root.visibleSubNodes();
    ASSERT_FALSE(children.empty());
    for (const FSNodeInfo& child : children) EXPECT_EQ(child.absolutePath(), "/" + child.relativePath());
    // Relies on the machine's real root folder. A "tmp" that is a link to a folder counts as well.
    EXPECT_TRUE(namesOf(children).contains("tmp"));
}

TEST(NodePaths, RootsAndChildrenJoinWithASeparator) {
    const FSNodeInfo album(nullptr, "/tmp/album");
    EXPECT_EQ(album.lastPathComponent(), "album");
    const FSNodeInfo photo(&album, "a.jpg");
    EXPECT_EQ(photo.absolutePath(), "/tmp/album/a.jpg");
    // Joining works on text alone: neither path has to exist, and even a node named like a file
    // can be a parent.
    EXPECT_EQ(FSNodeInfo(&photo, "deeper").absolutePath(), "/tmp/album/a.jpg/deeper");
}

TEST(NodePaths, ARootEndingInASeparatorJoinsWithASecondOne) {
    TempFolder temp;
    temp.write("a.png", "x");
    const FSNodeInfo root(nullptr, temp.path() + "/");
    const FSNodeInfo child(&root, "a.png");
    // Only the path "/" itself is spared the extra separator. POSIX treats repeated slashes inside
    // a path as one, so the checks below still reach the file.
    EXPECT_EQ(child.absolutePath(), temp.path() + "//a.png");
    EXPECT_FALSE(child.isDirectory());
    EXPECT_TRUE(child.isReadable());
    EXPECT_EQ(namesOf(root.subNodes()), QStringList({"a.png"}));
}

TEST(NodePaths, AnEmptyNameIsNotVisible) { EXPECT_FALSE(FSNodeInfo(nullptr, "").isVisible()); }

TEST(NamedImages, AreDrawnAt128AndOnlyForTheirNames) {
    for (const QString& name : {kLinkArrowImage, kDefaultImage}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(namedImage(name).size(), QSize(128, 128));
    }
    // An unknown name gives a null pixmap, not the default image.
    EXPECT_TRUE(namedImage("FSIconImage-Other").isNull());
}

TEST(NamedImages, TheArrowIsTransparentOutsideItsBottomLeftCorner) {
    const QImage arrow = namedImage(kLinkArrowImage).toImage();
    // Rows count downwards from the top, so in a 128-pixel image (10, 118) lies near the bottom
    // left, while (64, 64) is the centre.
    EXPECT_EQ(qAlpha(arrow.pixel(100, 20)), 0);
    EXPECT_EQ(qAlpha(arrow.pixel(64, 64)), 0);
    EXPECT_EQ(qAlpha(arrow.pixel(10, 118)), 255);
}

TEST_F(FolderNodes, IconsHaveTheSizeAskedFor) {
    const FSNodeInfo root(nullptr, temp.path());
    for (const char* name : {"a.png", "sub", "linkdir", "old.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FSNodeInfo(&root, name).iconImageOfSize(QSizeF(16, 16)).size(), QSize(16, 16));
        EXPECT_EQ(FSNodeInfo(&root, name).iconImageOfSize(QSizeF(128, 128)).size(), QSize(128, 128));
    }
}

TEST_F(FolderNodes, AFileOrFolderShowsTheDesktopIconForIt) {
    const QSize size(16, 16);
    for (const char* name : {"a.png", "sub"}) {
        SCOPED_TRACE(name);
        const QImage expected = premultiplied(QFileIconProvider().icon(QFileInfo(temp.file(name))), size);
        EXPECT_EQ(FSNodeInfo(nullptr, temp.file(name)).iconImageOfSize(size).toImage().convertToFormat(kFormat), expected);
    }
}

TEST_F(FolderNodes, ALinkShowsTheArrowOverTheIconOfTheLink) {
    // The arrow is drawn at 128, so at this size its pixels can be compared at the same
    // coordinates without scaling.
    const QSize size(128, 128);
    const QImage plain = premultiplied(QFileIconProvider().icon(QFileInfo(temp.file("linkdir"))), size);
    const QImage arrow = namedImage(kLinkArrowImage).toImage().convertToFormat(kFormat);
    const QImage icon = FSNodeInfo(nullptr, temp.file("linkdir")).iconImageOfSize(size).toImage().convertToFormat(kFormat);
    EXPECT_EQ(icon.pixel(100, 20), plain.pixel(100, 20));  // where the arrow is clear
    EXPECT_EQ(icon.pixel(10, 118), arrow.pixel(10, 118));  // where it is opaque
}

TEST(NodeIconsWithoutThemes, AVanishedEntryGetsTheDefaultImageUnresized) {
    NoIconThemes noThemes;
    const QPixmap icon = FSNodeInfo(nullptr, "/nonexistent-pelmora/x.zzz").iconImageOfSize(QSizeF(16, 16));
    // Image equality includes the dimensions, so this also shows that the result stays at 128 by
    // 128 although 16 by 16 was asked for.
    EXPECT_EQ(icon.toImage(), namedImage(kDefaultImage).toImage());
}

TEST(NodeIconsWithoutThemes, ADanglingLinkWithoutATypeIconIsTheArrowAlone) {
    NoIconThemes noThemes;
    TempFolder temp;
    // The link itself exists, unlike the path in the previous test, so the arrow is expected here
    // and not the default image.
    ASSERT_TRUE(QFile::link(temp.file("gone.zzz"), temp.file("old.zzz")));
    const QImage icon = FSNodeInfo(nullptr, temp.file("old.zzz")).iconImageOfSize(QSizeF(128, 128)).toImage();
    EXPECT_EQ(icon.convertToFormat(kFormat), namedImage(kLinkArrowImage).toImage().convertToFormat(kFormat));
}
