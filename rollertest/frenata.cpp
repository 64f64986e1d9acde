// The braking run of a roller-test step and the closing of a measured run.

#include "rollertest/provarullibase.h"

#include "rollertest/dissimetria.h"
#include "rollertest/kernelcorsa.h"
#include "rollertest/numeri.h"

#include "common/helpers.h"
#include "provacomune/traccia.h"
#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

} // namespace

bool TPROVARULLIBASE::frenata()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    platform::Clock& clk = platform::clock();
    const bool truck = autocarro();
    const bool quattro = v.VEICOLO4WD;
    const bool moto = v.CATEGORIA == QLatin1String("MOTO");
    const bool motoLeva = moto && v.FRENOSERVIZIO != QLatin1String("PEDALE");
    const bool misto = v.IMPIANTOFRENOSERVIZIO == QLatin1String("MISTO");
    const bool stazionamento = provaCorrente().STAZIONAMENTO;
    const bool ariaCompressa = condizioniAutocarro(provaCorrente());
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    TRISULTATIASSE& R = risultatiCorrenti();

    logFase(QStringLiteral("Esecuzione Frenata"));
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, true);
    sogliaPedalometro = false;
    pedalometro = pedalometro2 = 0;
    azzeraIndicatori();
    const int divisore = truck ? 10 : 1;
    // The right run of a four-wheel-drive axle keeps the left wheel's maximum on the dial,
    // beside the right needle, as the end of the left run left it: the bars, labels and
    // imbalance start again from 0, the dial does not.
    if (quattro && PROVAPERASSE == 2)
        vista.valoreQuadrante(divisore, maxFrenoSXPrec);
    // Both force labels read 0 until the run shows a force (the left one all through the
    // right run of a four-wheel-drive axle).
    testiForza(testoForza(0));
    azzeraSforzoComando();
    vista.impostaUnita(truck ? QStringLiteral("daN") : QStringLiteral("N"));

    if (quattro && PROVAPERASSE == 1)
        corsa.i4wdsx = lettureFreno.indiceLettureSX(curva);
    else if (quattro)
        corsa.i4wddx = lettureFreno.indiceLettureDX(curva);

    const int massimoComando = sogliaComando(stazionamento, provaCorrente().TIPOCOMANDO, programma.SOGLIAFORZASTAZ,
                                             programma.SOGLIAFORZAPEDALE, programma.SOGLIAFORZALEVA);
    aggiornaAvviso(TRADUCI(QStringLiteral("FRENARE GRADUALMENTE")));
    const TREGOLEFRENATA regole = regoleFrenata();
    TEMPOMAXPROVA = regole.tempoMaxProvaMs;
    maxFrenoSX = maxFrenoDX = corsa.maxPed = corsa.maxPed2 = 0;
    frenoSX = frenoDX = 0;
    if (regole.azzeraForzeScheda)
        cypress->frenoSX = cypress->frenoDX = 0;
    // A stop the board reported in an earlier run does not end this one.
    cypress->RICEVUTOSTOP = false;
    startFrenata = false;
    DATIFRENATA.riavvia();
    const qint64 inizio = clk.nowMs();
    // The display forces: a block's mean alone for the first block of the run, then the
    // mean of each block with the one before it, whatever that one's sign.
    TMEDIABLOCCHI mediaSX(3, true), mediaDX(3, true);
    double mostraSX = 0, mostraDX = 0;
    slittamentoSX = slittamentoDX = 0;
    const bool canale1 = usaCanale1();
    const double sogliaDiss = R.STAZIONAMENTO ? programma.SOGLIADISSFRENOSTAZ : programma.SOGLIADISSSERVIZIO;
    const auto msDaInizio = [&] { return clk.nowMs() - iniziomem; };
    // The side maxima of the cycles where a side's force rises (a four-wheel-drive run of
    // an edition that keeps them as it records leaves the force maxima, and the left run
    // also its command-force maximum, to the recording).
    const bool massimiDeiLati = !(quattro && regole.massimi4wdInRegistrazione);
    // The command-force maximum rises to the current command force; true when it rose.
    const auto massimoPedale = [&](const QString& file, const QString& riga) {
        if (!(pedalometro > corsa.maxPed))
            return false;
        corsa.maxPed = pedalometro;
        if (regole.tracceMisuratorePedale)
            logFile(file, riga + QString::number(corsa.maxPed));
        return true;
    };
    const auto dueDecimali = [](double x) { return QString::number(x, 'f', 2); };

    // A four-wheel-drive run has no time limit unless the edition gives it one: it ends on
    // slip, on the command force or on the left run's pedal force or line pressure.
    const bool limiteTempo = !quattro || (truck ? regole.limiteTempo4wdAutocarro : regole.limiteTempo4wdAuto);
    // The countdown: tempoMaxProvaMs less the whole seconds since the start of the
    // measurement, below 0 once they have passed.
    const qint64 limiteMs = truck ? 30000 : regole.limiteAutoMs;
    const auto contoAllaRovescia = [&]() -> qint64 { return TEMPOMAXPROVA / 1000 - msDaInizio() / 1000; };
    // The countdown shows the seconds left from the call on, also while the driver has not
    // braked yet. Mends a plainly wrong result: reading "0 s" at the call and in every cycle without
    // braking, it showed the run as out of time while its limit ran, then jumped to the
    // seconds left (55 s after a driver who took 5 s to brake).
    aggiornaSecondi(secondiAZeroSenzaFrenata() ? QStringLiteral("0 s") : QString::number(contoAllaRovescia()) + " s");

    bool fermata = false;
    while (ciclo()) {
        aggiornaSecondi(QString::number(contoAllaRovescia()) + " s");
        logFile(QStringLiteral("Freno.log"), "Freno SX: " + testoIntero(cypress->frenoSX) + "- Freno DX: " + testoIntero(cypress->frenoDX));
        if (regole.tracciaForzeMedie)
            logFile(QStringLiteral("Freno.log"),
                    "Freno media SX: " + testoIntero(frenoSX) + "- Freno Media DX: " + testoIntero(frenoDX));

        // Display forces: means over blocks of three cycles.
        mostraSX = regole.mediaVisualizzazione ? mediaSX.aggiungi(cypress->frenoSX) : cypress->frenoSX;
        if (latoDX)
            mostraDX = regole.mediaVisualizzazione ? mediaDX.aggiungi(cypress->frenoDX) : cypress->frenoDX;
        frenoSX = cypress->frenoSX;
        frenoDX = cypress->frenoDX;

        // Braking is present above 1.5 times the parasitic force plus 10 N.
        const bool frenando = frenataPresente(frenoSX, frenoDX, forzaParassitaSx, forzaParassitaDx, latoDX);
        const double pressione = PressSX ? PressSX->Pressione : 0;
        const double pressione2 = PressSX ? PressSX->Pressione2 : 0;
        cicloInizioFrenata(frenando, ariaCompressa, misto, pressione, pressione2);

        // Left side.
        if (PROVAPERASSE == 1) {
            if (frenoSX >= maxFrenoSX) {
                if (massimiDeiLati) {
                    maxFrenoSX = frenoSX;
                    massimoPedale(QStringLiteral("pedalometro.log"), QStringLiteral("SX maxped: "));
                }
                corsa.maxPed2 = std::max(corsa.maxPed2, pedalometro2);
                // The left run of a four-wheel-drive axle keeps its largest line pressure too,
                // in every edition. Mends a plainly wrong result: the right run stops once its
                // pressure reaches it, and with the -1 the motor start leaves it stopped at its
                // first reading, before the driver braked, its wheel's force about 0.
                if (ariaCompressa)
                    maxPressSX = std::max(maxPressSX, pressione);
            }
            aggiornaIndicatore(divisore, mostraSX);
        }
        // Right side.
        if ((latoDX && !quattro) || PROVAPERASSE == 2) {
            if (frenoDX >= maxFrenoDX) {
                if (massimiDeiLati)
                    maxFrenoDX = frenoDX;
                massimoPedale(QStringLiteral("pedalometro.log"), QStringLiteral("DX maxped: "));
                corsa.maxPed2 = std::max(corsa.maxPed2, pedalometro2);
                corsa.deltaFrenoMAX = std::abs(frenoSX - frenoDX);
                if (ariaCompressa)
                    maxPressDX = std::max(maxPressDX, pressione2);
            }
            aggiornaLancetta(divisore, mostraDX);
        }
        if (pressioniCiclo(PROVAPERASSE, ariaCompressa, pressione, pressione2) && regole.tracciaPressione4wd)
            traccia(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX"));
        const QString& impianto = v.IMPIANTOFRENOSERVIZIO;

        // Command forces.
        letturaPedalometro(canale1);
        // The command-force bars under the forces show the pedal meter.
        if (quattro && PROVAPERASSE == 2)
            aggiornaSforzoComando(corsa.ped4wd, pedalometro);
        else if (motoLeva)
            aggiornaSforzoComando(pedalometro2, pedalometro);
        else
            aggiornaSforzoComando(pedalometro, pedalometro2);

        // Command-force reference of a four-wheel-drive axle.
        if (quattro && !passoStazionamento()
            && (impianto == QLatin1String("IDRAULICO") || impianto == QLatin1String("MECCANICO"))) {
            if (regole.tracceMisuratorePedale && PROVAPERASSE != 1)
                logFile(QStringLiteral("PEDALOMETRO.log"),
                        "VERIFICA PEDALOMETRO LATO DX CON IL SX: SX:" + dueDecimali(corsa.ped4wd) + " DX:"
                            + dueDecimali(pedalometro),
                        false);
            confrontoPedale4wd(PROVAPERASSE, corsa.ped4wd, regole.pedale4wdOltre, true, massimiDeiLati);
            if (regole.tracceMisuratorePedale && PROVAPERASSE == 1)
                logFile(QStringLiteral("PEDALOMETRO.log"),
                        "MEMORIZZAZIONE PEDALOMETRO LATO SX: " + dueDecimali(corsa.ped4wd), false);
        }

        // The sample (a full curve refuses it, or rewrites its last sample where the edition stops
        // the counter there; the run goes on).
        // Stamped with the start of its cycle, so the samples keep the cycle's spacing.
        const double ms = double(cadenza.inizioCiclo() - iniziomem);
        if (latoDX) {
            if (!quattro)
                lettureFreno.aggiungi(curva, frenoSX, frenoDX, pedalometro, pedalometro2, ms, regole.limiteIndiceCurva);
            else if (PROVAPERASSE == 1) {
                if (!massimiDeiLati) {
                    maxFrenoSX = std::max(maxFrenoSX, frenoSX);
                    if (massimoPedale(QStringLiteral("pedalometro_l.log"), QStringLiteral("SX maxped: ")))
                        corsa.ped4wd = corsa.maxPed;
                }
                lettureFreno.aggiungi4wd(curva, true, frenoSX, pedalometro, ms, regole.limiteIndice4wd);
            } else {
                if (!massimiDeiLati && !sogliaPedalometro) {
                    maxFrenoDX = std::max(maxFrenoDX, frenoDX);
                    massimoPedale(QStringLiteral("pedalometro_l.log"), QStringLiteral("dX maxped: "));
                }
                lettureFreno.aggiungi4wd(curva, false, frenoDX, pedalometro, ms, regole.limiteIndice4wd);
            }
        } else {
            sogliaAcquisizioneFreno = cypress->pesoSX / 9.81 / 6;
            if (frenoSX >= sogliaAcquisizioneFreno)
                lettureFreno.aggiungi(curva, frenoSX, 0, pedalometro, pedalometro2, ms, regole.limiteIndiceCurva);
        }

        // Live imbalance.
        if (latoDX && !quattro) {
            corsa.deltaFrenoMAX = std::abs(mostraSX - mostraDX);
            if (truck) {
                dissimetriaIstantanea = calcoloDissimetria(maxFrenoSX, maxFrenoDX);
            } else {
                const double M = std::max(mostraSX, mostraDX);
                dissimetriaIstantanea = M != 0 && M > corsa.deltaFrenoMAX
                                            ? dissimetriaDaDifferenza(corsa.deltaFrenoMAX, mostraSX, mostraDX)
                                            : 99;
            }
            aggiornaSezione(divisore, mostraSX, mostraDX);
            aggiornaDissimetria(mostraSX > 200 && mostraDX > 200 ? QString::number(dissimetriaIstantanea) + "%"
                                                                      : QStringLiteral("-"),
                                    dissimetriaIstantanea < sogliaDiss);
        } else if (quattro && PROVAPERASSE == 2) {
            const double M = std::max<double>(R.FRENOSX, maxFrenoDX);
            dissimetriaIstantanea = M != 0 && corsa.deltaFrenoMAX > 0 && M > corsa.deltaFrenoMAX
                                        ? dissimetriaDaDifferenza(corsa.deltaFrenoMAX, M, 0)
                                        : 100;
            // The label only: the dial's section keeps what the left run left on it.
            aggiornaDissimetria(QStringLiteral("-"), std::nullopt);
        }

        double rullinoSx = 0, rullinoDx = 0;
        calcoloSlittamenti(rullinoSx, rullinoDx);

        // Stop rules, in order.
        const qint64 adesso = msDaInizio();
        const qint64 durataLimite = !truck && regole.limiteAutoDallaMisura ? adesso : clk.nowMs() - inizio;
        const bool fuoriTempo = limiteTempo && durataLimite > limiteMs;
        const bool soglia4wd = quattro && (sogliaPedalometro || (truck && programma.TIPOPFR == 1 && sogliaPressione));
        const bool arrestoScheda = regole.arrestoDellaScheda && cypress->RICEVUTOSTOP;
        const auto ferma = [&] {
            cypress->fermaMotori(programma.INDIRIZZOMOTORI);
            fermata = true;
        };
        const auto slittamentoRaggiunto = [&](bool sinistro) {
            tracciaSlittamento(sinistro, sinistro ? rullinoSx : rullinoDx);
            ferma();
            attendi(40);
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SLITTAMENTO")));
        };
        if (!(quattro && PROVAPERASSE == 2)
            && (slittamentoSX >= slittamento || rullinoSx < velMinima || arrestoScheda)) {
            R.TEMPOFRENATASX = int32_t(adesso);
            if (!quattro)
                R.TEMPOFRENATADX = int32_t(adesso);
            slittamentoRaggiunto(true);
        } else if (latoDX && !(quattro && PROVAPERASSE == 1)
                   && (slittamentoDX >= slittamento || rullinoDx < velMinima || arrestoScheda)) {
            R.TEMPOFRENATADX = int32_t(adesso);
            if (!quattro)
                R.TEMPOFRENATASX = int32_t(adesso);
            slittamentoRaggiunto(false);
        } else if (servizi.CONFIGURAZIONE.TIPOPEDOMETRO != 0
                   // A command-force limit of 0 (not set for this command) stops nothing. Mends a
                   // plainly wrong result: every reading is at least 0, so the run would end at
                   // its first cycle, before the driver braked, its force of about 0 kept.
                   && massimoComando > 0
                   && (pedalometro >= massimoComando || (motoLeva && pedalometro2 >= massimoComando))) {
            if (PROVAPERASSE == 1)
                R.TEMPOFRENATASX = int32_t(adesso);
            else
                R.TEMPOFRENATADX = int32_t(adesso);
            const QString testo = TRADUCI(QStringLiteral("RAGGIUNTO MAX SFORZO ")) + " " + provaCorrente().TIPOCOMANDO
                                  + " (" + QString::number(massimoComando) + " N)";
            traccia("RAGGIUNTO MAX SFORZO " + provaCorrente().TIPOCOMANDO + " (" + QString::number(massimoComando) + " N)");
            ferma();
            attendi(40);
            aggiornaAvviso(testo);
        } else if (fuoriTempo && !(regole.soglie4wdPrimaDelTempo && soglia4wd)) {
            if (!truck && regole.limiteAutoRegistraTempo) {
                if (!quattro || PROVAPERASSE == 1)
                    R.TEMPOFRENATASX = int32_t(adesso);
                if (!quattro || PROVAPERASSE == 2)
                    R.TEMPOFRENATADX = int32_t(adesso);
                ferma();
                attendi(40);
                aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO TEMPO MASSIMO")));
                attendi(40);
            } else {
                aggiornaAvviso(TRADUCI(QStringLiteral("FUORI TEMPO MASSIMO")));
                ferma();
            }
            traccia(QStringLiteral("RAGGIUNTA TEMPO MASSIMO"));
        } else if (quattro && sogliaPedalometro) {
            if (PROVAPERASSE == 1)
                R.TEMPOFRENATASX = int32_t(adesso);
            else
                R.TEMPOFRENATADX = int32_t(adesso);
            traccia("RAGGIUNTO SFORZO " + provaCorrente().TIPOCOMANDO + " LATO SX");
            ferma();
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTO SFORZO")) + " " + provaCorrente().TIPOCOMANDO + " "
                               + TRADUCI(QStringLiteral("LATO SX")));
        } else if (quattro && truck && programma.TIPOPFR == 1 && sogliaPressione) {
            traccia(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX"));
            ferma();
            aggiornaAvviso(TRADUCI(QStringLiteral("RAGGIUNTA PRESSIONE LATO SX")));
        }

        if (fermata) {
            motoreSinistroInMovimento = motoreDestroInMovimento = false;
            if (regole.controlliDopoArresto)
                controlliPeriodici(true, false);
            break;
        }
        controlliPeriodici(true, false);
    }
    logFase(QStringLiteral("Fine esecuzione Frenata"));
    return fermata;
}

