// The Serbian test's own phases: the lock run (maximum braking to wheel lock), the cut of
// a four-wheel-drive axle's lock curves, the ovality hold, the ovality of the step's wheels,
// the braking rules and the partial summary with the ovality.

#include "rollertest/provarulliserbia.h"

#include "rollertest/numeri.h"
#include "rollertest/riepilogoserbia.h"

#include "common/helpers.h"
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

// ---- the lock run ----

void TPROVARULLISERBIA::letturaLati(int lato, bool ariaCompressa, int divisore, bool canale1, double riferimento4wd)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool quattro = v.VEICOLO4WD;
    const double pressione = PressSX ? PressSX->Pressione : 0;
    const double pressione2 = PressSX ? PressSX->Pressione2 : 0;
    const auto massimo = [&](double forza, double& max, double& maxPress, double press) {
        if (forza < max)
            return;
        max = forza;
        corsa.maxPed = std::max(corsa.maxPed, pedalometro);
        corsa.maxPed2 = std::max(corsa.maxPed2, pedalometro2);
        if (ariaCompressa)
            maxPress = std::max(maxPress, press);
    };
    if (lato == 1) {
        massimo(frenoSX, maxFrenoSX, maxPressSX, pressione);
        aggiornaIndicatore(divisore, frenoSX);
    }
    if ((!quattro && latoDX) || lato == 2) {
        massimo(frenoDX, maxFrenoDX, maxPressDX, pressione2);
        aggiornaLancetta(divisore, frenoDX);
    }
    // Every cycle at the left half's pressure is traced, also where the bench does not stop
    // the run on it.
    if (pressioniCiclo(lato, ariaCompressa, pressione, pressione2))
        traccia(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX"));
    letturaPedalometro(canale1);
    if (quattro && lato == 2)
        aggiornaSforzoComando(riferimento4wd, pedalometro);
    else if (v.CATEGORIA == QLatin1String("MOTO") && v.FRENOSERVIZIO != QLatin1String("PEDALE"))
        aggiornaSforzoComando(pedalometro2, pedalometro);
    else
        aggiornaSforzoComando(pedalometro, pedalometro2);
}

