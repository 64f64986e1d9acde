#include "platetest/provapiastre.h"

#include "platetest/calcolipiastre.h"
#include "platetest/graficopiastre.h"
#include "platetest/impostazionifrenata.h"
#include "platetest/risultatipasso.h"
#include "provacomune/pedometro.h"
#include "provacomune/timerchiudi.h"

#include "common/helpers.h"
#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "instruments/statovuvived.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/serialport.h"
#include "vehicle/conversioni.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace {

platform::Clock& clk() { return platform::clock(); }

// The time of day as a fraction of a day.
double oraDelGiorno() { return clk().now().time().msecsSinceStartOfDay() / 86400000.0; }

// Characters 7 to 9 of the model code.
QString suffissoModello(const QString& tipo) { return tipo.mid(6, 3); }

bool versioneSpostabile(const QString& risposta)
{
    return risposta.contains(QLatin1String("VK rev4")) || risposta.contains(QLatin1String("VK rev5"));
}

} // namespace

TPROVAPIASTRE::TPROVAPIASTRE(TPROGRAMMA& p, TSERVIZIPROVA& s, TVISTAPROVAPIASTRE& v)
    : programma(p), servizi(s), vista(v), cypress(p.cypress), ConnectPiatsre(p.ConnectPiatsre), pedalometro(p.ConnectPed)
{
    cadenza.impostaPeriodo(periodoCicloDaTesto(
        servizi.readEntryValue(kSezionePeriodoCiclo, kChiavePeriodoCiclo, QString::number(kPeriodoCicloPredefinitoMs))));
    if (ConnectPiatsre)
        vuvived = &ConnectPiatsre->vuvived;
    archivia = [this] { archiviaPredefinito(); };
    stampa = [this] { stampaPredefinita(); };
    fileUscita = [this] { return fileUscitaPredefinita(); };
}

// ---- prompts and logs ----

void TPROVAPIASTRE::VISUALIZZA_AVVIOPROVA(const QString& t1, const QString& t2, const QString& t3)
{
    // Lines that carry measured digits or a counter are shown as written; the second line's
    // speed message and the third line's board texts are table texts whatever digits they
    // carry.
    auto tr = [this](const QString& t, const QString& testoTabella) {
        const bool cifre = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
        return !cifre || (!testoTabella.isEmpty() && t.contains(testoTabella)) ? TRADUCI(t) : t;
    };
    testiCentrali = {t1, t2, t3};
    vista.mostraTesti(tr(t1, QString()), tr(t2, QStringLiteral("Velocit\u00e0")), tr(t3, QStringLiteral("VUVIVED")));
}

void TPROVAPIASTRE::VISUALIZZA_PRIMA_RIGA(const QString& t1)
{
    VISUALIZZA_AVVIOPROVA(t1, testiCentrali[1], testiCentrali[2]);
}

void TPROVAPIASTRE::VISUALIZZA_PULSANTI(const QString& p1, const QString& p2, const QString& p3, const QString& p4)
{
    vista.mostraPulsanti({TRADUCI(p1), TRADUCI(p2), TRADUCI(p3), TRADUCI(p4)});
}

void TPROVAPIASTRE::NASCONDI_PULSANTI() { vista.nascondiPulsanti(); }

void TPROVAPIASTRE::VISUALIZZA_TITOLO(const QString& t)
{
    titolo = t;
    vista.mostraTitolo(TRADUCI(t));
}

void TPROVAPIASTRE::traccia(const QString& riga) const
{
    if (programma.FLAGDEBUG)
        ScriviLog(programma.EXE_DIR, QStringLiteral("error.log"), riga);
}

void TPROVAPIASTRE::logSempre(const QString& riga) const { ScriviLog(programma.EXE_DIR, QStringLiteral("error.log"), riga); }

void TPROVAPIASTRE::attendi(qint64 ms, const std::function<bool()>& fine)
{
    clk().wait(ms, [&] { return fermata() || (fine && fine()); });
}

QString TPROVAPIASTRE::cartellaLavoro() const
{
    return servizi.CARTELLALAVORO.isEmpty() ? programma.EXE_DIR : servizi.CARTELLALAVORO;
}

int TPROVAPIASTRE::consenso(const QString& m1, const QString& m2)
{
    ATTESARISPOSTA = true;
    const int r = vista.consenso_proseguire(TRADUCI(m1), TRADUCI(m2));
    ATTESARISPOSTA = false;
    return r;
}

// ---- the run ----

void TPROVAPIASTRE::esegui()
{
    if (inEsecuzione || PROVATERMINATA)
        return;
    inEsecuzione = true;
    avviato = true;
    chiusuraRichiesta = false;
    // Whoever started the test (the form's activation, F1 on the final summary), the form
    // hears when the run is back out of it: a test aborted or failed meanwhile (Esc, F4
    // during a step, a start-up that failed) closes the form then.
    const auto fine = qScopeGuard([this] {
        inEsecuzione = false;
        vista.fineEsecuzione();
    });
    if (ingresso.creaMotore)
        ingresso.creaMotore();
    PROVAPFRATTIVA = true;
    PROVATERMINATA = false;
    lineaMuta = false;
    // The reason an earlier test ended early belongs to that test: kept, it would end this
    // one with the final summary on its first stop, write it into this test's files and
    // close this test's summary by itself (Timerchiudi).
    codiceErrore.clear();
    m_fotoDelTest = false;
    PIASTREACQUISITE = 0;
    FLAGTRIGGER = flag_start_memo = false;
    vista.mostraPedometri(false);
    // The plate diagram's initial width (dimorigpattiaforme) is the form's and is not taken
    // again here: measured anew on a diagram a first test has laid out, it would be a third
    // narrower at every test repeated with F1.
    portaNonAperta = false;
    try {
        const bool pronta = avvio();
        if (portaNonAperta) {
            // The old plate boards' line did not open: the message stays up until Esc or F4.
            return;
        }
        if (pronta) {
            // After a zeroing that failed the start-up runs to its end with the test stopped:
            // no pedal-meter check and no step.
            verificaPedometro();
            vista.mostraPedometri(true);
            RISULTATIVEICOLO[1].DATAMISURA = static_cast<double>(QDate(1899, 12, 30).daysTo(clk().now().date()));
            RISULTATIVEICOLO[1].INIZIOMISURA = oraDelGiorno();
            while (PROVAPFRATTIVA && !PROVATERMINATA)
                passo();
        }
    } catch (...) {
        // An exception out of the run (a board version the database refuses to store, among
        // others) closes the form: the lines are given back first, as on every other way
        // out; left open, they would stay taken with the form gone.
        rilasciaLinee();
        throw;
    }
    // A start-up that failed (board silent, zeroing, plan) goes through the closing too:
    // left open, the board's and the pedal meter's lines would stay taken after the form
    // has gone (the next test or service form could not open them) and the board would
    // keep calling into this test's handlers.
    chiusura();
}

bool TPROVAPIASTRE::ApplicationEvents1Idle() const
{
    if (inEsecuzione || !avviato)
        return false;
    return chiusuraRichiesta || (!PROVAPFRATTIVA && !PROVATERMINATA);
}

std::set<int> TPROVAPIASTRE::piastreAttive()
{
    std::set<int> attive;
    auto abilitata = [this](int k) {
        return servizi.readEntryValue("CaratteristicheImpianto", QStringLiteral("Vuvived%1").arg(k), "0").trimmed() == "1";
    };
    if (programma.MONOASSE && !programma.impiantoMultivuvived && programma.TIPOIMPIANTO != "AUTOCARRO") {
        const std::array<int, 3> asse = programma.ASSEANTERIORE ? std::array<int, 3>{1, 2, 5} : std::array<int, 3>{3, 4, 6};
        for (int k : asse)
            if (abilitata(k))
                attive.insert(k);
    } else {
        for (int k = 1; k <= 10; ++k)
            if (abilitata(k))
                attive.insert(k);
    }
    return attive;
}

bool TPROVAPIASTRE::avvio()
{
    PROVAPFRATTIVA = true;
    PROVATERMINATA = false;
    m_registrato = false;
    if (programma.TIPOSCHEDA == 1) {
        if (!cypress) {
            VISUALIZZA_AVVIOPROVA("PROVAFRENI NON CONNESSO", "VERIFICARE IMPOSTAZIONI", " ");
            attendi(3000);
            PROVAPFRATTIVA = false;
            return false;
        }
        VISUALIZZA_AVVIOPROVA("CONNESSIONE AL PROVAFRENI", "ATTENDERE PREGO", " ");
        cypress->stopFlag = false;
        cypress->settaCom(programma.BAUDRATE, QStringLiteral("\\\\.\\COM%1").arg(servizi.CONFIGURAZIONE.NUMPORTA));
        cypress->connettiSeriale();
        collegaEventiScheda();
        servizi.importaParametri(QStringLiteral("PIASTRE"));
        const bool aperta = cypress->FCommPortDriver && cypress->FCommPortDriver->isOpen();
        // The versions are asked for also on a line that did not open: no board answers
        // there, and the first board's silence is logged as for a board that is off.
        const QString ultima = cypress->FCommPortDriver ? versioniEIndirizzi() : QStringLiteral("ERRORE");
        apriPedalometro();
        PIASTREATTIVE = piastreAttive();
        if (!aperta || ultima == QLatin1String("ERRORE")) {
            VISUALIZZA_AVVIOPROVA("PROVAFRENI NON CONNESSO", "VERIFICARE IMPOSTAZIONI", " ");
            attendi(3000);
            PROVAPFRATTIVA = false;
            return false;
        }
        servizi.sincronizzaTaratura_Matrice_Tabella();
        cypress->PiastreInFunzione = PIASTREATTIVE;
        const QString modello = servizi.CONFIGURAZIONE.TIPOPFR;
        const VEICOLO& v = programma.VEICOLOINESAME;
        if (modello == QLatin1String("K2240 RM7")) {
            if (v.CATEGORIA == "MOTO" && v.NRUOTE == 2)
                VISUALIZZA_TITOLO("K2240 RM7");
            else if (v.NRUOTE == 3 || (v.CATEGORIA != "MOTO" && v.NRUOTE == 4))
                VISUALIZZA_TITOLO("K2240 RM");
            else if (v.CATEGORIA == "AUTO")
                VISUALIZZA_TITOLO("K2240 LD");
        } else {
            VISUALIZZA_TITOLO(modello);
        }
        azzeramentoETrigger();
    } else if (programma.TIPOSCHEDA == 0) {
        if (!ConnectPiatsre) {
            VISUALIZZA_AVVIOPROVA("PROVAFRENI NON CONNESSO", " ", " ");
            PROVAPFRATTIVA = false;
            return false;
        }
        ConnectPiatsre->STOPLETTURA = false;
        if (!ConnectPiatsre->OPENCOM(QStringLiteral("COM%1").arg(servizi.CONFIGURAZIONE.NUMPORTA))) {
            // The form stays open until Esc or F4.
            VISUALIZZA_PRIMA_RIGA("PROVAFRENI NON CONNESSO");
            portaNonAperta = true;
            return false;
        }
        VISUALIZZA_TITOLO(servizi.CONFIGURAZIONE.TIPOPFR);
        VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", " ");
        ConnectPiatsre->AZZERAMENTOSENSORI();
        apriPedalometro();
    }

    // The plan: a vehicle the plan cannot hold ends the test with the reason.
    const TESITOPIANOPIASTRE esito = costruisciPianoPiastre(piano, programma, GRUPPOASSI1, GRUPPOASSI2);
    if (!esito.valido) {
        VISUALIZZA_AVVIOPROVA(esito.messaggio, " ", " ");
        attendi(3000);
        PROVAPFRATTIVA = false;
        return false;
    }
    if (ConnectPiatsre && vuvived)
        APPLICA_IMPOSTAZIONI(programma.EXE_DIR, programma.SOGLIAFORZAPEDALE, programma.SOGLIAFORZALEVA,
                             vuvived->ImpostazioniLettura, vuvived->ImpostazioniFrenata, *ConnectPiatsre);
    TOTPROVEPERASSE = static_cast<int>(programma.VEICOLOINESAME.FRENOSTAZ.size()) + programma.VEICOLOINESAME.NUMASSI;
    piano.PROVATOTINCORSO = piano.PROVAINCORSO = piano.PROVAPERASSE = piano.NUMASSEINCORSO = 1;
    return true;
}

