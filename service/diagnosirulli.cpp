#include "service/diagnosirulli.h"

#include "common/helpers.h"
#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"
#include "provacomune/numerobit.h"
#include "provacomune/pedometro.h"
#include "provacomune/serviziprova.h"
#include "platform/serialport.h"
#include "service/operazionitaratura.h"
#include "service/tracciaservizio.h"
#include "stato/programma.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

namespace {
const QString kErrorLog = QStringLiteral("error.log");

// The reply of a version request up to its first "#".
QString testoVersione(const QString& r)
{
    const qsizetype i = r.indexOf(QLatin1Char('#'));
    return i < 0 ? r : r.left(i);
}

int arrotonda(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
} // namespace

int giriAlMinuto(double kmh, double diametroMm)
{
    if (!(diametroMm > 0) || !std::isfinite(kmh))
        return 0;
    return arrotonda(kmh / 3.6 / (diametroMm / 1000.0 * std::numbers::pi) * 60.0);
}

TDIAGNOSIRULLI::TDIAGNOSIRULLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda)
    : traccia(tracciaServizio(programma)), m_programma(programma), m_servizi(servizi), m_scheda(scheda),
      m_arresto(scheda, programma.INDIRIZZOMOTORI)
{
}

TDIAGNOSIRULLI::~TDIAGNOSIRULLI()
{
    chiudiSensorePressione();
}

void TDIAGNOSIRULLI::chiudiSensorePressione()
{
    if (m_pressSX)
        m_pressSX->ClosePort();
}

