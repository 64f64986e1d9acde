#include "service/controlli.h"

#include "common/helpers.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "provacomune/numerobit.h"
#include "provacomune/serviziprova.h"
#include "provacomune/traccia.h"
#include "service/operazionitaratura.h"
#include "service/tracciaservizio.h"
#include "stato/programma.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>

namespace {
const QString kErrorLog = QStringLiteral("error.log");
const QString kPremereStart = QStringLiteral("Premere START per iniziare");

qint64 ora() { return platform::clock().nowMs(); }
// A board's value as a whole number; one out of range (or not a number) is held at the
// range's ends rather than converted undefined.
int intero(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::nearbyint(v), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}
QString numero(double v) { return QString::number(intero(v)); }
} // namespace

TCONTROLLI::TCONTROLLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, TVISTACONTROLLI& vista)
    : traccia(tracciaServizio(programma)), m_programma(programma), m_servizi(servizi), m_scheda(scheda), m_vista(vista),
      m_arresto(scheda, programma.INDIRIZZOMOTORI)
{
}

TCONTROLLI::~TCONTROLLI()
{
    chiudi();
}

bool TCONTROLLI::camion() const { return m_programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO"); }
bool TCONTROLLI::dueSchede() const { return camion() && m_programma.TIPOSCHEDA != 0; }

void TCONTROLLI::log(const QString& testo, bool soloDebug) const
{
    if (!soloDebug || m_programma.FLAGDEBUG)
        traccia.sempre(kErrorLog, testo);
}

bool TCONTROLLI::pausa(int ms)
{
    platform::clock().wait(ms, [this] { return !INIZIOPROVA; });
    return INIZIOPROVA;
}

// ---- the form ----

void TCONTROLLI::attiva()
{
    // The keys only: the message line keeps its designed text ("Premere START per
    // iniziare"), in the language the form's translation gave it.
    m_vista.pulsanti({QString(), QStringLiteral("F2 - STOP"), QStringLiteral("F3 - START"), QStringLiteral("F4 - USCITA")});
}

void TCONTROLLI::chiusuraPasso()
{
    m_vista.pulsanti({QString(), QStringLiteral("F2 - STOP"), QStringLiteral("F3 - START"), QStringLiteral("F4 - USCITA")});
    m_vista.messaggio(kPremereStart);
}

void TCONTROLLI::F2()
{
    INIZIOPROVA = false;
    m_arresto.ferma();
}

void TCONTROLLI::F3()
{
    switch (TIPOTEST) {
    case Aderenza: CONTROLLO_ADERENZA(); break;
    case Attrito: CONTROLLO_ATTRITO(); break;
    case MotoreRiduttore: CONTROLLO_TESTMOTORE_RIDUTTORE(); break;
    case CoefficienteR2: CONTROLLO_COEFFICIENTE_R2(); break;
    default: break;
    }
}

void TCONTROLLI::F4()
{
    INIZIOPROVA = false;
    m_arresto.ferma();
    m_chiusura = true;
}

void TCONTROLLI::ESC()
{
    F4();
}

void TCONTROLLI::chiudi()
{
    if (INIZIOPROVA || m_arresto.motoriAccesi())
        m_arresto.ferma();
    INIZIOPROVA = false;
    m_chiusura = true;
    if (m_pressione) {
        m_pressione->ClosePort();
        m_pressione.reset();
    }
}

bool TCONTROLLI::inizio()
{
    INIZIOPROVA = !INIZIOPROVA;
    if (!INIZIOPROVA) {
        // The press stops the running control; that control ends at its next check.
        m_arresto.ferma();
        chiusuraPasso();
        return false;
    }
    m_arresto.consenti();
    // The controls that count their lost reads read again in their next pass: a cell read
    // keeps the client's rounds there.
    m_arresto.giroUnicoAMotoriAccesi(TIPOTEST != Aderenza && TIPOTEST != Attrito);
    esito = Esito{};
    // The inputs and speeds of a run are its own reads: none is left from the last run.
    m_ingressiSX = m_ingressiDX = 0;
    m_rulloSX = m_rullinoSX = m_rulloDX = m_rullinoDX = 0;
    m_vista.pulsanti({});
    return true;
}

void TCONTROLLI::fine(bool completata)
{
    m_arresto.ferma();
    m_vista.messaggio(QStringLiteral("PROVA TERMINATA"));
    esito.completata = completata;
    if (!completata)
        Attendi(2000);
}

bool TCONTROLLI::tempoScaduto(qint64 inizioMs)
{
    // A run whose motors may be turning is bounded: a force that never reaches its mark, or
    // a slip the sensing roll never shows, would otherwise keep the rollers turning under
    // the wheel until someone comes back to the keyboard. Past durataMassimaMs the motors
    // stop and the run ends as stopped.
    if (ora() - inizioMs <= durataMassimaMs)
        return false;
    log(QStringLiteral("Tempo massimo della prova superato"), false);
    m_arresto.ferma();
    INIZIOPROVA = false;
    return true;
}

// ---- connection ----

bool TCONTROLLI::connessione()
{
    m_vista.messaggio(QStringLiteral("CONNESSIONE IN CORSO..."));
    m_nonConnesso = false;
    m_scheda.stopFlag = false;
    m_scheda.settaCom(m_programma.BAUDRATE, QStringLiteral("\\\\.\\COM") + QString::number(m_servizi.CONFIGURAZIONE.NUMPORTA));
    m_scheda.connettiSeriale();
    m_servizi.importaParametri(QStringLiteral("RULLIAUTOCARRO"));

    auto versione = [&](const QString& indirizzo) {
        return m_arresto.richiestaTesto([&] { return m_scheda.leggiVersione(indirizzo); });
    };
    QString v = versione(m_programma.INDIRIZZOMOTORI);
    if (v == QLatin1String("ERRORE")) {
        log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA MOTORI"), false);
    } else {
        if (v.left(7) == QLatin1String("QM rev3") && camion())
            m_scheda.flagGestioneFrenoElettrico = true;
        log(QStringLiteral("Scheda centrale ") + v);
    }
    v = versione(m_programma.INDIRIZZOBANCO1);
    if (v == QLatin1String("ERRORE")) {
        log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"), false);
    } else {
        log(QStringLiteral("Scheda centrale ") + v);
        // The converter's resolution by the rule every form follows (numerobit.h), stored
        // whenever the version decided it. Mends a plainly wrong result (a wrong resolution): by the version alone a
        // K2369, K2358, K3369 or K3358 board, whose converter has 65536 steps, would be given
        // 16384, and every later value of the bench through the converter's steps would be
        // off by a factor of four.
        impostaRisoluzione(m_scheda, v, m_servizi.CONFIGURAZIONE.TIPOPFR, [this](int bit) {
            m_servizi.writeEntryValue(sezioneNumeroBit(camion()), QStringLiteral("NUMEROBIT"), QString::number(bit));
        });
    }
    if (camion() && m_programma.TIPOSCHEDA != 0 && v != QLatin1String("ERRORE")) {
        v = versione(m_programma.INDIRIZZOBANCO2);
        log(v == QLatin1String("ERRORE") ? QStringLiteral("ERRORE COMUNICAZIONE SCHEDA") : QStringLiteral("Scheda centrale ") + v,
            v != QLatin1String("ERRORE"));
    }
    if (!m_scheda.FCommPortDriver->isOpen() || v == QLatin1String("ERRORE")) {
        m_vista.messaggio(QStringLiteral("PROVAFRENI NON CONNESSO"));
        INIZIOPROVA = false;
        m_nonConnesso = true;
        Attendi(2000);
        return false;
    }
    return INIZIOPROVA;
}

void TCONTROLLI::connessioneInterrotta()
{
    m_arresto.ferma();
    m_vista.messaggio(QStringLiteral("ATTENZIONE CONNESSIONE INTERROTTA"));
    // The reason stays on show before the run's end writes over it.
    Attendi(2000);
    INIZIOPROVA = false;
}

// ---- channel switching and zeroing ----

bool TCONTROLLI::commutaScheda(const QString& indirizzo, const QString& canale, const QString& testoErrore)
{
    // The trace names the board by its role: the first board's group, or the second's.
    const bool seconda = indirizzo != m_programma.INDIRIZZOBANCO1;
    const QString nome = canale == QLatin1String("A") ? (seconda ? QStringLiteral("PESO seconda scheda") : QStringLiteral("PESO"))
                                                       : (seconda ? QStringLiteral("FRENO DESTRO") : QStringLiteral("FRENO"));
    for (int tentativo = 1; INIZIOPROVA; ++tentativo) {
        // A board that refuses at once is asked again one cycle later, not at once.
        if (!cadenza.ciclo([this] { return !INIZIOPROVA; }))
            return false;
        log(QStringLiteral("Tentativo commutazione canale ") + nome);
        if (m_arresto.richiestaTesto([&] { return m_scheda.commutaCanali(indirizzo, canale); }) == QLatin1String("OK")) {
            log(QStringLiteral("Commutazione canale ") + nome + QStringLiteral(" eseguita"));
            return true;
        }
        if (!testoErrore.isEmpty())
            log(testoErrore);
        if (tentativo >= tentativiCommutazioneMax && m_arresto.motoriAccesi()) {
            // By the decision that motors never run unwatched: a board that never switches holds the control
            // until the operator stops it, which is only waiting while no motor runs; with
            // a motor running (the brake zeroing at the start of the motor/reducer
            // measurement) the run ends with the motors stopped.
            log(QStringLiteral("Commutazione canale ") + nome + QStringLiteral(" non riuscita"), false);
            m_arresto.ferma();
            INIZIOPROVA = false;
            return false;
        }
    }
    return false;
}

void TCONTROLLI::tracciaSlittamento(bool destro, double rullino, double rullo) const
{
    log(destro ? QStringLiteral("RAGGIUNTO SLITTAMENTO DESTRO") : QStringLiteral("RAGGIUNTO SLITTAMENTO SINISTRO"));
    const QString lato = destro ? QStringLiteral("DX") : QStringLiteral("SX");
    log(QStringLiteral("Vel Rullino ") + lato + QStringLiteral(": ") + testoBreve(rullino));
    log(QStringLiteral("Vel Rullo ") + lato + QStringLiteral(": ") + testoBreve(rullo));
    log(QStringLiteral("Slittamento: ") + testoBreve(slittamento));
}

bool TCONTROLLI::commutaPeso()
{
    const bool a = commutaScheda(m_programma.INDIRIZZOBANCO1, QStringLiteral("A"));
    pausa(100);
    const bool b = !dueSchede() || commutaScheda(m_programma.INDIRIZZOBANCO2, QStringLiteral("A"));
    pausa(100);
    return a && b;
}

bool TCONTROLLI::commutaFreni()
{
    const bool a = commutaScheda(m_programma.INDIRIZZOBANCO1, QStringLiteral("B"));
    pausa(200);
    return a && commutaScheda(m_programma.INDIRIZZOBANCO2, QStringLiteral("B"));
}

void TCONTROLLI::AZZERAMENTO_PESO()
{
    m_scheda.stopFlag = false;
    m_scheda.logFlag = m_programma.FLAGDEBUG;
    // On the message line of the panel on show, the R2 panel's too. Mends corrupted data: written to
    // the adhesion panel's line alone, the R2 control zeroed with its own line still asking
    // "SALIRE SUI RULLI E ATTENDERE", so the vehicle was driven on while the empty bench's
    // zero was taken.
    m_vista.messaggio(QStringLiteral("AZZERAMENTO SENSORI NON SALIRE SUI RULLI"));
    pausa(1000);
    log(QStringLiteral("Azzeramento celle in corso..."));
    commutaPeso();
    const bool sx = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO1, QStringLiteral("P"), m_scheda.canalePesoTOT); });
    log(sx ? QStringLiteral("Azzeramento celle PESO eseguito") : QStringLiteral("Azzeramento celle PESO ERRATO"));
    pausa(100);
    if (camion()) {
        const bool dx = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO2, QStringLiteral("P"), QStringLiteral("2")); });
        log(dx ? QStringLiteral("Azzeramento celle PESO DESTRO eseguito") : QStringLiteral("Azzeramento celle PESO DESTRO ERRATO"));
        pausa(100);
    }
    m_servizi.sincronizzaTaratura_Matrice_Tabella();
}

