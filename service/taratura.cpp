#include "service/taratura.h"

#include "common/helpers.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Nearest integer, halves to the even neighbour; saturates outside the int range.
int arrotonda(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

// ---- calibration points ----

EsitoPunto inserisciPunto(TPUNTITARATURA& punti, double P, double V, const std::function<bool()>& conferma)
{
    constexpr int n = TPUNTITARATURA::kSlot;
    int k = 1;
    while (k <= n && P > punti.P[k] && punti.P[k] > 0)
        ++k;
    if (k <= n && punti.P[k] > 0 && P == punti.P[k]) {
        if (!conferma || !conferma())
            return EsitoPunto::Invariato;
        punti.V[k] = V;
        return EsitoPunto::Sostituito;
    }
    if (k > n) {
        punti.P[n] = P;
        punti.V[n] = V;
        return EsitoPunto::Sostituito;
    }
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
    if (punti.P[1] <= 0)
        return {};
    QStringList out;
    for (int i = 1; i <= TPUNTITARATURA::kSlot; ++i)
        if (punti.P[i] > 0)
            out << QString::number(punti.P[i]);
    return out.join(QStringLiteral(" | "));
}

double riferimentoRulli(int valore, const QString& modello, bool newton)
{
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
    const double m = ConvertiInFloat(moltiplicatore);
    if (!std::isfinite(m))
        return std::nullopt;
    return arrotonda(chili * m);
}

// ---- live readings ----

std::optional<double> TMEDIA::aggiungi(double valore)
{
    m_somma += valore;
    if (++m_conteggio < m_letture)
        return std::nullopt;
    const double media = m_somma / m_conteggio;
    riavvia();
    return media;
}

int chiliRulliMostrati(double media)
{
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

double millivoltCella(int valore, int numeroBit)
{
    if (numeroBit <= 0)
        return 0;
    return (numeroBit / 2.0 + valore) * 5.0 / numeroBit * 1000.0;
}

double millivoltTotale(int valore, int numeroBit)
{
    if (numeroBit <= 0)
        return 0;
    return (numeroBit * 4 / 2.0 + valore) * 5.0 / numeroBit / 4.0 * 1000.0;
}

bool cellaFuoriScala(double millivolt)
{
    return millivolt < 500 || millivolt > 3500;
}

// ---- zeroing ----

int TZEROMEDIO::zero(int vecchioZero) const
{
    if (m_buone == 0)
        return vecchioZero;
    return arrotonda(static_cast<double>(m_somma) / m_buone);
}

// ---- drift plate ----

double derivaMillimetri(int differenzaMv, double rapportoSX, double rapportoDX)
{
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
    return {static_cast<double>(mm) / differenzaMv, {}};
}

// ---- the calibration form ----

ModoTaratura modoTaratura(int tipoPfr, int tipoScheda)
{
    if (tipoPfr == 1)
        return ModoTaratura::Rulli;
    return tipoScheda == 0 ? ModoTaratura::SchedePiastre : ModoTaratura::Piattaforma;
}

QString posizioneFreno(const QString& modello)
{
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
    if (quattroVoci)
        return voce + 1;
    return voce == 0 ? canalePesoTOT : voce + 2;
}

QString nomePiattaforma(int p, bool multiFila)
{
    if (multiFila) {
        if (p < 1 || p > 10)
            return {};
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

// ---- live plate view ----

TVALORIVISTA valoriCanaliPiastre(const std::array<double, 13>& dati, bool debug, int numPiastre)
{
    TVALORIVISTA v;
    for (int c = 1; c <= 12; ++c) {
        double x = dati[static_cast<std::size_t>(c)];
        if (!debug && x < 25)
            x = 0;
        // Six plates: a channel below 150 N is empty, before any rounding lifts it.
        if (numPiastre > 4 && x < 150)
            x = 0;
        v.canale[static_cast<std::size_t>(c)] = arrotondamento(arrotonda(x));
    }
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
    v.totaleN = arrotonda(ant + pos);
    v.totaleKg = chiliDaNewton(ant + pos);
    return v;
}

TVALORIVISTA totaliSchedePiastre(const std::array<int, 5>& pesi, bool autocarro)
{
    TVALORIVISTA v;
    const int m = autocarro ? 10 : 1;
    const double ant = static_cast<double>(pesi[1]) + pesi[2];
    const double pos = static_cast<double>(pesi[3]) + pesi[4];
    v.anteriorN = arrotonda(ant);
    v.posteriorN = arrotonda(pos);
    v.totaleN = arrotonda(ant + pos);
    v.anteriorKg = chiliDaNewton(ant) * m;
    v.posteriorKg = chiliDaNewton(pos) * m;
    v.totaleKg = chiliDaNewton(ant + pos) * m;
    return v;
}

TPIASTRAMOSTRATA TVISTASCHEDEPIASTRE::aggiorna(int i, bool ok, int peso, int freno)
{
    if (!ok)
        return {QStringLiteral("-10000"), QStringLiteral("-10000")};
    if (i >= 1 && i <= 4)
        m_pesi[static_cast<std::size_t>(i)] = peso;
    return {QString::number(peso), QString::number(freno)};
}

QString testoMillimetri(double mm)
{
    return QLocale::system().toString(mm, 'f', 1);
}

QString testoRapporto(double rapporto)
{
    return QLocale::system().toString(rapporto, 'f', 4);
}