bool TDIAGNOSIRULLI::camion() const { return m_programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO"); }
bool TDIAGNOSIRULLI::dueSchede() const { return camion() && m_programma.TIPOSCHEDA > 0; }

void TDIAGNOSIRULLI::log(const QString& testo, bool soloDebug) const
{
    if (!soloDebug || m_programma.FLAGDEBUG)
        traccia.sempre(kErrorLog, testo);
}

int TDIAGNOSIRULLI::giriRulloSX() const { return giriAlMinuto(vel[4], m_scheda.diametroRulli); }
int TDIAGNOSIRULLI::giriRulloDX() const { return giriAlMinuto(vel[3], m_scheda.diametroRulli); }
int TDIAGNOSIRULLI::giriRullinoSX() const { return giriAlMinuto(vel[2], m_scheda.diametroRullini); }
int TDIAGNOSIRULLI::giriRullinoDX() const { return giriAlMinuto(vel[1], m_scheda.diametroRullini); }

void TDIAGNOSIRULLI::sincronizza() { m_servizi.sincronizzaTaratura_Matrice_Tabella(); }

void TDIAGNOSIRULLI::mostraStato()
{
    // The activation waits on the boards for seconds: each status line shows as soon as it
    // is set, not only once the activation has ended.
    if (mostra)
        mostra();
}

// ---- activation ----

void TDIAGNOSIRULLI::attiva()
{
    m_pagina = Pagina::Menu;
    modalita = QStringLiteral("P");
    latoLettura = QStringLiteral("S");
    slittamentoImpostato = m_servizi.CONFIGURAZIONE.SLITTAMENTO;

    // The brake-line pressure of a truck bench whose forces are extrapolated from it. The
    // sensor only talks once its line is open, so the form opens it (and closes it when
    // it closes); without a configured port the bars stay at 0.
    pressioneVisibile = camion() && m_programma.FLAG_FORZE_ESTRAPOLATE;
    if (pressioneVisibile && !m_pressSX) {
        m_pressSX = std::make_unique<TConnectPressureSensor>();
        m_pressSX->logFolder = m_programma.EXE_DIR;
        if (!m_servizi.CONFIGURAZIONE.PORTAPRESSSX.isEmpty())
            m_pressSX->OpenPort(m_servizi.CONFIGURAZIONE.PORTAPRESSSX, 57600);
    }

    // The meter on its own line, by the rule of every form (pedometro.h): none without a
    // pedal-force device (0), whose pedal meter then counts as not connected. Mends input handled unsafely (a line
    // taken from another device): with no meter installed the pedal port is a number left
    // from an earlier set-up, possibly the line of another device of the bench.
    bool ped = false;
    if (m_servizi.CONFIGURAZIONE.TIPOPEDOMETRO == 2)
        ped = m_programma.distaloFlag;
    else if (TconnectPed* p = m_programma.ConnectPed;
             connettiPedometro(p, m_servizi.CONFIGURAZIONE.TIPOPEDOMETRO, m_servizi.CONFIGURAZIONE.NUMPORTAPED))
        ped = p->FCommPortDriverPed->isOpen();

    statusLabel3 = m_servizi.TRADUCI(QStringLiteral("Connessione in corso..."));
    mostraStato();
    m_scheda.settaCom(m_programma.BAUDRATE, QStringLiteral("\\\\.\\COM") + QString::number(m_servizi.CONFIGURAZIONE.NUMPORTA));
    m_scheda.connettiSeriale();
    m_scheda.stopFlag = false;
    bool scheda = false;

    const QString motori = m_arresto.richiestaTesto([&] { return m_scheda.leggiVersione(m_programma.INDIRIZZOMOTORI); });
    if (motori == QLatin1String("ERRORE")) {
        log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA MOTORI"), false);
        statusLabel = m_servizi.TRADUCI(QStringLiteral("Errore comunicazione scheda motori"));
    } else {
        const QString t = testoVersione(motori);
        log(QStringLiteral("Scheda centrale ") + t);
        statusLabel = m_servizi.TRADUCI(QStringLiteral("Scheda controllo motori: ")) + t;
        scheda = true;
    }
    const QString qm = motori.left(7);
    if ((qm == QLatin1String("QM rev3") || qm == QLatin1String("QM rev4") || qm == QLatin1String("QM rev5")) && camion())
        m_scheda.flagGestioneFrenoElettrico = true;

    statusLabel2 = m_servizi.TRADUCI(QStringLiteral("Connessione in corso..."));
    mostraStato();
    const QString banco = m_arresto.richiestaTesto([&] { return m_scheda.leggiVersione(m_programma.INDIRIZZOBANCO1); });
    if (banco == QLatin1String("ERRORE")) {
        log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"), false);
        statusLabel2 = m_servizi.TRADUCI(QStringLiteral("Errore comunicazione scheda centrale"));
    } else {
        const QString t = testoVersione(banco);
        log(QStringLiteral("Scheda centrale ") + t);
        statusLabel2 = m_servizi.TRADUCI(QStringLiteral("Scheda centrale: ")) + t;
        scheda = true;
        // The converter's resolution by the rule the calibration and controls forms follow,
        // stored whenever the version decided it: a form with a rule of its own would store
        // another resolution for the same board, and every later value of the bench that
        // goes through the converter's steps would depend on which form ran last.
        impostaRisoluzione(m_scheda, banco, m_servizi.CONFIGURAZIONE.TIPOPFR, [this](int bit) {
            m_servizi.writeEntryValue(sezioneNumeroBit(camion()), QStringLiteral("NUMEROBIT"), QString::number(bit));
        });
        if (dueSchede()) {
            const QString b2 = m_arresto.richiestaTesto([&] { return m_scheda.leggiVersione(m_programma.INDIRIZZOBANCO2); });
            if (b2 == QLatin1String("ERRORE")) {
                log(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"), false);
                scheda = false;
            } else {
                log(QStringLiteral("Scheda centrale ") + b2);
            }
        }
    }
    m_servizi.importaParametri(camion() ? QStringLiteral("RULLIAUTOCARRO") : QStringLiteral("RULLI"));

    RISP = scheda ? (ped ? 3 : 1) : (ped ? 2 : 0);
    pannelloMotori = m_programma.FLAGDEBUG;
    if (RISP == 0 || RISP == 1)
        statusLabel3 = m_servizi.TRADUCI(QStringLiteral("Pedalometro non connesso"));
    if (RISP == 0 || RISP == 2)
        statusLabel3 = m_servizi.TRADUCI(QStringLiteral("Provafreni non connesso"));
    mostraStato();
    Attendi(1000);
    if (RISP == 0)
        return;
    Attendi(500);
    for (int i = 1; i <= 10; ++i)
        dati[i] = 0;
    // Announced only where the zeroing runs. Mends a plainly wrong result: with the pedal
    // meter alone no zeroing runs and nothing clears the line again, so it would announce
    // for good a zeroing that never happens, in place of "Provafreni non connesso".
    if (RISP == 1 || RISP == 3) {
        statusLabel3 = m_servizi.TRADUCI(QStringLiteral("Azzeramento in corso..."));
        mostraStato();
        azzeramentoIniziale();
        sincronizza();
        statusLabel3.clear();
    }
    menuAbilitato = true;
    LETTURACONTINUA = true;
    INLETTURA = false;
}

bool TDIAGNOSIRULLI::commuta(const QString& indirizzo, const QString& canale, const QString& nome)
{
    log(QStringLiteral("Tentativo commutazione canale ") + nome);
    const bool ok = m_arresto.richiestaTesto([&] { return m_scheda.commutaCanali(indirizzo, canale); }) == QLatin1String("OK");
    // A failed switch is an error of the board: written with or without the debug option.
    if (ok)
        log(QStringLiteral("Commutazione canale ") + nome + QStringLiteral(" eseguita"));
    else
        log(QStringLiteral("ERRORE Commutazione canale ") + nome, false);
    Attendi(100);
    return ok;
}

void TDIAGNOSIRULLI::commutaFreno()
{
    commuta(m_programma.INDIRIZZOBANCO1, QStringLiteral("B"), QStringLiteral("FRENO SINISTRO"));
    if (dueSchede())
        commuta(m_programma.INDIRIZZOBANCO2, QStringLiteral("B"), QStringLiteral("FRENO DESTRO"));
}

void TDIAGNOSIRULLI::azzeraFreni(bool destroSullaSeconda)
{
    const QString& b1 = m_programma.INDIRIZZOBANCO1;
    const QString& b2 = destroSullaSeconda ? m_programma.INDIRIZZOBANCO2 : m_programma.INDIRIZZOBANCO1;
    if (!m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(b1, QStringLiteral("F"), QStringLiteral("1")); })) {
        log(QStringLiteral("Azzeramento cella FRENO SINISTRO ERRATO"), false);
        return;
    }
    Attendi(100);
    log(QStringLiteral("Azzeramento celle FRENO SINISTRO eseguito"));
    const bool dx = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(b2, QStringLiteral("F"), QStringLiteral("2")); });
    log(dx ? QStringLiteral("Azzeramento celle FRENO DESTRO eseguito") : QStringLiteral("Azzeramento cella FRENO DESTRO ERRATO"));
}

