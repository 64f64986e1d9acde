#include "rollertest/calcolipasso.h"

#include "rollertest/dissimetria.h"
#include "provacomune/freniaria.h"
#include "rollertest/letturefreno.h"
#include "rollertest/numeri.h"
#include "rollertest/piano.h"
#include "provacomune/valoricorsa.h"
#include "stato/programma.h"
#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>

static_assert(CURVEPERPROVA == MAXPROVEDAFARE, "the sample store holds one curve per plan step");

namespace {

const QString LETTUREFRENO = QStringLiteral("LettureFreno.log");
const QString LETTUREFRENOPRIMA = QStringLiteral("LettureFrenoPrima.log");
const QString ERRORLOG = QStringLiteral("error.log");

bool bancoAutocarro(const TPROGRAMMA& pr) { return pr.TIPOIMPIANTO == QLatin1String("AUTOCARRO"); }

// The air-brake conditions: truck bench, extrapolation in use, a system that is not hydraulic
// and a step (or test) that is not a parking one.
bool condizioniAria(const TPROGRAMMA& pr, bool stazionamento)
{
    return bancoAutocarro(pr) && pr.FLAG_FORZE_ESTRAPOLATE && !stazionamento
        && pr.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO");
}

int curvaDi(const TPASSO& p) { return p.curva > 0 ? p.curva : p.piano.PROVAINCORSO; }

QString riga(const char* etichetta, double a, const char* etichetta2, double b)
{
    return QLatin1String(etichetta) + testoIntero(a) + QLatin1String(etichetta2) + testoIntero(b);
}

// Cuts one run's curve of the copy at its first sample whose command force exceeds
// `limite`; returns the largest kept force. The cut's line goes to `righe`.
double taglia(TPASSO& p, int curva, bool sinistro, double limite, QStringList& righe)
{
    TLETTUREFRENO& copia = p.lettureFrenotemp4wd;
    const int sForza = sinistro ? 1 : 3;
    const int n = sinistro ? copia.indiceLettureSX(curva) : copia.indiceLettureDX(curva);
    int i = n;
    for (int j = 1; j <= n - 1; ++j)
        if (copia.valore(curva, sForza + 1, j) > limite) {
            i = j;
            break;
        }
    if (sinistro) {
        copia.impostaIndiceLettureSX(curva, i);
        p.lettureFreno.impostaIndiceLettureSX(curva, i);
    } else {
        copia.impostaIndiceLettureDX(curva, i);
        p.lettureFreno.impostaIndiceLettureDX(curva, i);
    }
    righe << QLatin1String(sinistro ? "indiceLettureSX dopo:" : "indiceLettureDX dopo:") + QString::number(i);
    copia.azzeraSerie(curva, sForza, i, n - 1);
    copia.azzeraSerie(curva, sForza + 1, i, n - 1);
    double massimo = 0;
    for (int j = 1; j <= i - 1; ++j)
        massimo = std::max(massimo, copia.valore(curva, sForza, j));
    return massimo;
}

} // namespace

QString messaggioValidita(int V)
{
    switch (V) {
    case PRESSIONE_NON_RAGGIUNTA:
        return QStringLiteral("30% PRESSIONE MASSIMA NON RAGGIUNTA");
    case VALORI_INSUFFICIENTI:
        return QStringLiteral("NUMERO VALORI ACQUISITI INSUFFICIENTE");
    case LINEARITA_NON_CONFORME:
        return QStringLiteral("COEFFICIENTE DI LINEARITA' NON CONFORME");
    default:
        return {};
    }
}