bool TPROVARULLISERBIA::frenataMax(int latomisura)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool quattro = v.VEICOLO4WD;
    const bool truck = autocarro();
    const int divisore = truck ? 10 : 1;
    const bool motoLeva = v.CATEGORIA == QLatin1String("MOTO") && v.FRENOSERVIZIO != QLatin1String("PEDALE");
    const int curva = std::clamp(PROVAINCORSO, 1, lettureFreno.numeroCurve());
    const TPROVEPERASSE& passo =
        passoCorrente().PROVEPERASSE[static_cast<std::size_t>(std::clamp(latomisura, 1, 5))];
    const QString& impianto = v.IMPIANTOFRENOSERVIZIO;
    const bool controlloPedale = quattro && !passoCorrente().PROVEPERASSE[1].STAZIONAMENTO
                                 && (impianto == QLatin1String("IDRAULICO") || impianto == QLatin1String("MECCANICO"));
    TRISULTATIASSE& R = risultatiCorrenti();
    // An air-braked truck axle: the line pressures are followed as in the braking.
    const bool aria = condizioniAutocarro(passo);

    traccia("Lato Misura: " + QString::number(latomisura) + "Inizio frenomax");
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
    const int massimoComando = sogliaComando(passo.STAZIONAMENTO, passo.TIPOCOMANDO, programma.SOGLIAFORZASTAZ,
                                             programma.SOGLIAFORZAPEDALE, programma.SOGLIAFORZALEVA);
    aggiornaAvviso(TRADUCI(QStringLiteral("FRENARE GRADUALMENTE FINO AL BLOCCAGGIO DEI RULLI")));
    cypress->frenoSX = cypress->frenoDX = 0;
    maxFrenoSX = maxFrenoDX = corsa.maxPed = corsa.maxPed2 = 0;
    startFrenata = false;
    DATIFRENATA.riavvia();
    aggiornaSecondi(QStringLiteral("0 s"));
    slittamentoSX = slittamentoDX = 0;
    // The pedal threshold starts clear. Mends a plainly wrong result: left over from the right lock
    // run of the same step, when its phases start again (F1 during the idle-speed reading),
    // it would end a four-wheel-drive lock run at its first cycle, with no lock force for
    // the ovality band.
    sogliaPedalometro = false;
    const qint64 inizio = orologio().nowMs();
    if (latomisura == 2)
        aggiornaIndicatore(divisore, maxFrenataSX);
    // Each lock run records its curve from the first sample. Mends a plainly wrong result: a
    // repeated step's lock runs would add their samples after those of the runs before, and
    // the cut of the two sides would take its lock forces over the earlier runs too.
    if (quattro) {
        if (latomisura == 1) {
            lettureFrenomax.azzeraCurva(curva, CAMPIONIPERSERIE);
            lettureFrenomax.impostaIndiceLettureSX(curva, 1);
        }
        lettureFrenomax.impostaIndiceLettureDX(curva, latomisura == 1 ? 1 : lettureFrenomax.indiceLettureDX(curva));
        if (latomisura == 2) {
            lettureFrenomax.azzeraSerie(curva, 3, 1, CAMPIONIPERSERIE);
            lettureFrenomax.azzeraSerie(curva, 4, 1, CAMPIONIPERSERIE);
            lettureFrenomax.impostaIndiceLettureDX(curva, 1);
        }
    }
    const bool canale1 = usaCanale1();
    const bool tipoPedometro = servizi.CONFIGURAZIONE.TIPOPEDOMETRO != 0;

    bool fermata = false;
    while (ciclo()) {
        aggiornaSecondi(QString());
        logFile(QStringLiteral("Freno.log"), "Lato Misura: " + QString::number(latomisura) + ": Freno SX: "
                                                 + testoIntero(cypress->frenoSX) + "- Freno DX: " + testoIntero(cypress->frenoDX));
        frenoSX = cypress->frenoSX;
        frenoDX = cypress->frenoDX;
        letturaLati(latomisura, aria, divisore, canale1, maxpedsx);
        if (quattro)
            lettureFrenomax.aggiungi4wd(curva, latomisura == 1, latomisura == 1 ? frenoSX : frenoDX, pedalometro, 0,
                                        CAMPIONIPERSERIE);
        if (controlloPedale)
            confrontoPedale4wd(latomisura, maxpedsx, false, tipoPedometro);
        double rullinoSx = 0, rullinoDx = 0;
        calcoloSlittamenti(rullinoSx, rullinoDx);

        // Stop rules, in order.
        const qint64 adesso = orologio().nowMs() - iniziomem;
        const auto ferma = [&] {
            cypress->fermaMotori(programma.INDIRIZZOMOTORI);
            fermata = true;
        };
        const auto registraTempo = [&](bool entrambi) {
            if (latomisura == 1 || entrambi)
                R.TEMPOFRENATASX = int32_t(adesso);
            if (latomisura == 2 || entrambi)
                R.TEMPOFRENATADX = int32_t(adesso);
        };
        if ((!quattro || latomisura == 1) && (slittamentoSX >= slittamento || rullinoSx < velMinima)) {
            registraTempo(!quattro);
            tracciaSlittamento(true, rullinoSx);
            ferma();
            attendi(40);
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SLITTAMENTO")));
        } else if (latoDX && (!quattro || latomisura == 2)
                   && (slittamentoDX >= slittamento || rullinoDx < velMinima)) {
            registraTempo(!quattro);
            tracciaSlittamento(false, rullinoDx);
            ferma();
            attendi(40);
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SLITTAMENTO")));
        } else if (tipoPedometro
                   // A command-force limit of 0 (not set for this command) stops nothing. Mends a
                   // plainly wrong result: every reading is at least 0, so the lock run would end
                   // at its first cycle, before the driver braked, with a lock force of about 0.
                   && massimoComando > 0
                   && (pedalometro >= massimoComando || (motoLeva && pedalometro2 >= massimoComando))) {
            registraTempo(false);
            const QString comando = passo.TIPOCOMANDO + " (" + QString::number(massimoComando) + " N)";
            traccia("RAGGIUNTO MAX SFORZO " + comando);
            ferma();
            attendi(40);
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO MAX SFORZO ")) + " " + comando);
        } else if (quattro && sogliaPedalometro) {
            registraTempo(false);
            traccia("RAGGIUNTO SFORZO " + passo.TIPOCOMANDO + " LATO SX");
            ferma();
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SFORZO")) + " " + passo.TIPOCOMANDO + " "
                           + TRADUCI(QStringLiteral("LATO SX")));
        } else if (quattro && truck && programma.TIPOPFR == 1 && sogliaPressione) {
            traccia(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX"));
            ferma();
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX")));
        } else if (!quattro && orologio().nowMs() - inizio > limiteFrenataMaxMs()) {
            aggiornaAvviso(TRADUCI(QStringLiteral("FUORI TEMPO MASSIMO")));
            ferma();
            traccia(QStringLiteral("FUORI TEMPO MASSIMO"));
        }
        // The cycle that stops the run makes its periodic checks too.
        if (fermata)
            motoreSinistroInMovimento = motoreDestroInMovimento = false;
        controlliPeriodici(true, false);
        if (fermata)
            break;
    }

    // Stopped from outside: the motors' stop goes out before the lock values are shown.
    // Mends input handled unsafely: F4 (the operator leaving the test) stops no motor
    // itself, and the rollers went on turning under the vehicle for the 2 s the lock
    // values stay on the screen.
    if (!fermata) {
        cypress->fermaMotori(programma.INDIRIZZOMOTORI);
        motoreSinistroInMovimento = motoreDestroInMovimento = false;
    }
    // The lock values, whatever ended the run.
    valoriBloccaggio(latomisura, divisore);
    // The right lock run's pressure threshold has served: the service runs that follow
    // judge their own. Mends a plainly wrong result: left over, it ended the next run at its
    // first cycle, before the driver braked.
    sogliaPressione = false;
    // The operator sees the lock values (also after a stop from outside).
    orologio().wait(kMostraBloccaggioMs, [this] { return inChiusura(); });
    return fermata;
}

