/*
 * Builds the brake charts from blocks of recorded samples and paints them. nuovoGrafico creates a
 * chart with its axes and six series, CREA_GRAFICO fills it from the channels of the recording,
 * and disegnaGrafico paints the result without changing it. They must run in that order, because
 * CREA_GRAFICO addresses the series by fixed index. Curves are traced from sample 1 up to the
 * channel's count, which is clamped to the block before use. Axis ranges follow the recorded
 * peaks, so each chart is scaled to its own test.
 */
#include "reports/grafico.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace {

const QColor kArancio(0xFF, 0x80, 0x00);
const QColor kAzzurro(0x00, 0x80, 0xFF);
const QColor kBluD(0x00, 0x6F, 0xDD);
const QColor kVerdeD(0x00, 0xFF, 0x80);

TSERIEGRAFICO serie(const QString& legenda, const QColor& colore, bool attiva = true) {
    TSERIEGRAFICO s;
    s.legenda = legenda;
    s.colore = colore;
    s.attiva = attiva;
    return s;
}

// Samples are numbered from 1, so the last usable index is PUNTIGRAFICO - 1. A larger count is cut
// to it and a negative one becomes 0, which keeps loops over 1..n inside the block.
int conteggio(const tindicidatigrafico& indici, int canale) {
    return std::clamp(indici[static_cast<std::size_t>(canale)], 0, PUNTIGRAFICO - 1);
}

// Does not check its indexes; callers clamp the sample number first, through conteggio or on their
// own.
const TgrafPoint& punto(const tdatigrafico& dati, int canale, int i) {
    return dati[static_cast<std::size_t>(canale)][static_cast<std::size_t>(i)];
}

void aggiungi(TSERIEGRAFICO& s, double x, double y) { s.punti.append(QPointF(x, y)); }

// Appends to what the series already holds. The type 2 chart relies on this to place a point
// before and after the trace, so clearing is left to the caller.
void traccia(TSERIEGRAFICO& s, const tdatigrafico& dati, const tindicidatigrafico& indici, int canale) {
    const int n = conteggio(indici, canale);
    s.punti.reserve(s.punti.size() + n);
    for (int i = 1; i <= n; ++i)
        aggiungi(s, punto(dati, canale, i).x, punto(dati, canale, i).y);
}

// Scans samples 0 to ultimo for the largest y or x. Each value is compared with the truncated
// maximum so far: 120.7 is stored as 120, so a later 120.3 still counts as larger and moves
// indice. When the channel is out of range or no value is above 0, massimo is 0 and indice is not
// written.
int massimoCanale(int canale, const tdatigrafico& dati, int& massimo, int& indice, int ultimo, bool suY) {
    massimo = 0;
    if (canale < 0 || canale >= CANALIGRAFICO)
        return massimo;
    // The last sample is included; a negative ultimo still examines sample 0.
    const int fine = std::clamp(ultimo, 0, PUNTIGRAFICO - 1);
    for (int i = 0; i <= fine; ++i) {
        const double v = suY ? punto(dati, canale, i).y : punto(dati, canale, i).x;
        if (v > massimo) {
            // The cap comes before the cast because converting a double beyond the range of int is
            // undefined.
            massimo = static_cast<int>(std::trunc(std::min(v, 2.0e9)));
            indice = i;
        }
    }
    return massimo;
}

// The time maximum over channel c: the rounded x (halves to even) whenever x exceeds it.
void tracciaTempo(TSERIEGRAFICO& s, const tdatigrafico& dati, const tindicidatigrafico& indici, int canale,
                  double& tempoMax) {
    const int n = conteggio(indici, canale);
    for (int i = 1; i <= n; ++i) {
        const TgrafPoint& q = punto(dati, canale, i);
        aggiungi(s, q.x, q.y);
        // Rounding can put the maximum up to 0.5 below the real time: 6.5 gives 6. CREA_GRAFICO
        // ends the axis 2 further on, so the last sample still falls inside the plot.
        if (q.x > tempoMax)
            tempoMax = std::nearbyint(std::min(q.x, 1.0e9));
    }
}