QString TPROVAPIASTRE::versioniEIndirizzi()
{
    const QString suffisso = suffissoModello(servizi.CONFIGURAZIONE.TIPOPFR);
    const bool sinistraDestra = suffisso == QLatin1String("RMZ") || suffisso == QLatin1String("RMY");
    bool cambiati = false;
    auto sposta = [&](QString& indirizzo, const char* da, const char* a, const char* chiave, const char* testo) {
        if (indirizzo != QLatin1String(da))
            return;
        if (cypress->impostaIndirizzo(indirizzo, QLatin1String(a)) == QLatin1String("OK")) {
            indirizzo = QLatin1String(a);
            cambiati = true;
            traccia(QLatin1String(testo));
            servizi.writeEntryValue("Indirizzi", QLatin1String(chiave), QLatin1String(a));
        } else {
            traccia(QStringLiteral("Si è verificato un problema nella scrittura del nuovo indirizzo."));
        }
    };
    QString risposta = cypress->leggiVersione(programma.INDIRIZZOVUVIVED);
    if (risposta == QLatin1String("ERRORE")) {
        logSempre(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA."));
    } else {
        traccia((programma.NUMPIASTRETOT == 6 ? QStringLiteral("Scheda sinistra ") : QStringLiteral("Scheda centrale ")) + risposta);
        if ((sinistraDestra || programma.NUMPIASTRETOT == 6) && versioneSpostabile(risposta) &&
            programma.INDIRIZZOVUVIVED == QLatin1String("2")) {
            const QString prima = programma.INDIRIZZOVUVIVED;
            sposta(programma.INDIRIZZOVUVIVED, "2", "72", "Indirizzovuvived", "Nuovo indirizzo impostato scheda sinistra.");
            if (programma.INDIRIZZOVUVIVED != prima) {
                programma.INDIRIZZOPIASTRESX = programma.INDIRIZZOVUVIVED;
                servizi.writeEntryValue("Indirizzi", "IndirizzopiastreSX", "72");
            }
        }
        const int cancelletto = risposta.indexOf(QLatin1Char('#'));
        servizi.CONFIGURAZIONE.VERFIRMWARE = cancelletto < 0 ? risposta : risposta.left(cancelletto);
        servizi.salvaVersioneFirmware(servizi.CONFIGURAZIONE.VERFIRMWARE);

        auto spostaDestra = [&](const QString& r) {
            if (versioneSpostabile(r))
                sposta(programma.INDIRIZZOPIASTREDX, "8", "78", "IndirizzopiastreDX", "Nuovo indirizzo impostato scheda destra.");
        };
        if (programma.NUMPIASTRETOT == 6) {
            risposta = cypress->leggiVersione(programma.INDIRIZZOPIASTRECX);
            if (risposta == QLatin1String("ERRORE")) {
                logSempre(QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (#4)"));
            } else {
                traccia(QStringLiteral("Scheda centrale ") + risposta);
                if (versioneSpostabile(risposta))
                    sposta(programma.INDIRIZZOPIASTRECX, "4", "74", "IndirizzopiastreCX", "Nuovo indirizzo impostato scheda centrale.");
                risposta = cypress->leggiVersione(programma.INDIRIZZOPIASTREDX);
                if (risposta == QLatin1String("ERRORE")) {
                    logSempre(QStringLiteral("ERRORE COMUNICAZIONE TERZA SCHEDA (#8)"));
                } else {
                    traccia(QStringLiteral("Scheda destra ") + risposta);
                    spostaDestra(risposta);
                }
            }
        }
        if (sinistraDestra && risposta != QLatin1String("ERRORE")) {
            risposta = cypress->leggiVersione(programma.INDIRIZZOPIASTREDX);
            if (risposta == QLatin1String("ERRORE")) {
                logSempre(QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (#8)"));
            } else {
                traccia(QStringLiteral("Scheda centrale (8) [DESTRA]") + risposta);
                spostaDestra(risposta);
            }
        }
    }
    if (cambiati)
        servizi.APPLICA_CONFIGURAZIONE();
    return risposta;
}

void TPROVAPIASTRE::azzeramentoETrigger()
{
    const int posizioni = programma.impiantoMultivuvived ? 10 : 6;
    int azzerati = 0;
    int tentativo = 1;
    VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", " ");
    traccia(QStringLiteral("Azzeramento celle in corso..."));
    // Every active plate while no channel has failed three times; after Esc each channel
    // left gets its one attempt (its waits end at once), whose failure is logged.
    for (int k = 1; k <= posizioni; ++k) {
        if (!PIASTREATTIVE.count(k) || tentativo > 3)
            continue;
        VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", QStringLiteral("(VUVIVED %1)").arg(k));
        for (int canale : {2 * k - 1, 2 * k}) {
            if (tentativo > 3)
                break;
            const QString indirizzo = QString::number(cypress->canaliINDIRIZZO[canale]);
            const int hw = cypress->canaliHARDWARE[canale];
            tentativo = 1;
            while (true) {
                attendi(50);
                if (cypress->azzeramentoSingoloCanale(indirizzo, hw, canale)) {
                    ++azzerati;
                    traccia(QStringLiteral("Azzeramento canale %1 vuvived %2 eseguito dopo %3 tentativi").arg(hw).arg(k).arg(tentativo));
                    tentativo = 1;
                    break;
                }
                logSempre(QStringLiteral("Errore azzeramento canale %1 vuvived %2 tentativo n.%3").arg(hw).arg(k).arg(tentativo));
                if (++tentativo > 3 || !PROVAPFRATTIVA)
                    break;
            }
        }
    }
    if (tentativo > 3 || !PROVAPFRATTIVA) {
        // The lines below keep the plate whose channel failed.
        VISUALIZZA_PRIMA_RIGA("ERRORE AZZERAMENTO");
        attendi(1000);
        PROVAPFRATTIVA = false;
        return;
    }
    int attive = 0;
    for (int k : PIASTREATTIVE)
        attive += k <= posizioni ? 1 : 0;
    if (azzerati != 2 * static_cast<int>(PIASTREATTIVE.size()) || attive != static_cast<int>(PIASTREATTIVE.size()))
        return;
    VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", "IMPOSTAZIONE TRIGGER");
    traccia(QStringLiteral("Impostazione trigger in corso..."));
    // Each active plate gets its one attempt, also after Esc (its waits then end at once).
    for (int k : PIASTREATTIVE) {
        const QString indirizzo = QString::number(cypress->canaliINDIRIZZO[2 * k - 1]);
        VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", QStringLiteral("IMPOSTAZIONE TRIGGER VUVIVED %1").arg(k));
        attendi(350);
        if (cypress->ImpostazioneTriggerPesoVuvived(indirizzo, static_cast<quint8>(k))) {
            traccia(QStringLiteral("Impostazione trigger peso vuvived %1 eseguito dopo 1 tentativi").arg(k));
        } else {
            // The test goes on; the failure is in the log (a plate without its trigger still
            // delivers its data when the board is asked for them).
            logSempre(QStringLiteral("Errore impostazione trigger vuvived %1 tentativo n.1").arg(k));
        }
    }
    if (!PROVAPFRATTIVA) {
        VISUALIZZA_PRIMA_RIGA("ERRORE IMPOSTAZIONE TRIGGER");
        attendi(1000);
        PROVAPFRATTIVA = false;
    }
}

void TPROVAPIASTRE::apriPedalometro()
{
    // The serial meter's port; none with the keypad programs (2, 3), and none without a
    // pedal-force device (0): its port number is then a leftover that may name another
    // device's line, which opening it would take from that device, its readings lost
    // (pedometroSullaPorta).
    const int tipoPedometro = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    if (tipoPedometro != 3)
        connettiPedometro(pedalometro, tipoPedometro, servizi.CONFIGURAZIONE.NUMPORTAPED);
}

void TPROVAPIASTRE::verificaPedometro()
{
    if (!PROVAPFRATTIVA || !programma.PROVAUFFICIALE || QFileInfo::exists(QDir(cartellaLavoro()).filePath("azk.dat")) ||
        !pedalometro)
        return;
    vista.mostraPedometri(true);
    VERIFICAPEDOMETRO = true;
    SALTAVERIFICAPEDOMETRO = false;
    // Cleared on every way out, a failure included: left set, it would keep F3 from
    // advancing the test.
    const auto fine = qScopeGuard([this] { VERIFICAPEDOMETRO = SALTAVERIFICAPEDOMETRO = false; });
    const bool pedale = programma.VEICOLOINESAME.FRENOSERVIZIO == QLatin1String("PEDALE");
    // F3 skips the check while the pedal is to be pressed; once it was pressed, only its
    // release (or the end of the test) ends the check.
    // The third line offers F3 while F3 skips the check.
    auto fase = [&](const char* t2, bool saltabile, const std::function<bool()>& fatto) {
        VISUALIZZA_AVVIOPROVA("Verifica pedometro", QLatin1String(t2), saltabile ? "[F3 - SALTA VERIFICA]" : " ");
        cadenza.riavvia();
        const auto saltata = [&] { return saltabile && SALTAVERIFICAPEDOMETRO; };
        while (PROVAPFRATTIVA && !saltata() && !fatto()) {
            vista.valoriPedometri(pedalometro->ped1, pedalometro->ped2);
            if (!cadenza.ciclo([&] { return !PROVAPFRATTIVA || saltata() || fatto(); }))
                break;
        }
    };
    fase("PREMERE PEDOMETRO", true, [&] { return pedalometro->ped1 > 30 && (pedalometro->ped2 > 30 || pedale); });
    if (!SALTAVERIFICAPEDOMETRO)
        fase("RILASCIARE PEDOMETRO", false, [&] { return pedalometro->ped1 < 30 && (pedalometro->ped2 < 30 || pedale); });
}

// ---- one step ----

void TPROVAPIASTRE::passo()
{
    const TPROVEPERASSE& run = piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE);
    vista.mostraRiepilogoPasso(riepilogoPasso, false);
    vista.nascondiRiepilogoFinale();
    VISUALIZZA_TITOLO(run.TESTO1);
    VISUALIZZA_AVVIOPROVA("ESECUZIONE PROVA", "SALIRE SULLE PIATTAFORME", run.TESTO3);
    PROVAATTIVA = true;
    // The run just started has no result yet: F3 advances on this run's own verdict only.
    // Left as the last run gave it, F3 pressed while the vehicle drives onto the plates (or
    // while it leaves them after an acquisition error) advanced the plan on the earlier
    // run's validity: this run's results went to the next run's place and the step was
    // skipped without a result. Mends that lost data.
    PROVAVALIDA = false;
    ripeti = false;
    const bool ok = acquisizione();
    if (ok && !PROVAPFRATTIVA)
        return;   // stopped before the analysis: no decision, no wait for the plates
    if (ok)
        analisi();
    fineStep(!ok);
}

bool TPROVAPIASTRE::acquisizione()
{
    MAXVALOREPED1 = MAXVALOREPED2 = 0;
    const VEICOLO& v = programma.VEICOLOINESAME;
    // The pedal meter's recording window of this run: its peaks are the run's command forces.
    if (pedalometro) {
        pedalometro->timeInizioPed = clk().now();
        pedalometro->azzera_dati();
        pedalometro->ped1Flag = false;
    }
    if (programma.TIPOSCHEDA != 1 || !cypress) {
        // No client to record with: the test cannot go on (the step would only repeat).
        if (!ConnectPiatsre) {
            VISUALIZZA_AVVIOPROVA("PROVAFRENI NON CONNESSO", " ", " ");
            PROVAPFRATTIVA = false;
            return false;
        }
        ConnectPiatsre->STOPLETTURA = false;
        // A single-axle test waits for and reads the plates of the axle under test.
        ConnectPiatsre->MONOASSE = programma.MONOASSE;
        ConnectPiatsre->ASSEANTERIORE = programma.ASSEANTERIORE;
        if (pedalometro)
            pedalometro->provaIniziata = true;
        for (int k = 1; k <= 4; ++k) {
            const bool dis = QFileInfo::exists(QDir(programma.EXE_DIR).filePath(QStringLiteral("VUVIVED%1DIS.TXT").arg(k)));
            (k == 1 ? ConnectPiatsre->VUVIVED1DISABILITATA
                    : k == 2 ? ConnectPiatsre->VUVIVED2DISABILITATA
                             : k == 3 ? ConnectPiatsre->VUVIVED3DISABILITATA : ConnectPiatsre->VUVIVED4DISABILITATA) = dis;
        }
        // Plates that no longer answer end the step with the message; the operator repeats
        // it or leaves (the step's end). The client's waits are bounded (every wait of the
        // program is): it ends them when its line falls silent, not only on Esc. Taken for
        // Esc, a line silent for a moment would end the whole test with no way to repeat
        // the step.
        const auto piastreMute = [this] {
            if (!ConnectPiatsre->lineaMuta || !PROVAPFRATTIVA)
                return false;
            VISUALIZZA_AVVIOPROVA("ERRORE", "ERRORE LETTURA FRENATA", "PROVAFRENI NON CONNESSO");
            lineaMuta = true;
            return true;
        };
        if (!ConnectPiatsre->SALITA_VUVIVED(v.CATEGORIA)) {
            if (piastreMute())
                return false;
            VISUALIZZA_AVVIOPROVA("ERRORE", "ERRORE LETTURA FRENATA", " ");
            logSempre(cypress ? cypress->messaggioErrore : QString());
            ConnectPiatsre->STOPLETTURA = false;
            PROVAPFRATTIVA = false;
            return false;
        }
        VISUALIZZA_AVVIOPROVA("PROVA IN CORSO", "INIZIO ACQUISIZIONE FRENATA", " ");
        if (!ConnectPiatsre->AVVIO_LETTURA_FRENATA()) {
            piastreMute();
            return false;
        }
        const int n = std::clamp(ConnectPiatsre->NUMLETTURAFRENATA, 0, kRigheFrenata);
        if (n != ConnectPiatsre->NUMLETTURAFRENATA)
            logSempre(QStringLiteral("Campioni ridotti a %1 da %2").arg(n).arg(ConnectPiatsre->NUMLETTURAFRENATA));
        if (ingresso.numeroCampioni)
            ingresso.numeroCampioni(n);
        // The trace names the client's most readings of a run, not the number recorded.
        traccia(QStringLiteral("Funzione setindatanumber%1").arg(ConnectPiatsre->MAXLETTURE));
        for (int j = 1; j <= n; ++j) {
            CellInfo_PstrFreniKvr& c = ConnectPiatsre->DATAFRENATA[static_cast<std::size_t>(j)];
            c.t = static_cast<uint32_t>(5 * j);
            if (ingresso.campione)
                ingresso.campione(j - 1, c);
        }
        return true;
    }

    cypress->stopFlag = false;
    impostaCanaliPasso();
    // Whether this run is a parking run: its own flag. Looked up with the running step
    // number as the entry number, a plan of two runs an entry (side by side, wheel by wheel)
    // would take the second service run for a parking run (no pedal delay, no recording
    // from standstill) and its parking runs for service runs.
    const bool parcheggio = piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE).STAZIONAMENTO;
    if (pedalometro) {
        pedalometro->RitardoLettura = parcheggio ? 0
                                                 : servizi.readEntryValue("CaratteristicheImpianto", "RitardoLettura", "250").toInt();
        pedalometro->provaIniziata = true;
    }
    // Parking from standstill: no recording; the analysis takes the samples of the run
    // before, as the library and the clients received them. With no run before in this
    // test the run is recorded. Mends a plainly wrong result: the samples the clients then hold are
    // an earlier test's (or none), and analysed they gave this vehicle another's parking
    // forces.
    if (programma.CalcoloFrenoStazDaFermo && parcheggio && m_registrato) {
        if (ConnectPiatsre && m_ultimaFrenata) {
            ConnectPiatsre->DATAFRENATA = *m_ultimaFrenata;
            ConnectPiatsre->NUMLETTURAFRENATA = m_ultimaNumero;
        }
        vista.mostraPiattaforma(false, programma.NUMPIASTRETOT);
        return true;
    }
    if (programma.impiantoMultivuvived) {
        PIASTREACQUISITE = 0;
        FLAGTRIGGER = flag_start_memo = false;
        logSempre(QStringLiteral("modalita multivuvived"));
        // A test stopped meanwhile starts no acquisition (and the analysis is skipped).
        if (!PROVAPFRATTIVA)
            return false;
        cypress->synchro();
        logSempre(QStringLiteral("synchro"));
        // No braking recorded: an acquisition error, nothing shown or logged here; the step
        // runs again once the vehicle has left the plates (fineStep).
        if (!cypress->acquisisciDatiMultipiastreAutocarro())
            return false;
        vista.mostraPiattaforma(false, programma.NUMPIASTRETOT);
        VISUALIZZA_AVVIOPROVA("FRENATA RILEVATA", "ELABORAZIONE DATI IN CORSO", "ATTENDERE");
        // The command channels' blocks are read once the screen says the braking was
        // detected (before the processing, whose trace lists their delays).
        leggiComandiMultipiastre();
        cypress->elaborazione_dati_multipiastre();
        const int n = std::clamp(cypress->numElementiGrafico, 0, 6999);
        if (ingresso.numeroCampioni)
            ingresso.numeroCampioni(n);
        if (ConnectPiatsre)
            ConnectPiatsre->NUMLETTURAFRENATA = std::min(n, kRigheFrenata);
        traccia(QStringLiteral("Funzione setindatanumber%1").arg(n));
        graficoGrezzoSeRichiesto();
        m_registrato = true;
        return true;
    }
    // As on the multi-plate bench: whatever the reason the client gives (a board silent for
    // good ends the acquisition by its time rules, and the wait for the plates to empty then
    // tells the operator of the silent line), the step runs again.
    if (!cypress->acquisisciDatiPiastre(programma.INDIRIZZOVUVIVED))
        return false;
    vista.mostraPiattaforma(false, programma.NUMPIASTRETOT);
    VISUALIZZA_AVVIOPROVA("FRENATA RILEVATA", "ELABORAZIONE DATI IN CORSO", "ATTENDERE");
    graficoGrezzoSeRichiesto();
    cypress->elaborazione_dati();
    if (v.NRUOTE > 3 && programma.NUMPIASTRETOT > 3) {
        for (int ch : {1, 3, 5, 7}) {
            if (cypress->canali[ch] && !cypress->canaleOk[ch]) {
                VISUALIZZA_AVVIOPROVA("Errore Lettura", "Errore di acquisizione", " ");
                logSempre(cypress->messaggioErrore);
                return false;
            }
        }
    }
    // The counts come from the boards: only the rows that exist are handed on.
    const int grezzi = cypress->numElementiGrafico;
    const int n = std::clamp(grezzi, 0, std::min(6999, kRigheFrenata));
    if (n != grezzi)
        logSempre(QStringLiteral("Campioni ridotti a %1 da %2").arg(n).arg(grezzi));
    if (ingresso.numeroCampioni)
        ingresso.numeroCampioni(n);
    if (ConnectPiatsre)
        ConnectPiatsre->NUMLETTURAFRENATA = n;
    traccia(QStringLiteral("Funzione setindatanumber%1").arg(n));
    const bool camion = programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    for (int j = 1; j <= n; ++j) {
        // Sample j of every row is at position j - 1.
        const auto& d = cypress->datiInterpolati;
        CellInfo_PstrFreniKvr c;
        for (int i = 0; i < 4; ++i) {
            c.p[static_cast<std::size_t>(i)] = d[2 * i + 1][j - 1];
            c.a[static_cast<std::size_t>(i)] = d[2 * i + 2][j - 1];
        }
        c.pdl1 = static_cast<int16_t>(d[9][j - 1]);
        c.pdl2 = static_cast<int16_t>(d[10][j - 1]);
        c.t = static_cast<uint32_t>(5 * (j == n && n > 1 ? j - 1 : j));
        if (!camion && ingresso.campione)
            ingresso.campione(j - 1, c);
        if (ConnectPiatsre)
            ConnectPiatsre->DATAFRENATA[static_cast<std::size_t>(j)] = c;
    }
    m_registrato = true;
    if (ConnectPiatsre) {
        if (!m_ultimaFrenata)
            m_ultimaFrenata = std::make_unique<Tdatafrenata>();
        *m_ultimaFrenata = ConnectPiatsre->DATAFRENATA;
        m_ultimaNumero = n;
    }
    return true;
}

bool TPROVAPIASTRE::decisioneLineaMuta()
{
    traccia(QStringLiteral("LINEA SCHEDE MUTA: ATTESA DECISIONE"));
    VISUALIZZA_PULSANTI("F1 - RIPETI", " ", " ", "F4 - USCITA");
    PROVAATTIVA = true;
    while (PROVAATTIVA && PROVAPFRATTIVA)
        clk().wait(1000, [this] { return !PROVAATTIVA || !PROVAPFRATTIVA; });
    lineaMuta = false;
    return PROVAPFRATTIVA;
}

void TPROVAPIASTRE::impostaCanaliPasso()
{
    if (!cypress)
        return;
    const VEICOLO& v = programma.VEICOLOINESAME;
    const int piastre = programma.NUMPIASTRETOT;
    // A later rule overrides; when none applies the count stays as it is.
    if (piastre == 2 && v.NRUOTE == 3)
        cypress->maxCanali = 2;
    else if (piastre == 4 && programma.MONOASSE && v.NRUOTE == 3)
        cypress->maxCanali = piano.passo(std::clamp(piano.PROVAINCORSO, 1, MAXPROVEDAFARE)).NUMRUOTE == 2 ? 4 : 2;
    else if (piastre == 6 && programma.MONOASSE && v.NRUOTE == 3 && piano.PROVATOTINCORSO > 1)
        cypress->maxCanali = 6;
    if (programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO"))
        cypress->maxCanali = programma.ASSEANTERIORE ? 8 : 4;
    // Channels 1, 2 front left; 3, 4 front right; 5, 6 rear left; 7, 8 rear right.
    auto lati = [this](bool antSx, bool antDx, bool posSx, bool posDx, int attesi) {
        const std::array<bool, 4> on{antSx, antDx, posSx, posDx};
        for (std::size_t k = 0; k < 4; ++k)
            cypress->canali[static_cast<int>(2 * k + 1)] = cypress->canali[static_cast<int>(2 * k + 2)] = on[k];
        cypress->maxCanali = attesi;
    };
    if (programma.LATOPERLATO) {
        if (piano.PROVAPERASSE == 1 || programma.TIPOIMPIANTO == QLatin1String("MOTO"))
            lati(true, false, true, false, 4);
        else if (piano.PROVAPERASSE == 2)
            lati(false, true, false, true, 4);
    } else if (programma.RUOTAPERUOTA) {
        lati(programma.ASSEANTERIORE, false, true, false, programma.ASSEANTERIORE ? 4 : 2);
    }
}

void TPROVAPIASTRE::analisi()
{
    const TPROVEPERASSE& run = piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE);
    traccia(QStringLiteral("Inizio elaborazione in corso..."));
    VISUALIZZA_TITOLO(run.TESTO2);
    RISULTATIVEICOLO[std::clamp(piano.PROVATOTINCORSO, 1, 10)].FINEMISURA = oraDelGiorno();
    if (pedalometro)
        pedalometro->provaIniziata = false;
    // The pedal peaks of the run before anything reads them: the truck bench copies them
    // into its axles right after its analysis (taken after that copy, every axle of a truck
    // on the multi-plate bench would carry a pedal force of 0).
    piccoPedali();
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool camion = programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    TrisultatiAnalisiFrenata ris{};
    std::array<int32_t, 4> tempi{};
    // The analysis kind of the settings file; the truck analysis never reads it (0).
    int tipoAnalisi = 0;
    if ((v.CATEGORIA == "AUTO" || v.CATEGORIA == "MOTO") && !camion) {
        traccia(QStringLiteral("Controllo monoasse"));
        const int metodo = programma.MONOASSE ? (programma.ASSEANTERIORE ? 1 : 2) : 0;
        int asse = 0;
        if (programma.MONOASSE)
            asse = (v.NRUOTE == 3 && piano.PROVATOTINCORSO >= 2) ? 1 : (piano.PROVATOTINCORSO > 1 ? 2 : 1);
        traccia(QStringLiteral("Monoasse: %1").arg(metodo));
        traccia(QStringLiteral("Scrittura dati nei log pfn"));
        traccia(QStringLiteral("Analisi frenata DLL"));
        tipoAnalisi = TipoAnalisiFrenata(programma.EXE_DIR);
        if (tipoAnalisi != 0 && ConnectPiatsre) {
            VISUALIZZA_AVVIOPROVA("ELABORAZIONE DATI ESEGUITA", "RILEVAMENTO PICCO FRENATA IN CORSO", "ATTENDERE");
            traccia(QStringLiteral("RilevaPiccoFrenata"));
            // The kind of run: the plan entry axle by axle, else 3 (the whole vehicle).
            const quint8 tipo = static_cast<quint8>(programma.MONOASSE ? piano.PROVAINCORSO : 3);
            tdatiVeicolo dv;
            dv.SCHEMAFRENOMOTO = v.IMPIANTOFRENOMOTO;
            dv.AZIONAMENTOFRENOSERVIZIO = v.FRENOSERVIZIO;
            dv.AZIONAMENTOSTAZ = v.AZIONAMENTOFRENOSTAZ;
            dv.STAZIONAMENTO = run.STAZIONAMENTO;
            if (run.STAZIONAMENTO)
                dv.LIMITESTAZ = programma.SOGLIAFORZASTAZ;
            else if (v.FRENOSERVIZIO == "PEDALE")
                dv.LIMITE1 = programma.SOGLIAFORZAPEDALE;
            else if (v.FRENOSERVIZIO != "LEVA1_PEDALE1")
                dv.LIMITE1 = dv.LIMITE2 = programma.SOGLIAFORZALEVA;
            else if (tipo == 3) {
                dv.LIMITE1 = programma.SOGLIAFORZALEVA;
                dv.LIMITE2 = programma.SOGLIAFORZAPEDALE;
            } else if (piano.PROVAINCORSO == 1)
                dv.LIMITE1 = programma.SOGLIAFORZALEVA;
            else if (piano.PROVAINCORSO == 2)
                dv.LIMITE2 = programma.SOGLIAFORZAPEDALE;
            bool doppio = v.NRUOTE != 2;
            if (v.NRUOTE == 3)
                doppio = piano.NUMASSEINCORSO != v.ASSERUOTASINGOLA;
            ConnectPiatsre->RilevaPiccoFrenata(v.CATEGORIA, dv, tipo, static_cast<quint8>(asse), doppio);
            traccia(QStringLiteral("Creazione Grafico"));
            graficoPicco(DATIGRAFICIASSE, ConnectPiatsre->DATAFRENATA, piano, programma);
            ris = ConnectPiatsre->vuvived.risultatiAnalisiFrenata;
            tempi = ConnectPiatsre->risultatifrenata.TFrenata;
        } else if (vuvived) {
            traccia(QStringLiteral("Analizza Frenata"));
            vuvived->AnalisiFrenataDll(0, metodo, 0, asse);
            ris = vuvived->risultatiAnalisiFrenata;
            std::vector<CellInfo_PstrFreniKvr> registrati(static_cast<std::size_t>(std::clamp(vuvived->GetNDataDll(), 0, 400)));
            for (std::size_t i = 0; i < registrati.size(); ++i)
                vuvived->ReadDataDll(static_cast<int>(i), registrati[i]);
            graficoLibreria(DATIGRAFICIASSE, registrati.data(), static_cast<int>(registrati.size()), piano.PROVATOTINCORSO);
        }
        traccia(QStringLiteral("Analisi frenata effettuata"));
    } else if (ConnectPiatsre && programma.impiantoMultivuvived) {
        traccia(QStringLiteral("RilevaPiccoFrenata"));
        analisiMultipiastre(run.STAZIONAMENTO);
        estrapolateAutocarro();
        copiaRisultatiAutocarro();
        if (!programma.MONOASSE && !programma.GRUPPOASSI)
            graficoAutocarroMultipiastre();
        ris = ConnectPiatsre->vuvived.risultatiAnalisiFrenata;
        tempi = ConnectPiatsre->risultatifrenata.TFrenata;
    } else if (ConnectPiatsre) {
        traccia(QStringLiteral("RilevaPiccoFrenata"));
        ConnectPiatsre->RilevaPiccoFrenata(v.CATEGORIA, datiVeicoloAutocarro(run.STAZIONAMENTO),
                                           static_cast<quint8>(programma.MONOASSE ? piano.PROVAINCORSO : 3), 0, true);
        traccia(QStringLiteral("Creazione Grafico"));
        graficoAutocarro(DATIGRAFICIASSE, ConnectPiatsre->DATAFRENATA, ConnectPiatsre->NUMLETTURAFRENATA,
                         piano.PROVATOTINCORSO);
        ris = ConnectPiatsre->vuvived.risultatiAnalisiFrenata;
        tempi = ConnectPiatsre->risultatifrenata.TFrenata;
    }

    const float velocita = velocitaIngresso(ris);
    tracciaAnalisi(ris, velocita);
    // Negative weights, forces and efficiencies count 0 (in the records below).
    VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
    // A single-axle record keeps the speed the run is judged on (the plate-board client's
    // measured one when the bench says so), not the analysis' own.
    ris.velocita = velocita;
    // On the multi-plate bench the truck analysis filled the axles already (single-axle
    // runs excepted).
    if (!programma.impiantoMultivuvived || programma.MONOASSE)
        memorizzaRisultatiPasso(ris, tempi, piano, programma, MAXVALOREPED1, MAXVALOREPED2, RISULTATIVEICOLO,
                                [this](const QString& t) { traccia(t); });
    calcoliERiepilogoPasso((tipoAnalisi & 0xFF) == 0, velocita, piano.PROVAINCORSO);
}

void TPROVAPIASTRE::estrapolateAutocarro()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (programma.TIPOIMPIANTO != QLatin1String("AUTOCARRO") || !programma.FLAG_FORZE_ESTRAPOLATE
        || piano.prova(piano.PROVAINCORSO, 1).STAZIONAMENTO || v.IMPIANTOFRENOSERVIZIO == QLatin1String("IDRAULICO")
        || v.NUMASSI <= 0)
        return;
    // The extrapolation's extremes are the line pressures of the run and the forces at them;
    // no step of the plate test fills them, and this bench gives it no line pressure to
    // fill them from. Its command channels (the board's channels 31 to 34, read after the
    // plates into `daticomandi`) carry the converter's counts of whatever the inputs hold:
    // no input, unit or conversion is given for them (the bench's channel map places its
    // ten plates on channels 1 to 20 only, the zeroing and the conversion of the plate data
    // cover the plates' channels only), so a count is no pressure, and taken as kilopascal
    // it would carry every axle to the reference pressure by a ratio of counts. The extremes
    // stay unset: an air brake's forces are those of no pressure reached (0), and the line
    // pressure of the summary and the files stays 0.
    estremi = TVALORICORSA{};
    const bool misto = v.IMPIANTOFRENOSERVIZIO == QLatin1String("MISTO");
    for (int n = 1; n <= std::min<int>(v.NUMASSI, 10); ++n) {
        TRISULTATIASSE& r = RISULTATIVEICOLO2[n];
        if (misto) {
            // The mixed system's extrapolation runs, with its trace and the error of a
            // factor that has no span of pressures; from no pressure its value is the
            // reference cylinder pressure, a pressure and not a force, so the force it
            // would give is not stored: it stays 0 as well.
            FORZA_ESTRAPOLATA_MISTO(QStringLiteral("SX"), false);
            FORZA_ESTRAPOLATA_MISTO(QStringLiteral("DX"), false);
            r.FRENOESTRAPOLATOSX = r.FRENOESTRAPOLATODX = 0.0;
        } else {
            r.FRENOESTRAPOLATOSX = FORZA_ESTRAPOLATA_PNEUMATICO(QStringLiteral("SX"));
            r.FRENOESTRAPOLATODX = FORZA_ESTRAPOLATA_PNEUMATICO(QStringLiteral("DX"));
        }
        r.PRESSIONEMASSIMA = estremi.pressioneMassimaRaggiunta;
    }
}

void TPROVAPIASTRE::piccoPedali()
{
    MAXVALOREPED1 = MAXVALOREPED2 = 0;
    if (!pedalometro)
        return;
    pedalometro->CalcoloPiccoPedalometri();
    MAXVALOREPED1 = pedalometro->maxPed1;
    MAXVALOREPED2 = pedalometro->maxPed2;
}

float TPROVAPIASTRE::velocitaIngresso(const TrisultatiAnalisiFrenata& analisi) const
{
    float v = analisi.velocita;
    if (programma.CALCOLOVELPIASTRE && ConnectPiatsre)
        v = static_cast<float>(ConnectPiatsre->velocitaIngresso);
    if (programma.impiantoMultivuvived)
        v = static_cast<float>(RISULTATIVEICOLO[1].VELOCITAINGRESSO);
    return std::isfinite(v) ? v : 0.0f;
}

void TPROVAPIASTRE::tracciaAnalisi(const TrisultatiAnalisiFrenata& r, float velocita) const
{
    if (!programma.FLAGDEBUG)
        return;
    const QString separatore(68, QLatin1Char('/'));
    traccia(separatore);
    for (std::size_t c = 0; c < 4; ++c)
        traccia(QStringLiteral("PESODIN %1        :").arg(c) + QString::number(r.pesoDinamico[c]));
    for (std::size_t c = 0; c < 4; ++c)
        traccia(QStringLiteral("FORZA %1          :").arg(c) + QString::number(r.forzaFreno[c]));
    traccia(QStringLiteral("DissAnt          :") + QString::number(r.dissimmetriaAntMax));
    traccia(QStringLiteral("DissPos          :") + QString::number(r.dissimmetriaPostMax));
    traccia(QStringLiteral("DissDinAnt       :") + QString::number(r.dissimmetriaAnt));
    traccia(QStringLiteral("DissDinPos       :") + QString::number(r.dissimmetriaPost));
    traccia(QStringLiteral("Velocit\u00e0 rilevata:") + QString::number(velocita));
    static const std::array<const char*, 11> kErrori{
        "err_Vel          :", "err_Freno        :", "err_Peso         :", "err_EffTot       :",
        "err_EffDin       :", "err_DissAnt      :", "err_DissPost     :", "err_IntervASX    :",
        "err_IntervADX    :", "err_IntervPSX    :", "err_IntervPDX    :"};
    for (std::size_t i = 0; i < kErrori.size(); ++i)
        traccia(QLatin1String(kErrori[i]) + QString::number(r.errore[i]));
    traccia(separatore);
}

void TPROVAPIASTRE::tracciaRecord(const TRISULTATIASSE& r) const
{
    traccia(QStringLiteral("PesoDX %1").arg(r.PESODX));
    traccia(QStringLiteral("PesoSX %1").arg(r.PESOSX));
    traccia(QStringLiteral("PesoDinDX %1").arg(r.PESODINDX));
    traccia(QStringLiteral("PesoDinSX %1").arg(r.PESODINSX));
    traccia(QStringLiteral("FrenoDX %1").arg(r.FRENODX));
    traccia(QStringLiteral("FrenoSX %1").arg(r.FRENOSX));
    traccia(QStringLiteral("EffDX %1").arg(r.EFFDX));
    traccia(QStringLiteral("EffSX %1").arg(r.EFFSX));
    traccia(QStringLiteral("PED1 %1").arg(r.PED1));
    traccia(QStringLiteral("PED2 %1").arg(r.PED2));
    traccia(QStringLiteral("Dissimmetria %1").arg(r.FRENODISS));
}

void TPROVAPIASTRE::calcoliERiepilogoPasso(bool dissimmetria, float velocita, int grafico)
{
    const int tipo = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    CALCOLA_PEDOMETRO(RISULTATIVEICOLO, programma, tipo);
    if (programma.FLAGDEBUG) {
        const QString stelle(52, QLatin1Char('*'));
        traccia(stelle);
        traccia(QStringLiteral("ASSE ANTERIORE "));
        tracciaRecord(RISULTATIVEICOLO[1]);
        traccia(QStringLiteral("ASSE POSTERIORE "));
        tracciaRecord(RISULTATIVEICOLO[2]);
        if (RISULTATIVEICOLO[3].STAZIONAMENTO) {
            traccia(QStringLiteral("ASSE POSTERIORE - STAZIONAMENTO"));
            tracciaRecord(RISULTATIVEICOLO[3]);
        }
        traccia(stelle);
    }
    if (dissimmetria || programma.LATOPERLATO || programma.RUOTAPERUOTA)
        CALCOLO_DISSIMMETRIA(RISULTATIVEICOLO, programma);
    traccia(QStringLiteral("Inizio Calcolo Dissimmetria"));
    if (programma.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO") && !programma.FLAG_OMOLOGAZIONE)
        CALCOLO_DISSIMMETRIA(RISULTATIVEICOLO, programma);
    traccia(QStringLiteral("Fine Calcolo Dissimmetria"));
    traccia(QStringLiteral("Inizio Calcolo Pedometro"));
    CALCOLA_PEDOMETRO(RISULTATIVEICOLO, programma, tipo);
    traccia(QStringLiteral("Fine Calcolo Pedometro"));
    traccia(QStringLiteral("Inizio Calcolo Efficienza"));
    CALCOLO_EFFICIENZA();
    traccia(QStringLiteral("Fine Calcolo Efficienza"));

    traccia(QStringLiteral("Inizio Visualizza riepilogo"));
    riepilogoDelPasso(velocita);
    traccia(QStringLiteral("Fine Visualizza riepilogo"));

    traccia(QStringLiteral("Inizio Visualizza grafico"));
    graficoDelPasso(grafico);
    traccia(QStringLiteral("Fine Visualizza grafico"));
    // An earlier vehicle's photo never reaches this test's report; this test's own photo,
    // taken on an earlier run, stays for it (deleted after every run, the photo taken after
    // the service run would be gone after the parking run, and the report would have none).
    if (!m_fotoDelTest)
        QFile::remove(QDir(programma.EXE_DIR).filePath(QStringLiteral("referto.jpg")));
}

void TPROVAPIASTRE::riepilogoDelPasso(float velocita)
{
    TCONTESTORIEPILOGO ctx;
    ctx.velocita = velocita;
    ctx.TIPOPEDOMETRO = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    ctx.GRUPPOASSI1 = GRUPPOASSI1;
    ctx.USAPIASTREPOSTERIORI = QFileInfo::exists(QDir(programma.EXE_DIR).filePath(QStringLiteral("USAPIASTREPOSTERIORI.TXT")));
    ctx.scriviLog = [this](const QString& riga) { logSempre(riga); };
    VISUALIZZA_RIEPILOGO(riepilogoPasso, piano, RISULTATIVEICOLO, programma, ctx, [this](const QString& t) { return TRADUCI(t); });
    PROVAVALIDA = riepilogoPasso.PROVAVALIDA;
    PROVAREGOLARE = riepilogoPasso.PROVAREGOLARE;
    if (!PROVAVALIDA) {
        VISUALIZZA_AVVIOPROVA(riepilogoPasso.avvioTesto1, riepilogoPasso.avvioTesto2, QString());
        VISUALIZZA_PULSANTI("F1 - RIPETI", QString(), QString(), "F4 - USCITA");
    }
    vista.mostraRiepilogoPasso(riepilogoPasso, PROVAVALIDA);
}

void TPROVAPIASTRE::graficoDelPasso(int grafico)
{
    if (PROVAVALIDA || QFileInfo::exists(QDir(programma.EXE_DIR).filePath(QStringLiteral("grafico.txt"))))
        VISUALIZZA_GRAFICO(grafico);
}

void TPROVAPIASTRE::fineStep(bool erroreAcquisizione)
{
    if (!erroreAcquisizione) {
        // Every analysed run ends with its decision, also when the test was stopped
        // meanwhile (the wait below then ends at once).
        const TPROVEPERASSE& run = piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE);
        const QString& p = programma.PROTOCOLLO;
        const bool camera = servizi.CONFIGURAZIONE.ABILITAWEBCAM || programma.VERSIONE_FIRMWARE == 200;
        if (PROVAPFRATTIVA && PROVAVALIDA && camera && run.ACQUISIZIONETARGA && !p.isEmpty() &&
            (p.mid(2, 1) == QLatin1String("0") || servizi.CONFIGURAZIONE.ABILITAWEBCAM))
            fotoTarga();
        if (PROVAPFRATTIVA && !servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE && PROVAREGOLARE) {
            NASCONDI_PULSANTI();
            attendi(2000);
            if (PROVAPFRATTIVA && PROVAATTIVA)
                PULSANTE3Click();
        }
        TASTOPREMUTO = 0;
        if (PROVAPFRATTIVA && ripeti && PROVAATTIVA) {
            NASCONDI_PULSANTI();
            attendi(1000);
            if (PROVAPFRATTIVA)
                PULSANTE1Click();
        }
        while (PROVAATTIVA && PROVAPFRATTIVA)
            clk().wait(1000, [this] { return !PROVAATTIVA || !PROVAPFRATTIVA; });
        vista.nascondiFotoTarga();
        spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO,
                       TASTOPREMUTO == 3 || TASTOPREMUTO == 4 ? programma.MCTC_DIR_OUT_PFR : QString());
        traccia(QStringLiteral("Prova eseguita"));
        // With manual advance the operator has read the summary: it goes with the decision.
        if (servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE)
            vista.mostraRiepilogoPasso(riepilogoPasso, false);
        vista.nascondiAvvioProva();
        vista.nascondiMessaggioVelocita();
        FLAG_RICONOSCIMENTO_TARGA = false;
    } else {
        traccia(QStringLiteral("ERROREACQUISIZIONE"));
    }
    if (PROVAPFRATTIVA)
        uscitaPiastre(erroreAcquisizione);
}

void TPROVAPIASTRE::fotoTarga()
{
    traccia(QStringLiteral("Inizio procedura telecamera"));
    const VEICOLO& v = programma.VEICOLOINESAME;
    // The static weight; `muto` tells that one of its reads failed, its board sending
    // nothing or only damaged frames (that read added 0 kg).
    auto pesoStatico = [this](bool& muto) {
        muto = false;
        if (programma.TIPOSCHEDA == 1 && cypress) {
            const double w = cypress->calcoloPesoStaticoTotale(programma.INDIRIZZOVUVIVED, programma.NUMPIASTRETOT,
                                                               programma.MONOASSE, programma.ASSEANTERIORE);
            muto = cypress->pesoIncompleto;
            return w;
        }
        return ConnectPiatsre ? ConnectPiatsre->CALCOLO_PESOTOTALE_PIASTRE(programma.MONOASSE, programma.ASSEANTERIORE) : 0.0;
    };
    bool riferimentoMuto = false;
    const double w0 = pesoStatico(riferimentoMuto);
    logSempre(QStringLiteral("PesoStatitcoTotale: %1").arg(w0, 0, 'f', 0));
    TASTOPREMUTO = 0;
    const bool clkPsw = QFileInfo::exists(QDir(cartellaLavoro()).filePath("clk.psw"));
    vista.mostraRiepilogoPasso(riepilogoPasso, false);
    NASCONDI_PULSANTI();
    VISUALIZZA_AVVIOPROVA("Attendere", "Acquisizione Targa in corso...", " ");

    const bool staz1 = v.FRENOSTAZ.contains('1') && programma.STAZIONAMENTO && (programma.MONOASSE || programma.RUOTAPERUOTA);
    const TRISULTATIASSE& rec = RISULTATIVEICOLO[staz1 ? 3 : 2];
    TRICHIESTAFOTO r;
    r.forza1 = rec.FRENOSX;
    if (v.CATEGORIA == "MOTO" && (rec.PESODINSX <= 100 || programma.LATODESTRO))
        r.forza1 = rec.FRENODX;
    const QString ci = v.CATEGORIAINT;
    const bool moto = ci == "L1e" || ci == "L2e" || ci == "L3e" || ci == "L4e" || ci == "L5e";
    if (!moto || ((ci == "L2e" || ci == "L5e") && v.ASSERUOTASINGOLA == 1))
        r.forza2 = rec.FRENODX;
    if (v.CATEGORIA == "MOTO")
        r.asseRuotaSingola = (ci == "L2e" || ci == "L5e") ? QString::number(v.ASSERUOTASINGOLA) : QString();
    r.targa = v.TARGA;
    r.dataPrimaImm = v.DATAPRIMAIMM == 0 ? QString() : DATA_A_STRINGA(v.DATAPRIMAIMM);
    r.categoriaInt = v.CATEGORIAINT;
    r.codiceCic = v.CODICECIC;

    TPROCEDURAFOTO proc;
    proc.cartellaCamera = programma.MCTC_DIR_WEBCAM;
    proc.cartellaProgramma = programma.EXE_DIR;
    proc.cartellaUscita = programma.MCTC_DIR_OUT_PFR;
    proc.protocollo = programma.PROTOCOLLO;
    proc.attesaMs = clkPsw ? 60000 : 15000;
    proc.attiva = [this] { return PROVAPFRATTIVA; };
    const bool misuraPeso = v.CATEGORIA != "MOTO" && programma.TIPOSCHEDA == 1;
    // The plates are weighed again while the camera's answer is not there yet, and the
    // weighing is compared with the first only when no read of either failed and the test
    // was not stopped meanwhile. Mends a plainly wrong result: a board that sent nothing or
    // only damaged frames, or the board client stopped by Esc, reads 0 kg for its plates,
    // which differs from the first weighing by more than 300 (or, after a first weighing
    // that met one, a sound weighing differs from it) and passed for a vehicle that left
    // the plates: the run not regular, and a "no" to "Ripetere la prova?" (or the Esc)
    // ended the test as "Errata conduzione della prova freni", a finished test for the
    // vehicle entry, with a vehicle that never moved. The camera ends the wait as it does
    // without a weighing.
    proc.veicoloUscito = [&] {
        if (!PROVAPFRATTIVA || !misuraPeso || !rispostaPresente(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO).isEmpty())
            return false;
        bool muto = false;
        const double w = pesoStatico(muto);
        return PROVAPFRATTIVA && !muto && !riferimentoMuto && std::abs(w - w0) > 300;
    };
    proc.avanzamento = [this](const QString& t3) { VISUALIZZA_AVVIOPROVA("Attendere", "Acquisizione Targa in corso...", t3); };
    proc.traccia = [this](const QString& t) { traccia(t); };
    proc.tracceRichiesta = true;
    proc.attesaRispostaDopoUscita = true;
    const TRISULTATOFOTO ris = proc.esegui(r);
    FLAG_RICONOSCIMENTO_TARGA = false;
    // The answer is there: said before it is judged.
    if (ris.rispostaLetta && PROVAPFRATTIVA)
        VISUALIZZA_PRIMA_RIGA("Targa acquisita");
    auto chiediRipetere = [this](const char* m1) {
        PROVAREGOLARE = false;
        if (consenso(QLatin1String(m1), "Si vuole ripetere il test?") == 1)
            ripeti = true;
        else
            VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
    };
    switch (ris.esito) {
    // An identifier that cannot name a file, and a request that could not be written or
    // handed over, are photos the camera never took: the time-out's question.
    case TESITOFOTO::ErroreTimeout:
    case TESITOFOTO::NomeRifiutato:
    case TESITOFOTO::ScritturaFallita:
        chiediRipetere("ERRORE DI TIMEOUT");
        break;
    case TESITOFOTO::ForzeDiverse:
        PROVAREGOLARE = false;
        VISUALIZZA_AVVIOPROVA("Foto acquisita", "Freni massimi ricevuti non coincidenti", " ");
        attendi(2000);
        ripeti = true;
        break;
    case TESITOFOTO::Acquisita: {
        FLAG_RICONOSCIMENTO_TARGA = true;
        const bool ok = ris.risposta.riconosciuta();
        VISUALIZZA_AVVIOPROVA("Targa acquisita", ok ? "Targa riconosciuta" : "Targa non riconosciuta", " ");
        attendi(500);
        QString foto = QDir(programma.EXE_DIR).filePath("referto.jpg");
        const QString risposta = rispostaPresente(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO);
        const QString copia = QDir(programma.EXE_DIR).filePath(QFileInfo(risposta).fileName());
        QFile::remove(copia);
        // No photo (no copy, a corrupt or oversized one): no picture shown, and none of an
        // earlier answer left for the report.
        if (QFile::copy(risposta, copia)) {
            if (!scriviFotoDaRisposta(copia, foto))
                foto.clear();
            QFile::remove(copia);
        } else {
            QFile::remove(foto);
            foto.clear();
        }
        m_fotoDelTest = !foto.isEmpty();
        vista.mostraFotoTarga(v.TARGA, ris.risposta.targaRiconosciuta, ok, foto);
        const qint64 t0 = clk().nowMs();
        const qint64 limite = ok ? 6 : 4;
        clk().wait(limite * 1000, [&] { return !PROVAPFRATTIVA || !vista.fotoTargaVisibile() || (clk().nowMs() - t0) / 1000 >= limite; });
        vista.nascondiFotoTarga();
        if (ok) {
            spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO, programma.MCTC_DIR_OUT_PFR);
            VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
        } else {
            PROVAREGOLARE = false;
            if (consenso("Esito riconoscimento irregolare", "Si vuole ripetere il test?") == 1) {
                ripeti = true;
            } else {
                spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO, programma.MCTC_DIR_OUT_PFR);
                VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
            }
        }
        break;
    }
    case TESITOFOTO::VeicoloUscito:
        PROVAREGOLARE = false;
        vista.nascondiFotoTarga();
        if (consenso("Veicolo uscito dalle piattaforma", "Ripetere la prova?") == 1) {
            ripeti = true;
        } else {
            finemisura = clk().now().time();
            codiceErrore = QStringLiteral("Errata conduzione della prova freni");
            PROVAPFRATTIVA = false;
        }
        break;
    case TESITOFOTO::NonAcquisita:
    case TESITOFOTO::Interrotta:
        PROVAREGOLARE = false;
        if (!PROVAPFRATTIVA) {
            // Stopped (Esc, F4) while the camera had not taken the request: it is withdrawn as
            // after a time-out, but no time-out is reported. Mends a plainly wrong result: the
            // camera did not time out, the operator stopped the test, and "ERRORE DI TIMEOUT"
            // or "TIMEOUT - Foto non acquisita" would report a camera fault that did not
            // happen, asked over a form that is closing.
            if (ris.richiestaPresente)
                QFile::remove(fileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO).clk);
            break;
        }
        if (ris.richiestaPresente)
            VISUALIZZA_AVVIOPROVA("Foto non acquisita", "Timeout scatto foto", " ");
        else
            VISUALIZZA_AVVIOPROVA("TIMEOUT - Foto non acquisita", "Ripetere la prova",
                                  QDir(programma.MCTC_DIR_WEBCAM).filePath(programma.PROTOCOLLO + ".FOT"));
        attendi(2000);
        VISUALIZZA_PULSANTI("F1 - RIPETI", " ", " ", "F4 - USCITA");
        break;
    }
    vista.mostraRiepilogoPasso(riepilogoPasso, true);
}

