#include "rollertest/pianouk.h"

#include "stato/programma.h"

#include <utility>

namespace {

QString tr(const TTRADUCI& traduci, const QString& testo)
{
    return traduci ? traduci(testo) : testo;
}

} // namespace

int indiceVettore_UK(int asse, bool stazionamento)
{
    if (asse != 1 && asse != 2)
        return 0;
    return 2 * (asse - 1) + (stazionamento ? 2 : 1);
}

TESITOPIANO SettaggioTESTI_UK(TPIANOPROVE& piano, TASSIPIANOUK& assi, TPROGRAMMA& programma,
                              const TTRADUCI& traduci)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    // The UK results have room for two axles only (the four curve vectors): a third axle
    // would be recorded over the second one's curves, results and graphs, and the second
    // axle's measurements would be lost without a word. Such a vehicle is refused before
    // any step runs.
    if (v.NUMASSI >= 3)
        return {false, QStringLiteral("PROVA UK: VEICOLI CON PIU' DI DUE ASSI NON AMMESSI (%1 ASSI)").arg(v.NUMASSI)};
    TESITOPIANO esito = SettaggioTESTI(piano, programma, false, traduci);
    if (!esito.valido)
        return esito;

    // The second axle's parking step before its service step when axle 1's is not tested.
    // A four-wheel-drive vehicle keeps the base plan, its order and its texts.
    // Mends a plainly wrong result: numbered by passes that stop at axle 2, with one parking step at most,
    // right after the first service step, a plan with both parking brakes ("12") tested the
    // second axle's parking brake and its service brake twice (the second over the first)
    // and never the first axle's parking brake. Each parking brake asked for is tested here,
    // after its axle's service step; only the second axle's alone comes before it.
    const bool staz = programma.STAZIONAMENTO;
    const bool quattro = v.VEICOLO4WD;
    if (!quattro && staz && v.NUMASSI == 2 && v.FRENOSTAZ.contains(QLatin1Char('2'))
        && !v.FRENOSTAZ.contains(QLatin1Char('1')) && piano.numeroPassi == 3 && piano.passoStazionamento(3)) {
        std::swap(piano.provedafare[2], piano.provedafare[3]);
    }

    // Service steps are the axles in order; the parking step of axle 1 follows its service
    // step, any other parking step is the second axle's.
    TASSIPIANOUK a{};
    int asse = 0;
    for (int n = 1; n <= piano.numeroPassi; ++n) {
        if (!piano.passoStazionamento(n))
            a[static_cast<std::size_t>(n)] = ++asse;
    }
    for (int n = 1; n <= piano.numeroPassi; ++n) {
        if (piano.passoStazionamento(n))
            a[static_cast<std::size_t>(n)] = v.NUMASSI == 1 || (n == 2 && v.FRENOSTAZ.contains(QLatin1Char('1'))) ? 1 : 2;
    }
    // The UK service texts: the phrase, a blank, the axle, a blank and the word.
    for (int n = 1; n <= piano.numeroPassi && !quattro; ++n) {
        if (piano.passoStazionamento(n))
            continue;
        const QString d = QString::number(a[static_cast<std::size_t>(n)]);
        TPROVEDAFARE& passo = piano.passo(n);
        for (int k = 1; k <= passo.NUMPROVE && k <= 5; ++k) {
            TPROVEPERASSE& t = piano.prova(n, k);
            t.TESTO1 = tr(traduci, QStringLiteral("ESECUZIONE FRENO DI SERVIZIO ")) + QLatin1Char(' ') + d
                       + QLatin1Char(' ') + tr(traduci, QStringLiteral("ASSE"));
            t.TESTO2 = tr(traduci, QStringLiteral("PROVA FRENO DI SERVIZIO ")) + QLatin1Char(' ') + d + QLatin1Char(' ')
                       + tr(traduci, QStringLiteral("ASSE ESEGUITA"));
        }
    }
    assi = a;
    return esito;
}