void TDIAGNOSIRULLI::azzeramentoIniziale()
{
    log(QStringLiteral("Azzeramento celle in corso..."));
    commutaFreno();
    azzeraFreni(dueSchede());
    log(QStringLiteral("Tentativo commutazione canale PESO"));
    const bool a1 = m_arresto.richiestaTesto([&] { return m_scheda.commutaCanali(m_programma.INDIRIZZOBANCO1, QStringLiteral("A")); }) == QLatin1String("OK");
    log(a1 ? QStringLiteral("Commutazione canale PESO eseguita") : QStringLiteral("ERRORE Commutazione canale PESO eseguita"), a1);
    Attendi(100);
    if (dueSchede()) {
        log(QStringLiteral("Tentativo commutazione canale PESO seconda scheda"));
        const bool a2 = m_arresto.richiestaTesto([&] { return m_scheda.commutaCanali(m_programma.INDIRIZZOBANCO2, QStringLiteral("A")); }) == QLatin1String("OK");
        log(a2 ? QStringLiteral("Commutazione canale PESO seconda scheda eseguita")
               : QStringLiteral("ERRORE Commutazione canale PESO seconda scheda eseguita"),
            a2);
        Attendi(100);
    }
    const bool p = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO1, QStringLiteral("P"), m_scheda.canalePesoTOT); });
    log(p ? QStringLiteral("Azzeramento celle PESO eseguite") : QStringLiteral("Azzeramento celle PESO ERRATO"));
    Attendi(100);
    if ((camion() || m_programma.PESE_SEPARATE) && m_programma.TIPOSCHEDA > 0) {
        const bool d = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO2, QStringLiteral("P"), QStringLiteral("2")); });
        log(d ? QStringLiteral("Azzeramento celle PESO DESTRO eseguite") : QStringLiteral("Azzeramento celle PESO DESTRO ERRATO"), d);
    }
}