void TPROVAPIASTRE::uscitaPiastre(bool erroreAcquisizione)
{
    VISUALIZZA_TITOLO("SCENDERE DALLE PIATTAFORME");
    if (!erroreAcquisizione)
        traccia(QStringLiteral("Attesa discesa dalle piattaforme: %1/%2").arg(PIASTREATTIVE.size()).arg(programma.NUMPIASTRETOT));
    VEICOLOUSCITO = false;
    // The wait runs on a line that fell silent as on any other, to its own end: 240 s on
    // the controller boards, the client's retries on the old plate boards. When it ended with
    // a board silent, or the old plate boards' acquisition already gave up on a silent line
    // (then no wait is made), the plates are not taken for free: "PROVAFRENI NON CONNESSO"
    // stays up, and the operator waits again on the line (F1; the test then goes on with its
    // plan) or leaves (F4, Esc). With every step done the results are complete: the final
    // summary follows. Mends a failure reported as success: taken for plates left free, a
    // silent line let the test go on to steps whose boards could not answer, each
    // acquisition and each wait running to its limit in turn, with no word of the line on
    // the screen.
    for (;;) {
        if (lineaMuta && PROVATERMINATA) {
            logSempre(QStringLiteral("Attesa discesa non eseguita: schede non raggiungibili"));
            lineaMuta = false;
            return;
        }
        if (lineaMuta && !decisioneLineaMuta())
            return;
        if (!PROVAPFRATTIVA)
            return;
        attesaDiscesa(erroreAcquisizione);
        if (!lineaMuta)
            break;
        VISUALIZZA_AVVIOPROVA("PROVAFRENI NON CONNESSO", "VERIFICARE IMPOSTAZIONI", " ");
    }
    if (!erroreAcquisizione)
        vista.coloreTitolo(TVISTAPROVAPIASTRE::TCOLORETITOLO::Arancio);
    if (VEICOLOUSCITO && !erroreAcquisizione)
        traccia(QStringLiteral("Discesa dalle piattaforma eseguita"));
    // A regular run that advanced by itself keeps its summary up until the vehicle has left.
    if (!erroreAcquisizione && !servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE && PROVAREGOLARE)
        vista.mostraRiepilogoPasso(riepilogoPasso, false);
}

