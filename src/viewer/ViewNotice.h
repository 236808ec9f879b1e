#pragma once

#include <QString>
#include <QWidget>

class AppController;

// Why the file at `path` could not be shown, in plain words for the user (not a decoder's
// message), from what the file system and the file's header say.
QString plainReasonNotShown(const QString& path);

// Words drawn over the image area: "Cannot open NAME" with the reason, centred, when the
// entry shown could not be decoded; "NAME is damaged: only part of it could be read" along
// the bottom when it decoded only in part. Follows every display; lets the mouse through.
class ViewNotice : public QWidget {
    Q_OBJECT
public:
    ViewNotice(AppController& controller, QWidget* imageArea);

    // The lines drawn now (none when the image is shown whole).
    const QStringList& lines() const { return lines_; }
    bool atBottom() const { return atBottom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void displayChanged();

    AppController& controller_;
    QStringList lines_;
    bool atBottom_ = false;
};
