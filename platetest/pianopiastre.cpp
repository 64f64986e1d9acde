#include "platetest/pianopiastre.h"

#include "common/numeritesto.h"
#include "stato/programma.h"

#include <algorithm>
#include <memory>

namespace {

QString comandoServizio(const QString& FRENOSERVIZIO, const char* dueLeve, const char* levaPedale)
{
    if (FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2"))
        return QString::fromUtf8(dueLeve);
    if (FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1"))
        return QString::fromUtf8(levaPedale);
    return QStringLiteral("FRENARE CON IL PEDALE");
}

QString comandoStazionamento(const QString& AZIONAMENTOFRENOSTAZ, bool conElettrico)
{
    if (AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE"))
        return QStringLiteral("FRENARE CON IL PEDALE");
    if (AZIONAMENTOFRENOSTAZ == QLatin1String("MANO"))
        return QStringLiteral("FRENARE CON LA LEVA");
    if (conElettrico && AZIONAMENTOFRENOSTAZ == QLatin1String("ELETTRICO"))
        return QStringLiteral("AZIONARE LO STAZIONAMENTO TRAMITE PULSANTE");
    return {};
}

// Collects entries; refuses more than the plan holds.
class Costruttore {
public:
    explicit Costruttore(TPIANOPIASTRE& p) : piano(p) {}

    TPROVEDAFARE* nuovo(int numprove)
    {
        if (piano.numeroPassi >= MAXPROVEDAFARE) {
            pieno = true;
            return nullptr;
        }
        TPROVEDAFARE& e = piano.passo(++piano.numeroPassi);
        e = TPROVEDAFARE{};
        e.NUMPROVE = static_cast<quint8>(numprove);
        piano.TOTPROVEDAFARE += numprove;
        return &e;
    }
    static TPROVEPERASSE& run(TPROVEDAFARE& e, int k) { return e.PROVEPERASSE.at(static_cast<std::size_t>(k)); }
    static void stazionamento(TPROVEPERASSE& r, const QString& testo1, const QString& testo2, const QString& testo3)
    {
        r.TESTO1 = testo1;
        r.TESTO2 = testo2;
        r.TESTO3 = testo3;
        r.DESCRIZIONE = QStringLiteral("STAZIONAMENTO");
        r.STAZIONAMENTO = true;
        r.ACQUISIZIONETARGA = false;
    }
    void fotoModoAssi(bool stazPrimoAsse)
    {
        auto foto = [&](int n, bool v) {
            if (n <= piano.numeroPassi)
                run(piano.passo(n), 1).ACQUISIZIONETARGA = v;
        };
        foto(1, false);
        foto(2, !stazPrimoAsse);
        foto(3, stazPrimoAsse);
    }

    TPIANOPIASTRE& piano;
    bool pieno = false;
};

quint8 ruoteAsse(const VEICOLO& v, int n)
{
    if (v.NRUOTE == 2)
        return 1;
    if (v.NRUOTE == 3 && (n == 1 ? v.ASSERUOTASINGOLA == 2 : v.ASSERUOTASINGOLA != 2))
        return 1;
    return 2;
}

bool asseConStaz(const VEICOLO& v, int n)
{
    return v.FRENOSTAZ.contains(QString::number(n));
}

void modoAssi(Costruttore& c, const TPROGRAMMA& p, bool stazionamento)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    for (int n = 1; n <= v.NUMASSI && !c.pieno; ++n) {
        TPROVEDAFARE* e = c.nuovo(1);
        if (!e)
            return;
        const int entrata = c.piano.numeroPassi;
        TPROVEPERASSE& r = Costruttore::run(*e, 1);
        const QString asse = QString::number(n) + QStringLiteral("° ASSE");
        r.TESTO1 = QStringLiteral("ESECUZIONE FRENO DI SERVIZIO ") + asse;
        r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO ") + asse + QStringLiteral(" ESEGUITA");
        r.DESCRIZIONE = QStringLiteral("SERVIZIO ") + asse;
        r.STAZIONAMENTO = false;
        const bool combinato = v.IMPIANTOFRENOMOTO == QLatin1String("CC") || (v.IMPIANTOFRENOMOTO == QLatin1String("IC") && n == 1);
        if (v.FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2"))
            r.TESTO3 = combinato ? QStringLiteral("FRENARE CON LA LEVA DX E LA LEVA SX") : QStringLiteral("FRENARE CON LA LEVA DX");
        else if (v.FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1"))
            r.TESTO3 = combinato ? QStringLiteral("FRENARE CON LA LEVA DX E IL PEDALE")
                                 : (entrata == 1 ? QStringLiteral("FRENARE CON LA LEVA DX") : QStringLiteral("FRENARE CON IL PEDALE"));
        else
            r.TESTO3 = QStringLiteral("FRENARE CON IL PEDALE");
        e->ASSERIFERIMENTO = n == 1 ? 1 : 2;
        e->NUMRUOTE = ruoteAsse(v, n);
        if (stazionamento && asseConStaz(v, n)) {
            TPROVEDAFARE* s = c.nuovo(1);
            if (!s)
                return;
            Costruttore::stazionamento(Costruttore::run(*s, 1),
                                       QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO ") + asse,
                                       QStringLiteral("PROVA FRENO DI STAZIONAMENTO ESEGUITA"),
                                       comandoStazionamento(v.AZIONAMENTOFRENOSTAZ, false));
            s->ASSERIFERIMENTO = e->ASSERIFERIMENTO;
            s->NUMRUOTE = e->NUMRUOTE;
        }
    }
    // The photo follows the second axle's service run: entry 3 when axle 1's parking run
    // sits in entry 2, else entry 2. Axle 1's parking run is there only with the parking
    // test: judged by FRENOSTAZ alone, a test without it would take the photo after the
    // third axle's run, or never on a two-axle vehicle.
    c.fotoModoAssi(stazionamento && asseConStaz(v, 1));
}

void modoGruppi(Costruttore& c, const TPROGRAMMA& p, int GRUPPOASSI1)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    bool stazPrimo = false;
    for (int g = 1; g <= 2; ++g) {
        TPROVEDAFARE* e = c.nuovo(1);
        if (!e)
            return;
        c.piano.gruppo.at(static_cast<std::size_t>(c.piano.numeroPassi)) = g;
        TPROVEPERASSE& r = Costruttore::run(*e, 1);
        const QString gruppo = QString::number(g) + QStringLiteral("° GRUPPO ASSI");
        r.TESTO1 = QStringLiteral("ESECUZIONE FRENO DI SERVIZIO ") + gruppo;
        r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO ") + gruppo + QStringLiteral(" ESEGUITA");
        r.TESTO3 = QStringLiteral("FRENARE CON IL PEDALE");
        r.DESCRIZIONE = QStringLiteral("SERVIZIO ") + gruppo;
        // The group that holds a parking axle makes its parking run, with the parking test
        // or without it (the final summaries and the layout-200 file then leave its results
        // out; the layout-100 file, which files every parking axle, carries them): group 1
        // holds axles 1 to GRUPPOASSI1, group 2 the others. Judged by the digits "1" (group
        // 1) and "2" or "3" (group 2) whatever the groups, the parking brake of a 2+2 truck
        // on axle 2 was given to group 2's run, which records axles 3 and 4 only, and one on
        // axle 4 alone got no parking run at all: either way the parking record stayed
        // empty and the test ended negative on a brake no run measured. This mends that
        // plainly wrong result.
        const int primo = g == 1 ? 1 : GRUPPOASSI1 + 1;
        const int ultimo = g == 1 ? GRUPPOASSI1 : v.NUMASSI;
        bool staz = false;
        for (int a = primo; a <= ultimo; ++a)
            staz = staz || asseConStaz(v, a);
        if (g == 1)
            stazPrimo = staz;
        if (staz) {
            TPROVEDAFARE* s = c.nuovo(1);
            if (!s)
                return;
            c.piano.gruppo.at(static_cast<std::size_t>(c.piano.numeroPassi)) = g;
            Costruttore::stazionamento(Costruttore::run(*s, 1),
                                       QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO ") + gruppo,
                                       QStringLiteral("PROVA FRENO DI STAZIONAMENTO ") + gruppo + QStringLiteral(" ESEGUITA"),
                                       comandoStazionamento(v.AZIONAMENTOFRENOSTAZ, false));
        }
    }
    // The photo follows group 2's service run (entry 3 after a parking run of group 1).
    c.fotoModoAssi(stazPrimo);
}

void modoLati(Costruttore& c, const TPROGRAMMA& p, bool stazionamento)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    TPROVEDAFARE* e = c.nuovo(2);
    const QString testo3 = comandoServizio(v.FRENOSERVIZIO, "FRENARE CON LA LEVA SX E LEVA DX", "FRENARE CON LEVA DX E PEDALE");
    for (int k = 1; k <= 2; ++k) {
        TPROVEPERASSE& r = Costruttore::run(*e, k);
        r.TESTO1 = k == 1 ? QStringLiteral("ESECUZIONE FRENO DI SERVIZIO LATO SX") : QStringLiteral("ESECUZIONE FRENO DI SERVIZIO LATO DX");
        r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO ESEGUITA");
        r.TESTO3 = testo3;
        r.DESCRIZIONE = QStringLiteral("SERVIZIO");
        r.ACQUISIZIONETARGA = k == 2;
    }
    if (!stazionamento)
        return;
    TPROVEDAFARE* s = c.nuovo(2);
    for (int k = 1; k <= 2; ++k)
        Costruttore::stazionamento(Costruttore::run(*s, k),
                                   k == 1 ? QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO LATO SX")
                                          : QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO LATO DX"),
                                   QStringLiteral("PROVA FRENO DI STAZIONAMENTO ESEGUITA"),
                                   comandoStazionamento(v.AZIONAMENTOFRENOSTAZ, false));
}

void modoRuote(Costruttore& c, const TPROGRAMMA& p, bool stazionamento)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    for (int n = 1; n <= v.NUMASSI && !c.pieno; ++n) {
        const bool singola = v.ASSERUOTASINGOLA == n;
        TPROVEDAFARE* e = c.nuovo(singola ? 1 : 2);
        if (!e)
            return;
        const int entrata = c.piano.numeroPassi;
        const QString testo3 = entrata == 1 ? comandoServizio(v.FRENOSERVIZIO, "FRENARE CON LA LEVA DX", "FRENARE CON LA LEVA DX")
                                            : comandoServizio(v.FRENOSERVIZIO, "FRENARE CON LA LEVA SX", "FRENARE CON IL PEDALE");
        e->NUMRUOTE = singola ? 1 : 2;
        if (singola) {
            TPROVEPERASSE& r = Costruttore::run(*e, 1);
            r.TESTO1 = QStringLiteral("ESECUZIONE FRENO DI SERVIZIO RUOTA SINGOLA");
            r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO RUOTA SINGOLA ESEGUITA");
            r.DESCRIZIONE = QStringLiteral("SERVIZIO RUOTA SINGOLA");
            r.TESTO3 = testo3;
            r.ACQUISIZIONETARGA = entrata != 1;
        } else {
            for (int k = 1; k <= 2; ++k) {
                TPROVEPERASSE& r = Costruttore::run(*e, k);
                if (entrata == 1)
                    r.TESTO1 = k == 1 ? QStringLiteral("ESECUZIONE FRENO DI SERVIZIO RUOTA ANTERIORE SX")
                                      : QStringLiteral("ESECUZIONE FRENO DI SERVIZIO RUOTA ANTERIORE DX");
                else if (entrata == 2)
                    r.TESTO1 = k == 1 ? QStringLiteral("ESECUZIONE FRENO DI SERVIZIO RUOTA POSTERIORE SX")
                                      : QStringLiteral("ESECUZIONE FRENO DI SERVIZIO RUOTA POSTERIORE DX");
                r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO ESEGUITA");
                r.DESCRIZIONE = QStringLiteral("SERVIZIO");
                r.TESTO3 = testo3;
                r.ACQUISIZIONETARGA = entrata == 2 && k == 2;
            }
        }
        if (stazionamento && asseConStaz(v, n)) {
            TPROVEDAFARE* s = c.nuovo(singola ? 1 : 2);
            if (!s)
                return;
            s->STAZIONAMENTO = true;
            s->NUMRUOTE = singola ? 1 : 2;
            for (int k = 1; k <= s->NUMPROVE; ++k)
                Costruttore::stazionamento(Costruttore::run(*s, k),
                                           singola ? QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO RUOTA SINGOLA")
                                           : k == 1 ? QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO LATO SX")
                                                    : QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO LATO DX"),
                                           QStringLiteral("PROVA FRENO DI STAZIONAMENTO ESEGUITA"),
                                           comandoStazionamento(v.AZIONAMENTOFRENOSTAZ, false));
        }
    }
}

void modoSemplice(Costruttore& c, const TPROGRAMMA& p, bool stazionamento)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    TPROVEDAFARE* e = c.nuovo(1);
    TPROVEPERASSE& r = Costruttore::run(*e, 1);
    r.TESTO1 = QStringLiteral("ESECUZIONE FRENO DI SERVIZIO");
    r.TESTO2 = QStringLiteral("PROVA FRENO DI SERVIZIO ESEGUITA");
    r.DESCRIZIONE = QStringLiteral("SERVIZIO");
    r.ACQUISIZIONETARGA = true;
    r.TESTO3 = comandoServizio(v.FRENOSERVIZIO, "FRENARE CON LA LEVA SX E LEVA DX", "FRENARE CON LEVA DX E PEDALE");
    if (!stazionamento)
        return;
    TPROVEDAFARE* s = c.nuovo(1);
    Costruttore::stazionamento(Costruttore::run(*s, 1), QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO"),
                               QStringLiteral("PROVA FRENO DI STAZIONAMENTO ESEGUITA"),
                               comandoStazionamento(v.AZIONAMENTOFRENOSTAZ, true));
}

} // namespace