void TCONTROLLI::AZZERAMENTO_FRENO()
{
    log(QStringLiteral("Azzeramento celle freno in corso..."));
    commutaScheda(m_programma.INDIRIZZOBANCO1, QStringLiteral("B"));
    pausa(100);
    if (dueSchede())
        commutaScheda(m_programma.INDIRIZZOBANCO2, QStringLiteral("B"), QStringLiteral("Commutazione canale FRENO DESTRO ERRATA"));
    pausa(100);
    // The outcome turns "OK" with the first attempt that zeroes both cells and stays so: a
    // later attempt (the zeros 200 counts or more apart) whose zeroing fails leaves the
    // zero it had, taken with the bench empty.
    bool ok = false;
    int n = 0;
    for (;;) {
        ++n;
        pausa(100);
        if (m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO1, QStringLiteral("F"), QStringLiteral("1")); })) {
            log(QStringLiteral("Azzeramento celle FRENO SINISTRO eseguito"));
            pausa(100);
            const QString& b = camion() ? m_programma.INDIRIZZOBANCO2 : m_programma.INDIRIZZOBANCO1;
            const bool destro = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(b, QStringLiteral("F"), QStringLiteral("2")); });
            log(destro ? QStringLiteral("Azzeramento celle FRENO DESTRO eseguito") : QStringLiteral("Azzeramento cella FRENO DESTRO ERRATO"));
            if (destro)
                ok = true;
        } else {
            log(QStringLiteral("Azzeramento cella FRENO SINISTRO ERRATO"), false);
        }
        if (n > 5 || !INIZIOPROVA)
            break;
        if (ok && std::abs(m_scheda.zeri[3] - m_scheda.zeri[4]) < 200)
            break;
    }
    if (n > 5)
        log(QStringLiteral("Azzeramento celle FRENO - SUPERATO NUMERO MAX TENTATIVI"));
    else if (ok)
        log(QStringLiteral("Azzeramento celle FRENO ESEGUITO CON SUCCESSO"));
    m_servizi.sincronizzaTaratura_Matrice_Tabella();
}