void taglioCurve4wd(TPASSO& p)
{
    const int curva = curvaDi(p);
    TVALORICORSA& c = p.corsa;
    p.lettureFrenotemp4wd = p.lettureFreno;
    // The lines go to the braking log of the work folder as salva_log_frenata writes it,
    // whatever the debug option says, in one write at the end.
    QStringList righe;
    if (p.logFrenata) {
        righe << QStringLiteral("ped4wd_dx:") + testoBreve(c.ped4wd_DX) + QStringLiteral(" - ") + QStringLiteral("ped4wd:")
                     + testoBreve(c.ped4wd);
        const int nSX = p.lettureFreno.indiceLettureSX(curva);
        const int nDX = p.lettureFreno.indiceLettureDX(curva);
        righe << QStringLiteral("indiceLettureSX:") + QString::number(nSX);
        righe << QStringLiteral("indiceLettureDX:") + QString::number(nDX);
        righe << QStringLiteral("***************frenata Sx************************");
        for (int i = 1; i <= nSX - 1; ++i) {
            righe << QStringLiteral("frenosx:") + testoBreve(p.lettureFreno.valore(curva, 1, i));
            righe << QStringLiteral("Pedsx:") + testoBreve(p.lettureFreno.valore(curva, 2, i));
        }
        righe << QStringLiteral("***************frenata dx************************");
        for (int i = 1; i <= nDX - 1; ++i) {
            righe << QStringLiteral("frenoDx:") + testoBreve(p.lettureFreno.valore(curva, 3, i));
            righe << QStringLiteral("PedDx:") + testoBreve(p.lettureFreno.valore(curva, 4, i));
        }
    }
    const auto scrivi = [&] {
        if (p.logFrenata && !righe.isEmpty())
            p.logFrenata(righe);
    };
    // Without a command-force meter both runs read 0 and there is nothing to cut at.
    if (!p.pedometroConfigurato || !(c.ped4wd_DX < c.ped4wd)) {
        scrivi();
        return;
    }
    c.maxFrenoSX = taglia(p, curva, true, c.ped4wd_DX, righe);
    p.R.FRENOSX = troncaInt(c.maxFrenoSX);
    if (p.R.PESODINSX > 0)
        p.R.EFFSX = arrotondaInt(c.maxFrenoSX / p.R.PESODINSX * 100);
    c.maxFrenoDX = taglia(p, curva, false, c.ped4wd_DX, righe);
    if (p.pedaleAlPiccoDestro4wd) {
        // The command force at the right curve's peak: the last kept sample that reaches it.
        const TLETTUREFRENO& copia = p.lettureFrenotemp4wd;
        double picco = 0;
        for (int j = 1; j <= copia.indiceLettureDX(curva) - 1; ++j)
            if (copia.valore(curva, 3, j) >= picco) {
                picco = copia.valore(curva, 3, j);
                c.ped4wd_DX = copia.valore(curva, 4, j);
            }
    }
    c.maxPed = c.ped4wd_DX;
    scrivi();
}

void codaEDifferenza(TPASSO& p)
{
    const int curva = curvaDi(p);
    TLETTUREFRENO& s = p.lettureFreno;
    TVALORICORSA& c = p.corsa;
    const TTRACCIA& t = p.traccia;
    const int n = std::min(s.indiciLetture(curva), s.campioniPerSerie() + 1);
    const double W = std::trunc(std::max(c.maxFrenoSX, c.maxFrenoDX) / 3);
    auto L = [&](int j) { return s.valore(curva, 1, j); };
    auto D = [&](int j) { return s.valore(curva, 2, j); };
    const bool debug = t.attiva();
    if (debug) {
        t.seDebug(LETTUREFRENO, QStringLiteral("N° Letture:") + QString::number(n) + riga(" Max SX: ", c.maxFrenoSX, "- Max DX: ", c.maxFrenoDX));
        for (int j = 1; j <= n - 1; ++j)
            t.seDebug(LETTUREFRENO, riga("Freno SX: ", L(j), "- Freno DX: ", D(j)));
    }
    const bool tenuta = p.curvaOrdinaria == TCURVAORDINARIA::TenutaAlPicco;
    bool fattoSX = !tenuta, fattoDX = !tenuta;
    for (int j = n - 1; j >= 1 && !(fattoSX && fattoDX); --j) {
        if (debug)
            t.seDebug(LETTUREFRENOPRIMA, riga("Freno SX: ", L(j), "- Freno DX: ", D(j)));
        if (!fattoSX) {
            if (std::nearbyint(L(j)) < c.maxFrenoSX - 1)
                s.imposta(curva, 1, j, c.maxFrenoSX);
            else
                fattoSX = true;
        }
        if (!fattoDX) {
            if (std::nearbyint(D(j)) < c.maxFrenoDX - 1)
                s.imposta(curva, 2, j, c.maxFrenoDX);
            else
                fattoDX = true;
        }
        if (fattoSX && fattoDX)
            break;
        if (debug)
            t.seDebug(LETTUREFRENOPRIMA, riga("M Freno SX: ", L(j), "- M Freno DX: ", D(j)));
    }
    c.deltaFrenoMAX = 0;
    for (int j = 1; j <= n - 1; ++j) {
        if (L(j) > W && D(j) > W) {
            const double d = std::abs(std::trunc(D(j)) - std::trunc(L(j)));
            c.deltaFrenoMAX = std::max(c.deltaFrenoMAX, d);
        }
        if (debug)
            t.seDebug(LETTUREFRENO, riga("Freno SX: ", L(j), "- Freno DX: ", D(j)));
    }
}

