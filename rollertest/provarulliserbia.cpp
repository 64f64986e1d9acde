#include "rollertest/provarulliserbia.h"

#include "instruments/connectscheda.h"
#include "provacomune/numerobit.h"
#include "platform/clock.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

platform::Clock& orologio()
{
    return platform::clock();
}

QString kg(double newton)
{
    return QString::number(std::nearbyint(newton / kG), 'f', 0);
}

// Attempts of each board's version request at start-up.
constexpr int kTentativiScheda = 3;
// Below this total (kg) the vehicle has left the suspension panels.
constexpr double kPesoFuoriPannelliKg = 20;
// The external scales: first reading, and the least time before a weight is taken (ms).
constexpr qint64 kPrimaLetturaPeseMs = 2000;
constexpr qint64 kPesataPeseMinimaMs = 15000;
constexpr double kPesoMinimoPese = 200;

} // namespace

bool gestioneFrenoElettricoDaVersione(const QString& versioneMotori)
{
    static const std::array<QLatin1String, 5> revisioni{QLatin1String("QM rev3"), QLatin1String("QM rev4"),
                                                        QLatin1String("QM rev5"), QLatin1String("QM rev5.3"),
                                                        QLatin1String("TRU rev5c2")};
    for (const QLatin1String& r : revisioni)
        if (versioneMotori == r)
            return true;
    return false;
}

bool gestioneFrenoElettricoDaVersioneUK(const QString& versioneMotori)
{
    return versioneMotori != QLatin1String("TRU rev5c2") && gestioneFrenoElettricoDaVersione(versioneMotori);
}

std::optional<int> derivaMillimetriSerbia(int riposo, int lettura, double rapportoMillivoltMillimetri)
{
    if (rapportoMillivoltMillimetri == 0 || !std::isfinite(rapportoMillivoltMillimetri))
        return std::nullopt;
    const int d = riposo - lettura;
    if (d == 0)
        return 0;
    const double mm = std::nearbyint(d / rapportoMillivoltMillimetri);
    return static_cast<int>(std::clamp(mm, -100000.0, 100000.0));
}

int TESTREMIDERIVASERBIA::lettura(int mm)
{
    massimo = std::max(massimo, mm);
    minimo = std::min(minimo, mm);
    return std::abs(massimo) > std::abs(minimo) ? massimo : minimo;
}

// ---- start-up ----