void TPROVAPIASTRE::attesaDiscesa(bool erroreAcquisizione)
{
    if (programma.TIPOSCHEDA == 1 && cypress) {
        const auto tracciaUscita = [this] {
            traccia((VEICOLOUSCITO ? QStringLiteral("Veicolo uscito: ") : QStringLiteral("Veicolo uscito per timeout: "))
                    + QStringLiteral("%1/%2").arg(PIASTREATTIVE.size()).arg(programma.NUMPIASTRETOT));
        };
        if (!erroreAcquisizione && PROVAREGOLARE && PROVATERMINATA) {
            attendi(5000);
            VEICOLOUSCITO = true;
            tracciaUscita();
            return;
        }
        cadenza.riavvia();
        while (PROVAPFRATTIVA) {
            const bool scesi = cypress->veicoloScesoPiastre(programma.INDIRIZZOVUVIVED, programma.NUMPIASTRETOT,
                                                            static_cast<int>(PIASTREATTIVE.size()));
            if (cypress->lineaMuta && PROVAPFRATTIVA) {
                lineaMuta = true;
                return;
            }
            if (scesi) {
                VEICOLOUSCITO = true;
                break;
            }
            if (!cadenza.ciclo([this] { return !PROVAPFRATTIVA; }))
                break;
        }
        if (VEICOLOUSCITO && programma.NUMPIASTRETOT == 4 && programma.TIPOIMPIANTO == "AUTOCARRO" &&
            piano.NUMASSEINCORSO > 1)
            attendi(10000);
        tracciaUscita();
    } else if (ConnectPiatsre) {
        // Cleared for a wait that follows a line found silent (a refused send stops the
        // client). Mends a plainly wrong result: left set, the wait ended at once and took
        // the plates for free with the vehicle still on them.
        if (PROVAPFRATTIVA)
            ConnectPiatsre->STOPLETTURA = false;
        ConnectPiatsre->ATTESA_DISCESA_PIASTRE(200, 3000);
        if (ConnectPiatsre->lineaMuta && PROVAPFRATTIVA) {
            lineaMuta = true;
            return;
        }
        VEICOLOUSCITO = true;
    }
}

