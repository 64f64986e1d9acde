// The UK braking phases: the maximum braking with a per-wheel stop at its wheel's slip, and
// the gradual braking to 75 % of the smaller lock force with its release.

#include "rollertest/provarulliuk.h"

#include "provacomune/dissimetriaforze.h"
#include "rollertest/kernelcorsa.h"
#include "rollertest/numeri.h"

#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "provacomune/traccia.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Clock& orologio()
{
    return platform::clock();
}

} // namespace

bool TPROVARULLIUK::frenataMax(int latomisura)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& mot = programma.INDIRIZZOMOTORI;
    const bool quattro = v.VEICOLO4WD;
    const bool truck = autocarro();
    const int divisore = truck ? 10 : 1;
    const QString& impianto = v.IMPIANTOFRENOSERVIZIO;
    const TPROVEPERASSE& passo = passoCorrente().PROVEPERASSE[static_cast<std::size_t>(std::clamp(latomisura, 1, 5))];
    const bool ariaCompressa = truck && programma.FLAG_FORZE_ESTRAPOLATE && !passo.STAZIONAMENTO
                               && impianto != QLatin1String("IDRAULICO");
    const bool controlloPedale = quattro && !passoCorrente().PROVEPERASSE[1].STAZIONAMENTO
                                 && (impianto == QLatin1String("IDRAULICO") || impianto == QLatin1String("MECCANICO"));
    const int curva = std::clamp(elementoCorrente(), 1, lettureFrenomax.numeroCurve());
    TRISULTATIASSE& R = risultatiCorrenti();

    traccia(QStringLiteral("Inizio procedura frenata max"));
    logFile(QStringLiteral("UK.log"), QStringLiteral("Motori partiti"));
    if (latomisura == 1)
        maxFrenataSX = maxFrenataDX = 0;
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, true);
    azzeraIndicatori();
    // Both force labels read 0 until the run shows a force (the side a four-wheel-drive
    // half does not measure keeps it).
    testiForza(testoForza(0));
    pedalometro = pedalometro2 = 0;
    azzeraSforzoComando();
    aggiornaDissimetria(QStringLiteral("-"), true);
    aggiornaAvviso(TRADUCI(QStringLiteral("FRENARE GRADUALMENTE")));
    cypress->frenoSX = cypress->frenoDX = 0;
    frenoSX = frenoDX = 0;
    maxFrenoSX = maxFrenoDX = corsa.maxPed = corsa.maxPed2 = 0;
    startFrenata = false;
    DATIFRENATA.riavvia();
    aggiornaSecondi(QStringLiteral("0 s"));
    const qint64 inizio = orologio().nowMs();
    // A parking step's too-fast check counts from the start of its maximum braking.
    time1 = inizio;
    if (latomisura == 2)
        aggiornaIndicatore(divisore, maxFrenataSX);
    if (quattro) {
        if (latomisura == 1) {
            lettureFrenomax.azzeraCurva(curva, LIMITEINDICE4WD);
            lettureFrenomax.impostaIndiceLettureSX(curva, 1);
        } else {
            lettureFrenomax.azzeraSerie(curva, 3, 1, LIMITEINDICE4WD);
            lettureFrenomax.azzeraSerie(curva, 4, 1, LIMITEINDICE4WD);
            lettureFrenomax.impostaIndiceLettureDX(curva, 1);
        }
    }

    bool motoreSX = true, motoreDX = true;
    qint64 ultimoStop = inizio;
    struct TSTABILITA {
        bool stabile = false;
        bool tracciato = false;
        qint64 daMs = 0;
    };
    TSTABILITA stabSX, stabDX;
    slittamentoSX = slittamentoDX = 0;
    const bool canale1 = usaCanale1();
    bool finito = false;
    bool risultato = false;

    // Steady readings of one side, with its slip of the previous cycle.
    const auto stabilita = [](TSTABILITA& s, double slip, double variazione, qint64 adesso) {
        if (s.stabile || !(slip > kSlittamentoStabile))
            return;
        const bool piccola = std::abs(variazione) < kVariazioneStabileN;
        if (!s.tracciato) {
            if (piccola) {
                s.tracciato = true;
                s.daMs = adesso;
            }
        } else if (!piccola) {
            s.tracciato = false;
        } else if ((adesso - s.daMs) / 1000 > kStabileDopoS) {
            s.stabile = true;
        }
    };

    while (!finito && ciclo()) {
        aggiornaSecondi(QString());
        const double precSX = frenoSX;
        const double precDX = frenoDX;
        frenoSX = cypress->frenoSX;
        frenoDX = cypress->frenoDX;
        const qint64 ora = orologio().nowMs();
        stabilita(stabSX, slittamentoSX, frenoSX - precSX, ora);
        stabilita(stabDX, slittamentoDX, frenoDX - precDX, ora);
        if (motoreSX && motoreDX && stabSX.stabile && stabDX.stabile)
            logFile(QStringLiteral("UK.log"), QStringLiteral("Readings stabilised"));

        letturaLati(latomisura, ariaCompressa, divisore, canale1, maxpedsx);
        if (quattro)
            lettureFrenomax.aggiungi4wd(curva, latomisura == 1, latomisura == 1 ? frenoSX : frenoDX, pedalometro, 0,
                                        LIMITEINDICE4WD);
        if (controlloPedale)
            confrontoPedale4wd(latomisura, maxpedsx, false);
        double rullinoSx = 0, rullinoDx = 0;
        calcoloSlittamenti(rullinoSx, rullinoDx);

        // Each wheel's own stop, at most one a cycle.
        const qint64 adesso = orologio().nowMs() - iniziomem;
        // A wheel's own stop: its time, its motor off, its message and log lines.
        const auto fermaRuota = [&](bool sinistro) {
            (sinistro ? R.TEMPOFRENATASX : R.TEMPOFRENATADX) = int32_t(adesso);
            if (!quattro)
                (sinistro ? R.TEMPOFRENATADX : R.TEMPOFRENATASX) = int32_t(adesso);
            cypress->fermaMotore(mot, sinistro ? QStringLiteral("S") : QStringLiteral("D"));
            attendi(40);
            aggiornaAvviso(TRADUCI(sinistro ? QStringLiteral("RAGGIUNTO SLITTAMENTO SX") : QStringLiteral("RAGGIUNTO SLITTAMENTO")));
            tracciaSlittamento(sinistro, sinistro ? rullinoSx : rullinoDx);
            const QString s = sinistro ? QStringLiteral("SX") : QStringLiteral("DX");
            logFile(QStringLiteral("UK.log"), "Ruota " + s + " raggiunto slittamento, fermato motore " + s);
            // The stopped roller no longer counts as running, at once rather than at the end
            // of the run. Mends a plainly wrong result: still counted as running, its wheel's
            // standing sensing roll would read as a blocked wheel to the periodic checks of
            // the next cycles, which would stop the other motor and ask "RUOTA SX BLOCCATA"
            // while the other wheel is still being braked to its own lock.
            (sinistro ? motoreSX : motoreDX) = false;
            (sinistro ? motoreSinistroInMovimento : motoreDestroInMovimento) = false;
            ultimoStop = orologio().nowMs();
        };
        bool fermatoOra = false;
        if (motoreSX && (!quattro || latomisura == 1) && (slittamentoSX >= slittamento || rullinoSx < velMinima)) {
            fermaRuota(true);
            fermatoOra = true;
        } else if (motoreDX && latoDX && (!quattro || latomisura == 2)
                   && (slittamentoDX >= slittamento || rullinoDx < velMinima)) {
            fermaRuota(false);
            fermatoOra = true;
        }

        // The time-out, then the motor checks, in the same cycle.
        if (!fermatoOra && orologio().nowMs() - inizio > limiteFrenataMaxUKMs()) {
            aggiornaAvviso(TRADUCI(QStringLiteral("FUORI TEMPO MASSIMO")));
            cypress->fermaMotori(mot);
            traccia(QStringLiteral("FUORI TEMPO MASSIMO"));
            finito = risultato = true;
        }
        if (!motoreSX && !motoreDX) {
            logFile(QStringLiteral("UK.log"), QStringLiteral("entrambi i motori fermi"));
            finito = risultato = true;
        } else if (!motoreSX || !motoreDX) {
            const qint64 secondi = (orologio().nowMs() - ultimoStop) / 1000;
            aggiornaAvviso(TRADUCI(QStringLiteral("ATTESA")) + " " + QString::number(3 - secondi) + " s");
            if (secondi >= 3) {
                // No motor command here: the roller still turning is stopped by the run after
                // the step, or started again with the other one for the gradual braking.
                aggiornaAvviso(TRADUCI(QStringLiteral("STOP RULLI")));
                logFile(QStringLiteral("UK.log"), QStringLiteral("Uno dei due motori fermo, attesi 3 secondi"));
                finito = risultato = true;
            }
        } else if (stabSX.stabile && stabDX.stabile) {
            logFile(QStringLiteral("UK.log"), QStringLiteral("Motori in movimento ma letture stabili"));
            aggiornaAvviso(TRADUCI(QStringLiteral("LETTURE STABILI")));
            attendi(2000);
            finito = risultato = true;
            cypress->fermaMotori(mot);
        }
        // The end of every cycle, the last one too: once the run has ended neither motor
        // counts as running, then the periodic checks.
        if (finito)
            motoreSinistroInMovimento = motoreDestroInMovimento = false;
        controlliPeriodici(true, false);
        if (finito)
            break;
    }

    // Stopped from outside (Esc, a fault of the periodic checks, a key): the motors get
    // their stop too.
    if (!finito)
        cypress->fermaMotori(mot);
    motoreSinistroInMovimento = motoreDestroInMovimento = false;

    valoriBloccaggio(latomisura, divisore);
    orologio().wait(kMostraBloccaggioMs, [this] { return inChiusura(); });
    // A run stopped after the lock run ended (Esc while its values are shown, or F4 in the
    // periodic checks of its last cycle) counts as stopped too. Mends a failure reported as
    // success: a parking step would be completed and judged for a test the operator had
    // stopped, its summary and the camera's exchange started on a form that is closing.
    return risultato && PROVAPFRATTIVA;
}

