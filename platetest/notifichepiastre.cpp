#include "platetest/notifichepiastre.h"

#include <algorithm>
#include <cmath>

QString testoNotifica(int codice)
{
    switch (codice) {
    case 1001: return QStringLiteral("Lettura celle");
    case 1002: return QStringLiteral("Azzeramento sensori");
    case 1003: return QStringLiteral("Inizio Analisi");
    case 1004: return QStringLiteral("Frenata Completata");
    case 1005: return QStringLiteral("Frenata TimeOut");
    case 1006: return QStringLiteral("Frenata Interrotta");
    case 1007: return QStringLiteral("Errore Azzeramento celle");
    case 1008: return QStringLiteral("Avvio Prova in corso...");
    default: return {};
    }
}

std::vector<std::vector<int>> leggiProvaRegistrata(const QByteArray& testo)
{
    std::vector<std::vector<int>> righe;
    for (QByteArray riga : testo.split('\n')) {
        if (riga.endsWith('\r'))
            riga.chop(1);
        if (riga.isEmpty())
            continue;
        std::vector<int> numeri;
        const qsizetype inizio = riga.indexOf('-');
        if (inizio >= 0) {
            long long n = 0;
            for (qsizetype i = inizio + 1; i < riga.size(); ++i) {
                const char c = riga.at(i);
                if (c >= '0' && c <= '9')
                    n = std::min<long long>(n * 10 + (c - '0'), 1'000'000'000LL);
                else if (c == '-') {
                    numeri.push_back(static_cast<int>(n));
                    n = 0;
                }
            }
        }
        righe.push_back(std::move(numeri));
    }
    return righe;
}

std::vector<CellInfo_PstrFreniKvr> campioniProvaRegistrata(const std::vector<std::vector<int>>& righe, int n)
{
    if (n < 0 || righe.empty() || static_cast<long long>(righe.size()) - 1 < n)
        return {};
    const std::vector<int>& zero = righe.front();
    auto numero = [](const std::vector<int>& r, std::size_t i) { return i < r.size() ? r[i] : 0; };
    std::vector<CellInfo_PstrFreniKvr> campioni(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < campioni.size(); ++k) {
        const std::vector<int>& r = righe[k + 1];
        auto canale = [&](std::size_t i) {
            const double v = static_cast<double>(numero(r, i)) - numero(zero, i);
            // Numbers run up to 1e9: the scaled value is kept inside the sample's range.
            return static_cast<int32_t>(std::clamp(std::nearbyint(v * 2.5), -2147483648.0, 2147483647.0));
        };
        CellInfo_PstrFreniKvr& c = campioni[k];
        c.p = {canale(2), canale(3), canale(8), canale(9)};
        c.a = {canale(4), canale(5), canale(6), canale(7)};
        c.pdl1 = 100;
        c.pdl2 = 100;
        c.t = static_cast<uint32_t>(10 * k);
    }
    return campioni;
}

// ---- the run's notification handler ----

#include "platetest/calcolipiastre.h"
#include "platetest/graficopiastre.h"
#include "platetest/provapiastre.h"

#include "common/helpers.h"
#include "instruments/statovuvived.h"
#include "platform/clock.h"
#include "provacomune/freniaria.h"

#include <QDir>
#include <QFile>

namespace {

QString reale(double x) { return QString::number(std::isfinite(x) ? x : 0.0, 'f', 2); }

int tondo(float x) { return std::isfinite(x) ? static_cast<int>(std::clamp<double>(std::nearbyint(x), -1e9, 1e9)) : 0; }

} // namespace

bool TPROVAPIASTRE::corsaNelPiano() const
{
    // Any entry of the plan (ten of them, a truck axle by axle with its parking axles fills
    // more than five) and any run of its entry.
    return piano.PROVAINCORSO >= 1 && piano.PROVAINCORSO <= MAXPROVEDAFARE && piano.PROVAPERASSE >= 1
           && piano.PROVAPERASSE <= 5;
}

void TPROVAPIASTRE::notifica(int codice, const LetturaCelle* lettura, const FrenataRes* risultati)
{
    COMANDORICEVUTO = codice;
    const QString riga = testoNotifica(codice);
    logSempre(riga.isEmpty() ? QString::number(codice) : riga);
    switch (codice) {
    case 1001:
        if (!lettura)
            return;
        if (!VEICOLOUSCITO && std::all_of(std::begin(lettura->cella), std::end(lettura->cella),
                                          [](const auto& c) { return c.peso <= 99; })) {
            VEICOLOUSCITO = true;
            attendi(5000);
        }
        valoreped1 = lettura->pdl1;
        valoreped2 = lettura->pdl2;
        return;
    case 1002: VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "NON SALIRE SULLE PIATTAFORME", " "); return;
    case 1003: VISUALIZZA_AVVIOPROVA("PROVA IN CORSO", "INIZIO ACQUISIZIONE FRENATA", ""); return;
    case 1004:
        if (risultati)
            frenataCompletata(*risultati);
        return;
    case 1005: VISUALIZZA_TITOLO("Nessuna risposta dal provafreni"); return;
    case 1006: VISUALIZZA_TITOLO("Prova interrotta"); return;
    case 1007: VISUALIZZA_TITOLO("Azzeramento sensori non corretto"); return;
    case 1008:
        attendi(2000);
        if (corsaNelPiano())
            VISUALIZZA_AVVIOPROVA("AVVIO PROVA", "FRENARE SULLE PIATTAFORME",
                                  piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE).TESTO3);
        return;
    default: return;
    }
}