QString TPROVARULLISERBIA::leggiVersioniSchede()
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const QString connessione = QStringLiteral("CONNESSIONE AL PROVAFRENI");

    // One board, up to three times: the last reply.
    const auto prova = [&](const QString& indirizzo, const QString& scheda, const QString& errore,
                           const QString& segnoErrore) {
        QString r = QStringLiteral("ERRORE");
        for (int i = 0; i < kTentativiScheda && PROVAPFRATTIVA && !inChiusura(); ++i) {
            VISUALIZZA_AVVIOPROVA(connessione, scheda, QString());
            elabora();
            orologio().wait(20);
            r = cypress->leggiVersione(indirizzo);
            if (r != QLatin1String("ERRORE")) {
                VISUALIZZA_AVVIOPROVA(connessione, scheda, QStringLiteral("OK"));
                break;
            }
            tracciaSempre(errore);
            VISUALIZZA_AVVIOPROVA(connessione, scheda, segnoErrore);
        }
        return r;
    };

    QString ultima = prova(mot, QStringLiteral("SCHEDA CONTROLLO MOTORI"), QStringLiteral("ERRORE COMUNICAZIONE SCHEDA MOTORI"),
                           QStringLiteral("..."));
    // The motor board's reply is traced, "ERRORE" after three silences too where the
    // edition traces it whatever it was.
    if (ultima != QLatin1String("ERRORE") || tracciaSchedaMotoriMuta())
        traccia(QStringLiteral("Scheda motori ") + ultima);
    // A motor board that never answered has no version: nothing is stored for it. Mends
    // corrupted stored data: its "ERRORE" would replace the firmware version the
    // configuration holds (which the live update's information file carries and the
    // bench's default values are chosen by) with the word of a failed read.
    QString versioneMotori;
    if (ultima != QLatin1String("ERRORE")) {
        const qsizetype cancelletto = ultima.indexOf(QLatin1Char('#'));
        versioneMotori = cancelletto < 0 ? ultima : ultima.left(cancelletto);
        if (autocarro() && gestioneFrenoElettrico(versioneMotori))
            cypress->flagGestioneFrenoElettrico = true;
    }
    orologio().wait(200);

    const bool sinistra = dueSchede();
    QString versioneBanco;
    ultima = prova(b1, sinistra ? QStringLiteral("SCHEDA BANCO SINISTRO") : QStringLiteral("SCHEDA BANCO"),
                   QStringLiteral("ERRORE COMUNICAZIONE SCHEDA (indirizzo ") + b1 + QStringLiteral(" )"),
                   sinistra ? QStringLiteral("...") : QStringLiteral("ERRORE"));
    if (ultima != QLatin1String("ERRORE")) {
        traccia(QStringLiteral("Scheda centrale ") + ultima);
        versioneBanco = ultima;
        // The converter's resolution by the rule of the calibration, controls and
        // diagnostics forms, stored whenever the version decided it. Mends corrupted data: 16384
        // for every "TRU rev3" or "TRU rev4" board stored a quarter of the steps of the
        // K2369, K2358, K3369 and K3358 boards, and each run overwrote what the service
        // forms had stored for the same board (and they what the run had).
        impostaRisoluzione(*cypress, ultima, servizi.CONFIGURAZIONE.TIPOPFR, [this](int bit) {
            servizi.writeEntryValue(sezioneNumeroBit(autocarro()), QStringLiteral("NUMEROBIT"), QString::number(bit));
        });
    }
    orologio().wait(200);

    if (sinistra && ultima != QLatin1String("ERRORE")) {
        const QString& b2 = programma.INDIRIZZOBANCO2;
        ultima = prova(b2, QStringLiteral("SCHEDA BANCO DESTRO"),
                       QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (indirizzo ") + b2 + QStringLiteral(" )"),
                       segnoErroreSecondaScheda());
        if (ultima != QLatin1String("ERRORE")) {
            versioneBanco += QStringLiteral("-") + ultima;
            traccia(QStringLiteral("Seconda scheda centrale ") + ultima);
        }
    }

    if (!versioneMotori.isEmpty())
        servizi.salvaVersioneFirmware(versioneBanco.isEmpty() ? versioneMotori
                                                              : versioneMotori + QStringLiteral("-") + versioneBanco);
    return ultima;
}

void TPROVARULLISERBIA::primaDelPedometro()
{
    if (!provaDeriva || !PROVAPFRATTIVA)
        return;
    PROVA_DERIVA_ASSI();
    NASCONDI_PULSANTI();
    using P = TVISTAPROVARULLI::Pannello;
    for (P p : {P::MISURE, P::RIEPILOGOFINALE, P::TESTI, P::GRAFICOSOS, P::DERIVA, P::RIEPILOGO_FINALE_SOS,
                P::RIEPILOGO_FINALE_DERIVA, P::RIEPILOGO})
        mostraPannello(p, false);
    Flag_PartenzaMotori = FLAG_RIEPILOGO_PARZIALE = FLAG_RIPETI_PROVA = FLAG_ATTESA_RISPOSTA = false;
}

int TPROVARULLISERBIA::confermaRisultato()
{
    FLAG_RIEPILOGO_PARZIALE = true;
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QStringLiteral(" "), QStringLiteral("F3 - AVANTI"),
                        QStringLiteral("F4 - USCITA"));
    // The result waits for an answer: F1 repeats, F3 accepts, F4 leaves; F2 shows or hides
    // the step charts, as on any step's screen, and the result stays to be answered. Mends a
    // plainly wrong result of waiting on the partial-summary flag with the keys' general handlers: F1 left
    // the repeat flag set, and F3 clears the summary flag before it ever reaches the repeat
    // flag, so a repeated wheel or drift reading could never be accepted (every F3 measured
    // it again, only F4 ended the test); and the first F3 of a phase only set the
    // motor-start flag, doing nothing the operator could see. Each caller acts on F4 itself,
    // through the F4 handler.
    int r = 2;
    while (r == 2) {
        r = attendiRisposta();
        if (r == 2)
            graficiPassoF2();
    }
    FLAG_RIEPILOGO_PARZIALE = false;
    NASCONDI_PULSANTI();
    return r;
}