// Every line series is drawn smoothed: a cubic through each of its points in turn, each
// stretch leaving a point along the direction from the point before it to the point after
// it (the end points count as their own neighbours), so the curve still passes through
// every recorded sample.
QPainterPath percorsoLiscio(const QVector<QPointF>& q) {
    // front() needs at least one point; disegnaGrafico skips empty series before it calls this. A
    // single point gives a path without any stretch.
    QPainterPath path(q.front());
    const qsizetype n = q.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF& prima = q.at(std::max<qsizetype>(i - 1, 0));
        const QPointF& da = q.at(i);
        const QPointF& a = q.at(i + 1);
        const QPointF& dopo = q.at(std::min<qsizetype>(i + 2, n - 1));
        // The two control points lie a sixth of the neighbours' distance away from the ends, as in
        // a Catmull-Rom spline. For the points (0,0), (6,0), (12,6), the second stretch has its
        // controls at (8,1) and (11,5).
        path.cubicTo(da + (a - prima) / 6.0, a - (dopo - da) / 6.0, a);
    }
    return path;
}

QString tr(const TCONTESTOGRAFICO& c, const QString& testo) { return c.traduci ? c.traduci(testo) : testo; }

} // namespace

// Gives the chart its starting look. Captions and ranges set here are provisional where
// CREA_GRAFICO writes its own, but colours, line widths and the choice of axis stay.
TGRAFICO nuovoGrafico(TipoGrafico tipo, const QString& nome, const QString& titolo) {
    TGRAFICO g;
    g.tipo = tipo;
    g.nome = nome;
    g.titolo = titolo;
    // The values are minimum, maximum, step, title and visibility. The cases below share this left
    // axis; Dissimmetria replaces only its title.
    g.sinistro = {0, 5000, 500, QStringLiteral("Freno [daN]"), true};
    // Each case creates six series, inactive ones included, so that the fixed indexes used by
    // CREA_GRAFICO exist whatever the chart type.
    switch (tipo) {
    case TipoGrafico::FrenoTempo:
        g.basso = {0, 20, 2, QStringLiteral("Tempo[s]"), true};
        g.destro = {0, 100, 10, QStringLiteral("Forza Pedale [N]"), true};
        g.serie = {serie(QStringLiteral("Freno SX"), Qt::red), serie(QStringLiteral("Freno DX"), Qt::black),
                   serie(QStringLiteral("Forza Pedale"), kArancio), serie(QStringLiteral("Forza Pedale"), kAzzurro),
                   serie({}, Qt::red), serie({}, Qt::black)};
        // The pedal curves use the right axis, 0 to 100. On the left one, which reaches into the
        // thousands, they would lie flat along the bottom.
        g.serie[2].asseDestro = g.serie[3].asseDestro = true;
        g.serie[4].inLegenda = g.serie[5].inLegenda = false;
        g.serie[4].spessore = 3;
        break;
    case TipoGrafico::FrenoStaz:
        g.basso = {0, 20, 2, QStringLiteral("Tempo[s]"), true};
        g.destro = {0, 100, 10, {}, false};
        g.serie = {serie(QStringLiteral("Freno SX"), Qt::red), serie(QStringLiteral("Freno DX"), Qt::black),
                   serie({}, Qt::black, false), serie({}, Qt::black, false), serie({}, Qt::black, false),
                   serie({}, Qt::black, false)};
        break;
    case TipoGrafico::Dissimmetria:
        g.basso = {0, 5000, 500, QStringLiteral("Freno DX [daN]"), true};
        g.sinistro.titolo = QStringLiteral("Freno SX [daN]");
        g.destro = {0, 100, 10, {}, false};
        g.serie = {serie(QStringLiteral("D"), kBluD), serie(QStringLiteral("D 0"), kVerdeD),
                   serie(QStringLiteral("D + 30"), Qt::red), serie(QStringLiteral("D - 30"), Qt::red),
                   serie({}, Qt::black), serie({}, Qt::black, false)};
        g.serie[4].inLegenda = false;
        // This series receives a single point, which would leave no visible line, so it is drawn
        // as a dot.
        g.serie[4].soloPunti = true;
        g.serie[5].inLegenda = false;
        break;
    case TipoGrafico::FrenoPedale:
        g.basso = {0, 100, 5, QStringLiteral("Forza Pedale [N]"), true};
        g.destro = {0, 100, 10, {}, false};
        g.serie = {serie(QStringLiteral("Freno SX"), Qt::red), serie(QStringLiteral("Freno DX"), Qt::black),
                   serie({}, Qt::black, false), serie({}, Qt::black, false), serie({}, Qt::black, false),
                   serie({}, Qt::black, false)};
        break;
    }
    // The two main curves are thickened for every type. Series 4 of FrenoTempo keeps its own width
    // because the loop stops before it.
    for (std::size_t i = 0; i < 2; ++i)
        g.serie[i].spessore = 2;
    return g;
}

