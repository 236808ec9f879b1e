// Delete: the file goes to a trash (a temporary one here), never away for good.
#include "viewer/ViewerFixture.h"

#include "platform/Settings.h"
#include "viewer/ImageTrash.h"

#include <QAction>
#include <QFile>

namespace {

// Points the home folder and the freedesktop data folder (where the trash lives) at `home`
// for the life of the object.
class TemporaryHome {
public:
    explicit TemporaryHome(const QString& home, const QString& dataHome)
        : oldHome_(qgetenv("HOME")), oldData_(qgetenv("XDG_DATA_HOME")) {
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    }
    ~TemporaryHome() {
        qputenv("HOME", oldHome_);
        if (oldData_.isEmpty()) qunsetenv("XDG_DATA_HOME"); else qputenv("XDG_DATA_HOME", oldData_);
    }

private:
    QByteArray oldHome_, oldData_;
};

}  // namespace

class Trash : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        settings::setAskBeforeTrashing(true);
        window->trash().askTrash = [this](const QString& name) {
            asked << name;
            return answer;
        };
        controller->tellUser = [this](const QString& title, const QString& text) { told << title + ": " + text; };
    }
    void TearDown() override {
        settings::setAskBeforeTrashing(true);
        ViewerFixture::TearDown();
    }
    QString trashed(const QString& name) const { return temp.file("home/data/Trash/files/" + name); }

    QStringList asked, told;
    ConfirmAnswer answer{true, false};
};

TEST_F(Trash, DeleteMovesTheFileToTheTrashAndShowsTheEntryInItsPlace) {
    const TemporaryHome home(temp.mkdir("home"), temp.file("home/data"));
    const QString folder = temp.mkdir("photos");
    const auto photo = [&](const QString& name, QColor colour) {
        return temp.saveImage("photos/" + name, solidImage(20, 10, colour), "png");
    };
    photo("a.png", Qt::red);
    const QString b = photo("b.png", Qt::green);
    photo("c.png", Qt::blue);
    controller->openfile(b);

    answer = {false, false};   // Cancel: nothing moves
    window->action("trash")->trigger();
    EXPECT_EQ(asked, QStringList{"b.png"});
    EXPECT_TRUE(QFile::exists(b));

    answer = {true, false};
    window->action("trash")->trigger();
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(trashed("b.png")));
    EXPECT_TRUE(QFile::exists(temp.file("home/data/Trash/info/b.png.trashinfo")));
    EXPECT_EQ(controller->archivo, "c.png");   // the entry that took its place
    EXPECT_EQ(imagesText(), "Image:    2/   2\t| Name: c.png");
    EXPECT_EQ(controller->imagen->pixels().pixelColor(0, 0), QColor(Qt::blue));

    answer = {true, true};   // the last one: the new last is shown; no more questions
    window->action("trash")->trigger();
    EXPECT_EQ(controller->archivo, "a.png");
    EXPECT_FALSE(settings::askBeforeTrashing());
    asked.clear();
    window->action("trash")->trigger();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(imagesText(), "Image:    0/   0\t| Name: ");
    EXPECT_EQ(controller->imagen, nullptr);
    EXPECT_FALSE(window->action("trash")->isEnabled());
    EXPECT_TRUE(QFile::exists(trashed("a.png")));
    EXPECT_TRUE(QFile::exists(trashed("c.png")));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(Trash, AFileThatCannotGoToATrashStaysWhereItIs) {
    // The data folder is a plain file, so no trash can be made in it.
    const TemporaryHome home(temp.mkdir("home"), temp.write("home/not-a-folder", "x"));
    const QString a = png("a.png");
    controller->openfile(a);
    window->action("trash")->trigger();
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(controller->archivo, "a.png");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith("Cannot move to the trash: a.png was not moved to the trash: ")) << told.first().toStdString();
}
