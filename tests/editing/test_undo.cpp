// Undo and redo of edits, the memory limit of the history, the "Edited" mark and the
// question before edits are discarded.
#include "editing/core/EditHistory.h"
#include "platform/Settings.h"
#include "viewer/EditSession.h"
#include "viewer/ViewerFixture.h"

#include <QAction>

namespace {

ImagePtr image(int w, int h) { return std::make_shared<Image>(solidImage(w, h, Qt::red)); }

}  // namespace

TEST(EditHistory, UndoRedoAndTheEditedState) {
    EditHistory history(qint64(1) << 30);
    const ImagePtr a = image(4, 4), b = image(5, 5), c = image(6, 6);
    EXPECT_FALSE(history.isEdited());
    history.edited(a);   // a -> b
    history.edited(b);   // b -> c
    EXPECT_TRUE(history.isEdited());
    EXPECT_EQ(history.undo(c), b);
    EXPECT_EQ(history.undo(b), a);
    EXPECT_EQ(history.undo(a), nullptr);
    EXPECT_FALSE(history.isEdited());   // back at the file's image
    EXPECT_EQ(history.redo(a), b);
    history.saved();
    EXPECT_FALSE(history.isEdited());
    EXPECT_EQ(history.redo(b), c);
    EXPECT_TRUE(history.isEdited());
    EXPECT_EQ(history.undo(c), b);
    EXPECT_FALSE(history.isEdited());
    // A new edit from an undone state drops the redo steps; the save point is gone for good.
    EXPECT_EQ(history.undo(b), a);
    history.edited(a);
    EXPECT_FALSE(history.canRedo());
    EXPECT_TRUE(history.isEdited());
    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.bytesKept(), 0);
}

TEST(EditHistory, KeepsWithinItsLimitByDroppingTheOldestSteps) {
    const ImagePtr first = image(100, 100);
    const qint64 step = EditHistory::costOf(first);   // 40000 bytes
    EditHistory history(3 * step);
    std::vector<ImagePtr> images{first};
    for (int i = 0; i < 5; ++i) {
        images.push_back(image(100, 100));
        history.edited(images[size_t(i)]);
        EXPECT_LE(history.bytesKept(), 3 * step);
    }
    // Three steps are left: back to images[2], no further.
    ImagePtr shown = images.back();
    int undone = 0;
    while (ImagePtr previous = history.undo(shown)) {
        shown = previous;
        ++undone;
    }
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(shown, images[2]);
    EXPECT_TRUE(history.isEdited());   // the file's image is out of reach, still edited
    // One step larger than the limit is not kept at all.
    EditHistory tiny(step - 1);
    tiny.edited(first);
    EXPECT_FALSE(tiny.canUndo());
}

class Undo : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        settings::setAskBeforeDiscarding(true);
        window->edits().askDiscard = [this](const QString& name) {
            asked << name;
            return answer;
        };
    }
    QAction* action(const char* name) const { return window->action(name); }
    QString edited() const { return window->editedLabel()->text(); }

    QStringList asked;
    ConfirmAnswer answer;
};

TEST_F(Undo, UndoAndRedoStepThroughTheEditsOfTheImageInMemory) {
    controller->openfile(png("a.png", 40, 30));
    const ImagePtr read = controller->imagen;
    EXPECT_FALSE(action("undo")->isEnabled());
    EXPECT_EQ(edited(), "");

    controller->rotate_r();
    controller->grayscale();
    const ImagePtr grey = controller->imagen;
    EXPECT_EQ(edited(), "Edited");
    EXPECT_TRUE(action("undo")->isEnabled());
    EXPECT_FALSE(action("redo")->isEnabled());

    action("undo")->trigger();
    EXPECT_EQ(controller->imagen->size(), QSizeF(30, 40));   // turned, not grey
    EXPECT_TRUE(action("redo")->isEnabled());
    action("undo")->trigger();
    EXPECT_EQ(controller->imagen, read);
    EXPECT_EQ(resolutionText(), "Resolution:    40 x    30\t");
    EXPECT_EQ(edited(), "");
    EXPECT_FALSE(action("undo")->isEnabled());

    action("redo")->trigger();
    action("redo")->trigger();
    EXPECT_EQ(controller->imagen, grey);
    EXPECT_EQ(edited(), "Edited");

    // Saved, it is no longer edited; reading the file again ends the history.
    controller->runSavePanel = [this](const QString&, const QString&) { return temp.file("saved.jpg"); };
    controller->save();
    EXPECT_EQ(edited(), "");
    EXPECT_TRUE(action("undo")->isEnabled());
    controller->siguiente();   // the only image: read again from its file
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(action("undo")->isEnabled());
    EXPECT_NE(controller->imagen, grey);
}

TEST_F(Undo, LeavingAnEditedImageAsksFirst) {
    png("b.png");
    controller->openfile(png("a.png"));
    controller->rotate_r();
    const ImagePtr turned = controller->imagen;

    answer = {false, true};   // Cancel, even with the box ticked: stays, and asks again
    controller->siguiente();
    controller->openfile(temp.file("b.png"));
    EXPECT_EQ(asked, QStringList({"a.png", "a.png"}));
    EXPECT_EQ(controller->archivo, "a.png");
    EXPECT_EQ(controller->imagen, turned);
    EXPECT_EQ(edited(), "Edited");
    EXPECT_TRUE(settings::askBeforeDiscarding());

    answer = {true, false};   // Discard
    controller->siguiente();
    EXPECT_EQ(controller->archivo, "b.png");
    EXPECT_EQ(edited(), "");
    EXPECT_FALSE(action("undo")->isEnabled());

    // Discard with "Don't ask again": kept in the settings, never asked after.
    controller->rotate_r();
    answer = {true, true};
    controller->anterior();
    EXPECT_FALSE(settings::askBeforeDiscarding());
    controller->rotate_r();
    asked.clear();
    controller->siguiente();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(controller->archivo, "b.png");
    settings::setAskBeforeDiscarding(true);
}

TEST_F(Undo, QuittingWithAnEditedImageAsksAndCancelKeepsTheWindow) {
    controller->openfile(png("a.png"));
    controller->grayscale();
    answer = {false, false};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    answer = {true, false};
    EXPECT_TRUE(window->close());
}