// ---- drift ----

void TPROVARULLISERBIA::PROVA_DERIVA_ASSI()
{
    using P = TVISTAPROVARULLI::Pannello;
    const QString& mot = programma.INDIRIZZOMOTORI;
    FLAG_ATTESA_RISPOSTA = FLAG_RIPETI_PROVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = FLAG_STAMPA = false;
    vista.mostraTitolo(provaCorrente().TESTO1);
    cypress->stopFlag = false;

    const double rapporto = programma.rapportoMillivoltMillimetri;
    if (!derivaMillimetriSerbia(1, 0, rapporto)) {
        // No ratio, no millimetres: the drift test is not made.
        const QString errore = QStringLiteral("PROVA DERIVA: RAPPORTO mV/mm NON CONFIGURATO");
        tracciaSempre(errore);
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), errore, QString());
        vista.messaggio(TRADUCI(errore));
        return;
    }

    // The plate at rest, read until it answers, the operator told when it does not. Mends a
    // plainly wrong result: a single read that failed would leave no rest value, and every reading of the
    // axle would be measured from 0 instead of the plate's rest, a side slip the vehicle
    // does not have.
    int riposo = 0;
    const TRIPOSODERIVA riposoLetto = riposoDerivaSerbia(riposo);
    if (riposoLetto == TRIPOSODERIVA::Fine) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA INTERROTTA"), QString(), QString());
        return;
    }

    int asse = 1;
    step1 = true;
    step2 = false;
    mostraPannello(P::DERIVA, false);
    mostraPannello(P::MISURE, true);
    NASCONDI_PULSANTI();
    FLAG_RIEPILOGO_PARZIALE = motoreSinistroInMovimento = motoreDestroInMovimento = false;
    if (riposoLetto == TRIPOSODERIVA::Letto)
        VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("SALIRE SUL PANNELLO"), QString());
    time1 = orologio().nowMs();
    estremiDeriva.azzera();

    // F4 during a reading abandons the drift test alone: the brake test goes on. So does F3
    // on a plate that does not answer.
    bool prosegui = true;
    const auto abbandonata = [&] {
        traccia(QStringLiteral("PROVA INTERROTTA"));
        if (!PROVAPFRATTIVA)
            return;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA INTERROTTA"), QString(), QString());
        VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
        elabora();
        if (FLAG_RIPETI_PROVA) {
            PROVAATTIVA = true;
            FLAG_AVANZA_PROVA = false;
        }
    };
    if (riposoLetto == TRIPOSODERIVA::Lasciato) {
        prosegui = false;
        abbandonata();
    }
    while (prosegui && PROVAPFRATTIVA && asse <= 2 && !inChiusura()) {
        mostraPannello(P::MISURE, false);
        mostraPannello(P::DERIVA, true);
        FLAG_ATTESA_RISPOSTA = true;
        VISUALIZZA_PULSANTI(QStringLiteral("F1 - AZZERA"), QStringLiteral(" "), QStringLiteral("F3 - STOP"),
                            QStringLiteral("F4 - USCITA"));
        std::optional<int> barra;
        while (!step2 && ciclo()) {
            int lettura = 0;
            if (step1 && cypress->leggiTensionePotenziometro(mot, lettura)) {
                const int mm = *derivaMillimetriSerbia(riposo, lettura, rapporto);
                if (barra != mm) {
                    barra = mm;
                    vista.mostraBarraDeriva(mm);
                }
                const int mostrato = estremiDeriva.lettura(mm);
                vista.mostraValoreDeriva(QString::number(mostrato));
                deriva.registra(asse, mostrato);
            }
            if (FLAG_ATTESA_RISPOSTA)
                continue;
            if (valoreRisposta == 3) {
                NASCONDI_PULSANTI();
                step1 = false;
                step2 = true;
            } else if (valoreRisposta == 4) {
                prosegui = false;
                step1 = step2 = false;
                break;
            } else {
                // F1 zeroes the extremes; F2, which means nothing here, only asks again.
                // Mends a plainly wrong result: left unanswered after F2, the question was gone, and the
                // next F1, F3 or F4 acted as on a summary (F1 a repeat, F4 the end of the
                // test) while the reading went on.
                if (valoreRisposta == 1) {
                    estremiDeriva.azzera();
                    vista.mostraValoreDeriva(QStringLiteral("0"));
                }
                FLAG_ATTESA_RISPOSTA = true;
            }
        }
        if (!prosegui)
            abbandonata();
        else if (!PROVAPFRATTIVA)
            traccia(QStringLiteral("PROVA INTERROTTA"));
        if (step2)
            traccia(QStringLiteral("PROVA FINITA"));
        if (!step2 || !PROVAPFRATTIVA)
            break;

        mostraPannello(P::MISURE, false);
        mostraPannello(P::DERIVA, false);
        const std::size_t k = static_cast<std::size_t>(asse);
        VISUALIZZA_AVVIOPROVA(QString::number(deriva.derivaFinale[k]) + QStringLiteral(" mm ( ")
                                  + QString::number(deriva.derivaFinaleMKM[k]) + QStringLiteral(" m/Km)"),
                              QStringLiteral("CONFERMI RISULTATO?"), QString());
        const int r = confermaRisultato();
        step2 = false;
        step1 = true;
        FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = Flag_PartenzaMotori = false;
        if (r == 1) {
            // The same axle again.
            FLAG_RIPETI_PROVA = true;
            FLAG_ATTESA_RISPOSTA = false;
        } else if (r == 3) {
            FLAG_RIPETI_PROVA = false;
            VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA EFFETTUATA"), QStringLiteral("ATTENDERE RISULTATI"), QString());
            attendi(1000);
            const TRIPOSODERIVA nuovoRiposo = riposoDerivaSerbia(riposo);
            if (nuovoRiposo == TRIPOSODERIVA::Fine)
                break;
            if (asse == 2)
                derivaPosteriore = true;
            ++asse;
            if (nuovoRiposo == TRIPOSODERIVA::Lasciato && asse <= 2) {
                prosegui = false;
                abbandonata();
                break;
            }
        } else {
            if (r == 4)
                PULSANTE4Click();
            break;
        }
        estremiDeriva.azzera();
        vista.mostraValoreDeriva(QStringLiteral("0"));
    }

    if (!PROVAPFRATTIVA || inChiusura()) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA INTERROTTA"), QString(), QString());
        return;
    }
    mostraPannello(P::MISURE, false);
    mostraPannello(P::DERIVA, false);
    derLinkClick();
    VISUALIZZA_PULSANTI(QString(), QStringLiteral(" "), QStringLiteral("F3 - AVANTI"), QString());
    // An abandoned drift test shows its summary and goes on at once.
    if (prosegui)
        riepilogoDeriva();
    NASCONDI_PULSANTI();
    mostraPannello(P::MISURE, true);
    mostraPannello(P::DERIVA, false);
    mostraPannello(P::RIEPILOGO_FINALE_DERIVA, false);
}