bool TPIANOPIASTRE::avanza()
{
    ++PROVATOTINCORSO;
    ++PROVAPERASSE;
    if (PROVAINCORSO >= 1 && PROVAINCORSO <= MAXPROVEDAFARE && PROVAPERASSE > passo(PROVAINCORSO).NUMPROVE) {
        ++PROVAINCORSO;
        PROVAPERASSE = 1;
        // A parking entry tests the axle of the service entry before it.
        if (PROVAINCORSO > MAXPROVEDAFARE || !prova(PROVAINCORSO, 1).STAZIONAMENTO)
            ++NUMASSEINCORSO;
    }
    const bool finito = PROVATOTINCORSO > TOTPROVEDAFARE;
    // The cursor never points past the plan.
    PROVAINCORSO = std::min(PROVAINCORSO, MAXPROVEDAFARE);
    return finito;
}

std::pair<int, int> TPIANOPIASTRE::assiDelPasso(int n, int NUMASSI, int GRUPPOASSI1) const
{
    switch (gruppoAssi(n)) {
    case 1: return {1, GRUPPOASSI1};
    case 2: return {GRUPPOASSI1 + 1, NUMASSI};
    default: return {1, NUMASSI};
    }
}

bool leggiGruppiAssi(const QString& testo1, const QString& testo2, int& GRUPPOASSI1, int& GRUPPOASSI2,
                     QString* errore)
{
    int g1 = 0, g2 = 0;
    if (!leggiIntero(testo1, &g1, errore) || !leggiIntero(testo2, &g2, errore))
        return false;
    GRUPPOASSI1 = g1;
    GRUPPOASSI2 = g2;
    return true;
}