void TPROVARULLISERBIA::valoriBloccaggio(int latomisura, int divisore)
{
    const bool quattro = programma.VEICOLOINESAME.VEICOLO4WD;
    if (quattro && latomisura == 1) {
        maxFrenataSX = maxFrenoSX;
        maxpedsx = corsa.maxPed;
        traccia("PEDALOMETRO MAX LATO SX: " + QString::number(maxpedsx, 'f', 2));
        traccia("Max frneata SX: " + testoIntero(maxFrenataSX));
        aggiornaIndicatore(divisore, maxFrenataSX);
        aggiornaSforzoComando(maxpedsx, std::nullopt);
    } else if (quattro) {
        maxFrenataDX = maxFrenoDX;
        maxpedDx = corsa.maxPed;
        traccia("PEDALOMETRO MAX LATO DX: " + QString::number(maxpedDx, 'f', 2));
        traccia("Max frneata dX: " + testoIntero(maxFrenataDX));
        aggiornaLancetta(divisore, maxFrenataDX);
        // The left bar keeps the left run's command force the right run was measured against.
        aggiornaSforzoComando(std::nullopt, maxpedDx);
    } else {
        maxFrenataSX = maxFrenoSX;
        maxFrenataDX = maxFrenoDX;
        aggiornaIndicatore(divisore, maxFrenataSX);
        aggiornaSforzoComando(corsa.maxPed, std::nullopt);
        aggiornaLancetta(divisore, maxFrenataDX);
    }
}