TPROVARULLIBASE::TRIPOSODERIVA TPROVARULLISERBIA::riposoDerivaSerbia(int& riposo)
{
    const TRIPOSODERIVA esito = leggiRiposoDeriva(riposo);
    if (esito != TRIPOSODERIVA::Uscita)
        return esito;
    PULSANTE4Click();
    return TRIPOSODERIVA::Fine;
}

void TPROVARULLISERBIA::riepilogoDeriva()
{
    // The summary stays until F1 or F3. F2 shows or hides the step charts; F4 puts the final
    // summary with its keys in the summary's place, and F4 there ends the test through the
    // F4 handler. It waits for an answer, as a result does (confermaRisultato, for the same
    // faults): waiting on the summary flag, the first F3 only set the motor-start flag.
    for (;;) {
        const int r = attendiRisposta();
        if (r == 2) {
            graficiPassoF2();
        } else if (r == 4 && vista.riepilogoSosDerVisibile()) {
            vista.nascondiRiepilogoSosDer();
            mostraRiepilogoFinale();
            mostraTasti({QStringLiteral("F1 - RIPETI"), QStringLiteral("F2 - ARCHIVIA"), QStringLiteral("F3 - STAMPA"),
                         QStringLiteral("F4 - USCITA")});
        } else {
            if (r == 4)
                PULSANTE4Click();
            break;
        }
    }
}