bool frenoStazValido(const QString& FRENOSTAZ, int NUMASSI)
{
    QString visti;
    for (const QChar c : FRENOSTAZ) {
        if (c < QLatin1Char('1') || c > QLatin1Char('9') || c.digitValue() > NUMASSI || visti.contains(c))
            return false;
        visti += c;
    }
    return true;
}

TESITOPIANOPIASTRE costruisciPianoPiastre(TPIANOPIASTRE& piano, TPROGRAMMA& programma, int GRUPPOASSI1, int GRUPPOASSI2)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    // A vehicle whose results the records, the summaries or the files cannot hold is refused
    // with the reason rather than tested: its axles past the last row, or a parking digit
    // that names no axle, would be judged and written from records no run fills.
    if (v.NUMASSI < 1 || v.NUMASSI > MAXASSIRIEPILOGO)
        return {false, QStringLiteral("Numero assi del veicolo non gestito")};
    if (!frenoStazValido(v.FRENOSTAZ, v.NUMASSI) || v.FRENOSTAZ.size() > MAXASSISTAZRIEPILOGO)
        return {false, QStringLiteral("Assi freno di stazionamento non validi")};
    // The summary of a vehicle other than a truck has rows for two axles and two parking axles.
    if (v.CATEGORIA != QLatin1String("AUTOCARRO") && (v.NUMASSI > 2 || v.FRENOSTAZ.size() > 2))
        return {false, QStringLiteral("Numero assi del veicolo non gestito")};
    // Every axle and every parking axle keeps a result record of its own (axle by axle, the
    // parking record after the service one), and the results hold ten records: the summary,
    // the files and the report read an axle past them from no record, and dropped it
    // without a word (seven axles with the parking brake on four need eleven). The printed
    // report of a vehicle of more than two axles has rows for six axles. Holding more would
    // need larger records and a larger report, which every test form and report share: a
    // vehicle past either is refused here, as the plan's other refusals, before anything
    // runs. This mends that lost data.
    if (v.NUMASSI + v.FRENOSTAZ.size() > MAXRECORDRISULTATI || v.NUMASSI > MAXASSIREFERTO)
        return {false, QStringLiteral("Numero assi del veicolo non gestito")};
    // Axle groups that do not make up the vehicle's axles: the truck analysis of each group
    // would take no axle, or axles the vehicle does not have. The groups are any whole
    // numbers typed at the entry: their sum overflowed an int for a second group near its
    // largest value (1 and 2147483647), undefined behaviour on input handled unsafely; the
    // second group is compared with the axles the first leaves, a difference of two small
    // numbers once the first lies between 1 and the vehicle's axles.
    if (programma.GRUPPOASSI && !programma.MONOASSE
        && (GRUPPOASSI1 < 1 || GRUPPOASSI1 >= v.NUMASSI || GRUPPOASSI2 != v.NUMASSI - GRUPPOASSI1))
        return {false, QStringLiteral("Gruppi assi non validi")};

    // A vehicle without a parking-brake axle has no parking test. The entry form leaves
    // FRENOSTAZ empty when no parking axle is ticked (its parking control then reads
    // "NON PRESENTE"), but its confirmation asks for the parking test of every vehicle; the
    // plain and side-by-side plans, which ask for no axle, then made a parking run that
    // records no parking brake, and its 0 % failed the final summary while the files leave
    // the parking results empty, as for a brake that is not there, and the printed report
    // passed the parking brake. This mends that plainly wrong result: the test's parking
    // flag follows the vehicle, so the plan, the summaries, the files and the report all
    // read a vehicle without a parking brake.
    const bool stazionamento = programma.STAZIONAMENTO && !v.FRENOSTAZ.isEmpty();

    auto nuovo = std::make_unique<TPIANOPIASTRE>();
    Costruttore c(*nuovo);
    if (programma.MONOASSE)
        modoAssi(c, programma, stazionamento);
    else if (programma.GRUPPOASSI)
        modoGruppi(c, programma, GRUPPOASSI1);
    else if (programma.RUOTAPERUOTA)
        modoRuote(c, programma, stazionamento);
    else if (programma.LATOPERLATO)
        modoLati(c, programma, stazionamento);
    else
        modoSemplice(c, programma, stazionamento);
    if (c.pieno || nuovo->TOTPROVEDAFARE > MAXPROVEDAFARE)
        return {false, QStringLiteral("Prova non eseguibile: troppe prove per il veicolo")};
    piano = *nuovo;
    programma.STAZIONAMENTO = stazionamento;
    // Set in every mode: the result files read it, and a count left by an earlier test of
    // another mode would point them at the wrong run.
    programma.TOTPROVEDAFARE = piano.TOTPROVEDAFARE;
    return {};
}