int taglioEDissimetriaCorrente(TPASSO& p)
{
    const int curva = curvaDi(p);
    TLETTUREFRENO& s = p.lettureFreno;
    const TVALORICORSA& c = p.corsa;
    const int indice = s.indiciLetture(curva);
    const int n = std::min(indice, s.campioniPerSerie() + 1) - 1;
    const double piccoSX = std::trunc(c.maxFrenoSX);
    const double piccoDX = std::trunc(c.maxFrenoDX);

    // The last sample of each side at its peak (0: the peak is not among the samples).
    const auto ultimoAlPicco = [&](int serie, double picco) {
        for (int j = n; j >= 1; --j)
            if (std::nearbyint(s.valore(curva, serie, j)) == picco)
                return j;
        return 0;
    };
    const int kSX = ultimoAlPicco(1, piccoSX);
    const int kDX = ultimoAlPicco(2, piccoDX);
    // A side whose maximum is not among the samples takes no part in the cut. Mends lost data:
    // taken as sample 0 and the earlier of the two, it set every sample of both sides to its
    // maximum and cut the curve to no samples at all, so the step's chart, its running
    // imbalance and its ovality were lost whenever the peak fell between two stored samples.
    const int k = kSX > 0 && kDX > 0 ? std::min(kSX, kDX) : std::max(kSX, kDX);
    if (k > 0) {
        for (int j = k; j <= n; ++j) {
            if (kSX > 0)
                s.imposta(curva, 1, j, piccoSX);
            if (kDX > 0)
                s.imposta(curva, 2, j, piccoDX);
        }
        s.impostaIndiciLetture(curva, indice - (n - k));
    }

    // The smoothed copy: two passes per side, each sample after the first one not at the
    // side's maximum becoming the mean of the one before (already smoothed) and itself.
    p.lettureFreno2 = s;
    TLETTUREFRENO& l2 = p.lettureFreno2;
    const int ultimo = std::min(s.indiciLetture(curva), s.campioniPerSerie() + 1) - 1;
    const auto liscia = [&](int serie, double massimo) {
        for (int passata = 0; passata < 2; ++passata)
            for (int j = 2; j <= ultimo; ++j) {
                const double v = l2.valore(curva, serie, j);
                if (v != massimo)
                    l2.imposta(curva, serie, j, std::trunc((l2.valore(curva, serie, j - 1) + v) / 2));
            }
    };
    liscia(1, c.maxFrenoSX);
    liscia(2, c.maxFrenoDX);

    // The running imbalance over the samples where both smoothed forces are above a third of
    // the larger maximum.
    const double M = std::trunc(std::max(c.maxFrenoSX, c.maxFrenoDX) / 3);
    int corrente = 0;
    for (int j = 1; j <= ultimo; ++j) {
        const double l = l2.valore(curva, 1, j);
        const double d = l2.valore(curva, 2, j);
        if (l > M && d > M)
            corrente = std::max(corrente, calcoloDissimetria(l, d));
    }
    return corrente;
}