void TPROVARULLISERBIA::taglio_curva_maxfreno()
{
    const int curva = std::clamp(PROVAINCORSO, 1, lettureFrenomax.numeroCurve());
    salva_log_frenata("maxpedsx:" + QString::number(maxpedsx) + " - " + "maxpeddx:" + QString::number(maxpedDx));
    salva_log_frenata("indiceLettureSXMAx:" + QString::number(lettureFrenomax.indiceLettureSX(curva)));
    salva_log_frenata("indiceLettureDXMAx:" + QString::number(lettureFrenomax.indiceLettureDX(curva)));
    TFORZEBLOCCAGGIO f;
    if (taglioCurvaMaxFreno(lettureFrenomax, curva, maxpedsx, maxpedDx, f)) {
        salva_log_frenata("indiceLettureSXmAX dopo:" + QString::number(lettureFrenomax.indiceLettureSX(curva)));
        salva_log_frenata("indiceLettureDXMAX dopo:" + QString::number(lettureFrenomax.indiceLettureDX(curva)));
        maxFrenataSX = f.maxFrenataSX;
        maxFrenataDX = f.maxFrenataDX;
        salva_log_frenata("maxFrenataSX:" + QString::number(maxFrenataSX));
        salva_log_frenata("maxFrenataDX:" + QString::number(maxFrenataDX));
    }
}

// ---- the simple EUSAMA ----

int TPROVARULLISERBIA::valoreEusamaRuota(int canale, const std::vector<int32_t>& campioni, int32_t P)
{
    const std::optional<int> v = eusamaSemplice(caricoMinimoEusama(campioni), P);
    // Decision: a static load of 0 leaves the wheel not measured (0), never a division.
    if (!v)
        traccia(QStringLiteral("EUSAMA NON MISURATO, CANALE ") + QString::number(canale));
    return v.value_or(0);
}

// ---- the ovality hold ----