// ---- presence and inputs ----

bool TCONTROLLI::attesaSalita(const QString& lampadaSX, const QString& lampadaDX)
{
    while (INIZIOPROVA) {
        QCoreApplication::processEvents();
        double v1 = 0, v2 = 0;
        m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoSX(m_programma.INDIRIZZOBANCO1, m_ingressiSX, v1, v2); });
        pausa(200);
        m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoDX(m_programma.INDIRIZZOBANCO2, m_ingressiDX, v1, v2); });
        if (!lampadaSX.isEmpty()) {
            m_vista.lampada(lampadaSX, m_ingressiSX & 0x02);
            m_vista.lampada(lampadaDX, m_ingressiDX & 0x01);
        }
        // Present: bit 0 on the right board and bit 1 on the left one, asked of both boards.
        if (m_arresto.richiesta([&] { return m_scheda.presenzaAutocarroRulli(m_programma.INDIRIZZOBANCO2, m_programma.INDIRIZZOBANCO1); }))
            return true;
    }
    return false;
}

bool TCONTROLLI::attesaDiscesaMoto(const QString& senzaRuota)
{
    if (!m_arresto.richiesta([&] { return m_scheda.presenzaMotoRulli(m_programma.INDIRIZZOBANCO1); })) {
        m_vista.messaggio(senzaRuota);
        return INIZIOPROVA;
    }
    // The roll-off's message stays until the next step shows its own.
    m_vista.messaggio(QStringLiteral("USCIRE DAI RULLI"));
    while (INIZIOPROVA && m_arresto.richiesta([&] { return m_scheda.presenzaMotoRulli(m_programma.INDIRIZZOBANCO1); }))
        cadenza.ciclo([this] { return !INIZIOPROVA; });
    return INIZIOPROVA;
}

TCONTROLLI::Ingressi TCONTROLLI::letturaIngressi(const QString& lampadaSX, const QString& lampadaDX, bool rpm)
{
    if (!INIZIOPROVA)
        return Ingressi::Interrotta;
    bool ok = m_arresto.richiesta([&] {
        return rpm ? m_scheda.leggiInputDigitaliLatoSxRPM(m_programma.INDIRIZZOBANCO1, m_ingressiSX, m_rulloSX, m_rullinoSX)
                   : m_scheda.leggiInputDigitaliLatoSX(m_programma.INDIRIZZOBANCO1, m_ingressiSX, m_rulloSX, m_rullinoSX);
    });
    if (ok) {
        pausa(40);
        ok = m_arresto.richiesta([&] {
            return rpm ? m_scheda.leggiInputDigitaliLatoDxRPM(m_programma.INDIRIZZOBANCO2, m_ingressiDX, m_rulloDX, m_rullinoDX)
                       : m_scheda.leggiInputDigitaliLatoDX(m_programma.INDIRIZZOBANCO2, m_ingressiDX, m_rulloDX, m_rullinoDX);
        });
    }
    if (!lampadaSX.isEmpty()) {
        m_vista.lampada(lampadaSX, m_ingressiSX & 0x02);
        m_vista.lampada(lampadaDX, m_ingressiDX & 0x01);
    }
    if (!INIZIOPROVA)
        return Ingressi::Interrotta;
    if (ok)
        return Ingressi::Letti;
    // Counted over the whole run, whether a motor runs or not: a board that misses a
    // request and answers the next lets the run go on to its outcome.
    ++esito.lettureperse;
    log(QStringLiteral("Verifica stato rullo non riuscito : ") + QString::number(esito.lettureperse), false);
    if (esito.lettureperse < lettureperseMax)
        return Ingressi::Persi;
    connessioneInterrotta();
    return Ingressi::Interrotta;
}

