#pragma once

#include "viewer/HelpMenu.h"

#include <QListView>
#include <QTimer>

class ThumbnailModel;

// A grid of a ThumbnailModel's cells: each the thumbnail with its name below, elided, or a
// placeholder while it is made or when the file cannot be read. The arrow keys, Home/End and
// PgUp/PgDn move the selection (Shift and Ctrl extend it); Enter or a double-click asks to
// open the current cell, Esc to leave; Ctrl + wheel and +/- change the thumbnail size.
// Whenever what is on screen changes, the cells on screen are made first.
class ThumbnailGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kMinimumSize = 64;
    static constexpr int kMaximumSize = 256;
    static constexpr int kDefaultSize = 128;
    static constexpr int kSizeStep = 16;

    explicit ThumbnailGrid(QWidget* parent = nullptr);

    // The keys and mouse moves above, for the Keyboard Shortcuts list (group "Thumbnails").
    static QList<ShortcutRow> keyHelp();

    void setThumbnailModel(ThumbnailModel* model);
    ThumbnailModel* thumbnailModel() const { return model_; }

    int thumbnailSize() const { return size_; }
    // Clamped to the range above; the current cell stays in view.
    void setThumbnailSize(int pixels);

    // Makes `row` the current and only selected cell, scrolled into view.
    void selectOnly(int row);
    int currentRow() const;
    QList<int> selectedRows() const;
    // The rows whose cells are at least partly on screen, first to last (-1, -2 when none).
    std::pair<int, int> visibleRows() const;

Q_SIGNALS:
    void openRequested(int row);
    void closeRequested();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void updateGrid();
    void prioritizeVisible();

    ThumbnailModel* model_ = nullptr;
    int size_ = kDefaultSize;
    QTimer visibleChanged_;  // gathers a burst of scrolling into one reordering
};
