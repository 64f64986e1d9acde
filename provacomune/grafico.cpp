#include "provacomune/grafico.h"

#include "platform/fileutil.h"
#include "provacomune/scrittorereferti.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

struct Predefinito {
    const char* testo;
    QRgb colore;
    quint8 penna;
};
constexpr Predefinito kCanaliPredefiniti[TGrafico::kCanali] = {
    {"Sforzo1", 0x808080, 3},      {"Sforzo2", 0x808080, 3},      {"Peso Ant Sx:", 0xFF6600, 2},
    {"Peso Ant Dx:", 0xFF0000, 2}, {"Freno Ant Sx:", 0x00BEFF, 2}, {"Freno Ant Dx:", 0x00FFFF, 2},
    {"Freno Pos Sx:", 0x00B000, 2}, {"Freno Pos Dx:", 0x00FF00, 2}, {"Peso Pos Sx:", 0xFFFF66, 2},
    {"Peso Pos Dx:", 0xFFDC00, 2}, {"", 0xFFFFFF, 2},              {"", 0xC0C0C0, 2},
    {"", 0xFF80C0, 2},             {"", 0xFF0080, 2},              {"", 0xFF0000, 2},
    {"", 0xFFFF00, 2},             {"", 0xFF80C0, 2},              {"", 0xFF0080, 2},
    {"", 0xFF0000, 2},             {"", 0xFFFF00, 2},
};

const QColor kArancio(0xFF, 0x80, 0x00);
const QColor kGriglia(0x55, 0x55, 0x55);
const QColor kAsse(0xFE, 0x00, 0x00);

// Integer division truncating toward zero, as the plot's pixel arithmetic uses it.
int div0(qint64 a, qint64 b)
{
    return b == 0 ? 0 : static_cast<int>(a / b);
}

// The font of the axis labels.
QFont fontEtichette()
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(6);
    return f;
}

} // namespace

