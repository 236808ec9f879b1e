/*
 * Sends program output to stdout and log messages to stderr, or both to the innermost living
 * Capture. line() goes through write(), and write() and log() pick the destination under one
 * mutex. Captures form a chain through `previous_`, so they must be destroyed in the reverse order
 * of their creation.
 */
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace trace {
namespace {

// Guards the capture chain and keeps lines from different threads whole.
std::mutex mutex;
Capture* active = nullptr;
bool droppingLines = false;

void put(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString programName() {
    if (QCoreApplication::instance()) {
        const QString name = QCoreApplication::applicationName();
        if (!name.isEmpty()) return name;
    }
    return QString::fromLocal8Bit(program_invocation_short_name);
}

}  // namespace

// The line feed joins the text before the call, so no other thread's traced output can come
// between them.
void line(const QString& text) { write(text + u'\n'); }

void write(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const std::lock_guard lock(mutex);
    if (active)
        active->out_ += bytes;
    else if (!droppingLines)
        put(stdout, bytes);
}

void dropLines(bool drop) {
    const std::lock_guard lock(mutex);
    droppingLines = drop;
}

void log(const QString& message) {
    const std::lock_guard lock(mutex);
    if (active) {
        active->log_ << message;
        return;
    }
    // Taken under the lock, so that the stamps are made in the order of the lines.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString pid = QString::number(::getpid());
    put(stderr, (stamp + u' ' + programName() + u'[' + pid + QStringLiteral("] ") + message + u'\n').toUtf8());
}

Capture::Capture() {
    const std::lock_guard lock(mutex);
    previous_ = active;
    active = this;
}

Capture::~Capture() {
    const std::lock_guard lock(mutex);
    active = previous_;
}

QStringList Capture::outLines() const {
    // Empty output splits into one empty string, so last() is valid and the result is an empty
    // list. Only one trailing empty entry goes: a blank line before it is kept.
    QStringList lines = QString::fromUtf8(out_).split(u'\n');
    // The line feed ending the last line does not start another.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void Capture::clear() {
    out_.clear();
    log_.clear();
}

}  // namespace trace