// ---- weighing ----

TPROVARULLIBASE::TREGOLEPESATURA TPROVARULLISERBIA::regolePesatura() const
{
    return {autocarro() ? 392.0 : 98.0, 2000, 3000};
}

TPROVARULLIBASE::TCIRCUITIPRESSIONE TPROVARULLISERBIA::circuitiPressione(const QString& impianto) const
{
    const bool misto = impianto == QLatin1String("MISTO");
    return {misto, impianto != QLatin1String("PNEUMATICO")};
}

bool TPROVARULLISERBIA::controlloPressioneDovuto() const
{
    return autocarro() && programma.FLAG_FORZE_ESTRAPOLATE
           && programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO");
}

void TPROVARULLISERBIA::preparazionePesatura()
{
    if (commutazione != QLatin1String("PESO"))
        commutaCanalePesoPasso();
    if (programma.FLAG_PESE_ESTERNE && PROVAPFRATTIVA)
        pesaturaPeseEsterne();
    if (!provaSospensioniAttiva && PROVAPFRATTIVA)
        AttesaVeicolo();
}

bool TPROVARULLISERBIA::pesaturaPeseEsterne()
{
    const QString& b1 = programma.INDIRIZZOBANCO1;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("SALIRE SULLE PESE"), QString());
    const double tolleranza = tolleranzaPeseEsterne();
    std::array<double, 15> anello{};
    std::size_t prossimo = 0;
    const qint64 t0 = orologio().nowMs();
    bool fatto = false;
    while (!fatto && ciclo()) {
        const qint64 trascorso = orologio().nowMs() - t0;
        if (trascorso < kPrimaLetturaPeseMs)
            continue;
        cypress->pesaturaEsternaRulli(b1);
        VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(TRADUCI(QStringLiteral("MASSA ASSE VEICOLO")),
                                            TRADUCI(QStringLiteral("SX:")) + " " + kg(cypress->pesoSX) + " Kg / "
                                                + TRADUCI(QStringLiteral("DX:")) + " " + kg(cypress->pesoDX) + " Kg",
                                            QString());
        const double totale = cypress->pesoTOT;
        if (totale > kPesoMinimoPese) {
            anello[prossimo] = totale;
            prossimo = (prossimo + 1) % anello.size();
        }
        double media = 0;
        for (double x : anello)
            media += x;
        media /= static_cast<double>(anello.size());
        if (trascorso >= kPesataPeseMinimaMs && std::abs(totale - media) <= tolleranza && totale >= kPesoMinimoPese) {
            fatto = true;
            traccia(QStringLiteral("PESATURA COMPLETATA"));
        }
    }
    if (!fatto || cypress->pesoTOT <= 0)
        return false;
    TRISULTATIASSE& r = risultatiCorrenti();
    r.PESOSX = r.PESODINSX = arrotonda(cypress->pesoSX);
    if (latoDX)
        r.PESODX = r.PESODINDX = arrotonda(cypress->pesoDX);
    VISUALIZZA_AVVIOPROVA(QStringLiteral("MASSA ASSE VEICOLO"), kg(cypress->pesoTOT) + " Kg", QString());
    attendi(3000);
    return true;
}

// ---- the step chain ----

