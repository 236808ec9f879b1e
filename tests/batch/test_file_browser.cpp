// The batch window's folder browser: its model, its rows, the browser's paths and
// selection, and the inspector beside it.
#include "batch/BatchController.h"
#include "batch/FSBrowserCell.h"
#include "batch/FSNodeInfo.h"
#include "batch/FileBrowser.h"
#include "batch/JobListModel.h"
#include "batch/FileBrowserModel.h"
#include "platform/ImageFileTypes.h"
#include "support/TestSupport.h"
#include "support/Unprivileged.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the folder browser from its model up to the controller that reads it, over a small folder
// made afresh for each fixture test. Paths become rows by walking the model name by name from the
// root, and the expected rows come from FSNodeInfo or from fixed lists. The browser tests drive
// paths, selection and mouse events through that model; the inspector tests join a controller to a
// browser and two labels by hand. Columns scroll with an animation and are deleted later, so the
// helpers wait or flush pending deletions before looking at them.
QModelIndex indexFor(const FileBrowserModel& model, const QString& path) {
    QModelIndex index;
    for (const QString& name : path.split('/', Qt::SkipEmptyParts)) index = model.childNamed(index, name);
    return index;
}

// The names keep the order of the rows, so a comparison checks the sorting as well as the
// contents.
QStringList rowNames(const FileBrowserModel& model, const QModelIndex& folder) {
    QStringList names;
    for (int row = 0; row < model.rowCount(folder); ++row) names << model.index(row, 0, folder).data().toString();
    return names;
}

// The folder is read from disk at the moment of the call, so compare with it only once the model
// has caught up with a change.
QStringList visibleNames(const QString& folder) {
    const FSNodeInfo node(nullptr, folder);
    QStringList names;
    for (const FSNodeInfo& child : node.visibleSubNodes()) names << child.relativePath();
    return names;
}

// Opening a column scrolls the browser with a short animation; the new last column shows
// when it ends.
bool columnsShown(const FileBrowser& browser) {
    // Pending deletions are flushed at each poll; otherwise a closed column could remain as a
    // hidden child and keep the condition false. The wait gives up after Qt's default timeout and
    // returns false.
    return QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto views = browser.findChildren<QAbstractItemView*>();
        return std::all_of(views.begin(), views.end(), [](const QAbstractItemView* view) { return view->isVisible(); });
    });
}

// The open column that lists `folder`. Closed columns are deleted later: let them go.
QListView* columnFor(const FileBrowser& browser, const QString& folder) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The root's own column is found under "/", since pathOf() gives that for an invalid index.
    for (auto* view : browser.findChildren<QListView*>())
        if (browser.browserModel()->pathOf(view->rootIndex()) == folder) return view;
    // Null means that no open column lists the folder, which is how tests check that a column has
    // closed.
    return nullptr;
}

// Parsing the text as HTML resolves tags and entities, so tests can compare what a user reads
// instead of the markup.
QString plainText(const QString& richText) {
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

}  // namespace

// A folder "Pictures" with images, other files, a link, hidden entries and folders.
class BrowserFolder : public ::testing::Test {
protected:
    // Of these entries, notes.txt and .hidden.png must stay out of the rows, which leaves five.
    // Tests below rely on that number and on the names, so a new entry here changes their
    // expectations.
    void SetUp() override {
        pictures = temp.mkdir("Pictures");
        temp.write("Pictures/beach.png", "x");
        temp.write("Pictures/b.png", "x");
        temp.write("Pictures/notes.txt", "x");
        temp.write("Pictures/.hidden.png", "x");
        temp.write("Pictures/sub/inner.png", "x");
        temp.mkdir("Pictures/empty");
        ASSERT_TRUE(QFile::link(pictures + "/beach.png", pictures + "/link.png"));
    }
    QString picture(const QString& name) const { return pictures + "/" + name; }

    TempFolder temp;
    QString pictures;
    // Fixes which extensions count as images, so the rows do not depend on what is otherwise
    // registered. As a base class member it is in place before a derived fixture builds its
    // browser.
    ScopedImageFileTypes types{{"png", "jpg"}};
};

