#include "common/helpers.h"

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serialport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdlib>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

QString formatLogLine(const QDateTime& when, const QString& text)
{
    // Milliseconds without leading zeros ("05.05.03.7"), as the log readers expect.
    const QDate d = when.date();
    const QTime t = when.time();
    char testa[48];
    const int n = std::snprintf(testa, sizeof testa, "%02d/%02d/%04d %02d.%02d.%02d.%d; ", d.day(), d.month(), d.year(),
                                t.hour(), t.minute(), t.second(), t.msec());
    return QLatin1String(testa, std::clamp(n, 0, static_cast<int>(sizeof testa) - 1)) + text;
}

namespace {

// The log files ScriviLog writes, kept open between lines. A client that traces every
// exchange with a board writes hundreds of lines a second, and creating the folder,
// opening, seeking and closing the file for each line was most of the cost of a trace.
// Each line is one write() to a file opened for appending, so it is in the file at once
// for any reader. A file removed or replaced meanwhile (its folder emptied, the log moved
// away) is noticed because its path no longer names the open file, and is opened afresh.
class FileDiLog {
public:
    bool scrivi(const QString& percorso, const QString& cartella, const QByteArray& riga)
    {
        const QByteArray nome = QFile::encodeName(percorso);
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_aperti.find(nome);
        if (it != m_aperti.end()) {
            struct stat st {};
            if (::stat(nome.constData(), &st) == 0 && st.st_dev == it->second.dev && st.st_ino == it->second.ino
                && scriviTutto(it->second.fd, riga)) {
                it->second.uso = ++m_uso;
                return true;
            }
            ::close(it->second.fd);
            m_aperti.erase(it);
        }
        if (!QDir().mkpath(cartella))
            return false;
        const int fd = ::open(nome.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !scriviTutto(fd, riga)) {
            ::close(fd);
            return false;
        }
        if (m_aperti.size() >= kMassimo) {
            auto vecchio = std::min_element(m_aperti.begin(), m_aperti.end(),
                                            [](const auto& a, const auto& b) { return a.second.uso < b.second.uso; });
            ::close(vecchio->second.fd);
            m_aperti.erase(vecchio);
        }
        m_aperti[nome] = Aperto{fd, st.st_dev, st.st_ino, ++m_uso};
        return true;
    }

private:
    static bool scriviTutto(int fd, const QByteArray& dati)
    {
        const char* p = dati.constData();
        qsizetype resto = dati.size();
        while (resto > 0) {
            const ssize_t n = ::write(fd, p, static_cast<size_t>(resto));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            resto -= n;
        }
        return true;
    }

    struct Aperto {
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        quint64 uso = 0;
    };
    // The files of one program folder are few (the device and test logs).
    static constexpr std::size_t kMassimo = 16;
    std::mutex m_mutex;
    std::map<QByteArray, Aperto> m_aperti;
    quint64 m_uso = 0;
};

FileDiLog& fileDiLog()
{
    // Never destroyed: a log line written while the program ends still finds it.
    static FileDiLog* const f = new FileDiLog;
    return *f;
}

} // namespace

void ScriviLog(const QString& folder, const QString& fileName, const QString& text)
{
    try {
        if (folder.isEmpty() || fileName.isEmpty())
            return;
        const QByteArray riga = platform::cp1252::encode(formatLogLine(platform::clock().nowStamp(), text) + "\r\n");
        fileDiLog().scrivi(QDir(folder).filePath(fileName), folder, riga);
    } catch (...) {
        // A log that cannot be written is simply missing.
    }
}

void Attendi(int ms)
{
    // Blocks in the event loop until an event or the deadline instead of polling the
    // messages in a tight loop: that loop kept one processor fully busy through every
    // device dialogue, starving the serial reads it was waiting for on a loaded machine.
    // Pending events are still processed at least once, also for 0 or less.
    platform::clock().wait(ms);
}

double ConvertiInFloat(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QByteArray s = text.toLatin1().replace(',', '.');
    const char* p = s.constData();
    while (*p == ' ' || *p == '\t')
        ++p;
    // Only the longest leading number counts; strtod in the C locale reads "." decimals.
    char* end = nullptr;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!(std::isdigit(static_cast<unsigned char>(*p)) || (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))))
        return 0;
    // Hexadecimal, infinities and NaN are not numbers here.
    QByteArray clean;
    for (const char* q = start; *q; ++q) {
        const char c = *q;
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')
            clean.append(c);
        else
            break;
    }
    const double v = std::strtod(clean.constData(), &end);
    return std::isfinite(v) ? v : 0;
}

