/*
 * Turns the facts read from an image file into label and value rows and shows them in a dock.
 * imageInfoRows decides which rows exist and in what order. showFile reads the file again at each
 * call with a path, keeps the rows in rows_ and rebuilds the form from them, so the stored rows
 * and the labels shown agree.
 */
#include "viewer/ImageInfoPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>

QList<QPair<QString, QString>> imageInfoRows(const ImageFileInfo& info) {
    QList<QPair<QString, QString>> rows;
    // A blank value adds no row, so optional facts can be passed without a test of their own.
    const auto add = [&rows](const QString& label, const QString& value) {
        if (!value.trimmed().isEmpty()) rows.append({label, value.trimmed()});
    };
    add(QObject::tr("Name"), info.name);
    add(QObject::tr("Folder"), info.folder);
    // A negative size gives no row, while an empty file still gets one. A size of 1536 reads "1.5
    // KiB (1536 bytes)".
    if (info.fileBytes >= 0)
        add(QObject::tr("File size"), QObject::tr("%1 (%2 bytes)")
                                          .arg(QLocale::c().formattedDataSize(info.fileBytes, 1))
                                          .arg(info.fileBytes));
    if (info.modified.isValid())
        add(QObject::tr("Modified"), info.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    add(QObject::tr("Format"), info.format);
    if (!info.pixels.isEmpty())
        add(QObject::tr("Pixels"), QStringLiteral("%1 x %2").arg(info.pixels.width()).arg(info.pixels.height()));
    if (info.bands > 0)
        add(QObject::tr("Bands"), QObject::tr("%1, %2 bits each").arg(info.bands).arg(info.bitsPerSample));
    add(QObject::tr("Colour profile"), info.profileName);
    // With one part missing the join leaves a stray space, which add trims; with both missing only
    // the space remains and the row is dropped.
    add(QObject::tr("Camera"), QStringList({info.cameraMake, info.cameraModel}).join(QLatin1Char(' ')));
    add(QObject::tr("Lens"), info.lens);
    add(QObject::tr("Taken"), info.dateTaken);
    add(QObject::tr("Exposure"), info.exposureTime);
    add(QObject::tr("Aperture"), info.aperture);
    add(QObject::tr("ISO"), info.iso);
    add(QObject::tr("Focal length"), info.focalLength);
    add(QObject::tr("GPS position"), info.gpsPosition);
    return rows;
}

ImageInfoPanel::ImageInfoPanel(QWidget* parent) : QDockWidget(tr("Image Information"), parent) {
    setObjectName(QStringLiteral("image_info"));
    auto* scroll = new QScrollArea(this);
    auto* content = new QWidget;
    form_ = new QFormLayout(content);
    scroll->setWidget(content);
    // The content follows the scroll area's width, which lets long values wrap.
    scroll->setWidgetResizable(true);
    setWidget(scroll);
}

void ImageInfoPanel::showFile(const QString& path) {
    // An empty path clears the panel without reading a file.
    rows_ = path.isEmpty() ? QList<QPair<QString, QString>>() : imageInfoRows(readImageFileInfo(path));
    while (form_->rowCount() > 0) form_->removeRow(0);
    for (const auto& [label, value] : rows_) {
        auto* text = new QLabel(value);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        form_->addRow(label + QLatin1Char(':'), text);
    }
}