using BrowserModel = BrowserFolder;

TEST_F(BrowserModel, TheRootRowsAreTheVisibleEntriesOfSlash) {
    FileBrowserModel model;
    // The root is that of the machine running the test, so it is compared with a fresh listing
    // instead of fixed names. An invalid index stands for "/".
    EXPECT_EQ(rowNames(model, QModelIndex()), visibleNames("/"));
    EXPECT_EQ(model.pathOf(QModelIndex()), "/");
}

TEST_F(BrowserModel, AFolderRowsAreItsVisibleSubFoldersAndImages) {
    FileBrowserModel model;
    const QModelIndex folder = indexFor(model, pictures);
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(rowNames(model, folder), visibleNames(pictures));
    // Two empty lists would also be equal, so the number of rows is fixed as well.
    EXPECT_EQ(rowNames(model, folder).size(), 5);  // b.png beach.png empty link.png sub
    EXPECT_EQ(model.pathOf(folder), pictures);
    EXPECT_EQ(indexFor(model, picture("beach.png")).data(FileBrowserModel::PathRole).toString(), picture("beach.png"));
}

TEST_F(BrowserModel, RowsShowTheirLinkStateLeafStateAndIcon) {
    FileBrowserModel model;
    const QModelIndex beach = indexFor(model, picture("beach.png"));
    const QModelIndex link = indexFor(model, picture("link.png"));
    const QModelIndex sub = indexFor(model, picture("sub"));
    const QModelIndex empty = indexFor(model, picture("empty"));
    EXPECT_FALSE(beach.data(Qt::FontRole).value<QFont>().underline());
    EXPECT_TRUE(link.data(Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(beach.data(Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
    // QPixmap has no comparison by content, so both icons are compared as images.
    EXPECT_EQ(link.data(Qt::DecorationRole).value<QPixmap>().toImage(),
              FSNodeInfo(nullptr, picture("link.png")).iconImageOfSize(QSizeF(16, 16)).toImage());

    EXPECT_FALSE(model.hasChildren(beach));
    EXPECT_TRUE(model.flags(beach).testFlag(Qt::ItemNeverHasChildren));
    EXPECT_TRUE(model.hasChildren(sub));
    EXPECT_FALSE(model.flags(sub).testFlag(Qt::ItemNeverHasChildren));
    // Being a parent depends on being a folder, not on having entries: an empty folder reports
    // children and yet has no rows.
    EXPECT_TRUE(model.hasChildren(empty));
    EXPECT_EQ(model.rowCount(empty), 0);
    EXPECT_EQ(model.rowCount(beach), 0);
    for (const QModelIndex& row : {beach, link, sub})
        EXPECT_EQ(model.flags(row) & (Qt::ItemIsEnabled | Qt::ItemIsSelectable), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

TEST_F(BrowserModel, AnUnreadableEntryIsListedDisabled) {
    // Mode 0 does not keep root out, so the check needs an ordinary user. When the helper returns
    // true, nothing is left to do in this run.
    if (rerunUnprivileged()) return;
    const QString locked = temp.mkdir("Pictures/locked");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    FileBrowserModel model;
    const QModelIndex row = indexFor(model, locked);
    ASSERT_TRUE(row.isValid());
    EXPECT_FALSE(model.flags(row).testFlag(Qt::ItemIsEnabled));
    EXPECT_EQ(model.rowCount(row), 0);
    ::chmod(QFile::encodeName(locked).constData(), 0755);
}

TEST_F(BrowserModel, AFolderIsListedOnceHoweverOftenItsRowsAreAsked) {
    FileBrowserModel model;
    const QModelIndex folder = indexFor(model, pictures);
    // Counted after indexFor() has listed the folders above on its way down. The one listing still
    // to come is that of Pictures itself; asking for texts, icons and flags must not list its
    // sub-folders.
    const int before = model.listingCount();
    for (int pass = 0; pass < 3; ++pass) {
        for (int row = 0; row < model.rowCount(folder); ++row) {
            const QModelIndex index = model.index(row, 0, folder);
            index.data(Qt::DisplayRole);
            index.data(Qt::DecorationRole);
            index.data(Qt::FontRole);
            model.flags(index);
        }
    }
    EXPECT_EQ(model.listingCount(), before + 1);
}

TEST_F(BrowserModel, ReloadListsTheFoldersAgain) {
    FileBrowserModel model;
    ASSERT_EQ(model.rowCount(indexFor(model, pictures)), 5);
    temp.write("Pictures/added.png", "x");
    const int before = model.listingCount();
    model.reload();
    // reload() lists nothing by itself: the count rises only when rows are asked for again. The
    // folder is then looked up anew instead of through an index from before the reload.
    EXPECT_EQ(model.listingCount(), before);
    EXPECT_EQ(model.rowCount(indexFor(model, pictures)), 6);
    EXPECT_GT(model.listingCount(), before);
}

TEST_F(BrowserModel, AFolderChangedOnDiskIsListedAgainKeepingTheSelection) {
    FileBrowserModel model;
    const QModelIndex folder = indexFor(model, pictures);
    ASSERT_EQ(model.rowCount(folder), 5);
    QItemSelectionModel selection(&model);
    // Selects sub, which starts at row 4. It moves to 5 when a0.png comes in above it and back to
    // 4 when beach.png goes. A model reset would empty the selection, so the update has to carry
    // it along.
    selection.select(indexFor(model, picture("sub")), QItemSelectionModel::Select);

    temp.write("Pictures/a0.png", "x");
    temp.write("Pictures/ignored.txt", "x");
    // News of a change on disk arrives through the event loop, so the test polls. Two files were
    // added, but ignored.txt is no image, which makes six rows and not seven.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(folder) == 6; }));
    EXPECT_EQ(rowNames(model, folder), visibleNames(pictures));

    ASSERT_TRUE(QFile::remove(picture("beach.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(folder) == 5; }));
    EXPECT_EQ(rowNames(model, folder), visibleNames(pictures));
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first().data().toString(), "sub");
}

TEST_F(BrowserModel, AListedFolderRemovedAndMadeAgainIsListedAnew) {
    FileBrowserModel model;
    const QModelIndex folder = indexFor(model, pictures);
    // Listing sub first gives the model an old listing, with inner.png, that must not come back
    // later.
    ASSERT_EQ(model.rowCount(indexFor(model, picture("sub"))), 1);
    ASSERT_TRUE(QDir(picture("sub")).removeRecursively());
    // Waiting here lets the model see the removal on its own; made again at once, sub might look
    // as if it had never gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(folder) == 4; }));

    temp.write("Pictures/sub/one.png", "x");
    temp.write("Pictures/sub/two.png", "x");
    // Both files are written before events are processed again, so the new listing finds the two
    // of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(folder) == 5; }));
    EXPECT_EQ(rowNames(model, indexFor(model, picture("sub"))), QStringList({"one.png", "two.png"}));
}

TEST_F(BrowserModel, ARowIsDescribedAgainWhenItsFolderChanges) {
    FileBrowserModel model;
    const QModelIndex link = indexFor(model, picture("link.png"));
    ASSERT_FALSE(model.hasChildren(link));
    // The link now leads to a folder: the change of the folder shows in the row.
    ASSERT_TRUE(QFile::remove(picture("link.png")));
    // The folder has the same names as before, so a comparison of names alone would miss this
    // change. The row has to be described again to become a parent.
    ASSERT_TRUE(QFile::link(picture("sub"), picture("link.png")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.hasChildren(indexFor(model, picture("link.png"))); }));
}

class Browser : public BrowserFolder {
protected:
    void SetUp() override {
        BrowserFolder::SetUp();
        browser.resize(900, 400);
    }
    // The number of parts in the path is also the column that lists the folder, because column 0
    // lists "/". For /a/b/Pictures that is 3: column 1 lists /a, column 2 /a/b and column 3
    // Pictures.
    int columnOfPictures() const { return int(pictures.split('/', Qt::SkipEmptyParts).size()); }

    // Built before SetUp() fills the folder, since members are constructed first.
    FileBrowser browser;
};

TEST_F(Browser, StartsAtTheRootWithNothingSelected) {
    EXPECT_EQ(browser.path(), "/");
    // A column of -1 stands for no selection, also after a return to the root.
    EXPECT_EQ(browser.selectedColumn(), -1);
    EXPECT_EQ(browser.selectedCellCount(), 0);
    EXPECT_TRUE(browser.selectedCellNames().isEmpty());
    EXPECT_EQ(browser.pathToColumn(0), "/");
    ASSERT_NE(columnFor(browser, "/"), nullptr);
}

TEST_F(Browser, SetPathSelectsTheEntryAndOpensTheColumnsDownToIt) {
    ASSERT_TRUE(browser.setPath(picture("sub")));
    EXPECT_EQ(browser.path(), picture("sub"));
    // The selected column is the one that holds the entry, not the one the entry opens. The folder
    // sub is therefore selected in the column of Pictures and lists its own contents one column
    // further on.
    EXPECT_EQ(browser.selectedColumn(), columnOfPictures());
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"sub"}));
    EXPECT_EQ(browser.pathToColumn(0), "/");
    EXPECT_EQ(browser.pathToColumn(columnOfPictures()), pictures);
    EXPECT_EQ(browser.pathToColumn(columnOfPictures() + 1), picture("sub"));
    // The first column still lists the root; the selected folder's own column is open.
    EXPECT_NE(columnFor(browser, "/"), nullptr);
    EXPECT_NE(columnFor(browser, pictures), nullptr);
    EXPECT_NE(columnFor(browser, picture("sub")), nullptr);
}

TEST_F(Browser, SetPathFollowsAMissingPathAsFarAsItGoes) {
    EXPECT_FALSE(browser.setPath(picture("none.png")));
    // The result is false, yet the browser has moved to the deepest folder it could find.
    EXPECT_EQ(browser.path(), pictures);
    // A hidden file has no row, so it counts as missing although it exists on disk.
    EXPECT_FALSE(browser.setPath(picture(".hidden.png")));
    EXPECT_FALSE(browser.setPath("relative/path"));
}

TEST_F(Browser, SetPathToTheRootClosesTheOtherColumns) {
    ASSERT_TRUE(browser.setPath(picture("sub")));
    ASSERT_TRUE(browser.setPath("/"));
    EXPECT_EQ(browser.path(), "/");
    EXPECT_EQ(browser.selectedColumn(), -1);
    EXPECT_EQ(columnFor(browser, pictures), nullptr);
}

TEST_F(Browser, SeveralEntriesOfAColumnCanBeSelected) {
    ASSERT_TRUE(browser.setPath(picture("link.png")));
    // Select without a current flag leaves link.png as the current entry, and path() follows that
    // one. The names come back in row order, not in the order of selection.
    browser.selectionModel()->select(indexFor(*browser.browserModel(), picture("b.png")), QItemSelectionModel::Select);
    EXPECT_EQ(browser.selectedCellCount(), 2);
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"b.png", "link.png"}));
    EXPECT_EQ(browser.selectedColumn(), columnOfPictures());
    EXPECT_EQ(browser.path(), picture("link.png"));  // the current entry
}

TEST_F(Browser, LoadColumnZeroListsAgainFromTheRoot) {
    ASSERT_TRUE(browser.setPath(picture("beach.png")));
    temp.write("Pictures/added.png", "x");
    browser.loadColumnZero();
    EXPECT_EQ(browser.path(), "/");
    EXPECT_EQ(browser.selectedColumn(), -1);
    EXPECT_EQ(columnFor(browser, pictures), nullptr);
    ASSERT_NE(columnFor(browser, "/"), nullptr);
    // This succeeds only if Pictures is listed again, as added.png was written after its first
    // listing.
    ASSERT_TRUE(browser.setPath(picture("added.png")));
}

TEST_F(Browser, ColumnsDrawTheirRowsWithTheBrowserCell) {
    ASSERT_TRUE(browser.setPath(picture("sub")));
    for (const QString& folder : {QString("/"), pictures, picture("sub")}) {
        const QListView* column = columnFor(browser, folder);
        ASSERT_NE(column, nullptr);
        EXPECT_NE(qobject_cast<FSBrowserCell*>(column->itemDelegate()), nullptr);
    }
}

TEST_F(Browser, ClicksAndDoubleClicksOnRowsAreReported) {
    // The browser has to be shown so that its columns are laid out and the rows have places to
    // click.
    browser.show();
    ASSERT_TRUE(browser.setPath(pictures));
    ASSERT_TRUE(columnsShown(browser));
    QListView* column = columnFor(browser, pictures);
    ASSERT_NE(column, nullptr);
    QSignalSpy clicks(&browser, &FileBrowser::clicked);
    QSignalSpy doubleClicks(&browser, &FileBrowser::doubleClicked);
    // The place is worked out at each click, so scrolling in between does no harm.
    const auto rowCentre = [&](const QString& name) {
        return column->visualRect(indexFor(*browser.browserModel(), picture(name))).center();
    };

    QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, rowCentre("beach.png"));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(browser.path(), picture("beach.png"));
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"beach.png"}));
    // A click can open or close columns, so let them settle before the next place is worked out.
    ASSERT_TRUE(columnsShown(browser));

    QTest::mouseClick(column->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre("b.png"));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"b.png", "beach.png"}));

    // A click beside the rows clears the selection and is reported too.
    QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, QPoint(5, column->viewport()->height() - 5));
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(browser.selectedCellCount(), 0);

    // A double click is a click and then a second press taken as a double click.
    QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, rowCentre("beach.png"));
    QTest::mouseDClick(column->viewport(), Qt::LeftButton, {}, rowCentre("beach.png"));
    EXPECT_EQ(doubleClicks.size(), 1);
    EXPECT_EQ(browser.path(), picture("beach.png"));
}