bool TCONTROLLI::lettura(const std::function<bool()>& domanda)
{
    if (m_arresto.richiesta(domanda))
        return true;
    // A silent board while a motor runs (the client has already sent the request three
    // times without a reply) ends the motor/reducer test and the R2 control at once, with
    // the motors stopped and the message of a lost connection, by the decision that motors never run unwatched. Mends a
    // plainly wrong result: these controls count no lost read, so the run would go on for
    // as long as the operator leaves it, the rollers turning under the wheel with no slip
    // and no vehicle leaving seen, and the last values read shown (in the R2 control,
    // written to VALORIFRENO.log) as if measured again.
    if (INIZIOPROVA && m_arresto.motoriAccesi()) {
        ++esito.lettureperse;
        log(QStringLiteral("Verifica stato rullo non riuscito : ") + QString::number(esito.lettureperse), false);
        connessioneInterrotta();
    }
    return false;
}

bool TCONTROLLI::leggiForze(TFORZALISCIATA& sx, TFORZALISCIATA& dx, bool alzaMassimi, bool fineAlSilenzio)
{
    const auto domanda = [&] {
        return m_scheda.rilevaForzaFrenanteRulliAutocarro(m_programma.INDIRIZZOBANCO1, m_programma.INDIRIZZOBANCO2);
    };
    // A read that failed adds nothing to the smoothing. Mends a plainly wrong result: the
    // client's forces then hold the last ones it read, perhaps for another form or in an
    // earlier run, and taken as this pass's reading they could make the highest force.
    if (!(fineAlSilenzio ? lettura(domanda) : m_arresto.richiesta(domanda)))
        return false;
    sx.aggiungi(m_scheda.frenoSX);
    dx.aggiungi(m_scheda.frenoDX);
    if (alzaMassimi) {
        sx.alzaMassimo();
        dx.alzaMassimo();
    }
    return true;
}

void TCONTROLLI::esitoFinale(const std::pair<QString, QString>& sx, const std::pair<QString, QString>& dx,
                             const std::function<void()>& memorizza)
{
    m_vista.messaggio(QStringLiteral("PROVA TERMINATA"));
    auto aspetto = [](bool ok) { return ok ? TVISTACONTROLLI::Aspetto::Superato : TVISTACONTROLLI::Aspetto::Fallito; };
    m_vista.valore(sx.first, sx.second, aspetto(esito.superatoSX));
    m_vista.valore(dx.first, dx.second, aspetto(esito.superatoDX));
    esito.completata = true;
    // What the run stores, once its outcome shows.
    if (memorizza)
        memorizza();
    Attendi(2000);
}

bool TCONTROLLI::avvia(bool sinistro)
{
    if (!INIZIOPROVA)
        return false;
    m_arresto.richiesta([&] { return m_scheda.impostaVelocitaNormale(m_programma.INDIRIZZOMOTORI); });
    if (!INIZIOPROVA)
        return false;
    return m_arresto.avvia([&] {
        return sinistro ? m_scheda.partenzaMotoreSinistroAvanti(m_programma.INDIRIZZOMOTORI)
                        : m_scheda.partenzaMotoreDestroAvanti(m_programma.INDIRIZZOMOTORI);
    });
}

void TCONTROLLI::rigaVistaForza(const QString& nome, const TFORZALISCIATA& f, int limite)
{
    m_vista.valore(nome, numero(f.valore()),
                   f.valore() <= limite ? TVISTACONTROLLI::Aspetto::Superato : TVISTACONTROLLI::Aspetto::Fallito);
}

// ---- adhesion ----