void TPROVARULLISERBIA::cicloPasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    nTentativiPartenzaMotoreSX = nTentativiPartenzaMotoreDX = 0;
    do {
        ciclo();
        const bool servizio = !passoStazionamento();
        if (servizio && PROVAPERASSE != 2 && !programma.FLAG_PESE_ESTERNE && PROVAPFRATTIVA) {
            pesaturaVeicolo();
        } else if (PROVAPFRATTIVA) {
            // The weighing on the rollers makes the step active on every pass of its phases;
            // a run that weighs nothing there (an axle weighed on the external scales before
            // them, a parking step, the right run of a four-wheel-drive axle) is made active
            // here. Mends a plainly wrong result: nothing else made it so once F1 had asked
            // for the phases again (or, on the external scales, without the suspension
            // test), and the idle-speed reading, which ends as soon as it is not, ended at
            // once: the run started its motors again and again and its axle was never braked.
            PROVAATTIVA = true;
        }
        // The suspension panels with the service run of an axle (its left run on a
        // four-wheel-drive axle), on every pass of its phases; not with a parking run, nor the
        // right run of a four-wheel-drive axle. Mends corrupted data: those runs follow the axle's
        // service run with the vehicle kept on the rollers ("NON USCIRE DAI RULLI"), and a
        // suspension test there would shake panels with no wheel on them and overwrite the
        // axle's EUSAMA values and graphs with those of empty panels.
        if (provaSospensioniAttiva && servizio && PROVAPERASSE == 1 && PROVAPFRATTIVA) {
            provaSospensioni(NUMASSEINCORSO);
            if (PROVAPFRATTIVA)
                AttesaVeicolo();
        }
        if (PROVAPFRATTIVA)
            COMMUTA_CANALE_FRENO();
        bool ok = PROVAPFRATTIVA && partenzaMotori(PROVAPERASSE);
        if (ok && servizio && PROVAPERASSE == 1 && frenataMax(1)) {
            if (v.VEICOLO4WD) {
                ok = partenzaMotori(2);
                if (ok) {
                    frenataMax(2);
                    taglio_curva_maxfreno();
                    ok = partenzaMotori(PROVAPERASSE);
                }
            } else {
                ok = partenzaMotori(PROVAPERASSE);
            }
        }
        if (ok && letturaVelocitaVuoto() && PROVAPFRATTIVA) {
            // The start of the measurement; the test's start time stays the one taken before
            // its first step.
            iniziomem = orologio().nowMs();
            if (servizio) {
                if (rilevaForzeParassite() && PROVAPFRATTIVA && ovalizzazione() && PROVAPFRATTIVA && frenata())
                    calcoliFineProva();
            } else if (frenata()) {
                calcoliFineProva();
            }
        }
        if (!ok)
            PROVAPFRATTIVA = false;
    } while (PROVAPFRATTIVA && !step7 && !inChiusura());
}

// ---- motor start and periodic checks ----

void TPROVARULLISERBIA::ruotaBloccata()
{
    // The motors are already stopped: a wheel that stood still ends the run, whose
    // interrupted state offers the repeat.
    if (velRullinoSx == 0 || velRullinoDx == 0)
        PROVAPFRATTIVA = false;
}

void TPROVARULLISERBIA::nuovoTentativoConnessione()
{
    FLAG_ATTESA_RISPOSTA = FLAG_RIPETI_PROVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = FLAG_STAMPA = false;
    nTentativiPartenzaMotoreSX = nTentativiPartenzaMotoreDX = 0;
    motoreSinistroInMovimento = motoreDestroInMovimento = false;
    frenataTroppoVeloce = startFrenata = false;
    PROVAATTIVA = true;
    contatoreFault = 0;
    // The run ends; its interrupted state repeats the step on F1.
    PROVAPFRATTIVA = false;
    traccia(QStringLiteral("NUOVO TENTATIVO DI CONNESSIONE"));
}

void TPROVARULLISERBIA::passoInterrotto()
{
    // Still running: the step starts again at the next pass. Esc or the program's end: the
    // form closes as soon as the run returns.
    if (PROVAPFRATTIVA || chiusuraRichiesta() || inChiusura())
        return;
    aggiornaAvviso(TRADUCI(QStringLiteral("PROVA INTERROTTA")));
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QString(), QString(), QStringLiteral("F4 - USCITA"));
    // The run waits active for the answer; F2 and F3, blank on this row, ask again. Mends a
    // plainly wrong result: taken as answers, they left the wait with neither the repeat nor the end, and
    // the run went round its step loop with the step still active, never preparing it again
    // and never waiting: a run that stood without a key that would end it.
    PROVAPFRATTIVA = true;
    int risposta = 0;
    while (risposta != 1 && risposta != 4 && PROVAPFRATTIVA && !inChiusura())
        risposta = attendiRisposta();
    if (risposta != 1) {
        // F4 (or Esc): the run ends; its end closes the form and writes nothing.
        PROVAPFRATTIVA = PROVAATTIVA = false;
        return;
    }
    // The four-wheel-drive choice is offered only on the right run. Mends a plainly wrong result: on an
    // interrupted left run, "INTERO ASSE" would move the test cursor back onto the test
    // before this axle's, and "LATO DX" would skip the left run, leaving the left wheel
    // unmeasured; the left run is simply run again.
    if (programma.VEICOLOINESAME.VEICOLO4WD && PROVAPERASSE == 2)
        sceltaRipetizione4wd();
    NASCONDI_PULSANTI();
    provaSucc = 0;
    PROVAATTIVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = Flag_PartenzaMotori = FLAG_ATTESA_RISPOSTA = false;
    FLAG_RIPETI_PROVA = true;
}

