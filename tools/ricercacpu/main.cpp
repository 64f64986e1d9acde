// Prints how much CPU the connection test's RICERCA costs while it searches a roller
// bench's board over silent serial ports (pseudo-terminals with nothing behind them) with
// the real clock: process CPU time over wall time.
//   ricercacpu [ports]   (default 8)
#include "benchsim/lineeschede.h"
#include "instruments/connectscheda.h"
#include "instruments/testconnessione.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Counts the processor time of the process over its threads. Time spent asleep or blocked on a
// port is not in it, which is what makes the ratio to wall time meaningful.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Link settings held in memory: a port stored by the search is read back by porta(), and nothing
// goes to a configuration file.
struct Link final : LinkConfigurazione {
    QString p = "COM1";
    QString porta() const override { return p; }
    void setPorta(const QString& x) override { p = x; }
    QString baudrate() const override { return "115200"; }
    QString modello() const override { return "K2340 AB"; }
    QString numeroSerie() const override { return {}; }
    bool sospensioni() const override { return false; }
    bool deriva() const override { return false; }
};

// A roller plant kept in memory.
struct Impianto final : ImpiantoTestConnessione {
    int tipo = 1;
    QString motori = "1", firmware, serie, porta;
    int tipoPfr() const override { return tipo; }
    void setTipoPfr(int t) override { tipo = t; }
    bool multivuvived() const override { return false; }
    void setMultivuvived(bool) override {}
    QString tipoImpianto() const override { return "AUTO"; }
    QString cartellaProgramma() const override { return QDir::tempPath(); }
    int numPiastreTot() const override { return 0; }
    // The kind of address asked for is ignored: one text serves them all, and setIndirizzo below
    // overwrites it whichever kind it is given.
    QString indirizzo(Indirizzo) const override { return motori; }
    void setIndirizzo(Indirizzo, const QString& v) override { motori = v; }
    QString verFirmware() const override { return firmware; }
    void setVerFirmware(const QString& t) override { firmware = t; }
    QString numeroSerie() const override { return serie; }
    void setNumeroSerie(const QString& t) override { serie = t; }
    void memorizzaPorta(const QString& p) override { porta = p; }
    // Settings written by the search are dropped, so a run leaves no stored configuration behind.
    void writeEntryValue(const QString&, const QString&, const QString&) override {}
    void caricaValoriDefault(const QString&) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number counts as 0 and is raised to one port.
    const int porte = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    benchsim::LineeSchede linee(benchsim::LineeSchede::Modo::Pty);
    QStringList nomi;
    for (int i = 1; i <= porte; ++i) {
        nomi << "COM" + QString::number(i);
        // Called for its effect, with the result unused: it asks for the line of that name. No
        // board is added to it, so requests sent there get no answer.
        linee.linea(nomi.last());
    }
    if (!linee.valida()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Maps the COM names to the pseudo-terminals, so it has to follow the loop that asked for them
    // and precede the search that opens them.
    qputenv("TARVISK_PORTS", linee.variabilePorte().toLocal8Bit());

    TconnectScheda scheda;
    scheda.logFolder = QDir::tempPath();
    Link link;
    Impianto impianto;
    TestConnessione test(scheda, link, impianto);
    test.MODELLOPFR = link.modello();
    test.indirizzo = "1";

    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    // The figures are read as soon as this returns, so the call has to cover the whole search.
    test.ricerca(nomi);
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("RICERCA over %d silent ports: \"%s\", wall %.3f s, cpu %.4f s, %.2f %% of a core\n", porte,
                qPrintable(test.righe[5]), elapsed, cpu, 100.0 * cpu / elapsed);
    return 0;
}