void TPROVAPIASTRE::frenataCompletata(FrenataRes r)
{
    const int t = piano.PROVATOTINCORSO;
    const bool pianoValido = corsaNelPiano();
    if (pianoValido)
        VISUALIZZA_TITOLO(piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE).TESTO2);
    // The recorded samples into the run's curves (columns past 5000 are not stored).
    const int n = vuvived ? std::max(vuvived->GetNDataDll(), 0) : 0;
    std::vector<CellInfo_PstrFreniKvr> campioni(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        vuvived->ReadDataDll(k, campioni[static_cast<std::size_t>(k)]);
    if (TGRAFICOPIASTRE* g = bloccoGrafico(DATIGRAFICIASSE, t))
        for (int k = 0; k < std::min(n, 5001); ++k) {
            const auto uk = static_cast<std::size_t>(k);
            colonnaStandard(*g, uk, campioni[uk], 0);
            g->tempo[uk] = static_cast<int32_t>(campioni[uk].t);
        }
    if (t >= 1 && t <= 10)
        RISULTATIVEICOLO[t].FINEMISURA = platform::clock().now().time().msecsSinceStartOfDay() / 86400000.0;
    for (int i = 0; i < 4; ++i) {
        r.forzaMax[i] = std::max(r.forzaMax[i], 0);
        r.pesoDin[i] = std::max(r.pesoDin[i], 0);
        if (!(r.effDin[i] >= 0))
            r.effDin[i] = 0;
    }
    logSempre("dtv:" + reale(r.tTrigger));
    logSempre("Vel.:" + reale(r.velocita));
    logSempre("Vel. Integrale:" + reale(r.velImpulso));
    for (int i = 0; i < 4; ++i) {
        logSempre("Frenata:" + QString::number(r.forzaMax[i]));
        logSempre("Peso Statico:" + QString::number(r.pesoSt[i]));
        logSempre("Peso Dinamico:" + QString::number(r.pesoDin[i]));
        logSempre("Eff Statica:" + reale(r.effSt[i]));
        logSempre("Eff.Dinamica:" + reale(r.effDin[i]));
        logSempre("Eff. Dinamica Integrale:" + reale(r.effImpulso[i]));
        logSempre("IdxIniziale:" + QString::number(r.iInizio[i]));
        logSempre("IdxFinale:" + QString::number(r.iFine[i]));
        logSempre("IdxMax:" + QString::number(r.iPicco[i]));
    }
    logSempre("Eff. Statica Asse Ant:" + reale(r.effAntSt));
    logSempre("Eff. Statica Asse Pos:" + reale(r.effPostSt));
    VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");

    // The pedals at a cell's peak, read back from the recorded samples (below -99: 0).
    auto pedali = [&](int cella) {
        const int i = r.iPicco[cella];
        if (i < 0 || i >= n)
            return std::pair<int, int>{0, 0};
        const CellInfo_PstrFreniKvr& c = campioni[static_cast<std::size_t>(i)];
        return std::pair<int, int>{c.pdl1 < -99 ? 0 : c.pdl1, c.pdl2 < -99 ? 0 : c.pdl2};
    };
    auto memorizza = [&](int voce, int c1, float diss, std::pair<int, int> ped, bool staz) {
        if (voce < 1 || voce > 10)
            return;
        TRISULTATIASSE& e = RISULTATIVEICOLO[voce];
        e.PESOSX = r.pesoSt[c1];
        e.PESODX = r.pesoSt[c1 + 1];
        e.PESODINSX = r.pesoDin[c1];
        e.PESODINDX = r.pesoDin[c1 + 1];
        e.FRENOSX = r.forzaMax[c1];
        e.FRENODX = r.forzaMax[c1 + 1];
        e.FRENODISS = tondo(diss);
        e.EFFSX = tondo(r.effDin[c1]);
        e.EFFDX = tondo(r.effDin[c1 + 1]);
        e.PED1 = ped.first;
        e.PED2 = ped.second;
        e.STAZIONAMENTO = staz;
    };
    if (programma.MONOASSE) {
        const int c1 = programma.ASSEANTERIORE ? 0 : 2;
        memorizza(t, c1, programma.ASSEANTERIORE ? r.dissAnt : r.dissPost, pedali(c1),
                  pianoValido && piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE).STAZIONAMENTO);
    } else if (piano.PROVAINCORSO == 1) {
        memorizza(1, 0, r.dissAnt, pedali(0), false);
        memorizza(2, 2, r.dissPost, pedali(0), false);
    } else if (piano.PROVAINCORSO == 2) {
        const int c1 = programma.VEICOLOINESAME.FRENOSTAZ.contains(QLatin1Char('1')) ? 0 : 2;
        memorizza(3, c1, r.dissPost, pedali(c1), true);
    }
    // The efficiencies, the step summary and the graph; the library gave the imbalances and the
    // pedals, which stand as given. The efficiencies are computed whatever the board kind.
    // Mends a plainly wrong result: without them the summary of a bench whose board kind is not 0
    // judged this run on the efficiencies of the run before. The graph is drawn for a valid
    // run, as on every other path. Mends a plainly wrong result: the graph brings its panel,
    // the step summary, in front, so for an invalid run it showed the run's values (coloured as
    // judged) beside "Frenata non valida", as if the run counted.
    CALCOLO_EFFICIENZA();
    riepilogoDelPasso(std::isfinite(r.velocita) ? r.velocita : 0.0f);
    graficoDelPasso(t);
    if (!servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE && PROVAREGOLARE) {
        NASCONDI_PULSANTI();
        attendi(2000);
        if (PROVAPFRATTIVA)
            PULSANTE3Click();
    }
}