TGrafico::TGrafico(QWidget* parent)
    : QFrame(parent)
    , m_x(std::make_unique<ttabvalori>())
    , m_xOrig(std::make_unique<ttabvalori>())
    , m_y(std::make_unique<TVALORI>())
    , m_yOrig(std::make_unique<TVALORI>())
    , m_linee(std::make_unique<TTABLINE>())
{
    for (int c = 0; c < kCanali; ++c) {
        const Predefinito& p = kCanaliPredefiniti[c];
        Canali[static_cast<std::size_t>(c)] = {QString::fromLatin1(p.testo), QColor::fromRgb(p.colore), true, p.penna};
    }
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TGrafico::~TGrafico() = default;

void TGrafico::DOCHANGE()
{
    if (ONChange)
        ONChange(this);
}

// ---- samples ----

void TGrafico::setValoriXOrig(const ttabvalori& v)
{
    *m_xOrig = v;
    *m_x = v;
}

void TGrafico::setValoriYOrig(const TVALORI& v)
{
    *m_yOrig = v;
    *m_y = v;
}

void TGrafico::setValoriX(const ttabvalori& v)
{
    *m_x = v;
    if (m_smorzamento)
        EseguiSmorzamento();
    if (AutoAdattaY)
        adattaY(v);
    DOCHANGE();
    update();
}

void TGrafico::setValoriY(const TVALORI& v)
{
    *m_y = v;
    if (m_smorzamento)
        EseguiSmorzamento();
    if (AutoAdattaX)
        adattaX();
    DOCHANGE();
    update();
}

void TGrafico::setValoriZero(const TTABCH& v)
{
    m_zero = v;
    DOCHANGE();
    update();
}

void TGrafico::setTabellaLinee(const TTABLINE& v)
{
    *m_linee = v;
    DOCHANGE();
    update();
}

void TGrafico::EseguiSmorzamento()
{
    if (!m_smorzamento)
        return;
    *m_x = *m_xOrig;
    *m_y = *m_yOrig;
    for (int passata = 0; passata < m_livello; ++passata)
        for (int c = 0; c < kCanali; ++c) {
            auto& valori = (*m_x)[c];
            for (int j = 2; j < kCampioni; ++j)
                valori[j] = static_cast<qint32>((static_cast<qint64>(valori[j - 1]) + valori[j]) / 2);
        }
    TVALORI& t = *m_y;
    for (int j = 2; j < kCampioni; ++j)
        t[j] = t[j - 1] < t[j] ? static_cast<qint32>((static_cast<qint64>(t[j - 1]) + t[j]) / 2) : 0;
}

void TGrafico::adattaY(const ttabvalori& v)
{
    qint64 massimo = 0, minimo = 0;
    bool primo = true;
    for (int c = 0; c < kCanali; ++c) {
        qint64 cmax = 0, cmin = 0;
        if (Canali[static_cast<std::size_t>(c)].Visible) {
            const auto& valori = v[c];
            cmax = *std::max_element(valori.a.cbegin(), valori.a.cend());
            cmin = *std::min_element(valori.a.cbegin(), valori.a.cend());
        }
        massimo = primo ? cmax : std::max(massimo, cmax);
        minimo = primo ? cmin : std::min(minimo, cmin);
        primo = false;
    }
    Offset = static_cast<int>(minimo);
    // The values are fitted to the height they are drawn in, above the time axis (the
    // origin's margin off the control's height), and never to less than 1. Mends a plainly
    // wrong result: fitted to the whole height, the top of the range was drawn up to the
    // origin's margin above the top edge, off the graph. A braking curve rising 10000 N on
    // the test form's 291-pixel graph had its top 24 pixels, the peak force the test
    // judges, missing from the curve shown.
    const double altezza = std::max(height() - m_origine, 1);
    setDivisione(static_cast<int>(std::nearbyint(double(massimo - minimo) / altezza)) + 1);
}

void TGrafico::adattaX()
{
    qint64 massimo = 0;
    for (int i = 399; i >= 1; --i) {
        const qint32 t = (*m_y)[i];
        if (t < 0)
            continue;
        if (t >= massimo)
            massimo = t;
        else
            break;
    }
    // The fit divides by no width below 1.
    setTempo(static_cast<int>(massimo * 100 / std::max(width() - 30, 1)));
}

// ---- scale and view ----

void TGrafico::setOrigine(int v)
{
    m_origine = v;
    DOCHANGE();
    update();
}

void TGrafico::setTempo(int v)
{
    m_tempo = v;
    DOCHANGE();
    update();
}

void TGrafico::setInizio(int v)
{
    m_inizio = v;
    Fine = width() / std::max(m_tempo, 1) + m_inizio;
    DOCHANGE();
    update();
}

void TGrafico::setDivisione(int v)
{
    m_divisione = v;
    DOCHANGE();
    update();
}

void TGrafico::setDivisioneGrigliaX(int v)
{
    m_grigliaX = v;
    DOCHANGE();
    update();
}

void TGrafico::setDivisioneGrigliaY(int v)
{
    m_grigliaY = v;
    DOCHANGE();
    update();
}

void TGrafico::setGrigliaX(bool v)
{
    m_mostraGrigliaX = v;
    DOCHANGE();
    update();
}

void TGrafico::setGrigliaY(bool v)
{
    m_mostraGrigliaY = v;
    DOCHANGE();
    update();
}

void TGrafico::setSfondo(const QColor& c)
{
    Sfondo = c;
    update();
}

void TGrafico::setAutoAdattaX(bool v)
{
    AutoAdattaX = v;
    update();
}

void TGrafico::setAutoAdattaY(bool v)
{
    AutoAdattaY = v;
    update();
}

void TGrafico::setPicture(const QPixmap& p)
{
    m_picture = p;
}

void TGrafico::setSmorzamento(bool v)
{
    m_smorzamento = v;
    setValoriX(ttabvalori(*m_xOrig));
    setValoriY(TVALORI(*m_yOrig));
    if (m_smorzamento)
        EseguiSmorzamento();
    update();
}

void TGrafico::setLivelloSmorzamento(quint8 v)
{
    m_livello = v;
    if (m_smorzamento)
        EseguiSmorzamento();
    update();
}

// ---- the graph text file ----

bool TGrafico::Salva_Grafico(const QString& nomefile, QString* errore)
{
    QByteArray testo;
    testo.reserve(kCampioni * 64);
    testo += "Zero:0|";
    for (qint32 z : m_zero)
        testo += QByteArray::number(z) + '|';
    testo += "\r\n";
    for (int i = 0; i < kCampioni; ++i) {
        testo += QByteArray::number(i) + ':' + QByteArray::number((*m_yOrig)[i]) + '|';
        for (int c = 0; c < kCanali; ++c)
            testo += QByteArray::number((*m_xOrig)[c][i]) + '|';
        testo += "\r\n";
    }
    const bool ok = platform::writeFileAtomic(nomefile, testo);
    if (!ok && errore)
        *errore = QStringLiteral("Impossibile scrivere ") + nomefile;
    update();
    return ok;
}

// ---- painting ----

void TGrafico::disegna(QPixmap& pm) const
{
    const int w = pm.width();
    const int h = pm.height();
    const int tempo = m_tempo == 0 ? 1 : m_tempo;
    const int divisione = m_divisione == 0 ? 1 : m_divisione;
    const int X0 = m_origine;
    const int Y0 = h - m_origine;
    QPainter p(&pm);
    p.fillRect(pm.rect(), Sfondo);
    p.setFont(fontEtichette());
    if (!m_picture.isNull())
        p.drawPixmap(pm.rect(), m_picture);

    const QPen grigliaPen(kGriglia, 1, Qt::DotLine);
    // Value axis.
    const int passoY = std::max(m_grigliaY, 1);
    for (int y = Y0; y >= 1; --y) {
        const int k = Y0 - y;
        if (k % passoY != 0)
            continue;
        p.setPen(QPen(kArancio, 2));
        p.drawLine(X0, y, X0 - 10, y);
        if (m_mostraGrigliaY) {
            p.setPen(grigliaPen);
            p.drawLine(X0, y, w, y);
        }
    }
    // Time axis.
    const int passoX = std::max(m_grigliaX, 1);
    for (int x = X0; x < w; ++x) {
        const int k = x - X0;
        if (k % passoX != 0)
            continue;
        p.setPen(QPen(kArancio, 2));
        p.drawLine(x, Y0, x, Y0 + 10);
        if (m_mostraGrigliaX) {
            p.setPen(grigliaPen);
            p.drawLine(x, 1, x, Y0);
        }
    }
    // The labels of both axes, in the ticks' colour.
    p.setPen(kArancio);
    for (const TETICHETTA& e : etichetteAssi(w, h))
        p.drawText(e.base, e.testo);
    // Curves.
    std::array<QPoint, kCanali> penna, ultimo;
    for (int c = 0; c < kCanali; ++c)
        penna[static_cast<std::size_t>(c)] = ultimo[static_cast<std::size_t>(c)] = inizioCurva(c, w, h);
    for (int i = 1; i <= kUltimoDisegnato; ++i) {
        const int x = div0(qint64((*m_y)[i]) * 100, tempo) - div0(qint64(m_inizio) * 100, tempo);
        if ((*m_linee)[i]) {
            p.setPen(QPen(Qt::white, 1));
            p.drawLine(X0 + x, 0, X0 + x, Y0);
        }
        for (int c = 0; c < kCanali; ++c) {
            const TCANALE& canale = Canali[static_cast<std::size_t>(c)];
            if (!canale.Visible)
                continue;
            const auto ci = static_cast<std::size_t>(c);
            if (const std::optional<QPoint> punto = puntoCurva(c, i, w, h)) {
                p.setPen(QPen(canale.Color, canale.Penna, Qt::SolidLine));
                p.drawLine(penna[ci], *punto);
                penna[ci] = ultimo[ci] = *punto;
            } else {
                penna[ci] = QPoint(X0, ultimo[ci].y());
            }
        }
    }
    // Axes and zero line.
    p.setPen(QPen(kAsse, 1));
    p.drawLine(X0, 0, X0, Y0);
    p.setPen(QPen(kArancio, 1));
    p.drawLine(X0, Y0, w, Y0);
    const int zero = Y0 + div0(Offset, divisione);
    p.setPen(QPen(kAsse, 1, Qt::DotLine));
    p.drawLine(X0, zero, w, zero);
}

std::vector<TGrafico::TETICHETTA> TGrafico::etichetteAssi() const { return etichetteAssi(width(), height()); }

std::optional<QPoint> TGrafico::puntoCurva(int canale, int campione) const
{
    return puntoCurva(canale, campione, width(), height());
}

QPoint TGrafico::inizioCurva(int canale) const { return inizioCurva(canale, width(), height()); }

std::optional<QPoint> TGrafico::puntoCurva(int canale, int i, int w, int h) const
{
    if (canale < 0 || canale >= kCanali || i < 1 || i > kUltimoDisegnato)
        return std::nullopt;
    const int tempo = m_tempo == 0 ? 1 : m_tempo;
    const int divisione = m_divisione == 0 ? 1 : m_divisione;
    const int X0 = m_origine;
    const int Y0 = h - m_origine;
    // x counts from the value axis.
    const int x = div0(qint64((*m_y)[i]) * 100, tempo) - div0(qint64(m_inizio) * 100, tempo);
    if (x <= 0 || x >= w)
        return std::nullopt;
    const int dy = div0(qint64((*m_x)[canale][i]) - m_zero[static_cast<std::size_t>(canale)] - Offset, divisione);
    // The right edge itself is drawn on the last pixel column. Mends a plainly wrong result (a lost point): a time
    // scale that fits a run to the graph (its last time x 100 / (width - axis)) puts the
    // last time exactly on the edge, one column past the last one the graph has, and the
    // curves' last point was not drawn.
    const int colonna = X0 + x == w ? w - 1 : X0 + x;
    return QPoint(colonna, Y0 - dy);
}

QPoint TGrafico::inizioCurva(int canale, int /*w*/, int h) const
{
    if (canale < 0 || canale >= kCanali)
        return {};
    const int tempo = m_tempo == 0 ? 1 : m_tempo;
    const int divisione = m_divisione == 0 ? 1 : m_divisione;
    const int x0 = div0(qint64((*m_y)[0]) * 100, tempo) - div0(qint64(m_inizio) * 100, tempo);
    const int dy = div0(qint64((*m_x)[canale][1]) - m_zero[static_cast<std::size_t>(canale)] - Offset, divisione);
    return QPoint(m_origine + x0, h - m_origine - dy);
}

std::vector<TGrafico::TETICHETTA> TGrafico::etichetteAssi(int w, int h) const
{
    // Each label is written where its tick is, the top of its letters at the point given:
    // a value at the left edge, 5 pixels above its row; a time 5 pixels left of its column,
    // 20 pixels below the time axis. A label whose letters would fall outside the graph was
    // drawn cut (the last time at the right edge read "19..."), and one closer to the label
    // before it than its own width ran into it: such a label is left out, its tick drawn
    // all the same. A font taller than the band below the time axis (a small graph, or a
    // font that replaces the designed one) would cut every time label: their row is raised
    // just enough for their letters to show whole.
    const QFontMetrics fm(fontEtichette());
    const int tempo = m_tempo == 0 ? 1 : m_tempo;
    const int divisione = m_divisione == 0 ? 1 : m_divisione;
    const int X0 = m_origine;
    const int Y0 = h - m_origine;
    const QRect area(0, 0, w, h);
    std::vector<TETICHETTA> etichette;
    auto aggiungi = [&](const QString& testo, QPoint base, QRect& precedente) {
        const QRect r(base.x(), base.y() - fm.ascent(), std::max(1, fm.horizontalAdvance(testo)), fm.height());
        if (!area.contains(r) || (!precedente.isNull() && r.adjusted(-2, -1, 2, 1).intersects(precedente)))
            return;
        etichette.push_back({testo, base, r});
        precedente = r;
    };
    QRect precedente;
    const int passoY = std::max(m_grigliaY, 1);
    for (int y = Y0; y >= 1; --y) {
        const int k = Y0 - y;
        if (k % passoY == 0)
            aggiungi(QString::number(qint64(Offset) + qint64(k) * divisione), QPoint(1, y - 5 + fm.ascent()), precedente);
    }
    precedente = QRect();
    const int cimaTempi = std::min(Y0 + 20, h - fm.height());
    const int passoX = std::max(m_grigliaX, 1);
    for (int x = X0; x < w; ++x) {
        const int k = x - X0;
        if (k % passoX != 0)
            continue;
        const double t = m_inizio + double(k) * tempo;
        static const QRegularExpression zeri(QStringLiteral("\\.?0+$"));
        aggiungi(QString::number(t * 10 / 1000, 'f', 2).remove(zeri), QPoint(x - 5, cimaTempi + fm.ascent()), precedente);
    }
    return etichette;
}

void TGrafico::paintEvent(QPaintEvent*)
{
    Fine = width() / (m_tempo == 0 ? 1 : m_tempo) + m_inizio;
    if (m_immagine.size() != size())
        m_immagine = QPixmap(size());
    disegna(m_immagine);
    QPainter p(this);
    p.drawPixmap(0, 0, m_immagine);
    if (!m_riquadro.isNull() && !m_lettura.isEmpty()) {
        p.fillRect(m_riquadro, Qt::black);
        p.setPen(Qt::white);
        p.drawRect(m_riquadro.adjusted(0, 0, -1, -1));
        p.drawText(m_riquadro.left() + 5, m_riquadro.top() + 13, m_lettura);
    }
}

// ---- mouse ----

void TGrafico::mousePressEvent(QMouseEvent* event)
{
    m_trascina = true;
    m_xTrascina = static_cast<int>(event->position().x());
    emit mousePremuto(event);
}

void TGrafico::mouseReleaseEvent(QMouseEvent* event)
{
    m_trascina = false;
    update();
    emit mouseRilasciato(event);
}

void TGrafico::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_trascina) {
        setInizio(std::max(0, m_inizio + pos.x() - m_xTrascina));
        m_xTrascina = pos.x();
        m_riquadro = {};
        m_lettura.clear();
        emit mouseMosso(event);
        return;
    }
    m_lettura.clear();
    m_riquadro = {};
    if (!m_immagine.isNull() && m_immagine.rect().contains(pos)) {
        const QColor sotto = m_immagine.toImage().pixelColor(pos);
        for (const TCANALE& c : Canali) {
            if (c.Color.rgb() != sotto.rgb())
                continue;
            const int X0 = m_origine;
            const int Y0 = height() - m_origine;
            // The scales as the painting takes them (0 drawn as 1): read with a scale of 0,
            // every point under the pointer would show the same value and time.
            const qint64 valore = qint64(Y0 - pos.y()) * std::max(m_divisione, 1) + Offset;
            const double ms = (double(pos.x() - X0) * 10 * std::max(m_tempo, 1) + double(m_inizio) * 10) / 1000;
            m_lettura = c.Testo + " N: " + QString::number(valore) + " ms:" + formatireferto::unDecimaleSenzaZero(ms);
            const int larghezza = fontMetrics().horizontalAdvance(m_lettura) + 10;
            m_riquadro = QRect(pos.x(), pos.y() - 30, larghezza, 20);
            break;
        }
    }
    update();
    emit mouseMosso(event);
}
