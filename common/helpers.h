#pragma once
// Free routines that serve the whole main program: the log appender, the wait that keeps
// the user interface alive, lenient number reading, program start, serial-port list,
// Base64, and the rounding to multiples of five.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QDateTime;

class QProcess;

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

// One external program to start.
class TProcess {
public:
    TProcess();
    ~TProcess();
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    QString NomeApplicazione;
    QString LineadiComando;
    TPriorita Priorita = TPriorita::tpNORMAL;
    bool ShowWINDOW = true;

    bool EseguiSincrono();
    bool EseguiAsincrono();
    bool Chiudi(int exitCode);
    qint64 Handle() const;
    bool started() const { return m_started; }

private:
    bool start();
    QProcess* m_process = nullptr;
    bool m_started = false;
};

// Starts a program (path + " " + parameters) from its own folder, which becomes the
// program's current folder. Always returns true.
bool EseguiProgramma(const QString& path, const QString& parameters, bool wait, bool show);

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
