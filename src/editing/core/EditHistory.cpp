/*
 * Keeps undo and redo as two deques used as stacks with the nearest step at the back; one shared
 * routine moves images between them. The caller holds the image shown, which is not in the byte
 * total. That total must follow each push and pop, because trimming depends on it.
 */
#include "editing/core/EditHistory.h"

qint64 EditHistory::costOf(const ImagePtr& image) { return image ? qint64(image->pixels().sizeInBytes()) : 0; }

void EditHistory::edited(ImagePtr before) {
    for (const ImagePtr& step : redo_) bytes_ -= costOf(step);
    redo_.clear();
    // An undone save point can never be reached again.
    if (savedAt_ > position_) savedAt_ = -1;
    ++position_;
    bytes_ += costOf(before);
    undo_.push_back(std::move(before));
    keepWithinLimit();
}

ImagePtr EditHistory::undo(ImagePtr current) { return step(undo_, redo_, std::move(current), -1); }

ImagePtr EditHistory::redo(ImagePtr current) { return step(redo_, undo_, std::move(current), +1); }

ImagePtr EditHistory::step(std::deque<ImagePtr>& from, std::deque<ImagePtr>& to, ImagePtr current, int direction) {
    if (from.empty()) return {};
    ImagePtr image = std::move(from.back());
    from.pop_back();
    // Costs are read before `current` is moved. Swapping a 10-byte step for a 40-byte image adds
    // 30, so trimming may follow.
    bytes_ += costOf(current) - costOf(image);
    to.push_back(std::move(current));
    position_ += direction;
    keepWithinLimit();
    return image;
}

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
    position_ = savedAt_ = 0;
}

// The oldest undo steps go first, then the redo steps farthest away.
void EditHistory::keepWithinLimit() {
    while (bytes_ > limit_ && !undo_.empty()) {
        bytes_ -= costOf(undo_.front());
        undo_.pop_front();
    }
    while (bytes_ > limit_ && !redo_.empty()) {
        bytes_ -= costOf(redo_.front());
        redo_.pop_front();
    }
}