bool TPROVARULLIBASE::condizioniAutocarro(const TPROVEPERASSE& passo) const
{
    return autocarro() && programma.FLAG_FORZE_ESTRAPOLATE && !passo.STAZIONAMENTO
           && programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO");
}

bool TPROVARULLIBASE::pressioniCiclo(int corsaLato, bool ariaCompressa, double pressione, double pressione2)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& impianto = v.IMPIANTOFRENOSERVIZIO;
    if (ariaCompressa) {
        const bool misto = impianto == QLatin1String("MISTO");
        corsa.pressioneMassimaRaggiunta = std::max(corsa.pressioneMassimaRaggiunta, pressione);
        if (misto)
            corsa.pressioneMassimaRaggiunta = std::max(corsa.pressioneMassimaRaggiunta, pressione2);
        aggiornaPressioni(pressione, misto ? std::optional<double>(pressione2) : std::nullopt);
    }
    // The line pressure commands the service brake only: a parking run has no left-run
    // pressure to reach (its maximum is never taken). Mends a plainly wrong result: compared
    // with it, the right run would stop at its first reading and keep its current force,
    // about 0, for its maximum.
    if (v.VEICOLO4WD && programma.FLAG_FORZE_ESTRAPOLATE && !provaCorrente().STAZIONAMENTO
        && impianto != QLatin1String("IDRAULICO") && impianto != QLatin1String("MISTO")
        && impianto != QLatin1String("MECCANICO")) {
        if (corsaLato == 1) {
            press4wd = maxPressSX;
        } else {
            maxFrenoDX = frenoDX;
            if (pressione2 >= press4wd) {
                sogliaPressione = true;
                return true;
            }
        }
    }
    return false;
}