// The maximum comes back both as the result and in massimo. Initialise indice before the call,
// since it may stay unwritten.
int MASSIMO_Y_CANALE(int canale, const tdatigrafico& dati, int& massimo, int& indice, int ultimo) {
    return massimoCanale(canale, dati, massimo, indice, ultimo, true);
}

int MASSIMO_X_CANALE(int canale, const tdatigrafico& dati, int& massimo, int& indice, int ultimo) {
    return massimoCanale(canale, dati, massimo, indice, ultimo, false);
}

// tipoGrafico selects the layout: 1 plots forces over time, 2 left force against right, 3 force
// over pedal effort; any other value leaves the chart as it was. provaincorso counts from 1. SX
// matters only for type 1 with c.veicolo4wd set.
void CREA_GRAFICO(TGRAFICO& grafico, const tdatigrafico& datigrafico, const tindicidatigrafico& indicidatigrafico,
                  int tipoGrafico, int /*nasse*/, bool /*stampafile*/, bool stazionamento, int provaincorso, bool SX,
                  const TCONTESTOGRAFICO& c) {
    auto& s = grafico.serie;
    const int ultimo = c.ultimoPuntoScansione;
    int indice = 0;
    if (tipoGrafico == 1) {
        double tempoMax = 0;
        for (auto& x : s)
            x.punti.clear();
        if (c.veicolo4wd) {
            // Here one side is plotted at a time: the left uses channels 0 and 2, the right 1 and
            // 3. Series carry the same numbers as their channels, and those of the other side are
            // switched off.
            const int cForza = SX ? 0 : 1;
            const int cPedale = SX ? 2 : 3;
            int maxForza = 0, maxPedale = 0;
            MASSIMO_Y_CANALE(cForza, datigrafico, maxForza, indice, ultimo);
            MASSIMO_Y_CANALE(cPedale, datigrafico, maxPedale, indice, ultimo);
            s[0].attiva = SX;
            s[1].attiva = !SX;
            s[2].attiva = SX && !stazionamento;
            s[3].attiva = !SX && !stazionamento;
            TSERIEGRAFICO& forza = s[static_cast<std::size_t>(cForza)];
            TSERIEGRAFICO& pedale = s[static_cast<std::size_t>(cPedale)];
            const int n = conteggio(indicidatigrafico, cForza);
            // The pedal points run with the brake points but stop at the pedal channel's
            // own count: past it the block holds no recorded sample (zeros, or what an
            // earlier step left), and plotting those would draw the pedal curve back to
            // the origin, a force the operator never applied.
            const int nPed = conteggio(indicidatigrafico, cPedale);
            for (int i = 1; i <= n; ++i) {
                const TgrafPoint& q = punto(datigrafico, cForza, i);
                aggiungi(forza, q.x, q.y);
                if (!stazionamento && i <= nPed)
                    aggiungi(pedale, punto(datigrafico, cPedale, i).x, punto(datigrafico, cPedale, i).y);
                if (q.x > tempoMax)
                    tempoMax = std::nearbyint(std::min(q.x, 1.0e9));
            }
            grafico.sinistro.minimo = 0;
            // The 500 is headroom above the peak: 2300 gives an axis that ends at 2800.
            grafico.sinistro.massimo = maxForza + 500.0;
            s[2].legenda = tr(c, QStringLiteral("Forza Pedale SX"));
            s[3].legenda = tr(c, QStringLiteral("Forza Pedale DX"));
        } else {
            s[2].attiva = !stazionamento;
            s[3].attiva = false;
            int max0 = 0, max1 = 0, max2 = 0;
            MASSIMO_Y_CANALE(0, datigrafico, max0, indice, ultimo);
            MASSIMO_Y_CANALE(1, datigrafico, max1, indice, ultimo);
            MASSIMO_Y_CANALE(2, datigrafico, max2, indice, ultimo);
            // Channel 0 alone decides where the time axis ends; channels 1 and 2 are drawn on that
            // same axis.
            tracciaTempo(s[0], datigrafico, indicidatigrafico, 0, tempoMax);
            traccia(s[1], datigrafico, indicidatigrafico, 1);
            if (!stazionamento)
                traccia(s[2], datigrafico, indicidatigrafico, 2);
            grafico.sinistro.minimo = 0;
            // Both sides share the left axis, so the higher of the two peaks sets its end.
            grafico.sinistro.massimo = std::max(max0, max1) + 500.0;
            s[2].legenda = tr(c, QStringLiteral("Forza Pedale"));
        }
        grafico.destro.minimo = 0;
        grafico.destro.massimo = 100;
        grafico.basso.minimo = 0;
        // Runs after either branch, as both leave the rounded last time here: 7.4 becomes 7 and
        // the axis ends at 9.
        grafico.basso.massimo = tempoMax + 2;
        grafico.sinistro.titolo = tr(c, QStringLiteral("Freno [N]"));
        grafico.destro.titolo = tr(c, QStringLiteral("Forza Pedale [daN]"));
        grafico.basso.titolo = tr(c, QStringLiteral("Tempo [s]"));
        s[0].legenda = tr(c, QStringLiteral("Freno SX"));
        s[1].legenda = tr(c, QStringLiteral("Freno DX"));
    } else if (tipoGrafico == 2) {
        for (std::size_t i = 0; i <= 4; ++i)
            s[i].punti.clear();
        s[2].attiva = s[3].attiva = s[4].attiva = true;
        const int t = stazionamento ? c.SOGLIADISSFRENOSTAZ : c.SOGLIADISSSERVIZIO;
        s[0].legenda = QStringLiteral("R");
        s[1].legenda = QStringLiteral("R 0");
        s[2].legenda = QStringLiteral("R +") + QString::number(t);
        s[3].legenda = QStringLiteral("R -") + QString::number(t);
        int frenoSx = 0, frenoDx = 0;
        // A step number outside the table leaves both forces at 0 and avoids an index out of
        // range.
        if (provaincorso >= 1 && provaincorso <= static_cast<int>(c.forzeFinali.size())) {
            frenoSx = c.forzeFinali[static_cast<std::size_t>(provaincorso - 1)][0];
            frenoDx = c.forzeFinali[static_cast<std::size_t>(provaincorso - 1)][1];
        }
        // The trace opens at a third of the final forces and, after the recorded points, closes at
        // the full ones. Right force goes on x and left on y; the division is between integers, so
        // 1000 gives 333.
        aggiungi(s[0], frenoDx / 3, frenoSx / 3);
        traccia(s[0], datigrafico, indicidatigrafico, 0);
        aggiungi(s[0], frenoDx, frenoSx);
        // The dot is taken from sample 0 of channel 4, an index that the traced curves skip.
        aggiungi(s[4], punto(datigrafico, 4, 0).x, punto(datigrafico, 4, 0).y);
        // Draws the equal-force line and the two limits from 10 to 5000, the full range
        // nuovoGrafico gives this chart. With t = 30 and j = 100, x is 1000 and y is 700: the
        // points are (1000,1000), (700,1000) and (1000,700), so on a limit the weaker side is 30%
        // below the stronger.
        for (int j = 1; j <= 500; ++j) {
            const double x = 10.0 * j;
            const double y = x - x * t / 100.0;
            aggiungi(s[1], x, x);
            aggiungi(s[2], y, x);
            aggiungi(s[3], x, y);
        }
        grafico.sinistro.titolo = tr(c, QStringLiteral("Freno SX [N]"));
        grafico.basso.titolo = tr(c, QStringLiteral("Freno DX [N]"));
    } else if (tipoGrafico == 3) {
        // Points and ranges are rebuilt only in this case. Otherwise type 3 changes titles and
        // legends and keeps the curves already in the chart.
        if (c.veicolo4wd && !stazionamento) {
            for (std::size_t i = 0; i <= 3; ++i)
                s[i].punti.clear();
            s[2].attiva = s[3].attiva = false;
            int y0 = 0, y1 = 0, x0 = 0, x1 = 0;
            MASSIMO_Y_CANALE(0, datigrafico, y0, indice, ultimo);
            MASSIMO_Y_CANALE(1, datigrafico, y1, indice, ultimo);
            // In this layout x holds the pedal effort, so the bottom axis needs the peak of x
            // where the left one needs that of y.
            MASSIMO_X_CANALE(0, datigrafico, x0, indice, ultimo);
            MASSIMO_X_CANALE(1, datigrafico, x1, indice, ultimo);
            traccia(s[0], datigrafico, indicidatigrafico, 0);
            traccia(s[1], datigrafico, indicidatigrafico, 1);
            grafico.sinistro.minimo = 0;
            grafico.sinistro.massimo = std::max(y0, y1) + 500.0;
            grafico.basso.minimo = 0;
            grafico.basso.massimo = std::max(x0, x1) + 2.0;
        }
        grafico.sinistro.titolo = tr(c, QStringLiteral("Freno [N]"));
        grafico.basso.titolo = tr(c, QStringLiteral("Forza Pedale [daN]"));
        s[0].legenda = tr(c, QStringLiteral("Freno SX"));
        s[1].legenda = tr(c, QStringLiteral("Freno DX"));
    }
}

