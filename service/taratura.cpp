/*
 * Turns raw readings, typed texts and bench settings into the numbers, names, colours and
 * rectangles that the calibration and live views show. The functions reach no board, table or
 * widget themselves: values come in as arguments and results go back by value, except for the
 * point list, which is changed in place. Running means, zeros and the last plate weights are the
 * state kept between calls. Conversions to whole numbers share one rounding helper, so halves and
 * out-of-range values behave alike throughout.
 */
#include "service/taratura.h"

#include "service/operazionitaratura.h"

#include "common/helpers.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Nearest integer, halves to the even neighbour; saturates outside the int range.
int arrotonda(double v)
{
    // NaN fails both limit comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(v))
        return 0;
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// ---- calibration points ----

EsitoPunto inserisciPunto(TPUNTITARATURA& punti, double P, double V, const std::function<bool()>& conferma)
{
    constexpr int n = TPUNTITARATURA::kSlot;
    // Points are held from slot 1 upwards in ascending P, and a P of 0 marks a free slot. The
    // search stops at the first slot that is free or not smaller than P: with 100, 200, 300 held,
    // 250 stops at slot 3.
    int k = 1;
    while (k <= n && P > punti.P[k] && punti.P[k] > 0)
        ++k;
    if (k <= n && punti.P[k] > 0 && P == punti.P[k]) {
        // An unset callback counts as a refusal, so a P already held is not overwritten without an
        // explicit yes.
        if (!conferma || !conferma())
            return EsitoPunto::Invariato;
        punti.V[k] = V;
        return EsitoPunto::Sostituito;
    }
    // All ten slots hold smaller loads: the new point takes the place of the last one.
    if (k > n) {
        punti.P[n] = P;
        punti.V[n] = V;
        return EsitoPunto::Sostituito;
    }
    // Copying from the top down moves each pair before its slot is overwritten. In the example 300
    // goes to slot 4 and 250 into slot 3; when all ten slots are taken, the former slot 10 drops
    // out.
    for (int i = n; i > k; --i) {
        punti.P[i] = punti.P[i - 1];
        punti.V[i] = punti.V[i - 1];
    }
    punti.P[k] = P;
    punti.V[k] = V;
    return EsitoPunto::Inserito;
}

QString elencoPunti(const TPUNTITARATURA& punti)
{
    // Since points fill from slot 1, an empty first slot means there is nothing to list.
    if (punti.P[1] <= 0)
        return {};
    QStringList out;
    for (int i = 1; i <= TPUNTITARATURA::kSlot; ++i)
        if (punti.P[i] > 0)
            out << QString::number(punti.P[i]);
    return out.join(QStringLiteral(" | "));
}

double riferimentoRulli(double valore, const QString& modello, bool newton)
{
    // For these two exact model codes a load typed in newtons is brought to kilograms; with other
    // codes the number passes unchanged, whatever the unit.
    if (newton && (modello == QLatin1String("K2369") || modello == QLatin1String("K2358")))
        return valore / kGravita;
    return valore;
}

std::optional<int> valoreVassoio(const QString& kg, const QString& moltiplicatore)
{
    if (kg.trimmed().isEmpty() || moltiplicatore.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const int chili = kg.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The kilograms must be a whole number but the multiplier may have decimals: 20 at 10.2 gives
    // 204. A non-finite multiplier is refused here because arrotonda would turn it into 0 or an
    // int limit.
    const double m = ConvertiInFloat(moltiplicatore);
    if (!std::isfinite(m))
        return std::nullopt;
    return arrotonda(chili * m);
}

std::optional<TVASSOIO> vassoioModello(const QString& modello)
{
    if (modello.contains(QLatin1String("K2369")) || modello.contains(QLatin1String("K2358")))
        return TVASSOIO{QStringLiteral("Vassoio (Kg)"), QStringLiteral("10,2")};
    if (modello.contains(QLatin1String("K3369")))
        return TVASSOIO{QStringLiteral("Dinamometro (Kg)"), QStringLiteral("1,1876")};
    return std::nullopt;
}

// ---- live readings ----

std::optional<double> TMEDIA::aggiungi(double valore)
{
    m_somma += valore;
    // Means are taken over separate blocks, not a sliding window: with 15 readings, 14 calls
    // return nothing, the 15th returns the mean, and the next block starts from scratch.
    if (++m_conteggio < m_letture)
        return std::nullopt;
    const double media = m_somma / m_conteggio;
    riavvia();
    return media;
}

int chiliRulliMostrati(double media)
{
    // Anything under 6 kg is shown as an empty bench: 5.9 gives 0, 6.4 gives 6.
    return media < 6 ? 0 : arrotonda(media);
}

int newtonPiattaformaMostrati(double media)
{
    return arrotondamento(arrotonda(media));
}

int chiliDaNewton(double newton)
{
    return arrotonda(newton / kGravita);
}

// The reading is signed around mid-range, so half of numeroBit is added before scaling to 5000 mV.
// With numeroBit 1024, a reading of 0 gives 2500 mV and -512 gives 0. An unset resolution gives 0
// instead of dividing by zero.
double millivoltCella(int valore, int numeroBit)
{
    if (numeroBit <= 0)
        return 0;
    return (numeroBit / 2.0 + valore) * 5.0 / numeroBit * 1000.0;
}

// The same scaling for a sum of four cells, whose span is four times as wide: with numeroBit 1024,
// 0 still gives 2500 mV and it takes 2048 to reach 5000.
double millivoltTotale(int valore, int numeroBit)
{
    if (numeroBit <= 0)
        return 0;
    return (numeroBit * 4 / 2.0 + valore) * 5.0 / numeroBit / 4.0 * 1000.0;
}

bool cellaFuoriScala(double millivolt)
{
    // The limits themselves, 500 and 3500 mV, count as in range.
    return millivolt < 500 || millivolt > 3500;
}

// ---- zeroing ----

int TZEROMEDIO::zero(int vecchioZero) const
{
    // Mends a plainly wrong result (a wrong zero): the sum of the good readings divided by every reading taken
    // (failed ones included) is a fraction of the cell's real zero (half of it when half the
    // readings fail), and a channel whose readings all fail would get the zero 0. Every
    // later kilogram of the detail view would be off by the difference; the good readings'
    // mean is the zero, and a channel with none keeps the zero it had.
    if (m_buone == 0)
        return vecchioZero;
    // The cast keeps the fraction for the rounding: a sum of 7 over 2 good readings gives 3.5 and
    // so 4, where integer division would give 3.
    return arrotonda(static_cast<double>(m_somma) / m_buone);
}

// ---- drift plate ----

double derivaMillimetri(int differenzaMv, double rapportoSX, double rapportoDX)
{
    // The sign of the difference picks the side's ratio: +100 mV at a left ratio of 0.05 gives 5
    // mm, while -100 mV uses the right one.
    return differenzaMv * (differenzaMv > 0 ? rapportoSX : rapportoDX);
}

EsitoRapporto rapportoDeriva(const QString& millimetri, int differenzaMv)
{
    if (millimetri.trimmed().isEmpty())
        return {std::nullopt, QStringLiteral("Inserire i millimetri di taratura")};
    bool ok = false;
    const int mm = millimetri.trimmed().toInt(&ok);
    if (!ok)
        return {std::nullopt, QStringLiteral("Inserire i millimetri di taratura")};
    if (differenzaMv == 0)
        return {std::nullopt, QStringLiteral("Differenza di tensione nulla: eseguire la lettura prima di impostare il rapporto")};
    // The inverse of derivaMillimetri: 5 mm over 250 mV gives 0.02, and 250 mV then reads 5 mm
    // again. Without the cast the integer division would give 0.
    return {static_cast<double>(mm) / differenzaMv, {}};
}

std::optional<double> rapportoDaTesto(const QString& testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Accepts a comma or a dot as decimal sign whatever the system's language: "0,0213" and
    // "0.0213" read the same. A text with both, such as "1.234,5", ends up with two dots and is
    // refused.
    const double v = QLocale::c().toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- the calibration form ----

ModoTaratura modoTaratura(int tipoPfr, int tipoScheda)
{
    // Rollers win over the board type, which matters only for the other benches.
    if (tipoPfr == 1)
        return ModoTaratura::Rulli;
    return tipoScheda == 0 ? ModoTaratura::SchedePiastre : ModoTaratura::Piattaforma;
}

QString posizioneFreno(const QString& modello)
{
    // Takes the fourth and fifth characters of the code: "K2369" gives "69" and so RULLO. K3369
    // also ends in "69" and needs its own exclusion to give CELLA.
    const QString c45 = modello.mid(3, 2);
    if ((c45 == QLatin1String("53") || c45 == QLatin1String("69")) && !modello.contains(QLatin1String("K3369")))
        return QStringLiteral("RULLO");
    return QStringLiteral("CELLA");
}

std::optional<bool> percorsoSchedaCentrale(int tipoScheda, int tipoPfr, const QString& tipoImpianto)
{
    const bool autocarro = tipoImpianto == QLatin1String("AUTOCARRO");
    if (tipoScheda == 1 || (tipoScheda == 0 && autocarro && tipoPfr == 1))
        return true;
    if (tipoScheda == 0)
        return false;
    // A board type other than 0 or 1 leaves the question undecided, which callers must tell apart
    // from false.
    return std::nullopt;
}

QString insiemeParametri(int tipoPfr, const QString& tipoImpianto)
{
    if (tipoPfr != 1)
        return QStringLiteral("PIASTRE");
    return tipoImpianto == QLatin1String("AUTOCARRO") ? QStringLiteral("RULLIAUTOCARRO") : QStringLiteral("RULLI");
}

int canaleRulli(int voce, bool quattroVoci, int canalePesoTOT)
{
    // `voce` counts from 0. Four entries map straight to channels 1 to 4; the shorter list has one
    // total weight first, then entries 1 and 2 skip to channels 3 and 4, so the brakes keep their
    // channels in both lists.
    if (quattroVoci)
        return voce + 1;
    return voce == 0 ? canalePesoTOT : voce + 2;
}

QString nomePiattaforma(int p, bool multiFila)
{
    if (multiFila) {
        if (p < 1 || p > 10)
            return {};
        // Two plates to a row, odd ones on the left: plates 5 and 6 are the left and right of row
        // 3.
        return QStringLiteral("PIATTAFORMA FILA %1 %2").arg((p + 1) / 2).arg(p % 2 ? "SINISTRA" : "DESTRA");
    }
    static const char* nomi[] = {"PIATTAFORMA ANTERIORE SINISTRA", "PIATTAFORMA ANTERIORE DESTRA",
                                 "PIATTAFORMA POSTERIORE SINISTRA", "PIATTAFORMA POSTERIORE DESTRA",
                                 "PIATTAFORMA ANTERIORE CENTRALE", "PIATTAFORMA POSTERIORE CENTRALE"};
    return p >= 1 && p <= 6 ? QString::fromLatin1(nomi[p - 1]) : QString();
}

QString nomeZoom(int piastra, bool peso)
{
    static const char* posti[] = {"ANTERIORE SINISTRO", "ANTERIORE DESTRO", "POSTERIORE SINISTRO",
                                  "POSTERIORE DESTRO", "ANTERIORE CENTRALE", "POSTERIORE CENTRALE"};
    if (piastra < 1 || piastra > 6)
        return {};
    return QStringLiteral("%1 %2").arg(peso ? "PESO" : "FRENO", posti[piastra - 1]);
}

// ---- platform drawing ----

TDISEGNOPIATTAFORMA disegnoPiattaforma(int numPiastre, int larghezzaBase, int altezza, int striscia)
{
    TDISEGNOPIATTAFORMA d;
    const int terzo = std::max(0, larghezzaBase) / 3;
    const int colonne = numPiastre >= 6 ? 3 : numPiastre >= 4 ? 2 : 1;
    // Three columns leave one pixel on each side of the centre: a base of 600 gives thirds of 200,
    // a width of 602 and columns at 0, 201 and 402. Two columns leave a gap of 30 instead.
    d.larghezza = colonne == 1 ? terzo + 2 : colonne == 2 ? 2 * terzo + 30 : 3 * terzo + 2;
    // The strip lies between the two rows: a height of 420 with a strip of 20 gives rows of 200,
    // the rear one starting at 220. Negative sizes count as 0.
    const int riga = std::max(0, altezza - std::max(0, striscia)) / 2;
    const int xSinistra = 0;
    const int xDestra = d.larghezza - terzo;
    const int xCentro = terzo + 1;
    for (int p = 1; p <= 6; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const bool centro = p >= 5, destra = p == 2 || p == 4, anteriore = p == 1 || p == 2 || p == 5;
        // The centre plates appear with exactly six plates, the four side ones from four plates
        // up.
        d.visibile[i] = centro ? numPiastre == 6 : numPiastre > 3;
        d.piastra[i] = {centro ? xCentro : destra ? xDestra : xSinistra, anteriore ? 0 : riga + std::max(0, striscia),
                        terzo, riga};
        const int meta = riga / 2;
        const std::size_t peso = 2 * i - 1, freno = 2 * i;
        // Shapes and labels are placed relative to their plate, not to the drawing. The brake half
        // takes the odd pixel: a row of 101 splits into 50 and 51.
        d.forma[peso] = {0, 0, terzo, meta};
        d.forma[freno] = {0, meta, terzo, riga - meta};
        for (std::size_t c : {peso, freno}) {
            const TRETTANGOLO& f = d.forma[c];
            d.etichetta[c] = {f.x + 2, f.y + 2, std::max(0, f.larghezza - 4), std::max(0, f.altezza - 4)};
        }
    }
    return d;
}

TCOLORE coloreCanale(int canale, int piastra, const QString& modo)
{
    // canalePiattaforma returns 0 for a plate out of range, so without the first test a channel 0
    // would light up as the selected one.
    if (canale >= 1 && canale == canalePiattaforma(piastra, modo))
        return {"green", "white"};
    return {"yellow", "black"};
}

// ---- proportional resize of the service forms ----

std::optional<TRIDIMENSIONA> ridimensionamento(QSize vecchia, QSize nuova)
{
    if (vecchia == nuova || vecchia.width() <= 0 || vecchia.height() <= 0)
        return std::nullopt;
    TRIDIMENSIONA d;
    d.h = (nuova.height() - vecchia.height()) * 100.0 / vecchia.height();
    d.w = (nuova.width() - vecchia.width()) * 100.0 / vecchia.width();
    // A change of width alone or height alone is not treated as a resize.
    if (d.h == 0 || d.w == 0)
        return std::nullopt;
    // The font follows the side that grew less, so it does not outgrow the tighter one: from
    // 800x600 to 1200x750 the height gains 25 % and the width 50 %, and the factor is 1.25.
    d.fattoreFont = d.h < d.w ? static_cast<double>(nuova.height()) / vecchia.height()
                              : static_cast<double>(nuova.width()) / vecchia.width();
    return d;
}

int altezzaFontVista(bool pulsante, QSize vecchia, QSize nuova)
{
    // The old size decides the orientation, the new one the font: a label of 200x50 gets 30 pixels
    // and a button 20, while an upright 40x100 control gets 12 either way.
    if (vecchia.height() < vecchia.width())
        return arrotonda(nuova.height() * (pulsante ? 0.4 : 0.6));
    return arrotonda(nuova.width() * 0.3);
}

int altezzaFontEtichetta(QSize controllo, const std::function<QSize(int)>& misura)
{
    const int h = controllo.height();
    // Tries 100 % of the height down to 5 %, so the first size that leaves 10 pixels each way is
    // the largest of the steps: a height of 40 tries 40, 38, 36 and so on.
    for (int passo = 0; passo < 20; ++passo) {
        const int pixel = arrotonda(h * (100 - 5 * passo) / 100.0);
        if (pixel < 1)
            break;
        const QSize t = misura(pixel);
        if (t.width() + 10 <= controllo.width() && t.height() + 10 <= controllo.height())
            return pixel;
    }
    // When no step fits, the text still gets a valid font height of at least one pixel.
    return std::max(1, arrotonda(h * 0.05));
}

// ---- live plate view ----

TVALORIVISTA valoriCanaliPiastre(const std::array<double, 13>& dati, bool debug, int numPiastre)
{
    TVALORIVISTA v;
    for (int c = 1; c <= 12; ++c) {
        double x = dati[static_cast<std::size_t>(c)];
        // Also clears negative readings; in debug they stay visible unless the six-plate threshold
        // below removes them.
        if (!debug && x < 25)
            x = 0;
        // Six plates: a channel below 150 N is empty, before any rounding lifts it.
        if (numPiastre > 4 && x < 150)
            x = 0;
        v.canale[static_cast<std::size_t>(c)] = arrotondamento(arrotonda(x));
    }
    // The sums use the rounded channels, so the newton totals agree with the values shown beside
    // them. Odd channels are the weights; 9 and 11 join in with more than four plates.
    const auto c = [&](int i) { return static_cast<double>(v.canale[static_cast<std::size_t>(i)]); };
    double ant = c(1) + c(3);
    double pos = c(5) + c(7);
    if (numPiastre > 4) {
        ant += c(9);
        pos += c(11);
    }
    v.anteriorN = arrotonda(ant);
    v.anteriorKg = chiliDaNewton(ant);
    v.posteriorN = arrotonda(pos);
    v.posteriorKg = chiliDaNewton(pos);
    // The total is converted from its own newtons, so it may differ by one from the sum of the
    // axles: two axles of 1.4 kg show 1 and 1 but a total of 3.
    v.totaleN = arrotonda(ant + pos);
    v.totaleKg = chiliDaNewton(ant + pos);
    return v;
}

TVALORIVISTA totaliSchedePiastre(const std::array<int, 5>& pesi, bool autocarro)
{
    TVALORIVISTA v;
    const int m = autocarro ? 10 : 1;
    // Adding as doubles avoids int overflow; arrotonda then saturates the result.
    const double ant = static_cast<double>(pesi[1]) + pesi[2];
    const double pos = static_cast<double>(pesi[3]) + pesi[4];
    v.anteriorN = arrotonda(ant);
    v.posteriorN = arrotonda(pos);
    v.totaleN = arrotonda(ant + pos);
    // The truck factor is applied after rounding, so truck kilograms are multiples of ten; the
    // newtons are left unscaled.
    v.anteriorKg = chiliDaNewton(ant) * m;
    v.posteriorKg = chiliDaNewton(pos) * m;
    v.totaleKg = chiliDaNewton(ant + pos) * m;
    return v;
}

CellInfo_PstrFreniKvr campioneDaLettura(const LetturaCelle& lettura)
{
    CellInfo_PstrFreniKvr c;
    for (std::size_t k = 0; k < 4; ++k) {
        c.p[k] = lettura.cella[k].peso;
        c.a[k] = lettura.cella[k].freno;
    }
    c.pdl1 = static_cast<int16_t>(lettura.pdl1);
    c.pdl2 = static_cast<int16_t>(lettura.pdl2);
    return c;
}

TVALORIVISTA valoriCampione(const CellInfo_PstrFreniKvr& campione)
{
    TVALORIVISTA v;
    for (std::size_t k = 0; k < 4; ++k) {
        // Cells count from 0 and channels from 1, weight before brake: cell 2 fills channels 5 and
        // 6.
        v.canale[2 * k + 1] = campione.p[k];
        v.canale[2 * k + 2] = campione.a[k];
    }
    v.ped1 = campione.pdl1;
    v.ped2 = campione.pdl2;
    const double ant = static_cast<double>(campione.p[0]) + campione.p[1];
    const double pos = static_cast<double>(campione.p[2]) + campione.p[3];
    v.anteriorN = arrotonda(ant);
    v.posteriorN = arrotonda(pos);
    v.totaleN = arrotonda(ant + pos);
    v.anteriorKg = chiliDaNewton(ant);
    v.posteriorKg = chiliDaNewton(pos);
    v.totaleKg = chiliDaNewton(ant + pos);
    return v;
}

AzioneNotifica azioneNotifica(int codice, int tipoScheda)
{
    // Readings are shown with board type 0 alone, whereas a zeroing error stops the view with any
    // board.
    if (codice == PSTRMSG_LETTURA)
        return tipoScheda == 0 ? AzioneNotifica::Mostra : AzioneNotifica::Nessuna;
    if (codice == PSTRMSG_ERRORE_AZZERAMENTO)
        return AzioneNotifica::Ferma;
    return AzioneNotifica::Nessuna;
}

TPIASTRAMOSTRATA TVISTASCHEDEPIASTRE::aggiorna(int i, bool ok, int peso, int freno)
{
    // Returns before m_pesi is touched, so a failed reading shows -10000 but the plate's last good
    // weight stays stored.
    if (!ok)
        return {QStringLiteral("-10000"), QStringLiteral("-10000")};
    if (i >= 1 && i <= 4)
        m_pesi[static_cast<std::size_t>(i)] = peso;
    return {QString::number(peso), QString::number(freno)};
}

QString testoQuattroCifre(int valore)
{
    // Widened first because the absolute value of the lowest int does not fit an int. The sign is
    // added after the padding: -42 gives "-0042", and longer numbers are not cut.
    const QString cifre = QString::number(std::abs(static_cast<long long>(valore))).rightJustified(4, QLatin1Char('0'));
    return valore < 0 ? QStringLiteral("-") + cifre : cifre;
}

QString testoDecimaliLocali(double valore, int decimali)
{
    // A pattern like "#0.000" groups no thousands: the system's grouping would show 1234.5
    // as "1.234,500", a text the ratio boxes can no longer read back.
    QLocale l = QLocale::system();
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    return l.toString(valore, 'f', decimali);
}

QString testoMillimetri(double mm)
{
    return testoDecimaliLocali(mm, 1);
}

QString testoRapporto(double rapporto)
{
    // Four decimals are all that survives when the shown text is read back by rapportoDaTesto.
    return testoDecimaliLocali(rapporto, 4);
}