void TPROVARULLIBASE::tracciaSlittamento(bool sinistro, double rullino) const
{
    const QString s = sinistro ? QStringLiteral("SX") : QStringLiteral("DX");
    traccia(sinistro ? QStringLiteral("RAGGIUNTO SLITTAMENTO SINISTRO") : QStringLiteral("RAGGIUNTO SLITTAMENTO DESTRO"));
    traccia("Vel Rullino " + s + ": " + QString::number(rullino));
    traccia("Vel Rullino " + s + " a vuoto: " + QString::number(sinistro ? velRullinoSxVuoto : velRullinoDxVuoto));
    traccia("Vel Rullo " + s + ": " + QString::number(sinistro ? velRulloSx : velRulloDx));
    traccia("Slittamento: " + QString::number(sinistro ? slittamentoSX : slittamentoDX));
    traccia("Limite slittamento: " + QString::number(slittamento));
}

void TPROVARULLIBASE::confrontoPedale4wd(int corsaLato, double& riferimento, bool oltre, bool conMisuratore,
                                         bool alzaMassimoDestro)
{
    if (corsaLato == 1) {
        riferimento = corsa.maxPed;
        return;
    }
    if (alzaMassimoDestro)
        maxFrenoDX = std::max(maxFrenoDX, frenoDX);
    // A left run that measured no command force (or a bench without a pedal meter) gives
    // the right run nothing to reach. Mends a plainly wrong result: compared with 0, the
    // right run would stop at the first cycle ("RAGGIUNTO SFORZO"), before the driver
    // braked, and the right wheel's force of that moment (about 0) would be kept as its
    // braking or lock force, failing the axle on a brake never measured.
    sogliaPedalometro = conMisuratore && riferimento > 0 && (oltre ? pedalometro > riferimento : pedalometro >= riferimento);
    if (sogliaPedalometro)
        traccia("RAGGIUNTO PEDALOMETRO LATO SX: " + QString::number(riferimento, 'f', 2));
}

