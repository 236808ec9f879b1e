/*
 * Turns the arguments of pelmora-batch into either a checked job or a text with an exit status.
 * parseBatchCommandLine() has QCommandLineParser split the options, answers help and version, then
 * calls commandFrom() to fill the settings. The first bad value leaves through refuse(), and the
 * exception becomes a usage error with exit status 2. Folders among the sources are left as given
 * during this; expandSources() is a separate step that replaces them by their image files.
 */
#include "batch/cli/BatchCommandLine.h"

#include "batch/core/NamePattern.h"
#include "batch/core/OutputPlan.h"
#include "editing/core/OutputFormats.h"
#include "platform/FileServices.h"
#include "platform/ImageFileTypes.h"
#include "platform/Paths.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <climits>

namespace {

constexpr int kMaxWorkers = 256;

// Thrown for bad usage; caught once, in parseBatchCommandLine().
struct UsageError {
    QString message;
};

// Being noreturn, this lets formatNamed() end in a call to it without returning a value.
[[noreturn]] void refuse(const QString& message) { throw UsageError{message}; }

qint64 wholeNumber(const QString& option, const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // ok is false for empty text, for anything but a whole number and for values beyond 64 bits.
    // The range then keeps the callers' casts to narrower types from losing anything. In the
    // message the user's text is filled in last, because a later arg() would replace a marker such
    // as %1 typed in it.
    if (!ok || value < low || value > high)
        refuse(QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"").arg(option).arg(low).arg(high).arg(text));
    return value;
}

const OutputFormat& formatNamed(const QString& name) {
    // Case and the two long spellings are evened out first: "JPEG" becomes "jpeg", then "jpg", and
    // is compared as ".jpg" with the extensions in the table.
    QString wanted = name.toLower();
    if (wanted == QLatin1String("jpeg")) wanted = QStringLiteral("jpg");
    if (wanted == QLatin1String("tiff")) wanted = QStringLiteral("tif");
    for (const OutputFormat& format : outputFormats())
        if (QLatin1Char('.') + wanted == QLatin1String(format.extension)) return format;
    // The names in this message and in batchUsage() are written out by hand, so a change to
    // outputFormats() has to be carried into both.
    refuse(QStringLiteral("unknown format \"%1\": choose jpg, png, bmp, gif, jp2 or tif").arg(name));
}

void checkSize(const QSizeF& size, const QString& given) {
    if (!isUsableSize(size))
        refuse(QStringLiteral("the size %1 is larger than the %2 pixels an image may have").arg(given).arg(decodePixelBudget()));
}