// ---- processes ----

namespace {

// The scheduling priority (nice value) of each class, from the highest ordinary priority
// (-20) to the lowest (19). The real-time class takes the highest ordinary priority, not a
// real-time scheduling policy: a real-time program that never yields would hold a
// processor from everything else on the machine, the bench's readings included.
int niceDi(TPriorita p)
{
    switch (p) {
    case TPriorita::tpHIGH:
        return -10;
    case TPriorita::tbIDLE:
        return 19;
    case TPriorita::tpREALTIME:
        return -20;
    case TPriorita::tpNORMAL:
        break;
    }
    return 0;
}

// Gives the started process `pid` the priority of its class. A priority above the
// caller's needs the privilege to raise one: without it the program runs on at the
// caller's, and the log says so. A program that already ended needs nothing.
void impostaPriorita(qint64 pid, TPriorita p, const QString& program)
{
    if (pid <= 0)
        return;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), niceDi(p)) == 0)
        return;
    const int errore = errno;
    if (errore != ESRCH)
        ScriviLog(platform::dataFolder(), LOG_PROGRAMMA,
                  QString("Priorità %1 non impostata per %2: %3")
                      .arg(niceDi(p))
                      .arg(program, QString::fromLocal8Bit(std::strerror(errore))));
}

} // namespace

TProcess::TProcess() = default;