void TPROVARULLIBASE::letturaPedalometro(bool usaCanale1)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool moto = v.CATEGORIA == QLatin1String("MOTO");
    valPed1 = pedalometroClient ? pedalometroClient->ped1 : 0;
    if (usaCanale1 && !moto) {
        if (v.CATEGORIA == QLatin1String("AUTO"))
            valPed2 = 0;
    } else {
        valPed2 = pedalometroClient ? pedalometroClient->ped2 : 0;
    }
    if (moto && v.FRENOSERVIZIO != QLatin1String("PEDALE")) {
        pedalometro = valPed1;
        pedalometro2 = valPed2;
    } else {
        usoPedalometro1 = valPed1 >= valPed2;
        pedalometro = std::max(valPed1, valPed2);
    }
}

bool TPROVARULLIBASE::usaCanale1() const
{
    return QFileInfo::exists(QDir(programma.EXE_DIR).filePath(QStringLiteral("USACANALE1.PSW")));
}

void TPROVARULLIBASE::calcoloSlittamenti(double& rullinoSx, double& rullinoDx)
{
    // A truck bench compares the roller with 95 % of the sensing roll; the reading itself
    // stays as read. Mends a plainly wrong result: scaled in place, a reading that a failed
    // board request left standing would shrink by 5 % more in each cycle until it passed for
    // a slip the wheel never had.
    const bool truck = autocarro();
    rullinoSx = truck ? velRullinoSx * 0.95 : velRullinoSx;
    rullinoDx = truck ? velRullinoDx * 0.95 : velRullinoDx;
    if (truck) {
        if (velRulloSx > 0)
            slittamentoSX = (velRulloSx - rullinoSx) / velRulloSx * 100;
        if (latoDX && velRulloDx > 0)
            slittamentoDX = (velRulloDx - rullinoDx) / velRulloDx * 100;
    } else {
        if (velRullinoSxVuoto > 0)
            slittamentoSX = (velRullinoSxVuoto - rullinoSx) / velRullinoSxVuoto * 100;
        if (latoDX && velRullinoDxVuoto > 0)
            slittamentoDX = (velRullinoDxVuoto - rullinoDx) / velRullinoDxVuoto * 100;
    }
    if (programma.FLAGDEBUG) {
        // Each pair on one line, the numbers in their shortest text, nothing after them.
        const auto n = [](double x) { return QString::number(x, 'g', QLocale::FloatingPointShortest); };
        logFile(QStringLiteral("zorpo.log"), QString(91, QLatin1Char('*')));
        logFile(QStringLiteral("zorpo.log"), "Vel Rullo SX: " + n(velRulloSx) + "Vel Rullo DX: " + n(velRulloDx));
        logFile(QStringLiteral("zorpo.log"), "Vel Rullino a vuoto SX: " + n(velRullinoSxVuoto)
                                                 + "Vel Rullino a vuoto DX: " + n(velRullinoDxVuoto));
        logFile(QStringLiteral("zorpo.log"), "Vel Rullino SX: " + n(rullinoSx) + "Vel Rullino DX: " + n(rullinoDx));
        logFile(QStringLiteral("zorpo.log"), "SlittamentoSX: " + n(slittamentoSX) + "SlittamentoDX: " + n(slittamentoDX));
    }
}

