#pragma once
// Free routines that serve the whole main program: the log appender, the wait that keeps
// the user interface alive, lenient number reading, program start, serial-port list,
// Base64, and the rounding to multiples of five.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QDateTime;
class QProcess;

// The program log: the file named after the program with extension ".LOG", in the program
// folder. Every part of the program that writes to it (start-up, activation, the command
// handlers, the roller test's phase lines) names it with this one spelling: file names
// here tell case apart, and a second spelling would be a second file splitting the
// program's history in two.
inline constexpr char LOG_PROGRAMMA[] = "TARVISK.LOG";

// Appends "dd/mm/yyyy hh.nn.ss.z; text" to folder/file, creating the folder. Never
// fails: a log that cannot be written is simply missing.
void ScriviLog(const QString& folder, const QString& fileName, const QString& text);
// The line ScriviLog writes for `text` at the clock's current time (without line end).
QString formatLogLine(const QDateTime& when, const QString& text);

// Waits `ms` milliseconds while the application keeps processing its events. The CPU
// stays idle (an event-loop wait on the program clock); events are processed at least once.
void Attendi(int ms);

// Reads a number with "," or "." as decimal separator; 0 for a text that does not start
// with a number. Never fails.
double ConvertiInFloat(const QString& text);

enum class TPriorita { tpHIGH, tbIDLE, tpNORMAL, tpREALTIME };

// One external program to start. The program is NomeApplicazione, or else the first word
// of LineadiComando; its arguments are Argomenti when given, else the rest of
// LineadiComando split as a shell would (quotes group words). It starts in
// CartellaLavoro (the caller's current folder when empty); the caller's current folder
// never changes.
class TProcess {
public:
    TProcess();
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    QString NomeApplicazione;
    QString LineadiComando;
    QStringList Argomenti;
    QString CartellaLavoro;
    TPriorita Priorita = TPriorita::tpNORMAL;
    // Kept for callers, not applied: on this platform a started program opens its windows
    // itself on the display it is given. A process start carries no show-window setting
    // that the window system would apply to the new program's main window (the X11 and
    // Wayland protocols have none), so there is nothing to pass it to; a program that must
    // not show a window is started with its own option for that.
    bool ShowWINDOW = true;

    // Starts the program and waits, with the user interface live, until it ends.
    bool EseguiSincrono();
    // Starts the program detached: it keeps running when this object or the caller ends.
    // Returns once the program is running (its executable was started), without waiting
    // until it is idle waiting for input: the window systems of this platform do not tell
    // another process when a program's event loop first waits for input (Windows'
    // WaitForInputIdle has no counterpart in X11 or Wayland), and a process
    // state read from /proc ("sleeping") is also that of a program still loading or of a
    // script waiting for its child, so waiting on it would promise what it cannot keep.
    bool EseguiAsincrono();
    // Ends the started program (kill) and returns true; false when none was started. The
    // exit code is not passed on: on this platform a process ended by another has no exit
    // code of its own, only the signal that ended it.
    bool Chiudi(int exitCode);
    // The started program's process id; 0 before a start.
    qint64 Handle() const { return m_pid; }
    bool started() const { return m_started; }

private:
    bool comando(QString* program, QStringList* args) const;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    // The detached program itself, not its number: once it has ended, the system may give
    // the number to another process, which a kill by number would end instead.
    int m_pidfd = -1;
    bool m_pidfdMancante = false;   // the system has no process handles
    bool m_started = false;
};

// Starts a program with the parameters (split as a shell would) in the program's own
// folder, waiting for its end when `wait`. The caller's current folder stays as it was.
// Always returns true, as callers expect; a failed start is logged to the program log of the
// program folder.
bool EseguiProgramma(const QString& path, const QString& parameters, bool wait, bool show);
// The same with the arguments given one by one (no splitting).
bool EseguiProgramma(const QString& path, const QStringList& arguments, bool wait, bool show);

// A text with one character per byte (codes 0 to 255).
QString BytesToString(const char* buffer, int count);
inline QString BytesToString(const QByteArray& bytes) { return BytesToString(bytes.constData(), static_cast<int>(bytes.size())); }
// Back to bytes: the low 8 bits of each character.
QByteArray StringToBytes(const QString& text);

// Port names sorted by the number after their first three characters, each once, each
// followed by CR LF. ElencoPorteSeriali() lists the ports this machine knows.
QString ElencoPorteSerialiDa(const QStringList& names);
QString ElencoPorteSeriali();

// Base64 with the particulars of the peers' encoder (see helpers.cpp); one character per byte.
QString DecodificaBase64(const QString& text);

// Rounds to a multiple of five: remainder 0..2 down, 3..4 up; negatives toward zero.
int arrotondamento(int numero);

// 1-based, clamping substring: characters `from` .. `from + count - 1`.
QString Copy(const QString& s, int from, int count);