// Stops at the first problem, so one run reports one mistake. Help and version must be answered
// before this is called, since a command line without an output folder or a source is refused
// here.
BatchCommand commandFrom(const QCommandLineParser& parser) {
    BatchCommand command;
    BatchSettings& s = command.settings;
    s.name_outputs_by_type = true;
    s.outdir = parser.value(QStringLiteral("output"));
    if (!parser.isSet(QStringLiteral("output")) || s.outdir.isEmpty()) refuse(QStringLiteral("no output folder: give -o OUTDIR"));
    command.sources = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("files-from"))) {
        command.filesFrom = parser.value(QStringLiteral("files-from"));
        if (command.filesFrom.isEmpty()) refuse(QStringLiteral("--files-from wants a file, or - for standard input"));
    }
    command.nulSeparated = parser.isSet(QStringLiteral("null"));
    // An empty filesFrom can only mean that --files-from was not given, as an empty value was
    // refused above.
    if (command.nulSeparated && command.filesFrom.isEmpty())
        refuse(QStringLiteral("-0 says how the paths of --files-from are separated: give --files-from FILE too"));
    if (command.sources.isEmpty() && command.filesFrom.isEmpty())
        refuse(QStringLiteral("no files to convert: give one or more FILE, or --files-from FILE"));
    if (parser.isSet(QStringLiteral("log"))) {
        const QString log = parser.value(QStringLiteral("log"));
        if (log == u"jsonl")
            command.log = BatchCommand::Log::Jsonl;
        else if (log != u"text")
            refuse(QStringLiteral("--log wants text or jsonl, not \"%1\"").arg(log));
    }

    const bool copying = parser.isSet(QStringLiteral("copy"));
    // Options that would do nothing for a copy are refused, not ignored. The first match in this
    // order is the one named: --copy --strip --size 640x480 complains about --size.
    for (const char* option : {"format", "quality", "size", "longest", "strip"})
        if (copying && parser.isSet(QLatin1String(option)))
            refuse(QStringLiteral("--copy neither converts nor resizes, so --%1 has no use with it").arg(QLatin1String(option)));
    s.convert = !copying;
    s.keep_metadata = !parser.isSet(QStringLiteral("strip"));

    // The default takes the same lookup as a given name, so type and extension are filled in even
    // for --copy.
    const OutputFormat& format = formatNamed(parser.isSet(QStringLiteral("format")) ? parser.value(QStringLiteral("format"))
                                                                                    : QStringLiteral("jpg"));
    s.format = format.type;
    s.extension = QLatin1String(format.extension);
    const QString quality = parser.isSet(QStringLiteral("quality")) ? parser.value(QStringLiteral("quality")) : QStringLiteral("75");
    // The percentage becomes a fraction: the default 75 is stored as 0.75.
    s.quality = float(wholeNumber(QStringLiteral("quality"), quality, 0, 100)) / 100.0f;

    // Must come before the branches below, where --size would win and --longest would be dropped
    // without a word.
    if (parser.isSet(QStringLiteral("size")) && parser.isSet(QStringLiteral("longest")))
        refuse(QStringLiteral("give --size or --longest, not both"));
    if (parser.isSet(QStringLiteral("size"))) {
        const QString given = parser.value(QStringLiteral("size"));
        // At most nine digits keeps each side below 1,000,000,000, which fits an int, so toInt()
        // cannot overflow. Zero still matches the form, which is why "0x480" is caught by the
        // separate test for values under 1.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,9})[xX](\\d{1,9})$"));
        const QRegularExpressionMatch m = form.match(given);
        if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1)
            refuse(QStringLiteral("--size wants WIDTHxHEIGHT in whole pixels, like 640x480, not \"%1\"").arg(given));
        s.resize = true;
        s.resize_mode = 0;
        s.res_w = m.captured(1).toFloat();
        s.res_h = m.captured(2).toFloat();
        checkSize({s.res_w, s.res_h}, given);
    } else if (parser.isSet(QStringLiteral("longest"))) {
        // Only one side is known here, as the other depends on each image, so this has a plain
        // range where --size has the pixel check.
        s.resize = true;
        s.resize_mode = 1;
        s.longest = float(wholeNumber(QStringLiteral("longest"), parser.value(QStringLiteral("longest")), 1, 1000000));
    }

    s.rename = parser.isSet(QStringLiteral("rename"));
    for (const char* option : {"start", "inc"})
        if (!s.rename && parser.isSet(QLatin1String(option)))
            refuse(QStringLiteral("--%1 numbers renamed outputs: give --rename PATTERN too").arg(QLatin1String(option)));
    if (s.rename) {
        const QString pattern = parser.value(QStringLiteral("rename"));
        const PatternCheck check = checkPattern(pattern);
        // Both texts go into one arg() call, which fills the places in a single pass, so a "%2"
        // typed in the pattern stays as typed. The settings below are taken from the pattern only
        // once it has passed.
        if (check.problem != PatternProblem::None)
            refuse(QStringLiteral("the rename pattern \"%1\" cannot be used: %2; it needs one run of \"#\" for the "
                                  "number and at most one \"$N\" for the name, like \"photo-$N-###\"")
                       .arg(pattern, patternProblemText(check.problem)));
        s.newname = nameFormatOf(pattern);
        s.field_order = check.fieldOrder;
        // Gives 1 when the option is absent. The limits are those of a 32-bit int, so the cast
        // keeps the value; zero and negative numbers are accepted for both options.
        const auto number = [&](const char* option) {
            const QString name = QLatin1String(option);
            return parser.isSet(name) ? qint32(wholeNumber(name, parser.value(name), INT_MIN, INT_MAX)) : 1;
        };
        s.start_value = number("start");
        s.inc = number("inc");
    }

    s.overwrite = parser.isSet(QStringLiteral("overwrite"));
    s.copies_replace = true;   // asked for by name with --copy --overwrite
    command.dryRun = parser.isSet(QStringLiteral("dry-run"));
    // Without the option workers stays 0, meaning one per core. An explicit --jobs 0 is refused,
    // so leaving the option out is the only way to ask for that.
    if (parser.isSet(QStringLiteral("jobs")))
        command.workers = int(wholeNumber(QStringLiteral("jobs"), parser.value(QStringLiteral("jobs")), 1, kMaxWorkers));
    return command;
}

}  // namespace

