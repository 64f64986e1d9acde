// The suspension test of an axle on the vibrating panels (EUSAMA): each panel in turn is
// shaken, the wheel's load trace is fetched from the motor board, the wheel's adhesion is
// computed, and after the right wheel the two traces and the axle's imbalance are shown
// until the operator goes on (or, with a good result, by itself); then the vehicle leaves
// the panels.

#include "rollertest/provarullibase.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"

#include <algorithm>

namespace {

// Panel settings of the single-panel mode.
constexpr int kFrequenzaPannello = 25;
const QString kModalita = QStringLiteral("singola");
// The panel shakes this long before it is stopped and its trace fetched.
constexpr qint64 kDurataPannelloMs = 3000;
// The vehicle has left the panels below this load.
constexpr double kPesoUscitaKg = 20;
// Panel channels the board converts: two axles.
constexpr int kCanaliScheda = 4;

} // namespace

int TPROVARULLIBASE::assiDelPiano() const
{
    int assi = 0;
    for (int n = 1; n <= std::min(piano.numeroPassi, MAXPROVEDAFARE); ++n)
        assi += piano.passoStazionamento(n) ? 0 : 1;
    return assi > 0 ? assi : programma.VEICOLOINESAME.NUMASSI;
}

int TPROVARULLIBASE::passoServizioAsse(int asse) const
{
    if (piano.numeroPassi <= 0)
        return asse >= 1 && asse <= MAXPROVEDAFARE ? asse : 0;
    int a = 0;
    for (int n = 1; n <= std::min(piano.numeroPassi, MAXPROVEDAFARE); ++n)
        if (!piano.passoStazionamento(n) && ++a == asse)
            return n;
    return 0;
}

bool TPROVARULLIBASE::asseSospensioni(int asse)
{
    if (!sospensioni.dimensionato())
        sospensioni.dimensiona(assiDelPiano());
    if (asse >= 1 && asse <= sospensioni.assi())
        return true;
    tracciaSempre("Prova sospensione: asse " + QString::number(asse) + " fuori dal piano");
    return false;
}

void TPROVARULLIBASE::provaSospensioni(int asse)
{
    if (!asseSospensioni(asse))
        return;
    logProva("Esecuzione prova sospensione asse " + QString::number(asse));
    // The end line closes every start line, also when the test stopped during the axle.
    const auto fine = [&] { logProva("Fine esecuzione prova sospensione asse " + QString::number(asse)); };
    const QString& mot = programma.INDIRIZZOMOTORI;
    const int canaleSX = 2 * asse - 1;

    bool ripeti = true;
    while (ripeti && PROVAPFRATTIVA && !inChiusura()) {
        ripeti = false;
        if (!latoSospensioni(QStringLiteral("S"), canaleSX))
            return fine();
        valoreRisposta = 0;
        FLAG_RIEPILOGO_PARZIALE = false;
        FLAG_AVANZA_PROVA = true;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("NON SCENDERE DAI PANNELLI"), QString(), QString());
        attendi(200);
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
        mostraPannello(TVISTAPROVARULLI::Pannello::GRAFICOSOS, false);
        if (!latoSospensioni(QStringLiteral("D"), canaleSX + 1))
            return fine();

        // The axle's result, until a key or, with a good result, by itself.
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::GRAFICOSOS, true);
        VISUALIZZA_GRAFICO_SOS(asse);
        VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QStringLiteral(" "), QStringLiteral("F3 - AVANTI"),
                            QStringLiteral("F4 - USCITA"));
        attendiRispostaOAvanzamento(!servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE && pannelloEusama.buono());
        NASCONDI_PULSANTI();
        mostraPannello(TVISTAPROVARULLI::Pannello::GRAFICOSOS, false);
        if (!PROVAPFRATTIVA || inChiusura())
            return fine();

        if (valoreRisposta == 1) {
            provaSucc = 0;
            FLAG_AVANZA_PROVA = false;
            ripeti = true;
            continue;
        }
        provaSucc = 1;
        FLAG_AVANZA_PROVA = true;
        // The vehicle leaves the panels: only a reading below the limit counts. Mends a
        // failure reported as success: a failed weighing leaves the board's weights at 0 and
        // would let the test go on with the vehicle still on the panels.
        VISUALIZZA_AVVIOPROVA(QStringLiteral("USCIRE DAI PANNELLI"), QString(), QString());
        while (ciclo()) {
            if (cypress->pesaturaRulli(mot) && cypress->pesoTOT / kG < kPesoUscitaKg)
                break;
        }
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
        mostraPannello(TVISTAPROVARULLI::Pannello::GRAFICOSOS, false);
    }
    fine();
}