// How the columns behave under the mouse: wide enough to read, still when a file is clicked
// (so Shift+click finds the range it means), and a plain click selects only what it hits.
class BrowserClicks : public Browser {
protected:
    // A failed assertion here keeps the test body from running, so the tests can use `column`
    // without checking it for null. It is looked up after the scrolling has ended.
    void SetUp() override {
        Browser::SetUp();
        browser.show();
        ASSERT_TRUE(browser.setPath(pictures));   // its column is the last one
        ASSERT_TRUE(columnsShown(browser));
        column = columnFor(browser, pictures);
        ASSERT_NE(column, nullptr);
    }
    // The name is relative to Pictures, but the row is looked for in `column`. Before clicking in
    // another folder's column, a test must point `column` at it.
    void click(const QString& name, Qt::KeyboardModifiers modifiers = {}) {
        const QRect row = column->visualRect(indexFor(*browser.browserModel(), picture(name)));
        QTest::mouseClick(column->viewport(), Qt::LeftButton, modifiers, row.center());
        // Let any scrolling animation run its course.
        QTest::qWait(400);
    }
    // The view belongs to the browser, which may delete it when the column closes. Fetch it again
    // with columnFor() after moving elsewhere.
    QListView* column = nullptr;
};

TEST_F(BrowserClicks, ColumnsAreAtLeast180PixelsWide) {
    for (auto* view : browser.findChildren<QListView*>()) {
        if (view->isVisible()) EXPECT_GE(view->width(), 180) << browser.browserModel()->pathOf(view->rootIndex()).toStdString();
    }
}

