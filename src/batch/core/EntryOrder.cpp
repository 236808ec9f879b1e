#include "batch/core/EntryOrder.h"

#include <QHash>

namespace {

// Who touched one file last: the last entry that wrote it, and the entries that read it since.
struct FileUse {
    int writer = -1;
    std::vector<int> readers;
};

}  // namespace

EntryOrder::EntryOrder(const QStringList& sources, const QStringList& outputs, const std::vector<bool>& alone)
    : waits_(sources.size()), alone_(alone) {
    QHash<QString, FileUse> uses;
    int lastAlone = -1;
    for (int i = 0; i < sources.size(); ++i) {
        std::vector<int>& waits = waits_[i];
        if (lastAlone >= 0) waits.push_back(lastAlone);
        if (alone_[i]) lastAlone = i;

        FileUse& read = uses[sources[i]];
        if (read.writer >= 0) waits.push_back(read.writer);
        read.readers.push_back(i);

        FileUse& written = uses[outputs[i]];
        if (written.writer >= 0) waits.push_back(written.writer);
        for (int reader : written.readers)
            if (reader != i) waits.push_back(reader);
        written.writer = i;
        written.readers.clear();
    }
}