bool TPROVARULLIBASE::latoSospensioni(const QString& lato, int canale)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    // The board converts the panel channels of two axles: a further axle is recorded in the
    // channels of the axle two places before it, whose trace the test already keeps.
    const int canaleScheda = (canale - 1) % kCanaliScheda + 1;
    while (ciclo()) {
        if (!pannelloSospensioni(lato)) {
            // Stopped with the panel perhaps running: its stop on the wire.
            cypress->fermaMotori(mot);
            return false;
        }
        // Esc also ends the board's wait for the trace.
        m_escFermaScheda = true;
        const bool acquisito = acquisizioneSospensioni(lato, canaleScheda);
        m_escFermaScheda = false;
        cypress->stopFlag = false;
        if (!PROVAPFRATTIVA || inChiusura()) {
            cypress->fermaMotori(mot);
            return false;
        }
        if (!acquisito) {
            if (latoSenzaTraccia(lato))
                continue;
            return false;
        }

        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA EFFETTUATA"), QStringLiteral("ELABORAZIONE DATI IN CORSO"),
                              QStringLiteral("ATTENDERE"));
        attendi(attesaElaborazioneSospensioniMs());
        cypress->elaborazione_dati_sospensioni();
        const int n = std::clamp(cypress->numElementiGrafico, 0, 5000);
        std::vector<int32_t> traccia(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            traccia[static_cast<std::size_t>(i - 1)] = cypress->datiInterpolati[canaleScheda][i];
        sospensioni.registraTraccia(canale, std::move(traccia));

        dopoTracciaSospensioni();
        calcoloEUSAMA(canale);
        return PROVAPFRATTIVA;
    }
    return false;
}

bool TPROVARULLIBASE::latoSenzaTraccia(const QString& lato)
{
    // The acquisition is not tried again: the side stands, with the run-up's prompts and
    // the panel stopped, until the test is stopped (Esc then stops the motors).
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                          lato == QLatin1String("S") ? QStringLiteral("ATTESA REGIME PANNELLO SINISTRO")
                                                     : QStringLiteral("ATTESA REGIME PANNELLO DESTRO"),
                          QString());
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("INIZIO ACQUISIZIONE DATI"), QString());
    attendiFinche([] { return false; });
    // Stopped: the motors' stop on the wire, as on every way out of a side.
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
    return false;
}

bool TPROVARULLIBASE::pannelloSospensioni(const QString& lato)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    const bool sinistro = lato == QLatin1String("S");
    if (cypress->startMisura(mot, lato) == QLatin1String("OK"))
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("INIZIO ACQUISIZIONE DATI"), QString());

    // The panel is started again until it runs (or the test stops).
    bool avviato = false;
    while (!avviato && ciclo())
        avviato = avviaPannello(sinistro);
    if (!avviato)
        return false;
    attendi(100);
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                          sinistro ? QStringLiteral("PANNELLO SINISTRO AVVIATO") : QStringLiteral("PANNELLO DESTRO AVVIATO"),
                          QString());
    logProva(QStringLiteral("Avvio pannelli eseguito"));

    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                          sinistro ? QStringLiteral("PANNELLO SINISTRO ATTIVO") : QStringLiteral("PANNELLO DESTRO ATTIVO"),
                          QString());
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                          sinistro ? QStringLiteral("ATTESA REGIME PANNELLO SINISTRO")
                                   : QStringLiteral("ATTESA REGIME PANNELLO DESTRO"),
                          QString());
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("INIZIO ACQUISIZIONE DATI"), QString());
    attendi(kDurataPannelloMs + 1);
    return PROVAPFRATTIVA && !inChiusura();
}

bool TPROVARULLIBASE::acquisizioneSospensioni(const QString& lato, int canaleScheda)
{
    // The panel stopped (retried until the board takes it), then the side's trace.
    const QString& mot = programma.INDIRIZZOMOTORI;
    while (ciclo()) {
        const bool fermato = fermaPannello();
        const bool acquisito = PROVAPFRATTIVA && cypress->acquisisciDatiSospensioni(mot, lato, canaleScheda);
        if (acquisito || fermato)
            return acquisito;
    }
    return false;
}

bool TPROVARULLIBASE::avviaPannello(bool sinistro)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    return sinistro ? cypress->partenzaPannelloSinistroSospensioni(mot, kFrequenzaPannello, kModalita)
                    : cypress->partenzaPannelloDestroSospensioni(mot, kFrequenzaPannello, kModalita);
}

bool TPROVARULLIBASE::fermaPannello()
{
    return cypress->fermaSospensioni(programma.INDIRIZZOMOTORI, kModalita);
}