TEST_F(BrowserClicks, ClickingAFileDoesNotMoveTheColumns) {
    const int offset = browser.horizontalScrollBar()->value();
    // The place is checked besides the scroll offset, because a column can also shift when one to
    // its left changes width.
    const QPoint place = column->mapTo(&browser, QPoint(0, 0));
    click("b.png");
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"b.png"}));
    EXPECT_EQ(browser.horizontalScrollBar()->value(), offset);
    EXPECT_EQ(column->mapTo(&browser, QPoint(0, 0)), place);
    // The range runs from the first click, row 0, to link.png at row 3. It takes in the folder
    // between them and leaves out sub at row 4.
    click("link.png", Qt::ShiftModifier);
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"b.png", "beach.png", "empty", "link.png"}));
}

TEST_F(BrowserClicks, APlainClickOnAFolderSelectsOnlyIt) {
    temp.mkdir("Pictures/sub/deeper");
    click("sub");
    column = columnFor(browser, picture("sub"));
    ASSERT_NE(column, nullptr);
    click("sub/deeper");
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"deeper"}));
    // selectedCellNames() covers a single column, while the selection model counts across all of
    // them. If sub had stayed selected in the column before, this would be 2.
    EXPECT_EQ(browser.selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(browser.path(), picture("sub/deeper"));
    column = columnFor(browser, pictures);
    // The same in the other direction: a click further left must drop the selection of deeper in
    // the column to its right.
    click("empty");
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"empty"}));
    EXPECT_EQ(browser.selectionModel()->selectedIndexes().size(), 1);
    click("b.png", Qt::ControlModifier);
    EXPECT_EQ(browser.selectedCellNames(), QStringList({"b.png", "empty"}));
}

