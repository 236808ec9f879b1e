#pragma once

#include "platform/Image.h"

#include <deque>

// The undo and redo steps of one image in memory: the images before each edit, and those
// undone. Kept within a memory limit by dropping the oldest steps; knows whether the
// image shown differs from the one read or last saved.
class EditHistory {
public:
    explicit EditHistory(qint64 limitBytes) : limit_(limitBytes) {}

    // `before` was replaced by an edit; the redo steps end.
    void edited(ImagePtr before);
    // The image before `current`, which becomes a redo step; null when there is none.
    ImagePtr undo(ImagePtr current);
    // The image `current` was undone from, which becomes an undo step again; null when none.
    ImagePtr redo(ImagePtr current);
    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }

    // A new image from a file: no steps, not edited.
    void clear();
    // The image shown has just been saved: it is no longer edited.
    void saved() { savedAt_ = position_; }
    bool isEdited() const { return position_ != savedAt_; }

    qint64 bytesKept() const { return bytes_; }
    static qint64 costOf(const ImagePtr& image);

private:
    // Takes the image at the back of `from` for `current`, which goes to the back of `to`;
    // `direction` moves the position in the history (-1 back, +1 on).
    ImagePtr step(std::deque<ImagePtr>& from, std::deque<ImagePtr>& to, ImagePtr current, int direction);
    void keepWithinLimit();

    qint64 limit_;
    std::deque<ImagePtr> undo_;   // oldest first
    std::deque<ImagePtr> redo_;   // next redo last
    qint64 bytes_ = 0;
    // Edits applied since the file was read, counting undone ones off; compared with the
    // count at the last save. Counts, not indices, so that dropping steps changes neither.
    long position_ = 0;
    long savedAt_ = 0;
};