void TCONTROLLI::CONTROLLO_ADERENZA()
{
    if (!inizio())
        return;
    slittamento = 0.5;
    const bool connesso = connessione();
    if (m_nonConnesso) {
        chiusuraPasso();
        return;
    }
    // A stop during the roll-off ends the run here: the zeroing that would follow would take
    // a wheel still on the rollers for the empty bench's zero.
    if (connesso && attesaDiscesaMoto(QStringLiteral("SALIRE SUI RULLI"))) {
        AZZERAMENTO_PESO();
        AZZERAMENTO_FRENO();
        commutaPeso();
        m_vista.messaggio(QStringLiteral("SALIRE SUI RULLI"));
        if (attesaSalita(QStringLiteral("SHAPEPRESENZASX"), QStringLiteral("SHAPEPRESENZADX")))
            m_vista.messaggio(QStringLiteral("PESATURA VEICOLO"));
    }
    enum class Fase { Pesatura, PreparazioneFreno, AvvioDestro, Misura, Fatto } fase = Fase::Pesatura;
    qint64 tFase = ora();
    std::array<double, 15> anello;
    anello.fill(-4000);
    std::size_t scrittura = 0;
    bool stabile = false;
    int pesoSX = 0, pesoDX = 0;
    TFORZALISCIATA fSX, fDX;
    std::optional<qint64> avviatoSX, avviatoDX;
    m_scheda.pesoSX = m_scheda.pesoDX = m_scheda.pesoTOT = 0;
    qint64 inizioMotori = 0;
    bool completata = false;

    while (INIZIOPROVA && fase != Fase::Fatto) {
        if (!cadenza.ciclo([this] { return !INIZIOPROVA; }))
            break;
        const qint64 trascorso = ora() - tFase;
        switch (fase) {
        case Fase::Pesatura:
            if (trascorso >= 2000 && trascorso <= 10000 && !stabile) {
                double somma = 0;
                for (double p : anello)
                    somma += p;
                const long media = std::lround(somma / 15.0);
                if (m_scheda.pesoTOT > 50) {
                    anello[scrittura] = m_scheda.pesoTOT;
                    scrittura = (scrittura + 1) % anello.size();
                }
                m_arresto.richiesta([&] { return m_scheda.pesaturaRulliAutocarro(m_programma.INDIRIZZOBANCO1, m_programma.INDIRIZZOBANCO2); });
                m_vista.valore(QStringLiteral("LBPESOSX"), numero(m_scheda.pesoSX));
                m_vista.valore(QStringLiteral("LBPESODX"), numero(m_scheda.pesoDX));
                if (trascorso >= 3000 && std::abs(m_scheda.pesoTOT - double(media)) < 250 && m_scheda.pesoTOT > 50)
                    stabile = true;
            } else if (stabile && camion() && m_scheda.pesoTOT > 0 && m_scheda.pesoSX > 0 && m_scheda.pesoDX > 0) {
                m_vista.valore(QStringLiteral("LBPESOSX"), numero(m_scheda.pesoSX));
                m_vista.valore(QStringLiteral("LBPESODX"), numero(m_scheda.pesoDX));
                pesoSX = intero(m_scheda.pesoSX);
                pesoDX = intero(m_scheda.pesoDX);
                fase = Fase::PreparazioneFreno;
                tFase = ora();
            } else if (stabile && trascorso >= 10000) {
                // A settled weight not accepted ends the run; one that never settles keeps
                // the run weighing (no motor runs yet) until the operator stops it.
                m_vista.messaggio(QStringLiteral("PESATURA NON CORRETTA"));
                INIZIOPROVA = false;
            }
            break;
        case Fase::PreparazioneFreno:
            if (trascorso >= 2000) {
                m_arresto.richiesta([&] { return m_scheda.impostaVelocitaNormale(m_programma.INDIRIZZOMOTORI); });
                commutaFreni();
                fSX.impostaMassimo(1);
                fDX.impostaMassimo(1);
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE SINISTRO"));
                if (!pausa(3000))
                    break;
                if (avvia(true)) {
                    avviatoSX = ora();
                    inizioMotori = ora();
                    m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE DESTRO"));
                    fase = Fase::AvvioDestro;
                    tFase = ora();
                }
            }
            break;
        case Fase::AvvioDestro:
            if (trascorso >= 1000 && avvia(false)) {
                avviatoDX = ora();
                fase = Fase::Misura;
                tFase = ora();
                fSX.azzera();
                fDX.azzera();
                fSX.impostaMassimo(1);
                fDX.impostaMassimo(1);
            }
            break;
        case Fase::Misura:
            if (trascorso >= 1500) {
                m_vista.messaggio(QStringLiteral("FRENARE GRADUALMENTE"));
                // A force read that fails is not counted: the pass's input reads are.
                leggiForze(fSX, fDX, trascorso >= 2000, false);
                if (!INIZIOPROVA)
                    break;
                m_vista.valore(QStringLiteral("LBFRENOSX"), QString::number(fSX.massimo()));
                m_vista.valore(QStringLiteral("LBFRENODX"), QString::number(fDX.massimo()));
                // A side without weight has no coefficient.
                auto coefficiente = [&](const QString& nome, int massimo, int peso) {
                    if (peso <= 0) {
                        m_vista.valore(nome, QStringLiteral("----"), TVISTACONTROLLI::Aspetto::Fallito);
                        return;
                    }
                    const double c = double(massimo) / peso;
                    m_vista.valore(nome, testoCoefficiente(c),
                                   c < 0.6 ? TVISTACONTROLLI::Aspetto::Fallito : TVISTACONTROLLI::Aspetto::Superato);
                };
                coefficiente(QStringLiteral("LBCOEFFICIENTESX"), fSX.massimo(), pesoSX);
                coefficiente(QStringLiteral("LBCOEFFICIENTEDX"), fDX.massimo(), pesoDX);
                const double k = camion() ? 0.95 : 1.0;
                const double rSX = m_rullinoSX * k, rDX = m_rullinoDX * k;
                const bool sx = slittamentoLato(m_rulloSX, rSX, slittamento);
                if (sx || slittamentoLato(m_rulloDX, rDX, slittamento)) {
                    m_arresto.ferma();
                    m_vista.messaggio(sx ? QStringLiteral("RAGGIUNTO SLITTAMENTO SX") : QStringLiteral("RAGGIUNTO SLITTAMENTO DX"));
                    tracciaSlittamento(!sx, sx ? rSX : rDX, sx ? m_rulloSX : m_rulloDX);
                    fase = Fase::Fatto;
                    completata = true;
                }
            }
            break;
        case Fase::Fatto:
            break;
        }
        if (fase == Fase::Fatto || !INIZIOPROVA)
            break;
        if (avviatoSX && tempoScaduto(inizioMotori))
            break;
        const Ingressi ingressi = letturaIngressi(fase == Fase::Misura ? QString() : QStringLiteral("SHAPEPRESENZASX"),
                                                  fase == Fase::Misura ? QString() : QStringLiteral("SHAPEPRESENZADX"), false);
        if (ingressi == Ingressi::Interrotta)
            break;
        if (ingressi != Ingressi::Letti)
            continue;
        // A wheel that does not turn once its motor runs: blocked. Also in the measuring
        // phase until its slip test begins: a wheel locked before any braking is no slip,
        // and the slip test would end the run as done and store a coefficient (and a slip
        // class) measured with no braking at all.
        const qint64 t = ora();
        const bool primaDelloSlittamento = fase != Fase::Misura || t - tFase < 1500;
        if (primaDelloSlittamento &&
            ((avviatoSX && t - *avviatoSX > 1500 && m_rullinoSX == 0) || (avviatoDX && t - *avviatoDX > 1500 && m_rullinoDX == 0))) {
            m_arresto.ferma();
            avviatoSX.reset();
            avviatoDX.reset();
            log(QStringLiteral("Controllo velocità motori V_SX:") + testoDecimali(m_rullinoSX, 1) +
                    QStringLiteral(" V_DX:") + testoDecimali(m_rullinoDX, 1),
                false);
            m_vista.messaggio(m_rullinoSX == 0 ? QStringLiteral("ATTENZIONE RUOTA SX BLOCCATA")
                                               : QStringLiteral("ATTENZIONE RUOTA DX BLOCCATA"));
            INIZIOPROVA = false;
        }
    }
    m_arresto.ferma();
    INIZIOPROVA = false;
    esito.massimoSX = fSX.massimo();
    esito.massimoDX = fDX.massimo();
    if (completata) {
        m_vista.messaggio(QStringLiteral("PROVA TERMINATA"));
        Attendi(2000);
        esito.completata = true;
        if (pesoSX <= 0 || pesoDX <= 0) {
            m_vista.messaggio(QStringLiteral("PESATURA NON CORRETTA"));
        } else {
            // The shown values, as the table classes them.
            esito.coeffSX = testoCoefficiente(double(fSX.massimo()) / pesoSX).toDouble();
            esito.coeffDX = testoCoefficiente(double(fDX.massimo()) / pesoDX).toDouble();
            esito.classe = classeSlittamento(std::min(esito.coeffSX, esito.coeffDX));
            // The log line follows the stored row: coefficients the row refused were not stored.
            if (!salvaAderenza || salvaAderenza(esito.classe, esito.coeffSX, esito.coeffDX))
                traccia.sempre(QStringLiteral("COEFFADERENZA.log"), rigaCoeffAderenza(esito.coeffSX, esito.coeffDX));
        }
    } else {
        fine(false);
    }
    chiusuraPasso();
}