namespace {

// The axis increment, doubled until the labels fit in `spazio` at `perEtichetta` each.
double passoAsse(const TASSEGRAFICO& a, double spazio, double perEtichetta) {
    const double ampiezza = a.massimo - a.minimo;
    double passo = a.passo > 0 ? a.passo : ampiezza / 10;
    // A result of 0 tells the caller to draw no marks: the range is empty, reversed or not a
    // number.
    if (!(passo > 0) || !(ampiezza > 0))
        return 0;
    // At least one interval is allowed however little room there is, otherwise the loop could
    // never accept a step. With a range of 5000, a step of 500 and room for 6, ten intervals are
    // too many, so the step doubles to 1000 and five fit.
    const double massimo = std::clamp(std::floor(spazio / perEtichetta), 1.0, 25.0);
    while (ampiezza / passo > massimo)
        passo *= 2;
    return passo;
}

// Whole values print without decimals and others with one: 2 and 2.5. The tolerance absorbs the
// error that builds up when the step is added repeatedly.
QString etichetta(double v) { return QString::number(v, 'f', std::fabs(v - std::round(v)) < 1e-9 ? 0 : 1); }

} // namespace

// Paints in the units of the device behind p, so dpi must be that device's resolution. The
// painter's state is saved on entry and restored on every way out, early returns included.
void disegnaGrafico(QPainter& p, const QRectF& area, const TGRAFICO& g, double dpi) {
    // Device units per millimetre: at 300 dpi k is about 11.81, so the 24 mm legend takes about
    // 283 units.
    const double k = dpi / 25.4;
    p.save();
    QPen cornice(Qt::black);
    cornice.setWidthF(0.2 * k);
    p.setPen(cornice);
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
    if (!g.abilitato) {
        p.restore();
        return;
    }
    // A family the install step puts on every workstation, so a chart prints alike on all of
    // them; a family the machine lacks would be replaced by whatever it has nearest.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(6);
    p.setFont(f);
    // Measured for the device being painted, because the height of 6 point text in device units
    // depends on its resolution.
    const QFontMetricsF fm(f, p.device());
    const double riga = fm.height();

    QFont ft = f;
    ft.setPointSizeF(7);
    ft.setBold(true);
    p.setFont(ft);
    p.drawText(QRectF(area.left(), area.top() + 0.5 * k, area.width(), riga * 1.3), Qt::AlignHCenter | Qt::AlignTop,
               g.titolo);
    p.setFont(f);

    // Legend at the right, plot in the rest.
    const double legendaL = 24 * k;
    // Starts with no size; setRight and setBottom then move only their own edges and leave the
    // left and top margins in place.
    QRectF piano(area.left() + 2.5 * riga + fm.horizontalAdvance(QStringLiteral("00000")),
                 area.top() + 2 * riga, 0, 0);
    piano.setRight(area.right() - legendaL - (g.destro.visibile ? 2.5 * riga + fm.horizontalAdvance("000") : riga));
    piano.setBottom(area.bottom() - 2.6 * riga);
    // An area smaller than its margins keeps the outer frame and nothing else, since a plot of
    // negative size cannot be scaled.
    if (piano.width() <= 0 || piano.height() <= 0) {
        p.restore();
        return;
    }

    // Turns a pair of values into a point on the device. Device y grows downwards, hence the
    // subtraction from the bottom: 1250 on an axis of 0 to 5000 lies a quarter of the way up. An
    // empty range counts as 1 to avoid dividing by zero.
    auto mappa = [&](const TASSEGRAFICO& ay, const QPointF& q) {
        const double bx = g.basso.massimo > g.basso.minimo ? g.basso.massimo - g.basso.minimo : 1;
        const double by = ay.massimo > ay.minimo ? ay.massimo - ay.minimo : 1;
        return QPointF(piano.left() + (q.x() - g.basso.minimo) / bx * piano.width(),
                       piano.bottom() - (q.y() - ay.minimo) / by * piano.height());
    };

    // Axes: ticks and labels.
    QPen griglia(QColor(200, 200, 200));
    griglia.setWidthF(0.1 * k);
    // lato is 0 for the bottom axis, 1 for the left and 2 for the right. Bottom labels need the
    // width of five digits, side labels 1.2 text rows.
    auto tacche = [&](const TASSEGRAFICO& a, int lato) {
        const double passo = lato == 0 ? passoAsse(a, piano.width(), fm.horizontalAdvance(QStringLiteral("00000")))
                                       : passoAsse(a, piano.height(), riga * 1.2);
        // Also protects the divisions by the axis range below, which is above 0 from here on.
        if (passo <= 0)
            return;
        // Minor ticks: short marks outside the plot between two labelled values.
        QPen tacca(Qt::black);
        tacca.setWidthF(0.1 * k);
        const double lunga = 0.5 * k;
        for (double v = a.minimo; a.tacchetteMinori > 0 && v < a.massimo - 1e-9; v += passo)
            for (int i = 1; i <= a.tacchetteMinori; ++i) {
                // The marks split a step into tacchetteMinori + 1 parts: four marks in a step of
                // 500 fall at 100, 200, 300 and 400.
                const double m = v + passo * i / (a.tacchetteMinori + 1);
                // The last step can run past the axis end when the range is not a multiple of it.
                if (m > a.massimo + 1e-9)
                    break;
                const double frazione = (m - a.minimo) / (a.massimo - a.minimo);
                p.setPen(tacca);
                if (lato == 0) {
                    const double x = piano.left() + frazione * piano.width();
                    p.drawLine(QPointF(x, piano.bottom()), QPointF(x, piano.bottom() + lunga));
                } else {
                    const double y = piano.bottom() - frazione * piano.height();
                    const double x = lato == 1 ? piano.left() : piano.right();
                    p.drawLine(QPointF(x, y), QPointF(lato == 1 ? x - lunga : x + lunga, y));
                }
            }
        // The small tolerance keeps the label at the axis end, which accumulated rounding could
        // otherwise push just past the limit.
        for (double v = a.minimo; v <= a.massimo + 1e-9; v += passo) {
            const double frazione = (v - a.minimo) / (a.massimo - a.minimo);
            p.setPen(griglia);
            if (lato == 0) {
                const double x = piano.left() + frazione * piano.width();
                p.drawLine(QPointF(x, piano.top()), QPointF(x, piano.bottom()));
                p.setPen(Qt::black);
                p.drawText(QRectF(x - 10 * k, piano.bottom() + 0.6 * k, 20 * k, riga), Qt::AlignHCenter | Qt::AlignTop,
                           etichetta(v));
            } else {
                const double y = piano.bottom() - frazione * piano.height();
                // Only the left axis draws horizontal grid lines; the right one has its own steps,
                // and a second grid would not line up.
                if (lato == 1)
                    p.drawLine(QPointF(piano.left(), y), QPointF(piano.right(), y));
                p.setPen(Qt::black);
                if (lato == 1)
                    p.drawText(QRectF(piano.left() - 21 * k, y - riga / 2, 20 * k, riga),
                               Qt::AlignRight | Qt::AlignVCenter, etichetta(v));
                else
                    p.drawText(QRectF(piano.right() + 1 * k, y - riga / 2, 20 * k, riga),
                               Qt::AlignLeft | Qt::AlignVCenter, etichetta(v));
            }
        }
    };
    tacche(g.basso, 0);
    tacche(g.sinistro, 1);
    if (g.destro.visibile)
        tacche(g.destro, 2);
    // The plot's frame (the axis lines) over the grid: the first and last grid lines of each
    // axis lie on it, and painted after it they would turn it grey wherever they cover it.
    p.setPen(cornice);
    p.setBrush(Qt::NoBrush);
    p.drawRect(piano);
    p.setPen(Qt::black);
    p.drawText(QRectF(piano.left(), piano.bottom() + riga * 1.2 + 0.3 * k, piano.width(), riga), Qt::AlignHCenter,
               g.basso.titolo);
    // Moves the origin to the title's place and turns it, so the text rectangle is centred on 0
    // and as wide as the plot is high. The inner save keeps the rotation away from what is painted
    // next.
    p.save();
    p.translate(area.left() + 0.3 * k, piano.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-piano.height() / 2, 0, piano.height(), riga), Qt::AlignHCenter, g.sinistro.titolo);
    p.restore();
    if (g.destro.visibile) {
        p.save();
        p.translate(area.right() - legendaL - 0.3 * k, piano.center().y());
        p.rotate(90);
        p.drawText(QRectF(-piano.height() / 2, 0, piano.height(), riga), Qt::AlignHCenter, g.destro.titolo);
        p.restore();
    }

    // Series.
    p.save();
    // Smoothed curves can swing beyond their points, and samples can exceed a fixed axis such as
    // the pedal's; clipping holds both inside the plot. It must be lifted before the legend, which
    // lies outside.
    p.setClipRect(piano);
    for (const TSERIEGRAFICO& s : g.serie) {
        if (!s.attiva || s.punti.isEmpty())
            continue;
        const TASSEGRAFICO& ay = s.asseDestro ? g.destro : g.sinistro;
        QPen pen(s.colore);
        // spessore counts quarters of a millimetre, so 2 gives a line of 0.5 mm.
        pen.setWidthF(s.spessore * k / 4);
        p.setPen(pen);
        if (s.soloPunti) {
            p.setBrush(s.colore);
            for (const QPointF& q : s.punti)
                p.drawEllipse(mappa(ay, q), 0.6 * k, 0.6 * k);
            // drawPath fills with the current brush, so a brush left set would colour the area
            // enclosed by the next curve.
            p.setBrush(Qt::NoBrush);
            continue;
        }
        QVector<QPointF> q;
        q.reserve(s.punti.size());
        for (const QPointF& punto : s.punti)
            q.append(mappa(ay, punto));
        p.drawPath(percorsoLiscio(q));
    }
    p.restore();

    // Legend.
    double y = piano.top();
    // Points are not checked here, so an active series with a caption is listed even when it has
    // no curve to show.
    for (const TSERIEGRAFICO& s : g.serie) {
        if (!s.attiva || !s.inLegenda || s.legenda.isEmpty())
            continue;
        const double x = area.right() - legendaL + 1 * k;
        QPen pen(s.colore);
        pen.setWidthF(0.5 * k);
        p.setPen(pen);
        p.drawLine(QPointF(x, y + riga / 2), QPointF(x + 4 * k, y + riga / 2));
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 5 * k, y, legendaL - 6 * k, riga), Qt::AlignLeft | Qt::AlignVCenter, s.legenda);
        y += riga * 1.2;
    }
    p.restore();
}