TEST(BrowserCell, SizeIsTheIconTheMarginsAndTheTextAndTwentyHigh) {
    // The width is icon, text and 8 for margins: 16 + 50 + 8 = 74, and without an icon 50 + 8 =
    // 58. The height stays 20 whether the text is 17 or 30 high.
    EXPECT_EQ(FSBrowserCell::cellSize(QSizeF(16, 16), QSizeF(50, 17)), QSizeF(74, 20));
    EXPECT_EQ(FSBrowserCell::cellSize(QSizeF(0, 0), QSizeF(50, 30)), QSizeF(58, 20));
}

TEST(BrowserCell, TheIconStandsCentredAfterAnInsetAndTheTextAfterIt) {
    const auto layout = FSBrowserCell::layoutForFrame(QRectF(10, 40, 200, 20), QSizeF(16, 16));
    // The icon part is 22 wide: 4 before the icon, 16 for it and 2 after it. The text gets the
    // remaining 178, from x = 32. Vertically, 4 of the 20 are left over, so the icon starts 2
    // below 40, at 42.
    EXPECT_EQ(layout.iconPart, QRectF(10, 40, 22, 20));
    EXPECT_EQ(layout.textPart, QRectF(32, 40, 178, 20));
    EXPECT_EQ(layout.iconOrigin, QPointF(14, 42));
    // An odd leftover goes above the icon.
    EXPECT_EQ(FSBrowserCell::layoutForFrame(QRectF(0, 0, 100, 21), QSizeF(16, 16)).iconOrigin, QPointF(4, 3));
}

