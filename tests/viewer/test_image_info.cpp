// The image information panel: the facts of the file shown, following the image.
#include "viewer/ViewerFixture.h"

#include "platform/ColourProfile.h"
#include "support/PhotoFixtures.h"
#include "viewer/ImageInfoPanel.h"

#include <QAction>

namespace {

QString valueOf(const QList<QPair<QString, QString>>& rows, const QString& label) {
    for (const auto& [l, v] : rows)
        if (l == label) return v;
    return QStringLiteral("<none>");
}

}  // namespace

TEST_F(ViewerFixture, InformationPanelShowsTheFileAndItsExifAndFollowsTheImage) {
    vips::VImage photo = photo::withMetadata(photo::solid(64, 48, Qt::red), photo::displayP3Profile(),
                                             photo::shootingExifBlock());
    const QString jpeg = temp.file("a.jpg");
    photo::save(photo, jpeg);
    // Written to the same folder before the first file is opened, so that it is in the folder list
    // when the test steps on.
    png("b.png", 30, 20);
    controller->openfile(jpeg);

    QAction* toggle = window->action("image_info");
    EXPECT_EQ(toggle->shortcut(), QKeySequence("Ctrl+I"));
    toggle->trigger();
    ASSERT_TRUE(window->infoPanel().isVisible());
    const auto& rows = window->infoPanel().rows();
    EXPECT_EQ(valueOf(rows, "Name"), "a.jpg");
    EXPECT_EQ(valueOf(rows, "Folder"), temp.path());
    // Only the exact byte count in brackets is checked; the rounded size before it is left open.
    EXPECT_TRUE(valueOf(rows, "File size").endsWith(QString(" (%1 bytes)").arg(QFileInfo(jpeg).size())));
    EXPECT_EQ(valueOf(rows, "Format"), "JPEG");
    EXPECT_EQ(valueOf(rows, "Pixels"), "64 x 48");
    EXPECT_EQ(valueOf(rows, "Bands"), "3, 8 bits each");
    EXPECT_EQ(valueOf(rows, "Colour profile"), colourProfileName(photo::displayP3Profile()));
    // If the name lookup gave an empty string, the comparison above would pass with both sides
    // empty; this rules that out.
    EXPECT_NE(valueOf(rows, "Colour profile"), "");
    EXPECT_EQ(valueOf(rows, "Camera"), QString(photo::kCamera) + " Model 7");
    EXPECT_EQ(valueOf(rows, "Lens"), "50mm F1.8");
    EXPECT_EQ(valueOf(rows, "Exposure"), "1/200 sec.");
    EXPECT_EQ(valueOf(rows, "ISO"), "400");
    EXPECT_EQ(valueOf(rows, "Focal length"), "50.0 mm");
    EXPECT_EQ(valueOf(rows, "Taken"), photo::kDateTaken);
    EXPECT_EQ(valueOf(rows, "Aperture"), "f/2.8");
    EXPECT_EQ(valueOf(rows, "GPS position"), "52° 22' 12.34\" N, 4° 53' 42\" E");

    controller->siguiente();
    EXPECT_EQ(valueOf(window->infoPanel().rows(), "Name"), "b.png");
    EXPECT_EQ(valueOf(window->infoPanel().rows(), "Format"), "PNG");
    // The PNG carries no EXIF block, so the Camera row must be gone, neither left over from the
    // JPEG nor shown with an empty value.
    EXPECT_EQ(valueOf(window->infoPanel().rows(), "Camera"), "<none>");
}