bool TPROVARULLIUK::frenata()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& mot = programma.INDIRIZZOMOTORI;
    const bool truck = autocarro();
    const bool quattro = v.VEICOLO4WD;
    const QString& impianto = v.IMPIANTOFRENOSERVIZIO;
    const bool misto = impianto == QLatin1String("MISTO");
    const bool ariaCompressa = truck && programma.FLAG_FORZE_ESTRAPOLATE && !provaCorrente().STAZIONAMENTO
                               && impianto != QLatin1String("IDRAULICO");
    const bool controlloPedale = quattro && !passoCorrente().PROVEPERASSE[1].STAZIONAMENTO
                                 && (impianto == QLatin1String("IDRAULICO") || impianto == QLatin1String("MECCANICO"));
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    TRISULTATIASSE& R = risultatiCorrenti();
    const int divisore = truck ? 10 : 1;

    logProva(QStringLiteral("Esecuzione Frenata"));
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, true);
    sogliaPedalometro = false;
    azzeraIndicatori();
    // Both force labels read 0 until the run shows a force (the side a four-wheel-drive
    // half does not measure keeps it).
    testiForza(testoForza(0));
    pedalometro = pedalometro2 = 0;
    azzeraSforzoComando();
    aggiornaDissimetria(QStringLiteral("-"), true);
    if (quattro && PROVAPERASSE == 1)
        corsa.i4wdsx = lettureFreno.indiceLettureSX(curva);
    else if (quattro)
        corsa.i4wddx = lettureFreno.indiceLettureDX(curva);
    aggiornaAvviso(TRADUCI(QStringLiteral("FRENARE GRADUALMENTE")));
    TEMPOMAXPROVA = 20000;
    if (!quattro && PROVAINCORSO > 1)
        TEMPOMAXPROVA = RISULTATIVEICOLO[static_cast<std::size_t>(std::max(vettorePasso(PROVAINCORSO - 1), 1))].TEMPOFRENATASX;
    else if (quattro && PROVAPERASSE == 2)
        TEMPOMAXPROVA = R.TEMPOFRENATASX;
    maxFrenoSX = maxFrenoDX = corsa.maxPed = corsa.maxPed2 = 0;
    frenoSX = frenoDX = 0;
    startFrenata = false;
    DATIFRENATA.riavvia();
    aggiornaSecondi(QStringLiteral("0 s"));

    // The 75 % point, and the release, of the side(s) this run measures. Mends a plainly wrong result: taken
    // over both sides, the threshold of a single-wheel axle or of a four-wheel-drive half
    // (whose other side records no force) could never be passed, so such a step ended only
    // on a slip stop and was braked again and again until Esc.
    const bool sx = misuraSX();
    const bool dx = misuraDX();
    const double soglia75 = soglia75UK(maxFrenataSX, maxFrenataDX, sx, dx);
    bool raggiunto75 = false;
    slittamentoSX = slittamentoDX = 0;
    const bool canale1 = usaCanale1();
    const double sogliaDiss = R.STAZIONAMENTO ? programma.SOGLIADISSFRENOSTAZ : programma.SOGLIADISSSERVIZIO;
    bool finito = false;
    bool risultato = false;
    // The slip a side's release is judged by. Mends a plainly wrong result on a truck bench: there the slip
    // compares the driven roller with 95 % of the sensing roll, so a wheel rolling freely
    // reads 5 % and a release waiting for less than 1 % never ended (the step ran until
    // Esc). The release of a truck compares the sensing roll with its roller unscaled.
    const auto slittamentoRilascio = [truck](double rullo, double rullino, double slittamento) {
        return truck && rullo > 0 ? (rullo - rullino) / rullo * 100 : slittamento;
    };

    while (!finito && ciclo()) {
        aggiornaSecondi(QString::number(TEMPOMAXPROVA / 1000 - (orologio().nowMs() - iniziomem) / 1000) + " s");
        logFile(QStringLiteral("Freno.log"), "Freno SX: " + testoIntero(cypress->frenoSX) + "- Freno DX: " + testoIntero(cypress->frenoDX));
        frenoSX = cypress->frenoSX;
        frenoDX = cypress->frenoDX;
        // Once the 75 % point is reached the pedal maxima are the step's command force: a
        // release that falls below the start threshold before both wheels roll freely (a
        // start threshold raised by parasitic forces measured with a foot on the pedal,
        // after a slip stop) must not wipe them, or the step fails on a command force "not
        // measured" that was measured.
        cicloInizioFrenata(frenataPresente(frenoSX, frenoDX, forzaParassitaSx, forzaParassitaDx, latoDX), ariaCompressa,
                           misto, PressSX ? PressSX->Pressione : 0, PressSX ? PressSX->Pressione2 : 0, raggiunto75);
        letturaLati(PROVAPERASSE, ariaCompressa, divisore, canale1, corsa.ped4wd);
        if (controlloPedale)
            confrontoPedale4wd(PROVAPERASSE, corsa.ped4wd, false);

        // The sample, from the first cycle (a full curve refuses it; the run goes on).
        const double ms = double(cadenza.inizioCiclo() - iniziomem);
        if (latoDX && !quattro) {
            lettureFreno.aggiungi(curva, std::trunc(frenoSX), std::trunc(frenoDX), std::trunc(pedalometro),
                                  std::trunc(pedalometro2), ms);
        } else if (latoDX) {
            lettureFreno.aggiungi4wd(curva, PROVAPERASSE == 1, std::trunc(PROVAPERASSE == 1 ? frenoSX : frenoDX),
                                     std::trunc(pedalometro), ms, LIMITEINDICE4WD);
        } else {
            sogliaAcquisizioneFreno = cypress->pesoSX / 9.81 / 6;
            if (frenoSX >= sogliaAcquisizioneFreno)
                lettureFreno.aggiungi(curva, std::trunc(frenoSX), 0, std::trunc(pedalometro), std::trunc(pedalometro2), ms);
        }

        // Live imbalance of the two current forces.
        if (!quattro && latoDX) {
            dissimetriaIstantanea = truck ? calcoloDissimetria(maxFrenoSX, maxFrenoDX) : calcoloDissimetria(frenoSX, frenoDX);
            // The dial's section spans the two current forces, coloured by the imbalance.
            aggiornaSezione(divisore, frenoSX, frenoDX);
            aggiornaDissimetria(frenoSX > 200 && frenoDX > 200 ? QString::number(dissimetriaIstantanea) + "%"
                                                                : QStringLiteral("-"),
                                dissimetriaIstantanea < sogliaDiss);
        } else {
            aggiornaDissimetria(QStringLiteral("-"), true);
        }

        double rullinoSx = 0, rullinoDx = 0;
        calcoloSlittamenti(rullinoSx, rullinoDx);

        // The 75 % point, on the side(s) measured.
        const bool oltre = raggiunto75UK(maxFrenoSX, maxFrenoDX, soglia75, sx, dx);
        if (oltre && !raggiunto75) {
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA")));
            calcoloDissimmetriaUK();
            calcoloRateOfIncrease();
            logFile(QStringLiteral("zorpo.log"),
                    "Rate INC SX: " + QString::number(RATEINC_SX) + "Rate INC DX: " + QString::number(RATEINC_DX));
            attendi(60);
            aggiornaAvviso(TRADUCI(QStringLiteral("RILASCIARE GRADUALMENTE IL FRENO")));
            raggiunto75 = true;
        }
        if (raggiunto75) {
            // The release: both wheels roll freely again.
            aggiornaAvviso(TRADUCI(QStringLiteral("RILASCIARE GRADUALMENTE IL FRENO")));
            const bool liberaSX = slittamentoRilascio(velRulloSx, velRullinoSx, slittamentoSX) < kSlittamentoRilascio;
            const bool liberaDX = slittamentoRilascio(velRulloDx, velRullinoDx, slittamentoDX) < kSlittamentoRilascio;
            // The release has no time limit: until both wheels roll freely the step goes on,
            // and a sensing roll that never confirms it leaves the step to Esc.
            if ((!sx || liberaSX) && (!dx || liberaDX)) {
                cypress->fermaMotori(mot);
                attendi(40);
                aggiornaAvviso(TRADUCI(QStringLiteral("FINE TEST")));
                calcoloRateOfDecrease();
                logFile(QStringLiteral("zorpo.log"),
                        "Rate DEC SX: " + QString::number(RATEDEC_SX) + "Rate DEC DX: " + QString::number(RATEDEC_DX));
                finito = risultato = true;
            }
        } else {
            const qint64 adesso = orologio().nowMs() - iniziomem;
            const auto slittamentoRaggiunto = [&](bool sinistro) {
                cypress->fermaMotori(mot);
                attendi(40);
                aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SLITTAMENTO")));
                tracciaSlittamento(sinistro, sinistro ? rullinoSx : rullinoDx);
                finito = true;
            };
            if ((!quattro || PROVAPERASSE == 1) && (slittamentoSX >= slittamento || rullinoSx < velMinima)) {
                R.TEMPOFRENATASX = int32_t(adesso);
                if (!quattro)
                    R.TEMPOFRENATADX = int32_t(adesso);
                slittamentoRaggiunto(true);
            } else if (latoDX && (!quattro || PROVAPERASSE == 2)
                       && (slittamentoDX >= slittamento || rullinoDx < velMinima)) {
                R.TEMPOFRENATADX = int32_t(adesso);
                if (!quattro)
                    R.TEMPOFRENATASX = int32_t(adesso);
                slittamentoRaggiunto(false);
            }
        }
        // The end of every cycle, the last one too: a slip stop leaves neither motor counted
        // as running; after the release they count as running until the next step starts.
        if (finito && !risultato)
            motoreSinistroInMovimento = motoreDestroInMovimento = false;
        controlliPeriodici(true, false);
        if (finito)
            break;
    }
    if (!finito) {
        // Stopped from outside: the motors get their stop too.
        cypress->fermaMotori(mot);
        motoreSinistroInMovimento = motoreDestroInMovimento = false;
    }
    return risultato && PROVAPFRATTIVA;
}