// Rows of a plain model, drawn and measured by the cell.
class BrowserCellRows : public ::testing::Test {
protected:
    // Both rows have the same text and differ only in the icon. Base, highlight and icon each have
    // a colour of their own, so a pixel tells what painted it. The model owns the items once they
    // are appended.
    void SetUp() override {
        QPixmap red(16, 16);
        red.fill(Qt::red);
        auto* withIcon = new QStandardItem("beach.png");
        withIcon->setData(red, Qt::DecorationRole);
        model.appendRow(withIcon);
        model.appendRow(new QStandardItem("beach.png"));
        option.rect = QRect(0, 0, 200, 20);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Highlight, Qt::blue);
        option.state = QStyle::State_Enabled | QStyle::State_Active;
    }
    // Takes the delegate as an argument so that the cell and Qt's own delegate can paint the same
    // row. Green left in the image marks pixels that nobody painted, and the option is copied so
    // that an extra state does not reach the next call.
    QImage paintRow(const QStyledItemDelegate& delegate, int row, QStyle::State extra = {}) {
        QImage image(200, 20, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QStyleOptionViewItem rowOption(option);
        rowOption.state |= extra;
        QPainter painter(&image);
        delegate.paint(&painter, rowOption, model.index(row, 0));
        return image;
    }

    QStandardItemModel model;
    QStyleOptionViewItem option;
    FSBrowserCell cell;
};