void TPROVAPIASTRE::collegaEventiScheda()
{
    if (!cypress)
        return;
    cypress->ONRicevutiDatiVuvived = [this](TconnectScheda*, quint8& vuvived, quint8& tipo) { RICEVUTIDATIVUVIVED(vuvived, tipo); };
    cypress->ONRicevutiTriggerVuvived = [this](TconnectScheda*, quint8& codice) { RICEVUTITRIGGERVUVIVED(codice); };
    cypress->ONAttesa = [this](QObject*) { AttesaDiscesa(); };
}

void TPROVAPIASTRE::scollegaEventiScheda()
{
    // The client outlives the test: it must not call into a closed one.
    if (!cypress)
        return;
    cypress->ONRicevutiDatiVuvived = nullptr;
    cypress->ONRicevutiTriggerVuvived = nullptr;
    cypress->ONAttesa = nullptr;
}

void TPROVAPIASTRE::RICEVUTIDATIVUVIVED(quint8 vuvived, quint8 tipovalori)
{
    const bool camion = programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    const QString punti(static_cast<qsizetype>(vuvived), QLatin1Char('.'));
    const auto testo3 = [this] {
        return piano.numeroPassi >= 1 && piano.PROVAINCORSO >= 1 && piano.PROVAINCORSO <= MAXPROVEDAFARE
                   ? piano.prova(piano.PROVAINCORSO, std::clamp(piano.PROVAPERASSE, 1, 5)).TESTO3
                   : QString();
    };
    if (programma.impiantoMultivuvived) {
        if (FLAGTRIGGER)
            return;
        if (tipovalori == 0 && PIASTREACQUISITE == 0) {
            VISUALIZZA_AVVIOPROVA("LANCIARE IL VEICOLO SULLE PIATTAFORME", testo3(), punti);
            attendi(100);
        } else if (tipovalori == 1) {
            ++PIASTREACQUISITE;
            VISUALIZZA_AVVIOPROVA("FRENATA TERMINATA", "ACQUISIZIONE DATI IN CORSO", QStringLiteral("%1/20").arg(PIASTREACQUISITE));
            attendi(100);
        }
        return;
    }
    if (camion)
        return;
    vista.mostraPiattaforma(true, programma.NUMPIASTRETOT, vuvived);
    vista.canalePiattaforma(vuvived, tipovalori != 0);
    if (tipovalori <= 1) {
        VISUALIZZA_AVVIOPROVA("SALIRE SULLE PIATTAFORME", testo3(), punti);
        attendi(100);
    }
}