// ---- the reading cycle ----

bool TDIAGNOSIRULLI::leggiIngressi()
{
    quint8 b = 0;
    if (dueSchede()) {
        bool ok = true;
        if (m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoSX(m_programma.INDIRIZZOBANCO1, b, vel[4], vel[2]); })) {
            statoInput = b;
            RULLOSXF = b & 0x20;
            RULLINOSXF = b & 0x08;
            PRESENZASXF = b & 0x02;
            ESPULSORESXF = b & 0x80;
        } else {
            ok = false;
        }
        if (m_arresto.richiesta([&] { return m_scheda.leggiInputDigitaliLatoDX(m_programma.INDIRIZZOBANCO2, b, vel[3], vel[1]); })) {
            statoInput = b;
            RULLODXF = b & 0x10;
            RULLINODXF = b & 0x04;
            PRESENZADXF = b & 0x01;
            ESPULSOREDXF = b & 0x40;
        } else {
            ok = false;
        }
        return ok;
    }
    if (!m_arresto.richiesta([&] { return m_scheda.leggiDatiTotali(m_programma.INDIRIZZOBANCO1, b, vel[1], vel[2], vel[3], vel[4]); }))
        return false;
    statoInput = b;
    PRESENZADXF = b & 0x01;
    PRESENZASXF = b & 0x02;
    RULLINODXF = b & 0x04;
    RULLINOSXF = b & 0x08;
    RULLODXF = b & 0x10;
    RULLOSXF = b & 0x20;
    ESPULSOREDXF = b & 0x40;
    ESPULSORESXF = b & 0x80;
    return true;
}