namespace {

// The plate test extrapolates to the larger of the vehicle's and the circuit's pressure:
// the vehicle handed to the shared computation carries that pressure.
VEICOLO veicoloRiferimento(const TPROGRAMMA& p)
{
    VEICOLO v = p.VEICOLOINESAME;
    v.PRESSIONEDISTRIBUTORE = std::max(v.PRESSIONEDISTRIBUTORE, p.pressioneMaxCircuito);
    return v;
}

TTRACCIA tracciaCalcoli(const TPROGRAMMA& p)
{
    TTRACCIA t;
    t.debug = p.FLAGDEBUG;
    const QString cartella = p.EXE_DIR;
    t.scrivi = [cartella](const QString& file, const QString& riga) { ScriviLog(cartella, file, riga); };
    return t;
}

} // namespace

double TPROVAPIASTRE::FORZA_ESTRAPOLATA_MISTO(const QString& lato, bool asseAnteriore) const
{
    const VEICOLO v = veicoloRiferimento(programma);
    return ::FORZA_ESTRAPOLATA_MISTO(v, estremi, v.PRESSIONEDISTRIBUTORE, lato, asseAnteriore, tracciaCalcoli(programma));
}

double TPROVAPIASTRE::FORZA_ESTRAPOLATA_PNEUMATICO(const QString& lato) const
{
    const VEICOLO v = veicoloRiferimento(programma);
    // The plate test traces this computation in its own lines: the reference pressure, the
    // highest pressure of the test, then the force of the side asked for (the right one for
    // any side but the left). The shared computation's own lines, in another order and
    // always with the left force, are left out.
    const TTRACCIA traccia = tracciaCalcoli(programma);
    const QString calcoli = QStringLiteral("calcoli.log");
    traccia.seDebug(calcoli, QStringLiteral("Pressione Max: ") + testoIntero(v.PRESSIONEDISTRIBUTORE));
    traccia.seDebug(calcoli, QStringLiteral("Max pressione prova: ") + testoIntero(estremi.pressioneMassimaRaggiunta));
    traccia.seDebug(calcoli, lato == QLatin1String("SX") ? QStringLiteral("ForzamaxSX: ") + testoIntero(estremi.maxFrenoSX)
                                                         : QStringLiteral("ForzamaxDX: ") + testoIntero(estremi.maxFrenoDX));
    return ::FORZA_ESTRAPOLATA_PNEUMATICO(v, estremi, v.PRESSIONEDISTRIBUTORE, lato, TTRACCIA{});
}