void TPROVARULLIBASE::cicloInizioFrenata(bool frenando, bool ariaCompressa, bool misto, double pressione,
                                         double pressione2, bool mantieniMassimiComando)
{
    if (!frenando) {
        startFrenata = false;
        DATIFRENATA.riavvia();
        if (secondiAZeroSenzaFrenata())
            aggiornaSecondi(QStringLiteral("0 s"));
        if (!mantieniMassimiComando)
            corsa.maxPed = corsa.maxPed2 = 0;
        return;
    }
    if (!startFrenata) {
        time1 = platform::clock().nowMs();
        startFrenata = true;
    }
    if (!ariaCompressa)
        return;
    if (corsa.minPressSX == -1) {
        corsa.minPressSX = pressione;
        minFrenoSX = frenoSX;
    }
    if (corsa.minPressDX == -1 && misto) {
        corsa.minPressDX = pressione2;
        minFrenoDX = frenoDX;
    }
    DATIFRENATA.MEMORIZZAZIONE_VALORI_FRENATA(frenoSX, frenoDX, pressione, pressione2, misto);
}

int TPROVARULLIBASE::dissimetriaFineProva(const TRISULTATIASSE&) const
{
    return autocarro() ? calcoloDissimetria(maxFrenoSX, maxFrenoDX)
                       : dissimetriaDaDifferenza(corsa.deltaFrenoMAX, maxFrenoSX, maxFrenoDX);
}