bool TDIAGNOSIRULLI::ciclo()
{
    if (!LETTURACONTINUA) {
        INLETTURA = false;
        return false;
    }
    if (INLETTURA)
        return false;
    INLETTURA = true;
    QCoreApplication::processEvents();
    try {
        const QString& b1 = m_programma.INDIRIZZOBANCO1;
        const QString& b2 = m_programma.INDIRIZZOBANCO2;
        // A failed cell read leaves that value as it was. The motors that run are watched by
        // the presence inputs, read in the same cycle (a failed input read stops them):
        // a cell of a board that does not answer is no vehicle leaving. Off a two-board
        // truck bench the slip page reads its right brake cell on the second board's
        // address while the first board carries the inputs, so a bench with nothing at
        // that address keeps its motors running there.
        auto cella = [&](const QString& indirizzo, int canale, int indice) {
            double v = 0;
            int adc = 0;
            if (m_arresto.richiesta([&] { return m_scheda.leggiSingoloCanaleRulli(indirizzo, canale, v, adc); })) {
                dati[indice] = v;
                datiADC[indice] = adc;
            }
        };
        const bool destro = latoLettura == QLatin1String("D");
        if (LETTURACONTINUA) {
            if (modalita == QLatin1String("P")) {
                if (camion())
                    destro ? cella(b2, 2, 2) : cella(b1, 1, 1);
                else if (!m_programma.PESE_SEPARATE)
                    cella(b1, m_scheda.canalePesoTOT.toInt(), 1);
                else
                    destro ? cella(b1, 2, 2) : cella(b1, 1, 1);
            } else if (modalita == QLatin1String("F")) {
                if (camion())
                    destro ? cella(b2, 4, 4) : cella(b1, 3, 3);
                else
                    destro ? cella(b1, 4, 4) : cella(b1, 3, 3);
            } else if (modalita == QLatin1String("SL") && (camion() || !raggiuntoslittamento)) {
                cella(b1, 3, 3);
                cella(b2, 4, 4);
            }
        }
        if (LETTURACONTINUA && (modalita == QLatin1String("S") || modalita == QLatin1String("SL"))) {
            if (leggiIngressi()) {
                lettureperse = 0;
            } else if (++lettureperse >= kLettureperseMax && m_arresto.motoriAccesi()) {
                // The board no longer answers: the presence interlock is blind.
                log(QStringLiteral("Verifica stato rullo non riuscito : ") + QString::number(lettureperse), false);
                m_arresto.ferma();
            }
            if (m_servizi.CONFIGURAZIONE.TIPOPEDOMETRO == 2) {
                dati[9] = m_programma.VALPED1;
                dati[10] = m_programma.VALPED2;
            } else if (m_programma.ConnectPed) {
                dati[9] = m_programma.ConnectPed->ped1;
                dati[10] = m_programma.ConnectPed->ped2;
            }
            if (pressioneVisibile && m_pressSX && m_pressSX->IsConnected()) {
                PressioneSX = m_pressSX->Pressione;
                PressioneDX = m_pressSX->Pressione2;
            }
        }
        valutaSlittamento();
        if (suCiclo)
            suCiclo();
        sicurezza();
    } catch (...) {
        // The cycle ends without a message; a motor it was watching is stopped, since this
        // cycle's safety stop did not run.
        m_arresto.ferma();
    }
    INLETTURA = false;
    return true;
}

void TDIAGNOSIRULLI::valutaSlittamento()
{
    if (modalita != QLatin1String("SL"))
        return;
    auto rapporto = [](double vuoto, double ora) { return vuoto > 0 ? (vuoto - ora) / vuoto * 100.0 : 0.0; };
    if (!camion() && !raggiuntoslittamento) {
        slittamentoSX = rapporto(velocitarullinosxvuoto, vel[2]);
        slittamentoDX = rapporto(velocitarullinodxvuoto, vel[1]);
        lampadaSlittamentoSX = slittamentoSX > slittamentoImpostato;
        lampadaSlittamentoDX = slittamentoDX > slittamentoImpostato;
        if (lampadaSlittamentoSX || lampadaSlittamentoDX) {
            m_arresto.ferma();
            raggiuntoslittamento = true;
        }
    }
    if (!camion()) {
        slittamentoSX = vel[4] > 0 ? rapporto(velocitarullinosxvuoto, vel[2]) : 0;
        slittamentoDX = vel[3] > 0 ? rapporto(velocitarullinodxvuoto, vel[1]) : 0;
    } else {
        slittamentoSX = vel[4] > 0 ? (vel[4] - 0.95 * vel[2]) / vel[4] * 100.0 : 0;
        slittamentoDX = vel[3] > 0 ? (vel[3] - 0.95 * vel[1]) / vel[3] * 100.0 : 0;
        // Every cycle while a side stays above the threshold: the stop again, its lamp on.
        const bool sx = slittamentoSX > slittamentoImpostato;
        const bool dx = slittamentoDX > slittamentoImpostato;
        if (sx)
            lampadaSlittamentoSX = true;
        if (dx)
            lampadaSlittamentoDX = true;
        if (sx || dx)
            m_arresto.ferma();
    }
}

