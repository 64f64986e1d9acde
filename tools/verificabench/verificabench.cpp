// Figures of the formal check: VERIFICA_FILE on a 150-line acceptance file against about
// 1500 rule rows, on the brake-test file of the same booking, and on hostile files of 64 KB (one line of letters before any header,
// one line of brackets and "=", one line of control bytes, 64 KB of empty lines). Prints milliseconds per check
// (median of the runs), the findings and the size of the finding text. Nothing is asserted.
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include "dativerifica.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");

struct Misura {
    double ms;
    int righe;
    qsizetype caratteri;
};

// With `nuovo` every check starts from a fresh state and reads the rule tables; without,
// the checks share one state, which keeps the tables read by the first.
Misura misura(const QString& cartella, const VEICOLO& v, const QString& path, int volte, bool nuovo = true)
{
    std::vector<double> tempi;
    QString errori;
    CONTESTO_VERIFICA condiviso;
    for (int i = 0; i < volte; ++i) {
        CONTESTO_VERIFICA fresco;
        CONTESTO_VERIFICA& c = nuovo ? fresco : condiviso;
        c.CARTELLALAVORO = cartella;
        errori.clear();
        bool visuale = false;
        QElapsedTimer t;
        t.start();
        VERIFICA_FILE(c, v, path, visuale, errori);
        tempi.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(tempi.begin(), tempi.end());
    return {tempi[tempi.size() / 2], static_cast<int>(errori.count(QStringLiteral("\r\n"))), errori.size()};
}

void stampa(const char* nome, const Misura& m)
{
    std::printf("%-44s %9.2f ms  %5d findings  %7lld characters\n", nome, m.ms, m.righe,
                static_cast<long long>(m.caratteri));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::ManualClock orologio(QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0)));
    platform::ScopedClock scoped(orologio);
    QTemporaryDir dir;
    const QString cartella = dir.path();

    // About 1500 rule rows: the test rules and extra entries of the booking section.
    const int extra = 1500 - static_cast<int>(dativerifica::righe(kDati + "/regole.txt").size());
    if (!dativerifica::costruisci(cartella, kDati, [&](QList<QStringList>& regole, QList<QStringList>&) {
            for (int i = 1; i <= extra; ++i)
                regole << QStringList{"ACC", "Prenotazione", QStringLiteral("Extra%1").arg(i, 4, 10, QChar('0')), "S",
                                      "40", "0", "0", "LHM"};
        })) {
        std::fprintf(stderr, "rule data not built\n");
        return 1;
    }
    // A 150-line booking: the car fixture with extra entries after the booking data.
    int aggiunte = 0;
    const QString prenotazione = dativerifica::prenotazione(kDati, "auto.AC2", cartella, "P0000001", [&](const QByteArray& r) {
        if (!r.startsWith("Provincia="))
            return r;
        QByteArray out = r;
        for (; aggiunte < 150 - 58; ++aggiunte)
            out += QStringLiteral("\nExtra%1=VALORE DI PROVA").arg(aggiunte + 1, 4, 10, QChar('0')).toLatin1();
        return out;
    });
    VEICOLO v;
    v.TIPOVEICOLO = "LEGGERO";
    v.CATEGORIAINT = "M1";
    v.NOMEFILE = "P0000001";
    v.NUMASSI = 2;
    v.AZIONAMENTOFRENOSTAZ = "LEVA";
    std::printf("rule rows %d, booking lines %d\n", 1500, 58 + aggiunte);
    stampa("booking AC2, 150 lines, 1500 rule rows", misura(cartella, v, prenotazione, 51));
    stampa("  the same, rule tables kept between checks", misura(cartella, v, prenotazione, 51, false));

    // The brake-test file of the same booking, checked with its acceptance file.
    {
        QFile f(kDati + "/auto.PFR");
        f.open(QIODevice::ReadOnly);
        const QString pfr = cartella + "/P0000001.PFR";
        dativerifica::scriviFile(pfr, dativerifica::crlf(f.readAll()));
        // The vehicle as the program reads it from the booking; a file that passes runs
        // every step of the check, so a finding here means the figure is not of a full check.
        VEICOLO veicolo;
        PRELIEVO_DATI_VEICOLO(prenotazione, veicolo);
        const Misura completa = misura(cartella, veicolo, pfr, 51);
        stampa("brake-test file PFR with its booking", completa);
        stampa("  the same, rule tables kept between checks", misura(cartella, veicolo, pfr, 51, false));
        if (completa.righe != 0)
            std::printf("  warning: the brake-test file did not pass, the check did not run whole\n");
    }

    const QString ostile = cartella + "/P0000002.AC2";
    v.NOMEFILE = "P0000002";
    dativerifica::scriviFile(ostile, QByteArray(65536, 'a'));
    stampa("64 KB single line of letters", misura(cartella, v, ostile, 21));
    QByteArray parentesi;
    while (parentesi.size() < 65536)
        parentesi += "[=]x";
    dativerifica::scriviFile(ostile, parentesi);
    stampa("64 KB single line of \"[=]x\"", misura(cartella, v, ostile, 21));
    dativerifica::scriviFile(ostile, QByteArray(65536, '\x01'));
    stampa("64 KB single line of control bytes", misura(cartella, v, ostile, 21));
    dativerifica::scriviFile(ostile, QByteArray(65536, '\n'));
    stampa("64 KB of empty lines (over 4000 lines)", misura(cartella, v, ostile, 21));
    return 0;
}
