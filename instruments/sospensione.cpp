// Suspension-tester acquisition of the controller-board client: the measurement start of
// one side (s), the vibrating panels driven through the motor board's outputs, the
// fetch of the side's sample block (K) and its conversion to newton.
//
// Output bits of the panels: 16 selects the left panel, 32 the right one, 64 runs the
// selected panel. The board records the weighing cell under the running panel.

#include "instruments/connectscheda.h"
#include "instruments/elaborazionesospensioni.h"

#include "common/helpers.h"
#include "platform/clock.h"

#include <memory>

namespace {

const QString kUtilityLog = QStringLiteral("utility.log");
const QString kErrorLog = QStringLiteral("error.log");
constexpr int kSelezionePannelloSX = 16;
constexpr int kSelezionePannelloDX = 32;
constexpr quint8 kPannelloInMoto = 64;
// The selected panel is started this long after it was selected.
constexpr int kAttesaPannelloMs = 750;
// Samples of one side's block.
constexpr int kCampioni = 1199;
// Longest wait for a side's block.
constexpr qint64 kLimiteAcquisizioneMs = 12000;

platform::Clock& clk()
{
    return platform::clock();
}

} // namespace

QString TconnectScheda::startMisura(const QString& indirizzo, const QString& lato)
{
    return inviaConRound(indirizzo, QStringLiteral("s"), lato, QStringLiteral("TIMEOUT COMMUTAZIONE CANALE"),
                         QStringLiteral("Esito start lettura sospensioni:"));
}

bool TconnectScheda::partenzaPannello(const QString& indirizzo, int selezione)
{
    statoCorrenteUscite = 0;
    statoCorrenteUscite |= static_cast<quint8>(selezione);
    if (!inviaUscite(indirizzo))
        return false;
    Attendi(kAttesaPannelloMs);
    // A stop meanwhile (Esc, a closing form) cleared the selection: the panel stays still.
    // Mends a plainly wrong result: the run bit would go out after the stop, and the panel
    // would shake with the test stopped.
    if ((statoCorrenteUscite & selezione) == 0)
        return false;
    statoCorrenteUscite |= kPannelloInMoto;
    return inviaUscite(indirizzo);
}

// `frequenza` and `modalita` select the board's other panel modes; the single-panel mode
// is the one in use, and it runs the panel at the board's own frequency.
bool TconnectScheda::partenzaPannelloSinistroSospensioni(const QString& indirizzo, int frequenza, const QString& modalita)
{
    Q_UNUSED(frequenza)
    Q_UNUSED(modalita)
    return partenzaPannello(indirizzo, kSelezionePannelloSX);
}

bool TconnectScheda::partenzaPannelloDestroSospensioni(const QString& indirizzo, int frequenza, const QString& modalita)
{
    Q_UNUSED(frequenza)
    Q_UNUSED(modalita)
    return partenzaPannello(indirizzo, kSelezionePannelloDX);
}

bool TconnectScheda::fermaSospensioni(const QString& indirizzo, const QString& modalita)
{
    Q_UNUSED(modalita)
    // The side's select bit stays; only the run bit is cleared.
    statoCorrenteUscite &= static_cast<quint8>(~kPannelloInMoto);
    return inviaUscite(indirizzo);
}

bool TconnectScheda::acquisisciDatiSospensioni(const QString& indirizzo, const QString& lato, int indice)
{
    // The graph table has rows up to 19: a channel index beyond it has nowhere to go.
    if (indice < 1 || indice > ttabvalori::high)
        return false;
    const QString ch = lato == QLatin1String("S") ? QStringLiteral("1") : QStringLiteral("2");
    const auto scrivi = [this](const QString& text) {
        if (logFlag)
            ScriviLog(logFolder, kUtilityLog, text);
    };

    canaleOk[indice] = false;
    time1 = clk().nowMs();
    delays[indice] = 0;
    offset[indice] = 0;
    for (int j = 0; j <= 1200; ++j)
        datiGrafico[indice][j] = 0;
    int blocchi = 0;
    const auto trascorso = [this] { return clk().nowMs() - time1; };

    do {
        clk().wait(0);
        if (canaleOk[indice] || !canali[indice]) {
            // Nothing to fetch: only the time limit or a stop ends the wait.
            clk().wait(kLimiteAcquisizioneMs - trascorso(), [this] { return stopFlag; });
            continue;
        }
        scrivi(QStringLiteral("INTERROGAZIONE CANALE ") + ch + QStringLiteral(" SCHEDA: ") + indirizzo);
        delay = 0;
        DORICEVUTIDATI(static_cast<quint8>(indice), 0);
        const QString esitoBlocco = moveK(indirizzo, ch, delays[indice], fine[indice], dati, kCampioni);
        if (esitoBlocco == QLatin1String("OK")) {
            DORICEVUTIDATI(static_cast<quint8>(indice), 1);
            ++blocchi;
            canaleOk[indice] = true;
            scrivi(QStringLiteral("Dati canale ") + ch + QStringLiteral(" acquisiti dopo ") + QString::number(delays[indice])
                   + QStringLiteral("ms dal synchro e interrotti dopo ") + QString::number(fine[indice])
                   + QStringLiteral(" ms"));
            for (int j = 1; j <= kCampioni; ++j) {
                dati[j] = letturaConSegno(dati[j]);
                datiAcquisiti[indice][j] = dati[j];
            }
        } else if (esitoBlocco == QLatin1String("ERRORE")) {
            scrivi(QStringLiteral("ERRORE CANALE ") + ch + QStringLiteral(" - TIMEOUT"));
        }
        // "NO DATA": the board is still recording; ask again.
    } while (!stopFlag && blocchi == 0 && trascorso() < kLimiteAcquisizioneMs);

    if (blocchi > 0)
        scrivi(QStringLiteral("CANALE ACQUISITO"));
    if (trascorso() >= kLimiteAcquisizioneMs)
        scrivi(QStringLiteral("RAGGIUNTO TIMEOUT 12s"));
    if (blocchi > 0)
        return true;
    messaggioErrore = stopFlag ? QStringLiteral("PROVA INTERROTTA") : QStringLiteral("TEMPO DI ATTESA OLTRE I LIMITI");
    scrivi(messaggioErrore);
    return false;
}

