/*
 * Keeps the suspension and drift results of a test and turns them into report data and summary
 * texts. Suspension results are sized once per vehicle, then recorded by wheel channel or axle,
 * both counted from 1; drift is recorded for two axles. The report and summary functions only read
 * these stores, so a result must be recorded before they run.
 */
#include "rollertest/sospensioniderive.h"

#include "rollertest/deriva.h"
#include "rollertest/numeri.h"
#include "provacomune/scrittorereferti.h"

#include <algorithm>

namespace {

// A vehicle has at most one service step per plan step.
constexpr int kMaxAssi = MAXPROVEDAFARE;

// A static empty trace lets the lookup return a reference that stays valid even when the channel
// does not exist.
const std::vector<int32_t>& tracciaVuota()
{
    static const std::vector<int32_t> vuota;
    return vuota;
}

// Converts a force in newtons to whole kilograms as text, so 2943 N reads 300.
QString kg(double newton)
{
    return QString::number(arrotondaInt(newton / 9.81));
}

TVALORESOSPENSIONE valore(int v, TCLASSECOLORE classe)
{
    // A negative value is not shown (the label keeps its text and colour).
    TVALORESOSPENSIONE r;
    if (v >= 0) {
        r.testo = QString::number(v);
        r.classe = classe;
    }
    return r;
}

// With no translator set, the Italian text is used as it is.
QString traduzione(const TTRADUCI& traduci, const QString& testo)
{
    return traduci ? traduci(testo) : testo;
}

} // namespace

// Sizing also wipes everything recorded so far. Two axles give four adhesion values, four traces
// and two imbalances; a count out of range is clamped, and zero axles make each later recording
// fail.
void TSOSPENSIONIPROVA::dimensiona(int assi)
{
    const auto n = static_cast<std::size_t>(std::clamp(assi, 0, kMaxAssi));
    m_eusama.assign(2 * n, 0);
    m_sbilanciamento.assign(n, 0);
    m_tracce.assign(2 * n, {});
}

// Axle n owns channel 2n - 1 on the left and 2n on the right, so the second axle uses 3 and 4. A
// channel outside the sized range is refused with false and nothing changes.
bool TSOSPENSIONIPROVA::registraEusama(int canale, int v)
{
    if (canale < 1 || canale > static_cast<int>(m_eusama.size()))
        return false;
    m_eusama[static_cast<std::size_t>(canale - 1)] = v;
    return true;
}

bool TSOSPENSIONIPROVA::registraSbilanciamento(int asse, int v)
{
    if (asse < 1 || asse > assi())
        return false;
    m_sbilanciamento[static_cast<std::size_t>(asse - 1)] = v;
    return true;
}

// The samples are moved in and replace the channel's earlier trace, as when a side is repeated; a
// refused channel drops them.
bool TSOSPENSIONIPROVA::registraTraccia(int canale, std::vector<int32_t> campioni)
{
    if (canale < 1 || canale > static_cast<int>(m_tracce.size()))
        return false;
    m_tracce[static_cast<std::size_t>(canale - 1)] = std::move(campioni);
    return true;
}

// An unknown channel reads 0, the same as a wheel not yet measured, so callers cannot tell the two
// apart.
int TSOSPENSIONIPROVA::eusama(int canale) const
{
    return canale >= 1 && canale <= static_cast<int>(m_eusama.size()) ? m_eusama[static_cast<std::size_t>(canale - 1)] : 0;
}

int TSOSPENSIONIPROVA::sbilanciamento(int asse) const
{
    return asse >= 1 && asse <= assi() ? m_sbilanciamento[static_cast<std::size_t>(asse - 1)] : 0;
}

// The reference points into the store: recording that channel again changes what it shows, and
// resizing the store invalidates it.
const std::vector<int32_t>& TSOSPENSIONIPROVA::traccia(int canale) const
{
    return canale >= 1 && canale <= static_cast<int>(m_tracce.size()) ? m_tracce[static_cast<std::size_t>(canale - 1)]
                                                                     : tracciaVuota();
}

// The axle number is used directly as the index, so entry 0 is never written here. The m/Km value
// is derived in the same call to keep both figures in step.
bool TDERIVAPROVA::registra(int asse, int mm)
{
    if (asse < 1 || asse > 2)
        return false;
    derivaFinale[static_cast<std::size_t>(asse)] = mm;
    derivaFinaleMKM[static_cast<std::size_t>(asse)] = derivaMetriKm(mm);
    return true;
}

