/*
 * Fills either the path or the problem, never both, by testing how the text begins.
 */
#include "batch/core/OutputFolder.h"

#include "platform/Paths.h"

OutputFolder outputFolderFromText(const QString& text, const QString& home) {
    if (text.isEmpty()) return {{}, QStringLiteral("No output folder is given.")};
    if (text == u"~") return {home, {}};
    // mid(2) drops the "~/"; a text such as "~ann/x" matches no branch and is refused below.
    if (text.startsWith(QLatin1String("~/"))) return {paths::appendingPathComponent(home, text.mid(2)), {}};
    if (text.startsWith(u'/')) return {text, {}};
    return {{},
            QStringLiteral("The output folder \"%1\" is not a full path: give one that starts with \"/\" "
                           "(or \"~/\" for your home folder).")
                .arg(text)};
}