bool TPROVARULLISERBIA::ovalizzazione()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool quattro = v.VEICOLO4WD;
    const int divisore = autocarro() ? 10 : 1;
    const int curva = std::clamp(PROVAINCORSO, 1, lettureFreno.numeroCurve());
    bias = 4 * (curva - 1);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, true);
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    pedalometro = pedalometro2 = 0;
    frenoSX = frenoDX = 0;
    const bool sinistro = !quattro || PROVAPERASSE == 1;
    // The right side held (its extremes, samples and display); an ordinary vehicle's right
    // reading is checked against the band also without a right wheel.
    const bool destro = quattro ? PROVAPERASSE == 2 : latoDX;
    const TFINESTRAFORZA w = finestraOvalizzazione(maxFrenataSX, maxFrenataDX, quattro);
    logFile(QStringLiteral("STEP.log"), "Ovalizzazione: maxFrenataSX:" + QString::number(maxFrenataSX)
                                            + " - maxFrenatadsX:" + QString::number(maxFrenataDX));
    logFile(QStringLiteral("STEP.log"), "Ovalizzazione: startFreno:" + QString::number(w.inizio)
                                            + " - endFreno:" + QString::number(w.fine));
    vista.trasparenzaQuadrante();
    vista.impostaOvalizzazione(w.inizio / divisore, w.fine / divisore, sinistro, destro,
                               TRADUCI(quattro || latoDX ? QStringLiteral("FRENO SX") : QStringLiteral("FRENO")));
    TEMPOMAXPROVA = PROVAINCORSO > 1 ? 30000 : 20000;
    if (sinistro)
        iovasx = iovasx_f = -1;
    if (destro || !quattro)
        iovadx = iovadx_f = -1;
    TACQUISIZIONEOVALIZZAZIONE tenuta(w, sinistro, destro, orologio().nowMs(), quattro);
    const auto ms = [this] { return static_cast<double>(cadenza.inizioCiclo() - iniziomem); };

    while (ciclo()) {
        logFile(QStringLiteral("STEP.log"), QStringLiteral("Ovalizzazione in  corso..."));
        const QString secondi = QString::number(TEMPOMAXPROVA / 1000 - (orologio().nowMs() - iniziomem) / 1000) + " s";
        aggiornaSecondi(secondi);
        if (pedalometroClient)
            pedalometro = pedalometroClient->ped1;
        const double schedaSX = cypress->frenoSX;
        const double schedaDX = destro ? cypress->frenoDX : 0;
        const double verificaDX = destro || !quattro ? cypress->frenoDX : 0;
        const int campione = !quattro ? lettureFreno.indiciLetture(curva)
                             : sinistro ? lettureFreno.indiceLettureSX(curva)
                                        : lettureFreno.indiceLettureDX(curva);
        const qint64 adesso = orologio().nowMs();
        const bool completa = tenuta.passo(adesso, schedaSX, verificaDX, campione);
        frenoSX = tenuta.frenoSX();
        frenoDX = tenuta.frenoDX();
        logFile(QStringLiteral("STEP.log"), "Ovalizzazione:" + QString::number(frenoSX) + " - " + QString::number(frenoDX));
        // The left side takes its extremes from this pass on: 1 s in the band.
        if (sinistro && tenuta.inFinestra()
            && adesso - tenuta.inizioFinestraMs() >= TACQUISIZIONEOVALIZZAZIONE::kAcquisizioneMs)
            logFile(QStringLiteral("STEP.log"), QStringLiteral("step5 - memorizzazione ovalizzazione"));

        // Every pass stores its sample, the hold's ripple with it.
        if (!quattro)
            lettureFreno.aggiungi(curva, schedaSX, schedaDX, pedalometro, pedalometro2, ms());
        else
            lettureFreno.aggiungi4wd(curva, sinistro, sinistro ? schedaSX : schedaDX, pedalometro, ms(),
                                     regoleFrenata().limiteIndice4wd);
        if (sinistro) {
            aggiornaIndicatore(divisore, frenoSX);
            aggiornaSforzoComando(pedalometro, destro ? std::optional<double>(0) : std::nullopt);
        }
        if (destro) {
            aggiornaLancetta(divisore, frenoDX);
            if (!sinistro)
                aggiornaSforzoComando(0, pedalometro);
        }
        // The hold's own panel: the gauge with the band and the command force, on the left
        // bar while the left side alone is held, on the right bar once a right side is.
        const int tenutaS = static_cast<int>(4 - (orologio().nowMs() - tenuta.inizioFinestraMs()) / 1000);
        vista.mostraOvalizzazione(sinistro ? std::optional<double>(frenoSX / divisore) : std::nullopt,
                                  destro ? std::optional<double>(frenoDX / divisore) : std::nullopt,
                                  destro ? 0 : pedalometro, destro ? pedalometro : 0, secondi, tenutaS);

        if (completa) {
            // The hold's extremes become the form's for each side held; a side not held
            // keeps those it had (the motor start's), and the log shows them.
            if (sinistro) {
                maxFrenoSX = tenuta.maxFrenoSX();
                minFrenoSX = tenuta.minFrenoSX();
                variazioneSX = tenuta.variazioneSX();
                iovasx = tenuta.iovasx;
                iovasx_f = tenuta.iovasx_f;
            }
            if (destro) {
                maxFrenoDX = tenuta.maxFrenoDX();
                minFrenoDX = tenuta.minFrenoDX();
                variazioneDX = tenuta.variazioneDX();
            }
            // An ordinary vehicle's window is one for both sides.
            if (destro || !quattro) {
                iovadx = tenuta.iovadx;
                iovadx_f = tenuta.iovadx_f;
            }
            const QString cartella = programma.EXE_DIR;
            ScriviLog(cartella, QStringLiteral("ovalizzazioneCalcoli.log"),
                      "Max sx :" + QString::number(maxFrenoSX) + " Min sx " + QString::number(minFrenoSX));
            ScriviLog(cartella, QStringLiteral("ovalizzazioneCalcoli.log"),
                      "Max dx :" + QString::number(maxFrenoDX) + " Min dx " + QString::number(minFrenoDX));
            ScriviLog(cartella, QStringLiteral("ovalizzazioneCalcoli.log"),
                      "variazione sx :" + QString::number(variazioneSX) + " variazione dx " + QString::number(variazioneDX));
            return true;
        }
        controlliPeriodici(true, false);
    }
    return false;
}

// ---- the ovality of the step ----