void TPROVARULLISERBIA::frenataNonValida(int V)
{
    const int succ = provaSucc;
    TPROVARULLIBASE::frenataNonValida(V);
    provaSucc = succ;
}

// ---- suspension ----

void TPROVARULLISERBIA::provaSospensioni(int asse)
{
    if (!asseSospensioni(asse))
        return;
    // The wheels are numbered by axle (1 front left to 4 rear right), as the summary, the
    // graphs and the suspension file read them. Mends corrupted data: numbered 1 and 2 on every
    // axle, the rear axle's wheels would overwrite the front axle's values, and the front
    // wheels would be reported with the rear axle's values and the rear ones with none.
    using P = TVISTAPROVARULLI::Pannello;
    const QString& mot = programma.INDIRIZZOMOTORI;
    for (const bool sinistro : {true, false}) {
        const QString lato = sinistro ? QStringLiteral("S") : QStringLiteral("D");
        const int canale = 2 * asse - (sinistro ? 1 : 0);
        bool ripeti = true;
        while (ripeti) {
            // A repeat runs the panel, the run-up and the acquisition again, whatever the
            // run flag the repeat clears. Mends a plainly wrong result: with the panel start and the run-up
            // waiting only while the run flag is set, a repeated wheel made one pass of each,
            // its panel was never shaken again and its "new" result was the trace fetched
            // before, shown as a fresh measurement.
            if (!latoSospensioni(lato, canale) || !PROVAPFRATTIVA)
                return;
            mostraPannello(P::MISURE, false);
            mostraPannello(P::GRAFICOSOS, true);
            VISUALIZZA_GRAFICO_SOS(canale);
            const int r = confermaRisultato();
            mostraPannello(P::GRAFICOSOS, false);
            if (r == 4)
                PULSANTE4Click();
            if (!PROVAPFRATTIVA || inChiusura() || r == 0 || r == 4)
                return;
            ripeti = r == 1;
            if (ripeti) {
                provaSucc = 0;
                PROVAATTIVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = Flag_PartenzaMotori = false;
                FLAG_RIPETI_PROVA = true;
            }
        }
        FLAG_RIPETI_PROVA = false;
        FLAG_AVANZA_PROVA = true;
        if (sinistro) {
            VISUALIZZA_AVVIOPROVA(QStringLiteral("NON SCENDERE DAI PANNELLI"), QString(), QString());
            attendi(2000);
        } else {
            provaSucc = 1;
            VISUALIZZA_AVVIOPROVA(QStringLiteral("USCIRE DAI PANNELLI"), QString(), QString());
            // Only a reading below the limit counts. Mends a failure reported as success: a failed weighing
            // leaves the board's weights at 0 and would let the test go on with the vehicle
            // still on the panels.
            while (ciclo()) {
                if (cypress->pesaturaRulli(mot) && cypress->pesoTOT / kG < kPesoFuoriPannelliKg)
                    break;
            }
        }
        mostraPannello(P::TESTI, true);
        mostraPannello(P::GRAFICOSOS, false);
    }
    // The step is active again for the phases that follow, while the run goes on. Mends a
    // plainly wrong result: left cleared by a repeated wheel, the idle-speed reading (which
    // ends as soon as it is cleared) failed at once and the step's phases started over,
    // weighing and testing both wheels' suspension again; with external scales (the phases
    // weigh nothing again) the axle's braking was never made.
    if (PROVAPFRATTIVA)
        PROVAATTIVA = true;
}

TPROVARULLISERBIA::TFASEREGIME TPROVARULLISERBIA::faseRegimePannello(qint64 ms) const
{
    if (ms < 2500)
        return TFASEREGIME::Conteggio;
    if (ms < 3000)
        return TFASEREGIME::Misura;
    return ms > 3000 ? TFASEREGIME::Arresto : TFASEREGIME::Nulla;
}

