#pragma once

#include "platform/ImageFileInfo.h"

#include <QDockWidget>
#include <QList>
#include <QPair>

class QFormLayout;

// The rows the panel shows for `info`, label and value, leaving out what the file does not say.
QList<QPair<QString, QString>> imageInfoRows(const ImageFileInfo& info);

// A panel beside the image with the facts of the file shown: name, folder, size, date,
// format, pixels, bands and depth, colour profile, and the photo's EXIF essentials.
class ImageInfoPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit ImageInfoPanel(QWidget* parent = nullptr);

    // Shows the facts of the file at `path`; an empty path empties the panel.
    void showFile(const QString& path);
    const QList<QPair<QString, QString>>& rows() const { return rows_; }

private:
    QFormLayout* form_;
    QList<QPair<QString, QString>> rows_;
};