void TDIAGNOSIRULLI::sicurezza()
{
    if (m_arresto.motoriAccesi() && (!PRESENZASXF || !PRESENZADXF))
        m_arresto.ferma();
}

void TDIAGNOSIRULLI::esegui(const std::function<bool()>& fine)
{
    while (!m_chiuso && !(fine && fine())) {
        if (!cadenza.ciclo([&] { return m_chiuso || (fine && fine()); }))
            break;
        tastiInCoda();
        if (m_chiuso)
            break;
        if (ciclo() && mostra)
            mostra();
        tastiInCoda();
    }
}

// ---- pages ----

void TDIAGNOSIRULLI::cambiaPagina(Pagina p)
{
    const bool motorePrima = m_pagina == Pagina::Segnali || m_pagina == Pagina::Slittamento;
    const bool motoreDopo = p == Pagina::Segnali || p == Pagina::Slittamento;
    // Leaving the pages that watch the presence inputs leaves the motors unwatched.
    if (motorePrima && !motoreDopo)
        m_arresto.ferma();
    m_pagina = p;
}

void TDIAGNOSIRULLI::paginaPeso()
{
    cambiaPagina(Pagina::Peso);
    modalita = QStringLiteral("P");
    commuta(m_programma.INDIRIZZOBANCO1, QStringLiteral("A"), QStringLiteral("PESO SINISTRO"));
    if (dueSchede())
        commuta(m_programma.INDIRIZZOBANCO2, QStringLiteral("A"), QStringLiteral("PESO DESTRO"));
    LETTURACONTINUA = true;
}

void TDIAGNOSIRULLI::paginaFreno()
{
    cambiaPagina(Pagina::Freno);
    Attendi(100);
    modalita = QStringLiteral("F");
    commutaFreno();
    LETTURACONTINUA = true;
}

void TDIAGNOSIRULLI::paginaSegnali()
{
    cambiaPagina(Pagina::Segnali);
    modalita = QStringLiteral("S");
}

void TDIAGNOSIRULLI::paginaSlittamento()
{
    LETTURACONTINUA = false;
    // A cycle in progress ends first; every wait of its requests is bounded.
    while (INLETTURA)
        Attendi(10);
    Attendi(100);
    modalita = QStringLiteral("F");
    commutaFreno();
    LETTURACONTINUA = true;
    cambiaPagina(Pagina::Slittamento);
    modalita = QStringLiteral("SL");
    raggiuntoslittamento = false;
    // A new slip test starts with its lamps off: on a truck bench nothing else turns them
    // off, and a lamp left from the last test would show a slip this one never had.
    lampadaSlittamentoSX = lampadaSlittamentoDX = false;
    ciclo();
    Attendi(100);
    velocitarullinosxvuoto = vel[2];
    velocitarullinodxvuoto = vel[1];
}

void TDIAGNOSIRULLI::precedente()
{
    switch (m_pagina) {
    case Pagina::Freno: paginaPeso(); break;
    case Pagina::Segnali: paginaFreno(); break;
    case Pagina::Slittamento: paginaSegnali(); break;
    default: break;
    }
}

void TDIAGNOSIRULLI::successiva()
{
    switch (m_pagina) {
    case Pagina::Menu:
        // The menu is shown with the weight mode set: "next" of the weight mode.
        if (modalita == QLatin1String("P"))
            paginaFreno();
        break;
    case Pagina::Peso: paginaFreno(); break;
    case Pagina::Freno: paginaSegnali(); break;
    case Pagina::Segnali: paginaSlittamento(); break;
    default: break;
    }
}

void TDIAGNOSIRULLI::latoSinistro()
{
    latoLettura = QStringLiteral("S");
    latoScelto = true;
}