bool TPROVAPIASTRE::carica_prova()
{
    constexpr int kCampioni = 500;
    // The program folder stands in for the root of the system drive, where the Windows
    // layout kept the recorded run.
    QFile f(QDir(programma.EXE_DIR).filePath(QStringLiteral("prova1.prv")));
    // A replay file is a few tens of kilobytes; a larger one is not a recorded run and is
    // refused, not read into memory whole (a buffer fed by a file is bounded).
    if (!f.open(QIODevice::ReadOnly) || f.size() > 16 * 1024 * 1024) {
        vista.messaggio(TRADUCI("Impossibile leggere il file della prova"));
        return false;
    }
    const std::vector<CellInfo_PstrFreniKvr> campioni = campioniProvaRegistrata(leggiProvaRegistrata(f.readAll()), kCampioni);
    // A file of fewer than 500 samples would be read past its last line: it is refused with
    // a message, before the library sees anything.
    if (campioni.empty()) {
        vista.messaggio(TRADUCI("Campioni insufficienti nel file della prova"));
        return false;
    }
    if (ingresso.numeroCampioni)
        ingresso.numeroCampioni(kCampioni);
    if (ingresso.campione)
        for (int k = 0; k < kCampioni; ++k)
            ingresso.campione(k, campioni[static_cast<std::size_t>(k)]);
    FrenataRes r{};
    if (ingresso.analisiUtente && vuvived && ingresso.analisiUtente(vuvived->ImpostazioniFrenata, kCampioni, r)) {
        riepilogoPasso.VELOCITA.testo = testoVelocita(r.velImpulso);
        vista.mostraVelocita(riepilogoPasso.VELOCITA.testo);
    }
    // The first 400 recorded samples into the entry's curves (5 ms column convention).
    const int n = vuvived ? std::clamp(vuvived->GetNDataDll(), 0, 400) : 0;
    TGRAFICOPIASTRE* g = bloccoGrafico(DATIGRAFICIASSE, piano.PROVAINCORSO);
    if (!g)
        return true;
    for (int k = 0; k < n; ++k) {
        CellInfo_PstrFreniKvr c;
        vuvived->ReadDataDll(k, c);
        colonnaStandard(*g, static_cast<std::size_t>(k + 1), c, 0);
        g->tempo[static_cast<std::size_t>(k)] = static_cast<int32_t>(c.t);
    }
    // Shown as they are, on the replay's own time scale from 1310 ms on.
    mostraCurve(*g, TSCALATEMPO{220, 1310});
    return true;
}
