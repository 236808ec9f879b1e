#pragma once

#include <cstdio>

// A progress bar on one terminal line, "[#########           ]  45/100", redrawn in place.
// Does nothing when the stream is not a terminal.
class ProgressLine {
public:
    ProgressLine(std::FILE* stream, int total, bool shown) : stream_(stream), total_(total), shown_(shown && total > 0) {}

    // Draws the bar at `done` entries.
    void show(int done);
    // Takes the bar off its line, so other text can be written there.
    void clear();

private:
    std::FILE* stream_;
    int total_;
    bool shown_;
    bool drawn_ = false;
};