namespace {

// A handle on the process with that number, taken while it is known to be ours; -1 when
// it has already gone or the system has no such handles.
int apriPidfd(qint64 pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

TProcess::~TProcess()
{
    // A program started with EseguiSincrono has ended; one started detached runs on.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

bool TProcess::comando(QString* program, QStringList* args) const
{
    QStringList words = QProcess::splitCommand(LineadiComando);
    *program = NomeApplicazione;
    if (program->isEmpty() && !words.isEmpty())
        *program = words.takeFirst();
    else if (!program->isEmpty() && !words.isEmpty() &&
             QFileInfo(words.first()).fileName() == QFileInfo(*program).fileName())
        words.removeFirst();   // the command line names the module again
    *args = Argomenti.isEmpty() ? words : Argomenti;
    return !program->isEmpty();
}

bool TProcess::EseguiSincrono()
{
    QString program;
    QStringList args;
    m_started = false;
    if (!comando(&program, &args))
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(args);
    if (!CartellaLavoro.isEmpty())
        m_process->setWorkingDirectory(CartellaLavoro);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The priority from the program's first instruction: set in the new process before it
    // runs the program (a system call, safe between fork and exec).
    const int nice = niceDi(Priorita);
    m_process->setChildProcessModifier([nice] { ::setpriority(PRIO_PROCESS, 0, nice); });
    m_process->start();
    m_started = m_process->waitForStarted(-1);
    if (!m_started)
        return false;
    m_pid = m_process->processId();
    // Again from here, where a refusal can be logged.
    impostaPriorita(m_pid, Priorita, program);
    // No time limit, but the user interface keeps running while the program works.
    QProcess* const proc = m_process.get();
    platform::clock().wait(std::numeric_limits<int>::max(), [proc] { return proc->state() == QProcess::NotRunning; });
    return true;
}

bool TProcess::EseguiAsincrono()
{
    QString program;
    QStringList args;
    m_started = false;
    if (!comando(&program, &args))
        return false;
    m_process.reset();
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
        m_pidfd = -1;
    }
    qint64 pid = 0;
    m_started = QProcess::startDetached(program, args, CartellaLavoro, &pid);
    m_pid = m_started ? pid : 0;
    if (m_started) {
        m_pidfd = apriPidfd(m_pid);
        m_pidfdMancante = m_pidfd < 0 && errno == ENOSYS;
        impostaPriorita(m_pid, Priorita, program);
    }
    return m_started;
}

bool TProcess::Chiudi(int)
{
    if (!m_started || m_pid <= 0)
        return false;
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
        return true;
    }
    // A program that has already ended needs no ending: the call has done its part. It is
    // ended through its own handle: by number, a program long ended would leave the kill to
    // whatever process the system has given that number since.
#ifdef SYS_pidfd_send_signal
    if (m_pidfd >= 0) {
        ::syscall(SYS_pidfd_send_signal, m_pidfd, SIGKILL, nullptr, 0);
        return true;
    }
#endif
    // Without process handles (an old kernel) the number is all there is.
    if (m_pidfdMancante)
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    return true;
}

bool EseguiProgramma(const QString& path, const QStringList& arguments, bool wait, bool show)
{
    TProcess p;
    p.NomeApplicazione = path;
    p.Argomenti = arguments;
    // The program runs in its own folder; the program folder stays this program's current
    // folder, where its logs and work files belong (moving it for good would send them
    // into the started program's folder).
    p.CartellaLavoro = QFileInfo(path).absolutePath();
    p.ShowWINDOW = show;
    const bool ok = wait ? p.EseguiSincrono() : p.EseguiAsincrono();
    if (!ok)
        ScriviLog(platform::dataFolder(), LOG_PROGRAMMA, "Avvio non riuscito: " + path);
    return true;
}

bool EseguiProgramma(const QString& path, const QString& parameters, bool wait, bool show)
{
    return EseguiProgramma(path, QProcess::splitCommand(parameters), wait, show);
}

// ---- bytes and texts ----

QString BytesToString(const char* buffer, int count)
{
    QString s;
    if (!buffer || count <= 0)
        return s;
    s.resize(count);
    for (int i = 0; i < count; ++i)
        s[i] = QChar(static_cast<unsigned char>(buffer[i]));
    return s;
}

QByteArray StringToBytes(const QString& text)
{
    QByteArray b;
    b.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        b[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return b;
}

QString ElencoPorteSerialiDa(const QStringList& names)
{
    QStringList list;
    for (const QString& n : names) {
        if (!list.contains(n))
            list << n;
        if (list.size() >= 50)
            break;
    }
    // Exchange sort by the number after the first three characters; a name without a
    // number stays where it is.
    for (int i = 0; i < list.size() - 1; ++i) {
        for (int j = i + 1; j < list.size(); ++j) {
            bool okI = false, okJ = false;
            const int ni = list[i].mid(3).toInt(&okI);
            const int nj = list[j].mid(3).toInt(&okJ);
            if (okI && okJ && nj < ni)
                list.swapItemsAt(i, j);
        }
    }
    QString out;
    for (const QString& n : list)
        out += n + "\r\n";
    return out;
}

QString ElencoPorteSeriali()
{
    // The ports the installation names (port map) and any listed in the registry stand-in.
    QStringList names = platform::Registry::values(platform::Registry::Root::LocalMachine,
                                                   "HARDWARE\\DEVICEMAP\\SERIALCOMM");
    names += platform::PortMap::configuredNames();
    return ElencoPorteSerialiDa(names);
}

QString DecodificaBase64(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0 || n % 4 != 0)
        return {};
    auto value = [](QChar ch) -> int {
        const int c = ch.unicode() & 0xFF;
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        return 63;   // "/" and every other character
    };
    QString out;
    out.reserve(n / 4 * 3);
    for (qsizetype i = 0; i < n; i += 4) {
        const int a = value(text[i]), b = value(text[i + 1]), c = value(text[i + 2]), d = value(text[i + 3]);
        const unsigned bits = (unsigned(a) << 18) | (unsigned(b) << 12) | (unsigned(c) << 6) | unsigned(d);
        int bytes = 3;
        if (i + 4 == n) {
            if ((text[n - 2].unicode() & 0xFF) == '=' && (text[n - 1].unicode() & 0xFF) == '=')
                bytes = 1;
            else if ((text[n - 1].unicode() & 0xFF) == '=')
                bytes = 2;
        }
        out += QChar((bits >> 16) & 0xFF);
        if (bytes > 1)
            out += QChar((bits >> 8) & 0xFF);
        if (bytes > 2)
            out += QChar(bits & 0xFF);
    }
    return out;
}

int arrotondamento(int numero)
{
    const int q = numero / 5;
    const int r = numero % 5;
    return r <= 2 ? q * 5 : q * 5 + 5;
}

QString Copy(const QString& s, int from, int count)
{
    if (count <= 0 || from > s.size())
        return {};
    if (from < 1)
        from = 1;   // an index below 1 reads from the first character, count unchanged
    return s.mid(from - 1, count);
}