void TDIAGNOSIRULLI::latoDestro()
{
    latoLettura = QStringLiteral("D");
    latoScelto = true;
}

void TDIAGNOSIRULLI::pausa()
{
    raggiuntoslittamento = false;
    LETTURACONTINUA = !LETTURACONTINUA;
    // Without the cycle nothing watches the presence inputs.
    if (!LETTURACONTINUA)
        m_arresto.ferma();
}

void TDIAGNOSIRULLI::esci()
{
    LETTURACONTINUA = false;
    INLETTURA = false;
    m_arresto.ferma();
    m_chiuso = true;
    scollega();
}

void TDIAGNOSIRULLI::scollega()
{
    chiudiSensorePressione();
    if (m_arresto.richiestaInCorso())
        return;
    m_scheda.disconnettiSeriale();
    if (m_programma.ConnectPed)
        m_programma.ConnectPed->disconnettiSerialePedalometro();
}

void TDIAGNOSIRULLI::chiudi()
{
    if (m_chiuso)
        return;
    LETTURACONTINUA = false;
    // Esc too stops the motors: once the form has gone nothing watches the presence inputs
    // of a motor left running.
    m_arresto.ferma();
    m_chiuso = true;
}

void TDIAGNOSIRULLI::zero()
{
    LETTURACONTINUA = false;
    INLETTURA = false;
    sincronizza();
    if (modalita == QLatin1String("P")) {
        const QString canale = m_programma.PESE_SEPARATE ? QStringLiteral("1") : m_scheda.canalePesoTOT;
        const bool p = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO1, QStringLiteral("P"), canale); });
        log(p ? QStringLiteral("Azzeramento celle PESO eseguite") : QStringLiteral("Azzeramento celle PESO ERRATO"));
        if (camion() || m_programma.PESE_SEPARATE) {
            Attendi(100);
            const bool d = m_arresto.richiesta([&] { return m_scheda.azzeramentoRulliPerCanale(m_programma.INDIRIZZOBANCO2, QStringLiteral("P"), QStringLiteral("2")); });
            log(d ? QStringLiteral("Azzeramento celle PESO DESTRO eseguite") : QStringLiteral("Azzeramento celle PESO DESTRO ERRATO"), d);
        }
    } else {
        // F1 zeroes the right brake cell of every truck bench on the second board, the
        // board its brake page reads that cell from.
        azzeraFreni(camion());
    }
    sincronizza();
    LETTURACONTINUA = true;
}

// ---- motors ----

bool TDIAGNOSIRULLI::avviaMotore(Motore m)
{
    // Motors start only from the pages that read the presence inputs every cycle, whether
    // or not the motor panel is shown (the slip test runs on the keys alone). Mends an
    // unsafe start: on the weight and brake pages the safety stop would act on presence
    // flags that nothing reads there, and rollers started there would go on turning under
    // a vehicle that has left.
    const bool paginaMotori = m_pagina == Pagina::Segnali || m_pagina == Pagina::Slittamento;
    if (!paginaMotori)
        return false;
    LETTURACONTINUA = false;
    INLETTURA = false;
    // The operator's start: a stop key that comes from now on (while the presence inputs
    // are read, or during the start itself) cancels it.
    m_arresto.consenti();
    // The interlock reads the presence inputs afresh, not the last cycle's values: a vehicle
    // that left since that cycle would still count as there, and the rollers would start
    // under no wheel.
    const bool letti = leggiIngressi();
    bool ok = false;
    if (letti && PRESENZASXF && PRESENZADXF) {
        const QString& mot = m_programma.INDIRIZZOMOTORI;
        // The speed is chosen on a truck bench; another bench starts at the speed its
        // parameters set at activation (normal).
        if (camion()) {
            if (doppiaVelocita)
                m_arresto.richiesta([&] { return m_scheda.impostaDoppiaVelocita(mot); });
            else
                m_arresto.richiesta([&] { return m_scheda.impostaVelocitaNormale(mot); });
        }
        ok = m_arresto.avvia([&] {
            switch (m) {
            case Motore::SxAvanti: return m_scheda.partenzaMotoreSinistroAvanti(mot);
            case Motore::SxIndietro: return m_scheda.partenzaMotoreSinistroIndietro(mot);
            case Motore::DxAvanti: return m_scheda.partenzaMotoreDestroAvanti(mot);
            case Motore::DxIndietro: return m_scheda.partenzaMotoreDestroIndietro(mot);
            }
            return false;
        });
    } else if (messaggio) {
        messaggio(m == Motore::SxAvanti ? QStringLiteral("Impossibile avviare motore - rullini non presenti ")
                                        : QStringLiteral("Impossibile avviare motore - rullino non presente "));
    }
    LETTURACONTINUA = true;
    return ok;
}