void TPROVAPIASTRE::RICEVUTITRIGGERVUVIVED(quint8 codice)
{
    traccia(QStringLiteral("Avvio Trigger %1").arg(codice));
    const QString ci = programma.VEICOLOINESAME.CATEGORIAINT;
    const bool rimorchio = ci == QLatin1String("O3") || ci == QLatin1String("O4");
    auto avvio = [this] {
        if (flag_start_memo)
            return;
        flag_start_memo = true;
        traccia(QStringLiteral("Flag Avvio trigger Attivo"));
        traccia(QStringLiteral("FINE Flag Avvio trigger Attivo"));
    };
    switch (codice) {
    case 'K': case 'L':
        FLAGTRIGGER = true;
        traccia(QStringLiteral("Flag Trigger Attivo"));
        // The keys pressed meanwhile are taken now.
        clk().wait(0);
        break;
    case 'O': case 'P':
        if (!rimorchio)
            avvio();
        break;
    case 'G': case 'H':
        if (rimorchio)
            avvio();
        VISUALIZZA_AVVIOPROVA("FRENATA TERMINATA", "ATTESA ACQUISIZIONE DATI IN CORSO", "ATTENDERE");
        traccia(QStringLiteral("Flag Trigger Disattivato"));
        FLAGTRIGGER = false;
        break;
    default:
        break;
    }
}