QString batchUsage() {
    // The defaults quoted here (jpg, 75, 1) repeat those in commandFrom(), and the options repeat
    // the table in parseBatchCommandLine(); they have to be changed together.
    return QStringLiteral(
        "Usage: pelmora-batch [OPTION]... -o OUTDIR FILE...\n"
        "  or:  pelmora-batch [OPTION]... -o OUTDIR --files-from LIST [FILE]...\n"
        "Convert, resize and rename images, or copy them, into OUTDIR.\n"
        "A FILE that is a folder stands for the image files in it, in name order,\n"
        "hidden ones (named .*) left out.\n"
        "\n"
        "  -o, --output OUTDIR   the output folder (made when missing)\n"
        "  -f, --format FORMAT   jpg, png, bmp, gif, jp2 or tif (default jpg)\n"
        "  -q, --quality Q       0 to 100 (default 75): JPEG and JPEG 2000 quality\n"
        "      --size WxH        resize every image to exactly W x H pixels\n"
        "      --longest N       resize every image so its longer side is N pixels\n"
        "      --rename PATTERN  name outputs by PATTERN: a run of # is the number\n"
        "                        (zero-padded to its length), $N the source's name\n"
        "      --start N         the first number (default 1)\n"
        "      --inc N           the step between numbers (default 1)\n"
        "      --strip           write no metadata: no EXIF, XMP or colour profile\n"
        "                        (the pixels then turned into sRGB)\n"
        "      --copy            copy the files as they are: neither convert nor resize\n"
        "      --overwrite       replace outputs that exist (default: skip them);\n"
        "                        with --copy too, since it is asked for by name\n"
        "      --jobs N          images converted at once (default: one per core)\n"
        "      --files-from LIST read more FILEs from LIST, one a line (- for standard\n"
        "                        input); after the FILEs given as arguments\n"
        "  -0, --null            the paths in LIST end in NUL bytes, not line ends\n"
        "                        (as find -print0 writes them)\n"
        "      --log FORMAT      text (default): one line per converted image;\n"
        "                        jsonl: one JSON object per image, with source, output,\n"
        "                        outcome and, when not done, the reason\n"
        "      --dry-run         print each source and its output path; write nothing\n"
        "  -h, --help            show this help and exit\n"
        "  -v, --version         show the version and exit\n"
        "\n"
        "Outputs are named after their source with the format's extension, or the\n"
        "source's own for --copy. One line per converted image goes to standard output.\n"
        "Converted JPEG, PNG and TIFF outputs keep the photo's colour profile, EXIF (with\n"
        "the orientation 1: the pixels are upright) and XMP, unless --strip is given.\n"
        "Exit status: 0 when every image was done, 1 when any was not or was damaged\n"
        "(read only in part), 2 on bad usage or a LIST that cannot be read.\n");
}

BatchCommandLine parseBatchCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Letters after a single dash are read as short options, and a value may follow its letter
    // directly: -q80 is the same as -q 80.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const auto valued = [](QStringList names, const char* value) {
        return QCommandLineOption(names, QString(), QLatin1String(value));
    };
    const auto flag = [](QStringList names) { return QCommandLineOption(names); };
    parser.addOptions({
        valued({"o", "output"}, "OUTDIR"), valued({"f", "format"}, "FORMAT"), valued({"q", "quality"}, "Q"),
        valued({"size"}, "WxH"), valued({"longest"}, "N"), valued({"rename"}, "PATTERN"), valued({"start"}, "N"),
        valued({"inc"}, "N"), valued({"jobs"}, "N"), valued({"files-from"}, "LIST"), valued({"log"}, "FORMAT"),
        flag({"0", "null"}), flag({"copy"}), flag({"strip"}), flag({"overwrite"}), flag({"dry-run"}),
        flag({"h", "help"}), flag({"v", "version"}),
    });

    BatchCommandLine result;
    // Leaves result.command unset, which tells the caller that there is no job to run.
    const auto usageError = [&](const QString& message) {
        result.exitCode = 2;
        result.error = QStringLiteral("pelmora-batch: %1\nTry 'pelmora-batch --help' for more information.\n").arg(message);
        return result;
    };
    // parse() only reports failure, whereas process() would print the message and end the program
    // itself, leaving the caller no result. An unknown option is therefore reported even when
    // --help is also given.
    if (!parser.parse(arguments)) return usageError(parser.errorText());
    // Answered before commandFrom(), so that --help works without an output folder. It also wins
    // when --version is given too.
    if (parser.isSet(QStringLiteral("help"))) {
        result.out = batchUsage();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.out = QStringLiteral("pelmora-batch %1\n").arg(QStringLiteral(PELMORA_VERSION));
        return result;
    }
    try {
        result.command = commandFrom(parser);
    } catch (const UsageError& e) {
        return usageError(e.message);
    }
    return result;
}

// Keeps the order of the arguments and does not remove duplicates: a file given by name and again
// through its folder is listed twice.
QStringList expandSources(const QStringList& paths) {
    QStringList sources;
    for (const QString& path : paths) {
        bool isFolder = false;
        // A path that does not exist is passed on unchanged, as is a file named directly, whatever
        // its extension and even if its name starts with a dot.
        if (!files::fileExists(path, &isFolder) || !isFolder) {
            sources << path;
            continue;
        }
        for (const QString& name : files::directoryContents(path)) {
            if (name.startsWith(u'.')) continue;   // hidden, as in the browser
            const QString entry = paths::appendingPathComponent(path, name);
            // The extension is tested first, so the file system is asked only about names that
            // look like images. The second test leaves out a sub-folder called, say, "trip.jpg".
            if (isImageFileType(paths::pathExtension(name)) && files::isRegularFile(entry)) sources << entry;
        }
    }
    return sources;
}