void TDIAGNOSIRULLI::fermaMotori()
{
    m_arresto.ferma();
}

void TDIAGNOSIRULLI::stopMotori()
{
    LETTURACONTINUA = false;
    INLETTURA = false;
    m_arresto.ferma();
    LETTURACONTINUA = true;
}

bool TDIAGNOSIRULLI::tastoDiFermata(int t)
{
    // Pause, exit, page back, stop, Esc.
    return t == 2 || t == 3 || t == 4 || t == 8 || t == 27;
}

void TDIAGNOSIRULLI::tasto(int t)
{
    // A key that comes while a cycle reads the boards (its events are processed in the
    // cycle's waits) runs once the cycle ends: a page change waits for the cycle in
    // progress to end, which it could never do from inside that cycle.
    if (m_arresto.richiestaInCorso() || INLETTURA) {
        if (tastoDiFermata(t) && m_pagina != Pagina::Menu)
            m_arresto.ferma();
        m_tasti.push_back(t);
        return;
    }
    eseguiTasto(t);
}

void TDIAGNOSIRULLI::tastiInCoda()
{
    while (!m_tasti.empty() && !m_arresto.richiestaInCorso() && !INLETTURA) {
        const int t = m_tasti.front();
        m_tasti.erase(m_tasti.begin());
        eseguiTasto(t);
    }
}

void TDIAGNOSIRULLI::eseguiTasto(int t)
{
    const bool menu = m_pagina == Pagina::Menu;
    const bool motori = m_pagina == Pagina::Segnali || m_pagina == Pagina::Slittamento;
    // The page keys of the menu act once activation has enabled it.
    if (menu && !menuAbilitato && (t == 5 || (t >= 8 && t <= 10) || t == kTastoTestSlittamento))
        return;
    switch (t) {
    case 1: zero(); break;
    case 2: pausa(); break;
    case 3: esci(); break;
    case 4:
        // A page change that leaves the motor pages stops the motors (cambiaPagina).
        precedente();
        break;
    case 5: successiva(); break;
    case 6:
        if (motori)
            avviaMotore(Motore::SxAvanti);
        else
            latoSinistro();
        break;
    case 7:
        if (motori)
            avviaMotore(Motore::SxIndietro);
        else
            latoDestro();
        break;
    case 8:
        if (menu)
            paginaPeso();
        else
            stopMotori();
        break;
    case 9:
        // The right motor too starts only from the pages that read the presence inputs
        // every cycle (the unsafe start avviaMotore refuses).
        if (menu)
            paginaFreno();
        else if (motori)
            avviaMotore(Motore::DxAvanti);
        break;
    case 10:
        if (menu)
            paginaSegnali();
        else if (motori)
            avviaMotore(Motore::DxIndietro);
        break;
    case 11: doppiaVelocita = !doppiaVelocita; break;
    case kTastoTestSlittamento:
        if (menu)
            paginaSlittamento();
        break;
    case 27: chiudi(); break;
    default: break;
    }
}