void TPROVAPIASTRE::AttesaDiscesa()
{
    if (!titolo.trimmed().isEmpty()) {
        VISUALIZZA_TITOLO(QString());
    } else {
        vista.coloreTitolo(TVISTAPROVAPIASTRE::TCOLORETITOLO::Giallo);
        VISUALIZZA_TITOLO("SCENDERE DALLE PIATTAFORME");
    }
    attendi(200);
}

void TPROVAPIASTRE::rilasciaLinee()
{
    scollegaEventiScheda();
    if (ConnectPiatsre)
        ConnectPiatsre->CLOSECOM();
    if (programma.TIPOSCHEDA == 1) {
        traccia(QStringLiteral("DISCONNESSIONE SERIALE"));
        if (cypress)
            cypress->disconnettiSeriale();
        if (pedalometro)
            pedalometro->disconnettiSerialePedalometro();
    }
}

void TPROVAPIASTRE::chiusura()
{
    rilasciaLinee();
    if (PROVATERMINATA && PROVAPFRATTIVA) {
        traccia(QStringLiteral("PROVA TERMINATA: VISUALIZZA RIEPILOGO TOTALE"));
        vista.mostraRiepilogoPasso(riepilogoPasso, false);
        VISUALIZZA_TITOLO("RIEPILOGO FINALE");
        mostraRiepilogoFinaleProva();
    } else if (!codiceErrore.isEmpty()) {
        // The results as they stand, in the car summary whatever the vehicle.
        PROVATERMINATA = true;
        vista.mostraRiepilogoPasso(riepilogoPasso, false);
        VISUALIZZA_RIEPILOGO_FINALE();
    } else {
        chiusuraRichiesta = true;
        vista.richiestaChiusura();
    }
}

// ---- keys ----

void TPROVAPIASTRE::avanza()
{
    // Only a step that waits for its decision advances. Mends lost data: a second F3 (the
    // operator's after the automatic one) advanced the plan again, so the next step was
    // never run and its results never recorded.
    if (!PROVAVALIDA || !PROVAATTIVA || lineaMuta)
        return;
    PROVATERMINATA = piano.avanza();
    PROVAATTIVA = false;
    NASCONDI_PULSANTI();
}

bool TPROVAPIASTRE::riepilogoFinaleInArrivo() const
{
    // The last run has advanced the plan (the test is finished) and the run is still in its
    // steps: the vehicle leaves the plates, then the final computations and the final
    // summary follow. The finished test's keys wait for that summary. Taken at once, F2 and
    // F3 made the report before the final computations and the final verdict (a truck's
    // report read a test not yet judged as failed), F4 wrote and delivered the files and
    // closed the form with no final summary shown, and F1 started the whole test again
    // inside the running one, without its start-up. Mends that plainly wrong result: until the final
    // summary is on show those keys do nothing; Esc still stops the test.
    return PROVATERMINATA && inEsecuzione;
}

void TPROVAPIASTRE::PULSANTE1Click()
{
    TASTOPREMUTO = 1;
    // Mends corrupted data: F1 on the finished test pressed while F2 or F4 archives or delivers it
    // (their pauses let the keys through) ran the whole test again nested in that delivery,
    // over the results and the plan it was still writing. It does nothing until the
    // delivery ends; so do F3 and a second F2 or F4.
    if (ATTESARISPOSTA || consegnaInCorso() || riepilogoFinaleInArrivo())
        return;
    if (vista.fotoTargaVisibile())
        vista.nascondiFotoTarga();
    if (RIEPILOGOGRAFICO) {
        // As F2 and F3: the key acts on the graph the view offers.
        if (graficoOfferto(1))
            VISUALIZZA_GRAFICO(1);
        return;
    }
    if (PROVATERMINATA && !lineaMuta) {
        traccia(QStringLiteral("Prova Terminata: Ripeti prova totale"));
        piano.PROVATOTINCORSO = piano.PROVAINCORSO = piano.PROVAPERASSE = 1;
        // The old verdict goes before the test starts again: the start panel alone.
        vista.mostraRiepilogoPasso(riepilogoPasso, false);
        vista.nascondiRiepilogoFinale();
        vista.graficoSulleEtichette();
        PROVATERMINATA = false;
        // The whole test again: an early end's reason belongs to the test summarised.
        codiceErrore.clear();
        NASCONDI_PULSANTI();
        VISUALIZZA_TITOLO(" ");
        esegui();
        return;
    }
    traccia(QStringLiteral("Prova Terminata: Ripeti prova parziale"));
    PROVAATTIVA = false;
    NASCONDI_PULSANTI();
}

void TPROVAPIASTRE::PULSANTE2Click()
{
    TASTOPREMUTO = 2;
    if (ATTESARISPOSTA || consegnaInCorso() || riepilogoFinaleInArrivo())
        return;
    if (RIEPILOGOGRAFICO) {
        if (TOTPROVEPERASSE >= 2 && graficoOfferto(2))
            VISUALIZZA_GRAFICO(2);
        return;
    }
    if (!PROVATERMINATA || programma.VEICOLOINESAME.TARGA.isEmpty())
        return;
    // Disabled from the making of the report on (the delivery's hook, after the archive
    // copies and the revision archive), enabled again once the archiving is said.
    const auto fine = qScopeGuard([this] {
        if (m_attesaArchiviazione) {
            m_attesaArchiviazione = false;
            vista.attesaPulsante(2, false);
        }
    });
    if (archivia)
        archivia();
}

void TPROVAPIASTRE::PULSANTE3Click()
{
    TASTOPREMUTO = 3;
    // As F1: F3 would print nested in a delivery, rewriting the brake-test file under it.
    if (ATTESARISPOSTA || VERIFICAPEDOMETRO || consegnaInCorso() || riepilogoFinaleInArrivo())
        return;
    if (vista.fotoTargaVisibile()) {
        vista.nascondiFotoTarga();
        return;
    }
    if (RIEPILOGOGRAFICO) {
        if (TOTPROVEPERASSE > 2 && graficoOfferto(3))
            VISUALIZZA_GRAFICO(3);
        return;
    }
    if (!PROVATERMINATA) {
        traccia(QStringLiteral("Prova non terminata - Provaincorso:%1").arg(piano.PROVATOTINCORSO));
        avanza();
        return;
    }
    traccia(QStringLiteral("PROVA TERMINATA: Stampa referto"));
    vista.attesaPulsante(3, true);
    const auto fine = qScopeGuard([this] { vista.attesaPulsante(3, false); });
    if (stampa)
        stampa();
}

void TPROVAPIASTRE::PULSANTE4Click()
{
    TASTOPREMUTO = 4;
    // As F1: F4 pressed while F2 archives, or while F4's own files are written (their waits
    // let the keys through), waits for them.
    if (ATTESARISPOSTA || consegnaInCorso() || riepilogoFinaleInArrivo())
        return;
    if (vista.fotoTargaVisibile()) {
        if (FLAG_RICONOSCIMENTO_TARGA) {
            vista.nascondiTitolo();
            NASCONDI_PULSANTI();
            PROVAATTIVA = PROVAPFRATTIVA = PROVAREGOLARE = false;
        } else {
            vista.nascondiFotoTarga();
            // The photo of the photo button stood in for the final summary: it comes back.
            // During a step the final summary is not brought up: its own summary follows
            // the photo. Mends a plainly wrong result: a step has no final summary yet, and
            // the panel shown then held none of this test's results (empty, or after F1 on
            // a final summary the verdict of the test repeated).
            if (PROVATERMINATA)
                vista.riportaRiepilogoFinale();
            VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "F3 - STAMPA", "F4 - USCITA");
        }
        return;
    }
    if (RIEPILOGOGRAFICO) {
        RIEPILOGOGRAFICO = false;
        vista.vistaGrafico(false);
        vista.mostraRiepilogoPasso(riepilogoPasso, false);
        mostraRiepilogoFinaleProva(false);
        return;
    }
    PROVAPFRATTIVA = PROVAATTIVA = false;
    const bool completa = PROVATERMINATA && (programma.PROVAUFFICIALE || programma.TIPOIMPIANTO == "AUTOCARRO");
    if (completa && fileUscita) {
        traccia(QStringLiteral("Prova Terminata: Creazione file PFR-PES"));
        uscitaInCorso = true;
        const bool consegnati = fileUscita();
        uscitaInCorso = false;
        // A result file that could not be written keeps the form open (fileUscitaPredefinita).
        if (!consegnati)
            return;
    }
    if (PROVATERMINATA)
        programma.PROTOCOLLO.clear();
    chiusuraRichiesta = true;
    vista.richiestaChiusura();
}

void TPROVAPIASTRE::BTNPULSANT3Execute()
{
    if (VERIFICAPEDOMETRO) {
        SALTAVERIFICAPEDOMETRO = true;
        return;
    }
    PULSANTE3Click();
}

void TPROVAPIASTRE::tastoCifra(int cifra)
{
    switch (cifra) {
    case 1: PULSANTE1Click(); break;
    case 2: PULSANTE2Click(); break;
    case 3: BTNPULSANT3Execute(); break;
    case 4: PULSANTE4Click(); break;
    default: break;
    }
}

void TPROVAPIASTRE::ESC()
{
    if (vuvived)
        vuvived->StopDll();
    PROVAPFRATTIVA = false;
    if (cypress)
        cypress->stopFlag = true;
    if (ConnectPiatsre)
        ConnectPiatsre->STOPLETTURA = true;
    chiusuraRichiesta = true;
    vista.richiestaChiusura();
}

tdatiVeicolo TPROVAPIASTRE::datiVeicoloAutocarro(bool parcheggio) const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    tdatiVeicolo dv;
    dv.SCHEMAFRENOMOTO = v.IMPIANTOFRENOMOTO;
    dv.AZIONAMENTOFRENOSERVIZIO = v.SCHEMAFRENOSERVIZIO;
    dv.STAZIONAMENTO = parcheggio;
    dv.AZIONAMENTOSTAZ = v.AZIONAMENTOFRENOSTAZ;
    if (parcheggio)
        dv.LIMITESTAZ = programma.SOGLIAFORZASTAZ;
    else
        dv.LIMITE1 = programma.SOGLIAFORZAPEDALE;
    return dv;
}