int codiceValidita(double maxPressione, double pressioneMassimaRaggiunta, bool vettoreCompleto, int indice,
                   double r2SX, double r2DX)
{
    auto lineare = [](double r2) { return r2 > 0.8 && r2 <= 1.0; };
    if (maxPressione * 30 / 100 > pressioneMassimaRaggiunta)
        return PRESSIONE_NON_RAGGIUNTA;
    if (!vettoreCompleto && indice < 40)
        return VALORI_INSUFFICIENTI;
    if (!lineare(r2SX) || !lineare(r2DX))
        return LINEARITA_NON_CONFORME;
    return FRENATA_VALIDA;
}

int dissimetriaPasso(bool autocarro, bool picco, int FRENOSX, int FRENODX, double deltaFrenoMAX, double maxFrenoSX,
                     double maxFrenoDX)
{
    if (autocarro || picco || std::abs(static_cast<double>(FRENOSX) - FRENODX) > deltaFrenoMAX)
        return calcoloDissimetria(FRENOSX, FRENODX);
    return dissimetriaDaDifferenza(deltaFrenoMAX, maxFrenoSX, maxFrenoDX);
}

int dissimetriaPassoCorrente(bool autocarro, int FRENOSX, int FRENODX, int dissimetriaCorrente)
{
    const int picchi = calcoloDissimetria(FRENOSX, FRENODX);
    return autocarro ? picchi : std::max(picchi, dissimetriaCorrente);
}