TEST_F(BrowserCellRows, TheSizeHintAddsTheIconAndMarginsToTheTextsWidth) {
    // Measured by Qt's own delegate on the row without an icon, which keeps the expected width
    // independent of the font in use.
    const QSize text = QStyledItemDelegate().sizeHint(option, model.index(1, 0));
    EXPECT_EQ(cell.sizeHint(option, model.index(0, 0)), QSize(16 + 8 + text.width(), 20));
    EXPECT_EQ(cell.sizeHint(option, model.index(1, 0)), QSize(8 + text.width(), 20));
}

TEST_F(BrowserCellRows, TheIconPartIsFilledAndTheIconDrawnInIt) {
    const QImage plain = paintRow(cell, 0);
    // The icon covers x from 4 to 19 and y from 2 to 17. So (12, 10) lies on it, (1, 10) to its
    // left, and (21, 1) in the last pixel column of the icon part, above and to the right of it.
    EXPECT_EQ(plain.pixelColor(12, 10), QColor(Qt::red));
    EXPECT_EQ(plain.pixelColor(1, 10), QColor(Qt::white));
    EXPECT_EQ(plain.pixelColor(21, 1), QColor(Qt::white));
    const QImage selected = paintRow(cell, 0, QStyle::State_Selected);
    EXPECT_EQ(selected.pixelColor(1, 10), QColor(Qt::blue));
    EXPECT_EQ(selected.pixelColor(12, 10), QColor(Qt::red));
}

TEST_F(BrowserCellRows, ARowWithoutAnIconIsDrawnByTheBaseAlone) {
    EXPECT_EQ(paintRow(cell, 1), paintRow(QStyledItemDelegate(), 1));
}

TEST_F(BrowserFolder, RowTextAttributesAreTheSystemFontUnderlinedForLinks) {
    const QFont link = FSBrowserCell::stringAttributesForNode(FSNodeInfo(nullptr, picture("link.png")));
    const QFont file = FSBrowserCell::stringAttributesForNode(FSNodeInfo(nullptr, picture("beach.png")));
    EXPECT_TRUE(link.underline());
    EXPECT_FALSE(file.underline());
    EXPECT_EQ(file.family(), QGuiApplication::font().family());
    EXPECT_EQ(file.pointSizeF(), QGuiApplication::font().pointSizeF());
}

// The controller's browser operations, with its outlets connected by hand.
class BrowserInspector : public BrowserFolder {
protected:
    void SetUp() override {
        BrowserFolder::SetUp();
        info.setTextFormat(Qt::RichText);
        // The outlets are plain pointers to members of this fixture. The tests call the
        // controller's actions themselves instead of clicking.
        c.filebrowser = &browser;
        c.node_icon = &icon;
        c.node_info = &info;
    }

    FileBrowser browser;
    QLabel icon;
    QLabel info;
    // Declared last so that it is destroyed first, while the browser and labels it points to still
    // exist.
    BatchController c;
};

TEST_F(BrowserInspector, AFileShowsItsNameTypeAndLargeIcon) {
    ASSERT_TRUE(browser.setPath(picture("beach.png")));
    c.browserSingleClick(&browser);
    // The first check ties the label to the controller's own text for the node; the next one fixes
    // what that text says.
    EXPECT_EQ(info.text(), BatchController::attributedInspectorStringForFSNode(FSNodeInfo(nullptr, picture("beach.png"))));
    EXPECT_EQ(plainText(info.text()), "Name: beach.png\nType: Non-Directory\n");
    EXPECT_EQ(icon.pixmap().size(), QSize(128, 128));
}

TEST_F(BrowserInspector, AFolderShowsDirectory) {
    ASSERT_TRUE(browser.setPath(pictures));
    c.browserSingleClick(&browser);
    EXPECT_EQ(plainText(info.text()), "Name: Pictures\nType: Directory\n");
    EXPECT_EQ(icon.pixmap().size(), QSize(128, 128));
}