void TPROVARULLIBASE::calcoliFineProva()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool truck = autocarro();
    const int divisore = truck ? 10 : 1;
    TRISULTATIASSE& R = risultatiCorrenti();
    const bool quattro = v.VEICOLO4WD;

    // Too-fast braking and dynamic masses.
    if (truck)
        frenataTroppoVeloce = ::frenataTroppoVeloce(platform::clock().nowMs() - time1, R.STAZIONAMENTO);
    TPESIDINAMICI d;
    d.bancoAutocarro = truck;
    d.flagPesoDinamico = cypress->flagPesoDinamico;
    d.moto = v.CATEGORIA == QLatin1String("MOTO");
    d.FLAG_OMOLOGAZIONE = programma.FLAG_OMOLOGAZIONE;
    d.latoDX = latoDX;
    if (servonoPesiDinamici(d)) {
        COMMUTA_CANALE_PESO();
        if (truck)
            traccia(QStringLiteral("Lettura PESO dinamico"));
        d.pesoSX = cypress->pesoSX;
        d.pesoDX = cypress->pesoDX;
        d.pesoTOT = cypress->pesoTOT;
    }
    // Each step keeps its dynamic loads in its own result element, in every edition. Mends
    // corrupted data in the UK edition, whose second axle's parking vector would store them in the
    // service vector (element 3): a parking step braked after the service step replaced the
    // loads the service braking was judged on, after its summary, so the final totals, the
    // truck summary's service row and the result file's service section carried the loads of
    // another braking than the one they report.
    calcolaPesiDinamici(d, R);

    // The left wheel's values of a four-wheel-drive axle, kept across its two runs.
    if (quattro && PROVAPERASSE == 1) {
        maxFrenoSXPrec = maxFrenoSX;
        maxPressSXPrec = maxPressSX;
        minFrenoSXPrec = minFrenoSX;
        minPressSXPrec = corsa.minPressSX;
    } else if (quattro) {
        maxFrenoSX = maxFrenoSXPrec;
        maxPressSX = maxPressSXPrec;
        minFrenoSX = minFrenoSXPrec;
        corsa.minPressSX = minPressSXPrec;
    }

    // Final values on the display: the command forces first.
    const bool motoLeva = v.CATEGORIA == QLatin1String("MOTO") && v.FRENOSERVIZIO != QLatin1String("PEDALE");
    if (quattro && PROVAPERASSE == 2) {
        aggiornaSforzoComando(corsa.ped4wd, corsa.maxPed);
        corsa.ped4wd_DX = corsa.maxPed;
        corsa.maxPed = corsa.ped4wd;
    } else if (quattro) {
        // The right bar is left as it was.
        aggiornaSforzoComando(corsa.maxPed, std::nullopt);
    } else if (motoLeva) {
        aggiornaSforzoComando(corsa.maxPed2, corsa.maxPed);
    } else {
        aggiornaSforzoComando(corsa.maxPed, corsa.maxPed2);
    }
    // The two runs of a four-wheel-drive axle merged at the same command force: the forces
    // shown below are those of the cut curves.
    if (quattro && PROVAPERASSE == 2 && unione4wdPrimaDelRisultato()) {
        TPASSO p = passoCalcoli();
        taglioCurve4wd(p);
    }
    // After the right run of a four-wheel-drive axle the left label and bar show the left
    // wheel's maximum again beside the right one; the dial is left as it is.
    if (!quattro || PROVAPERASSE == 1)
        aggiornaIndicatore(divisore, maxFrenoSX);
    else
        mostraForzaSinistra(divisore, maxFrenoSX);
    if ((latoDX && !quattro) || PROVAPERASSE == 2) {
        aggiornaLancetta(divisore, maxFrenoDX);
    }
    if (latoDX && !quattro) {
        dissimetriaIstantanea = dissimetriaFineProva(R);
        aggiornaSezione(divisore, maxFrenoSX, maxFrenoDX);
        const double soglia = R.STAZIONAMENTO ? programma.SOGLIADISSFRENOSTAZ : programma.SOGLIADISSSERVIZIO;
        aggiornaDissimetria(maxFrenoSX > 200 && maxFrenoDX > 200 ? QString::number(dissimetriaIstantanea) + "%"
                                                                      : QStringLiteral("-"),
                                dissimetriaIstantanea < soglia);
    }

    attendi(attesaFineProvaMs());
    aggiornaAvviso(QString());
    controlliPeriodici(false, true);
    step7 = true;
}