bool TconnectScheda::elaborazione_dati_sospensioni()
{
    const auto scrivi = [this](const QString& file, const QString& text) {
        if (logFlag)
            ScriviLog(logFolder, file, text);
    };
    scrivi(kErrorLog, QStringLiteral("Inizio elaborazione dati"));

    // Every sample of the first eight curves is cleared, the last one (1199) included.
    // Mends corrupted data: clearing only up to 1198 left the last sample of an earlier
    // vehicle in a side that is not converted this time.
    for (int p = 1; p <= 8; ++p)
        for (int s = 1; s <= kCampioni; ++s)
            valoriFrenata[p][s] = 0;
    for (int p = 0; p <= 10; ++p) {
        for (int s = 1; s <= 5000; ++s) {
            datiInterpolati[p][s] = 0;
            datiInterpolatiTemp[p][s] = 0;
        }
    }
    scrivi(kUtilityLog, QStringLiteral("Fine acquisizione dati --> elaborazione dati"));
    for (int p = 1; p <= 12; ++p)
        scrivi(kUtilityLog, QStringLiteral("DELAY[") + QString::number(p) + QStringLiteral("] = ") + QString::number(delays[p]));

    // The run as the acquisition left it, then the computation over it.
    auto run = std::make_unique<TRegistrazioneSospensioni>();
    for (int p = 1; p <= 12; ++p)
        run->delays[static_cast<std::size_t>(p)] = delays[p];
    for (int p = 1; p <= TRegistrazioneSospensioni::kCanali; ++p)
        for (int s = 1; s <= kCampioni; ++s)
            run->campioni[static_cast<std::size_t>(p)][static_cast<std::size_t>(s)] = datiAcquisiti[p][s];
    run->zeriCorretti = {0, zeriCorretti[1], zeriCorretti[2]};
    const TRisultatoSospensioni r = elaboraSospensioni(*run, *this);

    for (int p = 1; p <= 4; ++p) {
        if (!r.attivo[static_cast<std::size_t>(p)] || !logFlag)
            continue;
        const QString dump = QStringLiteral("sospensione_") + QString::number(p) + QStringLiteral(".log");
        for (int s = 1; s <= kCampioni; ++s)
            ScriviLog(logFolder, dump, QString::number(datiAcquisiti[p][s]));
    }
    for (int p = 1; p <= 8; ++p) {
        const bool attivo = p <= 4 && r.attivo[static_cast<std::size_t>(p)];
        scrivi(kUtilityLog, QStringLiteral("CANALE ") + QString::number(p) + QStringLiteral(" ATTIVO : ")
                                + (attivo ? QStringLiteral("-1") : QStringLiteral("0")));
        scrivi(kUtilityLog, QStringLiteral("CANALE ") + QString::number(p) + QStringLiteral(" trasposto dal canale ")
                                + QString::number(p));
    }
    for (int p = 1; p <= 4; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (!r.attivo[i])
            continue;
        for (int s = 1; s <= kCampioni; ++s) {
            valoriFrenata[p][s] = r.newton[i][static_cast<std::size_t>(s)];
            datiInterpolati[p][s] = r.arrotondati[i][static_cast<std::size_t>(s)];
        }
    }
    numElementiGrafico = kCampioni;
    scrivi(kErrorLog, QStringLiteral("Fine elaborazione dati"));
    return true;
}