void TPROVARULLISERBIA::ovalizzazionePasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (passoCorrente().PROVEPERASSE[1].STAZIONAMENTO)
        return;
    const bool quattro = v.VEICOLO4WD;
    const int curva = std::clamp(PROVAINCORSO, 1, lettureFreno.numeroCurve());
    TRISULTATIASSE& R = risultatiCorrenti();
    // A four-wheel-drive axle's right run reads the corrected copy of both runs.
    const TLETTUREFRENO& letture = quattro && PROVAPERASSE == 2 ? lettureFrenotemp4wd : lettureFreno;
    const auto lato = [&](bool sinistro) {
        const int serie = sinistro ? 1 : (quattro ? 3 : 2);
        const std::optional<double> mantieni = !sinistro && quattro ? std::optional<double>(R.FRENODX) : std::nullopt;
        const std::optional<int> spread = sinistro ? spreadOvalizzazione(letture, curva, serie, iovasx, iovasx_f)
                                                   : spreadOvalizzazione(letture, curva, serie, iovadx, iovadx_f, mantieni);
        (sinistro ? variazioneSX : variazioneDX) = spread.value_or(kSpreadNonMisurato);
        if (!spread)
            traccia(sinistro ? QStringLiteral("OVALIZZAZIONE SX NON MISURATA") : QStringLiteral("OVALIZZAZIONE DX NON MISURATA"));
        if (const std::optional<int> p = percentualeOvalizzazione(spread, sinistro ? maxFrenoSX : maxFrenoDX))
            (sinistro ? R.OVALIZZAZIONESX : R.OVALIZZAZIONEDX) = *p;
    };
    if (!quattro || PROVAPERASSE == 1 || PROVAPERASSE == 2)
        lato(true);
    if ((!quattro && latoDX) || (quattro && PROVAPERASSE == 2))
        lato(false);
}

TPROVARULLIBASE::TREGOLEFRENATA TPROVARULLISERBIA::regoleFrenata() const
{
    TREGOLEFRENATA r;
    r.tempoMaxProvaMs = tempoMassimoFrenata(PROVAINCORSO, programma.VEICOLOINESAME.VEICOLO4WD, PROVAPERASSE);
    r.limiteIndice4wd = CAMPIONIPERSERIE;
    r.limiteIndiceCurva = CAMPIONIPERSERIE;
    r.mediaVisualizzazione = false;
    r.azzeraForzeScheda = false;
    r.pedale4wdOltre = true;
    // The 30 s of a car bench count from the start of the measurement.
    r.limiteAutoMs = 30000;
    r.limiteAutoDallaMisura = true;
    r.limiteAutoRegistraTempo = true;
    // A four-wheel-drive run has the 30 s of a car bench, and no limit on a truck bench.
    r.limiteTempo4wdAuto = true;
    r.limiteTempo4wdAutocarro = false;
    r.soglie4wdPrimaDelTempo = true;
    r.massimi4wdInRegistrazione = true;
    r.tracceMisuratorePedale = true;
    // A wheel's slip is its slip or its sensing roll below the least speed: the board's
    // stop report alone ends nothing.
    r.arrestoDellaScheda = false;
    // Each cycle's Freno.log line holds the board's forces alone.
    r.tracciaForzeMedie = false;
    r.tracciaPressione4wd = true;
    r.controlliDopoArresto = true;
    return r;
}

void TPROVARULLISERBIA::completaRiepilogoFinale(TRIEPILOGOFINALE& r, const TTRADUCI& traduci)
{
    colonnaOvalizzazione(r, RISULTATIVEICOLO, programma, traduci);
}

TRIEPILOGOPASSO TPROVARULLISERBIA::esitoPassoCorrente(const TAVANZAMENTO& avanzamento)
{
    TAVANZAMENTO a = avanzamento;
    a.giudicaComandiSempre = true;
    a.efficienzeSempreVisibili = true;
    TRIEPILOGOPASSO r = TPROVARULLIBASE::esitoPassoCorrente(a);
    const TPROVEDAFARE& passo = passoCorrente();
    const TRISULTATIASSE& R = risultatiCorrenti();
    giudicaOvalizzazione(r, PROVAPERASSE == passo.NUMPROVE, !passo.PROVEPERASSE[1].STAZIONAMENTO, latoDX,
                         R.OVALIZZAZIONESX, R.OVALIZZAZIONEDX, programma.SOGLIAOVALIZZAZIONE);
    return r;
}