TESITOPASSO calcoliPasso(TPASSO& p)
{
    TESITOPASSO esito;
    const TPROGRAMMA& pr = p.programma;
    const VEICOLO& v = pr.VEICOLOINESAME;
    const TPIANOPROVE& piano = p.piano;
    TVALORICORSA& c = p.corsa;
    TRISULTATIASSE& R = p.R;
    const TTRACCIA& t = p.traccia;
    const bool q4wd = v.VEICOLO4WD;
    const bool autocarro = bancoAutocarro(pr);
    const bool passoStaz = piano.passoStazionamento(piano.PROVAINCORSO);
    const bool provaStaz = piano.provaCorrente().STAZIONAMENTO;
    const bool ariaPasso = condizioniAria(pr, passoStaz);
    const bool misto = v.IMPIANTOFRENOSERVIZIO == QLatin1String("MISTO");

    // Curve corrections: the four-wheel-drive cut after the right run; on an ordinary step
    // the tail hold and the largest difference, or the peak cut and the running imbalance.
    const bool taglioAlPicco = p.curvaOrdinaria == TCURVAORDINARIA::TaglioAlPicco;
    int dissimetriaCorrente = 0;
    if (q4wd) {
        if (piano.PROVAPERASSE == 2 && !p.unione4wdFatta)
            taglioCurve4wd(p);
    } else if (taglioAlPicco) {
        dissimetriaCorrente = taglioEDissimetriaCorrente(p);
    } else {
        codaEDifferenza(p);
    }

    // Air-brake linearity and lines. The front axle is the first step of the plan, with or
    // without four-wheel drive: a four-wheel-drive axle has one step, its two runs inside it.
    // Mends a plainly wrong result (a wrong force): taken as the front axle too, the second step would be, on a
    // four-wheel-drive truck whose front axle has no parking brake, the rear axle's service
    // step, its mixed-system force extrapolated with the front axle's air-over-oil ratio.
    const bool asseAnteriore = autocarro && piano.PROVAINCORSO == 1;
    if (ariaPasso) {
        const bool pneumatico = v.IMPIANTOFRENOSERVIZIO == QLatin1String("PNEUMATICO");
        esito.r2SX = p.anello.CALCOLO_COEFFICIENTE_R2(QStringLiteral("SX"), t);
        esito.r2DX = q4wd && piano.PROVAPERASSE == 1 ? 1.0 : p.anello.CALCOLO_COEFFICIENTE_R2(QStringLiteral("DX"), t);
        p.anello.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("SX"), pneumatico, p.PRESSSXATTIVO);
        p.anello.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("DX"), pneumatico, p.PRESSSXATTIVO);
        t.seDebug(QStringLiteral("DATIMQ_SX.log"), QStringLiteral("M_SX: ") + testoDecimali(p.anello.m_SX, 3));
        t.seDebug(QStringLiteral("DATIMQ_SX.log"), QStringLiteral("Q_SX: ") + testoDecimali(p.anello.q_SX, 3));
        t.seDebug(QStringLiteral("DATIMQ_DX.log"), QStringLiteral("M_DX: ") + testoDecimali(p.anello.m_DX, 3));
        t.seDebug(QStringLiteral("DATIMQ_DX.log"), QStringLiteral("Q_DX: ") + testoDecimali(p.anello.q_DX, 3));
    }
    auto estrapolata = [&](const QString& lato) {
        return misto ? FORZA_ESTRAPOLATA_MISTO(v, c, pr.pressioneMaxCircuito, lato, asseAnteriore, t)
                     : FORZA_ESTRAPOLATA_PNEUMATICO(v, c, pr.pressioneMaxCircuito, lato, t);
    };

    // Results of the left side: the only test of the step or the left run.
    if (piano.PROVAPERASSE == 1) {
        R.FRENOSX = troncaInt(c.maxFrenoSX);
        R.FORZAPARASSITASX = arrotondaInt(c.forzaParassitaSx);
        if (R.PESODINSX > 0) {
            R.EFFSX = arrotondaInt(c.maxFrenoSX / R.PESODINSX * 100);
            R.FORZAPARASSITAPERCSX = arrotondaInt(c.forzaParassitaSx / R.PESODINSX * 100);
        }
        if (c.maxFrenoSX > 0)
            R.OVALIZZAZIONESX = 0;
        if (ariaPasso) {
            R.FRENOESTRAPOLATOSX = estrapolata(QStringLiteral("SX"));
            R.PRESSIONEMASSIMA = c.pressioneMassimaRaggiunta;
        }
    }
    // Results of the right side, in every test of the step.
    if (!p.latoDX) {
        R.FRENODX = R.EFFDX = R.FORZAPARASSITADX = R.FORZAPARASSITAPERCDX = R.FRENODISS = 0;
        R.PESODX = R.PESODINDX = 0;
    } else {
        R.FRENODX = troncaInt(c.maxFrenoDX);
        R.FORZAPARASSITADX = arrotondaInt(c.forzaParassitaDx);
        if (R.PESODINDX > 0) {
            R.EFFDX = arrotondaInt(c.maxFrenoDX / R.PESODINDX * 100);
            R.FORZAPARASSITAPERCDX = arrotondaInt(c.forzaParassitaDx / R.PESODINDX * 100);
        }
        if (c.maxFrenoDX > 0)
            R.OVALIZZAZIONEDX = 0;
        if (ariaPasso) {
            R.FRENOESTRAPOLATODX = estrapolata(QStringLiteral("DX"));
            R.PRESSIONEMASSIMA = std::max(R.PRESSIONEMASSIMA, c.pressioneMassimaRaggiunta);
        }

        // Imbalance.
        if (!q4wd) {
            if (!(v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA != piano.NUMASSEINCORSO)))
                R.FRENODISS = 0;
            else if (taglioAlPicco)
                R.FRENODISS = dissimetriaPassoCorrente(autocarro, R.FRENOSX, R.FRENODX, dissimetriaCorrente);
            else
                R.FRENODISS = dissimetriaPasso(autocarro, p.esegui_calcolo_dissimmetria_picco, R.FRENOSX, R.FRENODX,
                                               c.deltaFrenoMAX, c.maxFrenoSX, c.maxFrenoDX);
        } else if (piano.PROVAPERASSE == 2) {
            if (passoStaz)
                R.FRENODISS = 0;
            else {
                // The curves are compared at equal command force only when a meter measured it.
                // Mends a plainly wrong result: without a meter every command force reads 0, the comparison
                // finds no pair of points and gave 0 % for any axle, however uneven its brakes;
                // the imbalance then comes from the peak forces.
                if (p.esegui_calcolo_dissimmetria_picco || !p.pedometroConfigurato)
                    R.FRENODISS = calcoloDissimetria(R.FRENOSX, R.FRENODX);
                else {
                    p.lettureFreno2 = p.lettureFrenotemp4wd;
                    R.FRENODISS = calcolo_dissimetria_4wd(p.lettureFreno2, curvaDi(p), c.i4wdsx, c.i4wddx,
                                                          c.maxFrenoSX, c.maxFrenoDX, piano.PROVAINCORSO, t,
                                                          p.capacita4wd, p.prefissoErrore4wd, p.almenoUnPasso4wd);
                }
                R.FRENODISS = std::min(R.FRENODISS, 99);
            }
        }
    }

    // Command forces and the parking flag.
    auto ped = [](double x) { return x > 0 ? arrotondaInt(x) : 0; };
    if (v.CATEGORIA == QLatin1String("MOTO") && v.FRENOSERVIZIO != QLatin1String("PEDALE")) {
        R.PED1 = ped(c.maxPed);
        R.PED2 = ped(c.maxPed2);
    } else
        R.PED1 = R.PED2 = ped(c.maxPed);
    R.STAZIONAMENTO = passoStaz;
    if (p.risultatiEdizione)
        p.risultatiEdizione();

    if (t.attiva()) {
        auto l = [&](const QString& testo) { t.seDebug(ERRORLOG, testo); };
        const QString stelle(52, QLatin1Char('*'));
        l(stelle);
        l(QStringLiteral("ASSE ") + QString::number(curvaDi(p)));
        if (p.latoDX)
            l(QStringLiteral("PesoDX ") + QString::number(R.PESODX));
        l(QStringLiteral("PesoSX ") + QString::number(R.PESOSX));
        if (p.latoDX)
            l(QStringLiteral("PesoDinDX ") + QString::number(R.PESODINDX));
        l(QStringLiteral("PesoDinSX ") + QString::number(R.PESODINSX));
        if (p.latoDX)
            l(QStringLiteral("FrenoDX ") + QString::number(R.FRENODX));
        l(QStringLiteral("FrenoSX ") + QString::number(R.FRENOSX));
        if (pr.FLAG_FORZE_ESTRAPOLATE) {
            if (p.latoDX)
                l(QStringLiteral("FrenoEstrDX ") + testoDecimali(R.FRENOESTRAPOLATODX, 1));
            l(QStringLiteral("FrenoEstrSX ") + testoDecimali(R.FRENOESTRAPOLATOSX, 1));
        }
        if (p.latoDX)
            l(QStringLiteral("EffDX ") + QString::number(R.EFFDX));
        l(QStringLiteral("EffSX ") + QString::number(R.EFFSX));
        if (p.latoDX) {
            l(QStringLiteral("Diss ") + QString::number(R.FRENODISS));
            l(QStringLiteral("OvalizzazioneDX ") + QString::number(R.OVALIZZAZIONEDX));
        }
        l(QStringLiteral("OvalizzazioneSX ") + QString::number(R.OVALIZZAZIONESX));
        if (p.latoDX)
            l(QStringLiteral("ForzeParassiteDX ") + QString::number(R.FORZAPARASSITADX));
        l(QStringLiteral("ForzeParassiteSX ") + QString::number(R.FORZAPARASSITASX));
        l(QStringLiteral("Pedalometro1 ") + QString::number(R.PED1));
        l(QStringLiteral("Pedalometro2 ") + QString::number(R.PED2));
        l(stelle);
    }

    // Validity of the braking.
    esito.V = FRENATA_VALIDA;
    if (condizioniAria(pr, provaStaz)) {
        t.seDebug(ERRORLOG, QStringLiteral("CONTROLLI PRESSIONE"));
        esito.V = codiceValidita(pr.maxPressione, c.pressioneMassimaRaggiunta, p.anello.vettoreCompleto,
                                 p.anello.indice, esito.r2SX, esito.r2DX);
    }
    if (esito.V == FRENATA_VALIDA)
        t.seDebug(ERRORLOG, QStringLiteral("FRENATA VALIDA"));
    return esito;
}