void TPROVARULLIBASE::dopoTracciaSospensioni()
{
    // The side is done with the motors' stop; the adhesion is computed after a second one.
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
    cypress->logFlag = true;
    cypress->maxCanali = 1;
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::calcoloEUSAMA(int canale)
{
    const bool sinistro = canale % 2 == 1;
    const TRISULTATIASSE& r = risultatiCorrenti();
    const int32_t P = sinistro ? r.PESOSX : r.PESODX;
    const std::vector<int32_t>& traccia = sospensioni.traccia(canale);
    const int valore = valoreEusamaRuota(canale, traccia, P);
    sospensioni.registraEusama(canale, valore);

    const bool colori = coloriEusama();
    const auto mostra = [colori](TVALORESOSPENSIONE& label, int v, TCLASSECOLORE classe) {
        label.testo = QString::number(v);
        label.visibile = true;
        if (colori && classe != TCLASSECOLORE::Invariato)
            label.classe = classe;
    };
    // The value stands beside the wheel's own trace.
    const bool perRuota = graficoSospensioniPerRuota();
    mostra(sinistro || perRuota ? pannelloEusama.sx : pannelloEusama.dx, valore, assegna_esito_eusama(valore));
    if (perRuota)
        pannelloEusama.dx.visibile = false;
    if (sinistro) {
        pannelloEusama.sbilanciamento.visibile = false;
    } else {
        const int asse = canale / 2;
        if (const auto s = sbilanciamentoEusama(sospensioni.eusama(canale - 1), valore)) {
            mostra(pannelloEusama.sbilanciamento, *s, assegna_esito_sbilanciamento_eusama(*s));
            sospensioni.registraSbilanciamento(asse, *s);
        } else {
            pannelloEusama.sbilanciamento.testo = QStringLiteral("-");
            pannelloEusama.sbilanciamento.visibile = true;
        }
    }
    vista.mostraEusama(pannelloEusama);
}

int TPROVARULLIBASE::valoreEusamaRuota(int canale, const std::vector<int32_t>& traccia, int32_t P)
{
    const TRISULTATOEUSAMA e = ::calcoloEUSAMA(traccia, P);
    logFile(QStringLiteral("eusama.log"), rigaEusama(canale, P, e));
    // A trace without a dip to measure gives no adhesion.
    return e.valido ? e.valore : 0;
}

void TPROVARULLIBASE::VISUALIZZA_GRAFICO_SOS(int asse)
{
    // The traces of the axle under test, not of the plan step: with a parking step between
    // the axles the second axle's service step is step 3, which names no trace, and its
    // graphs would stay empty (or show the first axle's).
    const std::vector<int32_t>& sx = sospensioni.traccia(2 * asse - 1);
    const std::vector<int32_t>& dx = sospensioni.traccia(2 * asse);
    if (programma.FLAGDEBUG) {
        // Samples 1 to 1199 of the graph, each with its time (a sample the trace does not
        // reach reads 0), once per axle and of the axle's own channels. Mends a plainly
        // wrong result: logged from the first two channels at each of the result view's two
        // loads, the rear axle's lines would record the front axle's traces as its own, and
        // every axle's trace would stand in the file twice, as two runs.
        constexpr std::size_t n = 1199;
        const auto campione = [](const std::vector<int32_t>& v, std::size_t i) { return i < v.size() ? v[i] : 0; };
        for (std::size_t i = 0; i < n; ++i)
            logFile(QStringLiteral("sospensione.log"), QStringLiteral("%1;%2;%3")
                                                           .arg(8 * static_cast<qint64>(i))
                                                           .arg(campione(sx, i))
                                                           .arg(campione(dx, i)));
    }
    vista.mostraGraficiSospensioni(sx, dx, asse, 100);
}

void TPROVARULLIBASE::sosLinkClick()
{
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, false);
    vista.mostraRiepilogoSospensioni(riepilogoSospensioniVeicolo());
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, true);
    VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
}

TRIEPILOGOSOSPENSIONI TPROVARULLIBASE::riepilogoSospensioniVeicolo() const
{
    // The wheel masses of each axle from its service step in the plan, in every edition:
    // result entry 2 is the first axle's parking step when its parking brake is tested, and
    // the rear masses read from it would be the front axle's.
    return riepilogoSospensioni(sospensioni, RISULTATIVEICOLO, passoServizioAsse(1), passoServizioAsse(2));
}

void TPROVARULLIBASE::compilaDatiReferto(TDATIREFERTO& dati) const
{
    compilaReferto(sospensioni, deriva, dati);
}
