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
    // Entry i reads sources[i] and writes outputs[i]; `alone` marks the entries that work alone.
    // Files are told apart as they are now: links and "." or ".." resolved.
    EntryOrder(const QStringList& sources, const QStringList& outputs, const std::vector<bool>& alone);

    int count() const { return int(waits_.size()); }
    // The earlier entries that entry `index` must see finished before it starts.
    const std::vector<int>& waitsFor(int index) const { return waits_.at(index); }
    // Whether entry `index` must see every earlier entry finished before it starts.
    bool waitsForAllEarlier(int index) const { return alone_.at(index); }

    // The one name of the file at `path`, however the path spells it: its canonical path when
    // it exists, else that of its folder with its name (a dangling link counts as its target).
    static QString fileKey(const QString& path);

private:
    std::vector<std::vector<int>> waits_;
    std::vector<bool> alone_;
};