// ---- friction ----

void TCONTROLLI::CONTROLLO_ATTRITO()
{
    if (!inizio())
        return;
    TFORZALISCIATA fSX, fDX;
    bool completata = false;
    const bool connesso = connessione();
    if (m_nonConnesso) {
        chiusuraPasso();
        return;
    }
    if (connesso) {
        // Roll-off: the lamps are green while a sensor is free.
        m_vista.messaggio(QStringLiteral("USCIRE DAI RULLI"));
        for (;;) {
            QCoreApplication::processEvents();
            double v1 = 0, v2 = 0;
            m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoSX(m_programma.INDIRIZZOBANCO1, m_ingressiSX, v1, v2); });
            pausa(200);
            m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoDX(m_programma.INDIRIZZOBANCO2, m_ingressiDX, v1, v2); });
            m_vista.lampada(QStringLiteral("PSX"), !(m_ingressiSX & 0x02));
            m_vista.lampada(QStringLiteral("PDX"), !(m_ingressiDX & 0x01));
            if (!INIZIOPROVA || !((m_ingressiSX & 0x02) && (m_ingressiDX & 0x01)))
                break;
        }
    }
    if (INIZIOPROVA) {
        m_vista.messaggio(QStringLiteral("AZZERAMENTO SENSORI"));
        AZZERAMENTO_FRENO();
        commutaFreni();
        pausa(2000);
        m_vista.messaggio(QStringLiteral("ATTIVARE SIMULATORE PRESENZE"));
        attesaSalita(QStringLiteral("PSX"), QStringLiteral("PDX"));
        pausa(2000);
        m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE SINISTRO"));
        pausa(2000);
    }
    bool avvioSX = true, avvioDX = false, misura = false;
    qint64 inizioMisura = 0;
    int forzeLette = 0;   // brake-force reads of the measuring window that were answered
    const qint64 inizioMotori = ora();
    while (INIZIOPROVA && !completata) {
        if (!cadenza.ciclo([this] { return !INIZIOPROVA; }))
            break;
        if (avvioSX) {
            if (avvia(true)) {
                avvioSX = false;
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE DESTRO"));
                if (!pausa(2000))
                    break;
                avvioDX = true;
            }
        } else if (avvioDX) {
            if (avvia(false)) {
                avvioDX = false;
                misura = true;
                inizioMisura = ora();
                m_vista.messaggio(QStringLiteral("INIZIO VERIFICA"));
                fSX = {};
                fDX = {};
            }
        } else if (misura) {
            const qint64 t = ora() - inizioMisura;
            if (t >= 7000) {
                m_arresto.ferma();
                // A window in which fewer than three forces were read has no smoothed force:
                // the bench did not answer, and the run ends as a lost connection with no
                // outcome shown. Mends a failure reported as success: boards silent through
                // the window (each lost pass counted, fewer than three in its 5 s) would
                // show both sides passed at 0 N.
                if (forzeLette < 3) {
                    connessioneInterrotta();
                    break;
                }
                esito.superatoSX = fSX.massimo() <= 500;
                esito.superatoDX = fDX.massimo() <= 500;
                completata = true;
            } else if (t >= 2000) {
                m_vista.messaggio(QStringLiteral("MISURAZIONE FORZE PARASSITE"));
                // A force read that fails is not counted: the pass's input reads are.
                if (leggiForze(fSX, fDX, true, false))
                    ++forzeLette;
                if (!INIZIOPROVA)
                    break;
                rigaVistaForza(QStringLiteral("FORZASXATTRITO"), fSX, 500);
                rigaVistaForza(QStringLiteral("FORZADXATTRITO"), fDX, 500);
            }
        }
        if (completata)
            break;
        if (tempoScaduto(inizioMotori))
            break;
        if (letturaIngressi(QStringLiteral("PSX"), QStringLiteral("PDX"), true) == Ingressi::Interrotta)
            break;
    }
    esito.forzaSX = fSX.valore();
    esito.forzaDX = fDX.valore();
    esito.massimoSX = fSX.massimo();
    esito.massimoDX = fDX.massimo();
    INIZIOPROVA = false;
    m_arresto.ferma();
    if (completata) {
        esitoFinale({QStringLiteral("FORZASXATTRITO"), QString::number(fSX.valore())},
                    {QStringLiteral("FORZADXATTRITO"), QString::number(fDX.valore())});
    } else {
        fine(false);
    }
    chiusuraPasso();
}

// ---- motor/reducer ----

