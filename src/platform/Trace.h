#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's trace output: exact lines on standard output, flushed one by one, and
// the log (timestamp, program name and pid, then the message) on standard error.
namespace trace {

// Writes `text` followed by a line feed (as puts does).
void line(const QString& text);
// Writes `text` exactly as given (as printf does with a finished string).
void write(const QString& text);
// Drops (or, given false, shows again) what write() and line() print, for programs whose
// standard output carries something else; the log is unaffected. Captures still collect.
void dropLines(bool drop);
// One log line on standard error: "2026-12-16 14:10:52.123 pelmora[4242] message".
void log(const QString& message);

// While alive, collects what is written instead of printing it (tests). Captures nest:
// the innermost one collects.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Everything written to standard output, in order.
    QByteArray out() const { return out_; }
    // Standard output split into lines (the line feeds removed).
    QStringList outLines() const;
    // The log messages, without timestamp, name and pid.
    QStringList logMessages() const { return log_; }
    void clear();

private:
    friend void write(const QString&);
    friend void log(const QString&);
    QByteArray out_;
    QStringList log_;
    Capture* previous_;
};

}  // namespace trace