TEST_F(BrowserInspector, SeveralOrNoEntriesShowAPlainTextAndNoIcon) {
    ASSERT_TRUE(browser.setPath(picture("beach.png")));
    c.browserSingleClick(&browser);
    browser.selectionModel()->select(indexFor(*browser.browserModel(), picture("b.png")), QItemSelectionModel::Select);
    c.browserSingleClick(&browser);
    EXPECT_EQ(info.text(), "Multiple Selection");
    EXPECT_TRUE(icon.pixmap().isNull());

    // clearSelection() leaves the current entry in place, so the inspector has to go by the
    // selection and not by the current entry.
    browser.selectionModel()->clearSelection();
    c.browserSingleClick(&browser);
    EXPECT_EQ(info.text(), "No Selection");
    EXPECT_TRUE(icon.pixmap().isNull());
}

TEST(BrowserInspectorText, NamesAreShownAsWritten) {
    // Without escaping, <b> would be read as markup and the two spaces would shrink to one.
    const QString text = BatchController::attributedInspectorStringForFSNode(FSNodeInfo(nullptr, "/tmp/a  <b>.png"));
    EXPECT_TRUE(text.startsWith("<b>Name: </b>"));
    EXPECT_EQ(plainText(text), "Name: a  <b>.png\nType: Non-Directory\n");
}

TEST_F(BrowserInspector, DoubleClicksAppendTheBrowsersPathEveryTime) {
    ASSERT_TRUE(browser.setPath(picture("beach.png")));
    c.browserDoubleClick(&browser);
    c.browserDoubleClick(&browser);
    ASSERT_TRUE(browser.setPath(picture("sub")));
    c.browserDoubleClick(&browser);
    // The list keeps duplicates and takes folders as well as files, in the order of the double
    // clicks.
    EXPECT_EQ(c.datos, QStringList({picture("beach.png"), picture("beach.png"), picture("sub")}));
    EXPECT_EQ(plainText(info.text()), "Name: sub\nType: Directory\n");
}

TEST_F(BrowserInspector, AddAppendsTheSelectedEntriesOfTheSelectedColumn) {
    c.bt_add(nullptr);   // nothing selected: nothing added
    EXPECT_TRUE(c.datos.isEmpty());
    ASSERT_TRUE(browser.setPath(picture("sub")));   // one entry, a folder: its own path
    c.bt_add(nullptr);
    EXPECT_EQ(c.datos, QStringList({picture("sub")}));
    // Several: the column's folder joined with each name, in the column's order.
    ASSERT_TRUE(browser.setPath(picture("link.png")));
    for (const char* name : {"beach.png", "b.png"})
        browser.selectionModel()->select(indexFor(*browser.browserModel(), picture(name)), QItemSelectionModel::Select);
    // The entries were selected as link.png, beach.png, b.png but are added in row order. They go
    // after what the list already holds, so one and three make four rows.
    c.bt_add(nullptr);
    EXPECT_EQ(c.datos, QStringList({picture("sub"), picture("b.png"), picture("beach.png"), picture("link.png")}));
    EXPECT_EQ(c.jobListModel()->rowCount(), 4);
}

TEST_F(BrowserInspector, ColumnZeroIsTheRootAndTheOthersAskTheBrowser) {
    ASSERT_TRUE(browser.setPath(picture("sub")));
    EXPECT_EQ(c.fsPathToColumn(0), "/");
    // The loop goes one past the selected column, to the column that the selected folder itself
    // opens.
    for (int column = 1; column <= browser.selectedColumn() + 1; ++column)
        EXPECT_EQ(c.fsPathToColumn(column), browser.pathToColumn(column));
    // Without a browser, column 0 is still the root, as it needs no one to ask; another column
    // gives an empty path.
    c.filebrowser = nullptr;
    EXPECT_EQ(c.fsPathToColumn(0), "/");
    EXPECT_TRUE(c.fsPathToColumn(2).isEmpty());
}