bool TPROVARULLISERBIA::pannelloSospensioni(const QString& lato)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    const bool sinistro = lato == QLatin1String("S");
    const auto secondi = [](qint64 ms) { return QString::number(3 - ms / 1000); };

    // The countdown, then the panel commanded until the board takes it.
    elabora();
    qint64 t = orologio().nowMs();
    bool avviato = false;
    while (!avviato && ciclo()) {
        const qint64 ms = orologio().nowMs() - t;
        if (ms < kConteggioPannelloMs) {
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                  sinistro ? QStringLiteral("PARTENZA PANNELLO SINISTRO")
                                           : QStringLiteral("PARTENZA PANNELLO DESTRO"),
                                  secondi(ms));
            continue;
        }
        attendi(100);
        if (!PROVAPFRATTIVA)
            break;
        avviato = avviaPannello(sinistro);
        if (avviato) {
            attendi(100);
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                  sinistro ? QStringLiteral("PANNELLO SINISTRO AVVIATO")
                                           : QStringLiteral("PANNELLO DESTRO AVVIATO"),
                                  QString());
        }
    }
    if (!avviato || !PROVAPFRATTIVA || inChiusura())
        return false;

    // The run-up: countdown, measurement start, then the panel's stop and its run-down.
    t = orologio().nowMs();
    bool fermato = false;
    while (!fermato && ciclo()) {
        const qint64 ms = orologio().nowMs() - t;
        switch (faseRegimePannello(ms)) {
        case TFASEREGIME::Conteggio:
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                  sinistro ? QStringLiteral("ATTESA REGIME PANNELLO SINISTRO")
                                           : QStringLiteral("ATTESA REGIME PANNELLO DESTRO"),
                                  secondi(ms));
            break;
        case TFASEREGIME::Misura:
            if (cypress->startMisura(mot, lato) == QLatin1String("OK"))
                VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("INIZIO ACQUISIZIONE DATI"),
                                      QString());
            break;
        case TFASEREGIME::Arresto:
            if (fermaPannello()) {
                attendi(kArrestoPannelloMs);
                cypress->fermaMotori(mot);
                fermato = true;
            }
            break;
        case TFASEREGIME::Nulla:
            break;
        }
    }
    return fermato && PROVAPFRATTIVA && !inChiusura();
}

bool TPROVARULLISERBIA::acquisizioneSospensioni(const QString& lato, int canaleScheda)
{
    cypress->logFlag = true;
    cypress->maxCanali = 1;
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
    return PROVAPFRATTIVA && cypress->acquisisciDatiSospensioni(programma.INDIRIZZOMOTORI, lato, canaleScheda);
}

bool TPROVARULLISERBIA::latoSenzaTraccia(const QString&)
{
    // No trace: the board's reason on screen, F1 repeats the wheel, F4 leaves. Mends a
    // failure reported as success: shown and judged all the same, the wheel would get a
    // graph and an adhesion of a trace that never came (none, or the one of its earlier
    // run), presented as its measurement.
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), cypress->messaggioErrore, QString());
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QString(), QString(), QStringLiteral("F4 - USCITA"));
    const int r = attendiRisposta();
    NASCONDI_PULSANTI();
    if (r == 1)
        return true;
    if (r == 4)
        PULSANTE4Click();
    return false;
}

void TPROVARULLISERBIA::VISUALIZZA_GRAFICO_SOS(int ruota)
{
    // One wheel's smoothed trace, alone in the upper graph; its time span is wider than the
    // base edition's (x 130).
    vista.mostraGraficoSospensioniRuota(tracciaSospensioneSerbia(sospensioni.traccia(ruota)), ruota, 130);
}

TRIEPILOGOSOSPENSIONI TPROVARULLISERBIA::riepilogoSospensioniVeicolo() const
{
    TRIEPILOGOSOSPENSIONI r = TPROVARULLIBASE::riepilogoSospensioniVeicolo();
    for (TVALORESOSPENSIONE* v : {&r.antSX, &r.antDX, &r.posSX, &r.posDX, &r.sbilanciamentoAnteriore,
                                  &r.sbilanciamentoPosteriore})
        v->classe = TCLASSECOLORE::Invariato;
    return r;
}