void TPROVAPIASTRE::analisiMultipiastre(bool parcheggio)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const tdatiVeicolo dv = datiVeicoloAutocarro(parcheggio);
    VISUALIZZA_AVVIOPROVA("ELABORAZIONE DATI ESEGUITA", "RILEVAMENTO PICCO FRENATA IN CORSO", "ATTENDERE");
    traccia(QStringLiteral("RilevaPiccoFrenata Autocarro"));
    const auto& d = cypress->datiInterpolati;
    if (programma.MONOASSE) {
        for (int j = 1; j <= kRighePiattaforma && j <= kRigheFrenata; ++j) {
            CellInfo_PstrFreniKvr& c = ConnectPiatsre->DATAFRENATA[static_cast<std::size_t>(j)];
            for (int i = 0; i < 4; ++i) {
                c.p[static_cast<std::size_t>(i)] = d[2 * i + 1][j - 1];
                c.a[static_cast<std::size_t>(i)] = d[2 * i + 2][j - 1];
            }
            c.t = static_cast<uint32_t>(8 * j);
        }
        ConnectPiatsre->RilevaPiccoFrenata(v.CATEGORIA, dv, static_cast<quint8>(piano.PROVAINCORSO), 0, true);
        return;
    }
    for (int k = 1; k <= 10; ++k) {
        Tpiattaforma& pl = ConnectPiatsre->datifrenatamultivuvived[k];
        for (int j = 1; j <= kRighePiattaforma; ++j) {
            auto& r = pl.DatiFrenata[static_cast<std::size_t>(j)];
            r[3] = d[2 * k - 1][j - 1];
            r[4] = d[2 * k][j - 1];
            r[5] = 8 * j;
        }
        pl.Delay = cypress->delays[2 * k - 1] != 0 ? cypress->delays[2 * k - 1] : cypress->delays[2 * k];
    }
    pulisciMultipiastre(DATIGRAFICIASSE, piano.PROVAINCORSO);
    const bool leggero = v.TIPOVEICOLO == QLatin1String("LEGGERO");
    // Axle groups: the runs of group 1 (its service run and its parking run) analyse its
    // GRUPPOASSI1 axles, those of group 2 the whole vehicle, of which the copy takes the
    // axles after group 1. By the group of the entry, not its number: after a parking run
    // of group 1 (entry 2) group 2's run is entry 3.
    int assi = v.NUMASSI;
    if (programma.GRUPPOASSI && piano.gruppoAssi(piano.PROVAINCORSO) == 1)
        assi = GRUPPOASSI1;
    ConnectPiatsre->ElaborazioneCurvaAutocarro(leggero, RISULTATIVEICOLO2, static_cast<quint8>(ASSIMOTRICE),
                                               static_cast<quint8>(std::clamp(assi, 0, 10)));
}

void TPROVAPIASTRE::leggiComandiMultipiastre()
{
    if (!cypress || !ConnectPiatsre)
        return;
    // They record from the synchronisation, without a trigger of their own: once every
    // plate has delivered, their blocks are complete. A channel without an input or
    // without data stays 0. What is stored is what the board sent: the signed counts of
    // its converter, less the channel's stored zero. No conversion is applied, as none is
    // given for these channels (they are no plate channels, which alone the zeroing and
    // the conversion to newtons cover); the truck graph draws them as they are stored, and
    // nothing takes them for a force or a pressure.
    tComandi& comandi = ConnectPiatsre->daticomandi;
    comandi = tComandi{};
    auto blocco = std::make_unique<Tdati>();
    const int n = std::clamp(cypress->numeroCampioni, 0, kRighePiattaforma);
    for (int k = 1; k <= 4; ++k) {
        const int c = 30 + k;
        cypress->delays[c] = 0;
        if (cypress->canaliHARDWARE[c] <= 0 || cypress->canaliINDIRIZZO[c] < 0 || cypress->stopFlag)
            continue;
        int ritardo = 0, fine = 0;
        const QString esito = cypress->move(QString::number(cypress->canaliINDIRIZZO[c]), QString::number(cypress->canaliHARDWARE[c]),
                                            ritardo, fine, *blocco);
        if (esito != QLatin1String("OK")) {
            traccia(QStringLiteral("Canale comando %1: ").arg(k) + esito);
            continue;
        }
        cypress->delays[c] = ritardo;
        comandi[k].Delay = ritardo;
        for (int j = 1; j <= n; ++j)
            comandi[k].Dati[static_cast<std::size_t>(j)] = TconnectScheda::letturaConSegno((*blocco)[j]) - cypress->zeriCorretti[c];
    }
}

void TPROVAPIASTRE::graficoAutocarroMultipiastre()
{
    const tMultiPiattaforme& piastre = ConnectPiatsre->datifrenatamultivuvived;
    graficoMultipiastre(DATIGRAFICIASSE, piano.PROVAINCORSO, RISULTATIVEICOLO2, ConnectPiatsre->daticomandi,
                        {cypress->delays[31], cypress->delays[32], cypress->delays[33], cypress->delays[34]},
                        std::min(piastre[9].Delay, piastre[10].Delay));
    const TGRAFICOPIASTRE* g = bloccoGrafico(DATIGRAFICIASSE, piano.PROVAINCORSO);
    if (!g)
        return;
    vista.didascalieGrafico(didascalieMultipiastre());
    for (std::size_t c = 1; c <= 14; ++c)
        canaliVisibili[c] = true;
    mostraCurve(*g);
}

bool TPROVAPIASTRE::graficoGrezzoSeRichiesto()
{
    if (!cypress || !QFileInfo::exists(QDir(cartellaLavoro()).filePath(QStringLiteral("grafico.txt"))))
        return false;
    if (programma.impiantoMultivuvived) {
        const auto& d = cypress->datiInterpolati;
        graficoGrezzoMultipiastre(DATIGRAFICIASSE, [&d](int canale, int campione) {
            // Sample c of a row is at position c - 1.
            return campione >= 1 && campione <= 7000 ? d[canale][campione - 1] : 0;
        });
    } else if (ConnectPiatsre) {
        // The raw block samples of plates 1..4 into the plate-board client's table.
        const int n = std::clamp(cypress->numeroCampioni, 0, std::min(5000, kRigheFrenata));
        for (int j = 1; j <= 4; ++j)
            for (int u = 1; u <= n; ++u) {
                CellInfo_PstrFreniKvr& c = ConnectPiatsre->DATAFRENATA[static_cast<std::size_t>(u)];
                c.p[static_cast<std::size_t>(j - 1)] = cypress->datiAcquisiti[2 * j - 1][u];
                c.a[static_cast<std::size_t>(j - 1)] = cypress->datiAcquisiti[2 * j][u];
                c.t = static_cast<uint32_t>(5 * u);
            }
        graficoGrezzo(DATIGRAFICIASSE, ConnectPiatsre->DATAFRENATA);
    } else {
        return false;
    }
    VISUALIZZA_GRAFICO(1);
    ATTESARISPOSTA = true;
    vista.messaggio(TRADUCI("Attesa"));
    ATTESARISPOSTA = false;
    return true;
}

void TPROVAPIASTRE::copiaRisultatiAutocarro()
{
    if (programma.MONOASSE)
        return;
    const VEICOLO& v = programma.VEICOLOINESAME;
    // Axle groups: the axles of the entry's group, 1 to GRUPPOASSI1 or the rest, for its
    // service run and for its parking run alike. Taken by the entry's number (entry 1 group
    // 1, any later entry group 2), a parking run of group 1 filled group 2's axles, where
    // it recorded no parking axle, and left group 1's parking record empty.
    const auto [primo, ultimo] = piano.assiDelPasso(piano.PROVAINCORSO, v.NUMASSI, GRUPPOASSI1);
    const bool parcheggio = piano.prova(piano.PROVAINCORSO, 1).STAZIONAMENTO;
    if (!parcheggio) {
        RISULTATIVEICOLO2[1].DATAMISURA = RISULTATIVEICOLO[1].DATAMISURA;
        RISULTATIVEICOLO2[1].INIZIOMISURA = RISULTATIVEICOLO[1].INIZIOMISURA;
    }
    for (int asse = std::max(primo, 1); asse <= std::min(ultimo, 10); ++asse) {
        // Records axle by axle: the service record, then the parking one when the axle has it.
        const int n = recordAsseAutocarro(programma, asse, parcheggio);
        if (n < 1 || n > 10)
            continue;
        TRISULTATIASSE& r = RISULTATIVEICOLO[n];
        // An entry's end time is that of the run of its number (the analysis sets it), not
        // the axle's: it is kept across the copy. Mends a plainly wrong result, a false time:
        // the axle records carry none, so the layout-100 and weighing files ended the
        // measurement at 000000.
        const double fine = r.FINEMISURA;
        r = RISULTATIVEICOLO2[asse];
        r.FINEMISURA = fine;
        r.STAZIONAMENTO = parcheggio;
        r.TEMPOAZIONAMENTO = 0;
        r.PED1 = MAXVALOREPED1;
        if (parcheggio)
            r.PED2 = MAXVALOREPED1;
    }
}

void TPROVAPIASTRE::mostraRiepilogoFinaleProva(bool fineProva)
{
    VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "F3 - STAMPA", "F4 - USCITA");
    if (programma.LATOPERLATO || (fineProva && programma.RUOTAPERUOTA))
        CALCOLO_DISSIMMETRIA(RISULTATIVEICOLO, programma);
    CALCOLA_PEDOMETRO(RISULTATIVEICOLO, programma, servizi.CONFIGURAZIONE.TIPOPEDOMETRO);
    CALCOLO_EFFICIENZA();
    if (programma.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO"))
        VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
    else
        VISUALIZZA_RIEPILOGO_FINALE();
}

void TPROVAPIASTRE::CALCOLO_EFFICIENZA() { piastre::CALCOLO_EFFICIENZA(RISULTATIVEICOLO, TOTPROVEPERASSE, programma); }

void TPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE()
{
    finemisura = clk().now().time();
    const TRIEPILOGOFINALE r = riepilogoFinalePiastre(RISULTATIVEICOLO, programma, servizi.CONFIGURAZIONE.TIPOPEDOMETRO,
                                                      [this](const QString& t) { return TRADUCI(t); });
    esitoFinale = r.compilato && r.esito;
    vista.mostraRiepilogoFinale(r, programma.DATA_DIR);
    vista.offriGrafico(graficiRegistrati());
    if (chiusuraAutomaticaDovuta(codiceErrore, servizi.CONFIGURAZIONE.CHIUDIFINEPROVA))
        vista.chiusuraAutomatica();
}

void TPROVAPIASTRE::VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO()
{
    finemisura = clk().now().time();
    const TRIEPILOGOFINALE r = riepilogoFinalePiastreAutocarro(RISULTATIVEICOLO, programma,
                                                               [this](const QString& t) { return TRADUCI(t); });
    traccia(QStringLiteral("EFF TOT SERVIZIO: ") + QString::number(programma.EFFTOTSERVIZIO));
    esitoFinale = r.compilato && r.esito;
    vista.mostraRiepilogoFinale(r, programma.DATA_DIR);
    vista.offriGrafico(graficiRegistrati());
    if (chiusuraAutomaticaDovuta(codiceErrore, servizi.CONFIGURAZIONE.CHIUDIFINEPROVA))
        vista.chiusuraAutomatica();
}

void TPROVAPIASTRE::TimerblinkTimer()
{
    if (!titolo.trimmed().isEmpty())
        VISUALIZZA_TITOLO(QString());
    else
        VISUALIZZA_TITOLO("SCENDERE DALLE PIATTAFORME");
    clk().wait(0);
}

void TPROVAPIASTRE::TimerchiudiTimer()
{
    // Only the summary of a finished test closes: a test started again meanwhile (F1) runs on.
    // Mends lost data: the timer's F4 then stopped the test just started and closed the form
    // (the whole test lost, no file written).
    if (PROVATERMINATA && chiusuraAutomaticaDovuta(codiceErrore, servizi.CONFIGURAZIONE.CHIUDIFINEPROVA))
        PULSANTE4Click();
}
