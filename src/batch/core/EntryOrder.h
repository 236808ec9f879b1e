#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Which entries of a job must wait for which, so that entries run side by side give what
// running them one after another gives. An entry that writes a file waits for every earlier
// entry that reads or writes that file; an entry that reads a file waits for every earlier
// entry that writes it. An entry that works alone (copying a whole folder, which may hold
// anything) waits for every earlier entry, and every later entry waits for it.
class EntryOrder {
public:
    EntryOrder() = default;
    // Entry i reads the file sources[i] and writes the file outputs[i], each named by its key
    // (see FileKeys.h), so that one file is one string; `alone` marks the entries that work
    // alone.
    EntryOrder(const QStringList& sources, const QStringList& outputs, const std::vector<bool>& alone);

    int count() const { return int(waits_.size()); }
    // The earlier entries that entry `index` must see finished before it starts.
    const std::vector<int>& waitsFor(int index) const { return waits_.at(index); }
    // Whether entry `index` must see every earlier entry finished before it starts.
    bool waitsForAllEarlier(int index) const { return alone_.at(index); }

private:
    std::vector<std::vector<int>> waits_;
    std::vector<bool> alone_;
};