void TCONTROLLI::CONTROLLO_TESTMOTORE_RIDUTTORE()
{
    if (!inizio())
        return;
    const double tolleranza = tolleranzaVerifica(config.tipoVerifica);
    // The references as stored at this start: a run that stored one leaves it to the next
    // run, which compares against it and never overwrites it.
    if (leggiRiferimenti)
        std::tie(config.rpmOmologazioneSX, config.rpmOmologazioneDX) = leggiRiferimenti();
    const double rifSX = config.rpmOmologazioneSX, rifDX = config.rpmOmologazioneDX;
    m_vista.valore(QStringLiteral("RPMRIFSX"), QString::number(rifSX, 'f', 1));
    m_vista.valore(QStringLiteral("RPMRIFDX"), QString::number(rifDX, 'f', 1));
    bool avvioSX = false, avvioDX = false;
    const bool connesso = connessione();
    if (m_nonConnesso) {
        chiusuraPasso();
        return;
    }
    // A stop during the roll-off ends the run here: the zeroing that would follow would take
    // a wheel still on the rollers for the empty bench's zero.
    if (connesso && attesaDiscesaMoto(QStringLiteral("AZZERAMENTO SENSORI"))) {
        AZZERAMENTO_FRENO();
        commutaFreni();
        pausa(1000);
        m_vista.messaggio(QStringLiteral("SALIRE SUI RULLI"));
        attesaSalita(QStringLiteral("ShapeP_SX"), QStringLiteral("ShapeP_DX"));
        if (INIZIOPROVA) {
            if (config.motoreSX) {
                avvioSX = true;
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE SINISTRO"));
            } else if (config.motoreDX) {
                avvioDX = true;
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE DESTRO"));
            } else {
                m_vista.messaggio(QStringLiteral("NESSUN MOTORE SELEZIONATO"));
                INIZIOPROVA = false;
            }
            pausa(3000);
            pausa(3000);
        }
    }
    TFORZALISCIATA fSX, fDX;
    bool avvioMisura = false, misura = false, fatto = false;
    bool raggiuntoSX = false, raggiuntoDX = false;
    qint64 inizioMisura = 0, tFatto = 0;
    double maxSX = 0, maxDX = 0;
    const qint64 inizioMotori = ora();
    while (INIZIOPROVA && (!fatto || (ora() - tFatto) / 1000 <= 5)) {
        if (!cadenza.ciclo([this] { return !INIZIOPROVA; }))
            break;
        if (avvioSX) {
            if (avvia(true)) {
                avvioSX = false;
                if (config.motoreDX) {
                    avvioDX = true;
                    m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE DESTRO"));
                    if (!pausa(3000))
                        break;
                } else {
                    avvioMisura = true;
                }
            }
        } else if (avvioDX) {
            if (avvia(false)) {
                avvioDX = false;
                avvioMisura = true;
            }
        } else if (avvioMisura) {
            avvioMisura = false;
            misura = true;
            inizioMisura = ora();
            m_vista.messaggio(QStringLiteral("INIZIO VERIFICA"));
            fSX = {};
            fDX = {};
            AZZERAMENTO_FRENO();
        } else if (misura && !fatto && ora() - inizioMisura >= 5000) {
            m_vista.messaggio(QStringLiteral("FRENARE GRADUALMENTE FINO A 10000 N"));
            if (!leggiForze(fSX, fDX, true, true))
                break;
            m_vista.valore(QStringLiteral("FORZASXTEST"), QString::number(fSX.valore()));
            m_vista.valore(QStringLiteral("FORZADXTEST"), QString::number(fDX.valore()));
            if (config.motoreSX && fSX.valore() > 10000) {
                raggiuntoSX = true;
                esito.superatoSX = velocitaEntroTolleranza(rifSX, m_rulloSX, tolleranza);
            }
            if (config.motoreDX && fDX.valore() > 10000) {
                raggiuntoDX = true;
                esito.superatoDX = velocitaEntroTolleranza(rifDX, m_rulloDX, tolleranza);
            }
            if ((!config.motoreSX || raggiuntoSX) && (!config.motoreDX || raggiuntoDX)) {
                fatto = true;
                tFatto = ora();
                maxSX = maxDX = 0;
            }
        }
        if (!fatto && tempoScaduto(inizioMotori))
            break;
        // Reads; failed ones are not counted. One that fails with a motor running ends the
        // run at once (lettura: by the decision that motors never run unwatched, the rollers would
        // turn on under a silent board with nothing watched).
        bool okSX = true;
        if (config.motoreSX) {
            okSX = lettura([&] { return m_scheda.leggiInputDigitaliLatoSxRPM(m_programma.INDIRIZZOBANCO1, m_ingressiSX, m_rulloSX, m_rullinoSX); });
            pausa(40);
        }
        if (config.motoreDX && okSX)
            lettura([&] { return m_scheda.leggiInputDigitaliLatoDxRPM(m_programma.INDIRIZZOBANCO2, m_ingressiDX, m_rulloDX, m_rullinoDX); });
        if (m_rulloSX > maxSX) {
            maxSX = m_rulloSX;
            m_vista.valore(QStringLiteral("RPMRULLOSX"), QString::number(maxSX, 'f', 1));
        }
        if (m_rulloDX > maxDX) {
            maxDX = m_rulloDX;
            m_vista.valore(QStringLiteral("RPMRULLODX"), QString::number(maxDX, 'f', 1));
        }
        m_vista.lampada(QStringLiteral("ShapeP_SX"), m_ingressiSX & 0x02);
        m_vista.lampada(QStringLiteral("ShapeP_DX"), m_ingressiDX & 0x01);
    }
    const bool completata = fatto && INIZIOPROVA;
    INIZIOPROVA = false;
    m_arresto.ferma();
    esito.giriSX = m_rulloSX;
    esito.giriDX = m_rulloDX;
    if (completata) {
        const std::optional<double> nuovoSX = raggiuntoSX && rifSX == 0 ? std::optional<double>(m_rulloSX) : std::nullopt;
        const std::optional<double> nuovoDX = raggiuntoDX && rifDX == 0 ? std::optional<double>(m_rulloDX) : std::nullopt;
        esitoFinale({QStringLiteral("RPMRULLOSX"), QString::number(maxSX, 'f', 1)},
                    {QStringLiteral("RPMRULLODX"), QString::number(maxDX, 'f', 1)}, [&] {
                        if ((rifSX == 0 || rifDX == 0) && salvaRiferimenti)
                            salvaRiferimenti(nuovoSX, nuovoDX);
                    });
    } else {
        fine(false);
    }
    chiusuraPasso();
}