// The report arrays count from 0 and hold two axles: channel 3, rear left, goes to entry 2, and
// further axles are left out. Axles the suspension store lacks are written as 0.
void compilaReferto(const TSOSPENSIONIPROVA& s, const TDERIVAPROVA& d, TDATIREFERTO& dati)
{
    for (int c = 1; c <= 4; ++c)
        dati.valoriEusama[static_cast<std::size_t>(c - 1)] = s.eusama(c);
    for (int a = 1; a <= 2; ++a) {
        dati.sbilanciamento[static_cast<std::size_t>(a - 1)] = s.sbilanciamento(a);
        dati.derivaFinale[static_cast<std::size_t>(a - 1)] = d.derivaFinale[static_cast<std::size_t>(a)];
        dati.derivaFinaleMKM[static_cast<std::size_t>(a - 1)] = d.derivaFinaleMKM[static_cast<std::size_t>(a)];
    }
}

// With separate scales both sides must exceed 1000; otherwise the left argument alone is compared
// with 2000 and the right one is ignored. A reading exactly at a limit does not count.
bool veicoloSullePese(bool peseSeparate, double pesoSX, double pesoDX)
{
    if (peseSeparate)
        return pesoSX > 1000.0 && pesoDX > 1000.0;
    return pesoSX > 2000.0;
}

bool TPANNELLOEUSAMA::buono() const
{
    return sx.classe == TCLASSECOLORE::Verde
           || (sx.classe == TCLASSECOLORE::Lime && dx.classe == TCLASSECOLORE::Verde)
           || (dx.classe == TCLASSECOLORE::Lime && sbilanciamento.classe == TCLASSECOLORE::Verde);
}

TRIEPILOGOSOSPENSIONI riepilogoSospensioni(const TSOSPENSIONIPROVA& s, const TRISULTATIASSETOTALE& risultati,
                                           int passoAnteriore, int passoPosteriore)
{
    TRIEPILOGOSOSPENSIONI r;
    r.antSX = valore(s.eusama(1), assegna_esito_eusama(s.eusama(1)));
    r.antDX = valore(s.eusama(2), assegna_esito_eusama(s.eusama(2)));
    r.posSX = valore(s.eusama(3), assegna_esito_eusama(s.eusama(3)));
    r.posDX = valore(s.eusama(4), assegna_esito_eusama(s.eusama(4)));
    r.sbilanciamentoAnteriore = valore(s.sbilanciamento(1), assegna_esito_sbilanciamento_eusama(s.sbilanciamento(1)));
    r.sbilanciamentoPosteriore = valore(s.sbilanciamento(2), assegna_esito_sbilanciamento_eusama(s.sbilanciamento(2)));
    // Step 0, which means the axle has no service step, gives no result entry, and its wheel
    // masses then read 0.
    const auto passo = [&](int n) -> const TRISULTATIASSE* {
        return n >= 1 && n <= MAXPROVEDAFARE ? &risultati[n] : nullptr;
    };
    const TRISULTATIASSE* ant = passo(passoAnteriore);
    const TRISULTATIASSE* pos = passo(passoPosteriore);
    const double antSX = ant ? ant->PESOSX : 0, antDX = ant ? ant->PESODX : 0;
    const double posSX = pos ? pos->PESOSX : 0, posDX = pos ? pos->PESODX : 0;
    r.pesoRuotaAntSX = kg(antSX);
    r.pesoRuotaAntDX = kg(antDX);
    r.pesoRuotaPosSX = kg(posSX);
    r.pesoRuotaPosDX = kg(posDX);
    // The total is converted from the summed newtons, so it may differ from the sum of the rounded
    // wheels: four wheels of 2947 N are 300.4 kg each but 1201.6 together.
    r.pesoTotaleVeicolo = kg(antSX + antDX + posSX + posDX);
    return r;
}

TRIEPILOGODERIVA riepilogoDeriva(const TDERIVAPROVA& d, bool posterioreVisibile, const TTRADUCI& traduci)
{
    TRIEPILOGODERIVA r;
    const auto riga = [&](int asse, QString& valoreTesto, QString& direzione) {
        const int mm = d.derivaFinale[static_cast<std::size_t>(asse)];
        const int mkm = d.derivaFinaleMKM[static_cast<std::size_t>(asse)];
        if (mm == 0) {
            valoreTesto = QStringLiteral("0 m/Km");
            direzione = traduzione(traduci, QStringLiteral("CENTRALE"));
            return;
        }
        // The side is told by the sign of the millimetres, which are then shown without it: -5
        // reads "5 mm SINISTRA". The m/Km figure is printed as stored.
        valoreTesto = QString::number(mkm) + QStringLiteral(" m/Km");
        direzione = QString::number(mm < 0 ? -mm : mm) + QStringLiteral(" mm ")
                    + traduzione(traduci, mm < 0 ? QStringLiteral("SINISTRA") : QStringLiteral("DESTRA"));
    };
    riga(1, r.derivaAnteriore, r.direzioneAnteriore);
    // The rear texts are filled even when the row is to be hidden; the flag below carries that
    // choice.
    riga(2, r.derivaPosteriore, r.direzionePosteriore);
    r.posterioreVisibile = posterioreVisibile;
    return r;
}