// ---- R2 ----

void TCONTROLLI::CONTROLLO_COEFFICIENTE_R2()
{
    if (!inizio())
        return;
    const bool destro = config.latoDestro;
    slittamento = 0.24;
    const bool connesso = connessione();
    if (m_nonConnesso) {
        chiusuraPasso();
        return;
    }
    // A stop during the roll-off ends the run here: the zeroing that would follow would take
    // a wheel still on the rollers for the empty bench's zero.
    if (connesso && attesaDiscesaMoto(QStringLiteral("SALIRE SUI RULLI E ATTENDERE"))) {
        AZZERAMENTO_PESO();
        AZZERAMENTO_FRENO();
        commutaPeso();
        m_vista.messaggio(QStringLiteral("SALIRE SUI RULLI"));
        attesaSalita({}, {});
        if (INIZIOPROVA) {
            // One sensor connection for the form, kept from run to run; a sensor line that
            // did not open (sensor unplugged, port taken) is tried again at the next run.
            if (!m_pressione)
                m_pressione = std::make_unique<TConnectPressureSensor>();
            if (!m_pressione->IsConnected()) {
                m_pressione->ClosePort();
                m_pressione->OpenPort(m_servizi.CONFIGURAZIONE.PORTAPRESSSX, 57600);
            }
        }
    }
    enum class Fase { Prepara, AttesaAvvio, Misura, Fatto } fase = Fase::Prepara;
    qint64 tFase = ora();
    int massimo = 0;
    const QString& scheda = destro ? m_programma.INDIRIZZOBANCO2 : m_programma.INDIRIZZOBANCO1;
    const int canale = destro ? 4 : 3;
    const qint64 inizioMotori = ora();
    while (INIZIOPROVA && fase != Fase::Fatto) {
        if (!cadenza.ciclo([this] { return !INIZIOPROVA; }))
            break;
        const qint64 t = ora() - tFase;
        switch (fase) {
        case Fase::Prepara:
            m_arresto.richiesta([&] { return m_scheda.impostaVelocitaNormale(m_programma.INDIRIZZOMOTORI); });
            commutaFreni();
            massimo = 1;
            if (!destro) {
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE SINISTRO"));
                if (pausa(3000) && avvia(true)) {
                    fase = Fase::AttesaAvvio;
                    tFase = ora();
                }
            } else {
                m_vista.messaggio(QStringLiteral("ATTENZIONE PARTENZA MOTORE DESTRO"));
                fase = Fase::AttesaAvvio;
                tFase = ora();
            }
            break;
        case Fase::AttesaAvvio:
            if (!destro || (t >= 1000 && avvia(false))) {
                fase = Fase::Misura;
                tFase = ora();
                massimo = 0;
            }
            break;
        case Fase::Misura:
            if (t >= 1500) {
                m_vista.messaggio(QStringLiteral("FRENARE GRADUALMENTE"));
                double valore = 0;
                int adc = 0;
                if (lettura([&] { return m_scheda.leggiSingoloCanaleRulli(scheda, canale, valore, adc); }))
                    (destro ? m_scheda.frenoDX : m_scheda.frenoSX) = valore;
                const int forza = intero(destro ? m_scheda.frenoDX : m_scheda.frenoSX);
                if (t >= 2000 && forza > 0 && forza > massimo)
                    massimo = forza;
                const double pressione = m_pressione ? (destro ? m_pressione->Pressione2 : m_pressione->Pressione) : 0.0;
                const QString testoForza = QString::number(massimo);
                const QString testoPressione = numero(pressione);
                m_vista.valore(QStringLiteral("forzaR2"), testoForza);
                m_vista.valore(QStringLiteral("pressioneR2"), testoPressione);
                esito.massimoSX = destro ? esito.massimoSX : massimo;
                esito.massimoDX = destro ? massimo : esito.massimoDX;
                if (m_programma.FLAGDEBUG) {
                    traccia.sempre(QStringLiteral("VALORIFRENO.log"),
                                   QStringLiteral(";") + testoForza + QStringLiteral(";") + testoPressione + QStringLiteral(";"));
                    m_vista.rigaMemo(testoForza + QStringLiteral(";") + testoPressione + QStringLiteral(";"));
                }
                const double rullo = destro ? m_rulloDX : m_rulloSX;
                const double rullino = destro ? m_rullinoDX : m_rullinoSX;
                if (slittamentoLato(rullo, rullino, slittamento) || rullino < 1) {
                    m_arresto.ferma();
                    m_vista.messaggio(destro ? QStringLiteral("RAGGIUNTO SLITTAMENTO DX") : QStringLiteral("RAGGIUNTO SLITTAMENTO SX"));
                    tracciaSlittamento(destro, rullino, rullo);
                    fase = Fase::Fatto;
                    esito.completata = true;
                }
            }
            break;
        case Fase::Fatto:
            break;
        }
        if (fase == Fase::Fatto || !INIZIOPROVA)
            break;
        if (fase != Fase::Prepara && tempoScaduto(inizioMotori))
            break;
        // The side's speeds; a failed read keeps the previous ones and is not counted. One
        // that fails with the motor running ends the run at once (lettura: by the decision that
        // motors never run unwatched; it also mends a plainly wrong result, the last values
        // logged as new ones under a silent board).
        if (destro)
            lettura([&] { return m_scheda.leggiInputDigitaliLatoDX(m_programma.INDIRIZZOBANCO2, m_ingressiDX, m_rulloDX, m_rullinoDX); });
        else
            lettura([&] { return m_scheda.leggiInputDigitaliLatoSX(m_programma.INDIRIZZOBANCO1, m_ingressiSX, m_rulloSX, m_rullinoSX); });
    }
    INIZIOPROVA = false;
    m_arresto.ferma();
    m_vista.messaggio(QStringLiteral("PROVA TERMINATA"));
    Attendi(2000);
    chiusuraPasso();
}
