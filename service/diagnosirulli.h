#pragma once
// The roller diagnostics without a window: activation (boards, parameters, start-up
// zeroing), the reading cycle of the page on show, the pages and sides, the zeroing on
// F1, the slip test and the motor commands with their interlock. The form shows what a
// cycle leaves in the fields and forwards its keys; a test drives it against the
// simulated bench.
//
// Motor safety: every way out of the motor pages (a page change, a pause of the reading,
// the exit, Esc, a board that stops answering, an exception inside the cycle) stops the
// motors through the guard; motor keys act only on the signals and slip-test pages (shown
// motor panel or not), and the presence inputs are read afresh before a start.

#include "common/cadenza.h"
#include "instruments/connectscheda.h"
#include "provacomune/traccia.h"
#include "service/arrestomotori.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct TPROGRAMMA;
class TSERVIZIPROVA;
class TConnectPressureSensor;

// The revolutions per minute of a roller of `diametroMm` turning at `kmh` (rounded, halves
// to even); 0 for a diameter that is not positive.
int giriAlMinuto(double kmh, double diametroMm);

class TDIAGNOSIRULLI {
public:
    enum class Pagina { Menu, Peso, Freno, Segnali, Slittamento };
    enum class Motore { SxAvanti, SxIndietro, DxAvanti, DxIndietro };
    // Input reads that may fail in a row while the motors run before the motors stop. One
    // lost read already leaves the presence interlock blind for the client's whole retry
    // time (about 2 s on a silent line), so the first one stops them.
    static constexpr int kLettureperseMax = 1;
    // The slip-test button of the menu page (it has no function key of its own).
    static constexpr int kTastoTestSlittamento = 12;

    TDIAGNOSIRULLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda);
    ~TDIAGNOSIRULLI();
    TDIAGNOSIRULLI(const TDIAGNOSIRULLI&) = delete;
    TDIAGNOSIRULLI& operator=(const TDIAGNOSIRULLI&) = delete;

    // Trace lines ("error.log", and the logs of the results) go through this sink.
    TTRACCIA traccia;

    // ---- activation ----
    // Connects, reads the board versions, loads the parameters and zeroes the cells.
    void attiva();
    int RISP = 0;
    QString statusLabel, statusLabel2, statusLabel3;
    bool menuAbilitato = false;
    bool pannelloMotori = false;   // the motor panel is shown (debug option)
    // The pressure title and bars are shown: a truck bench with extrapolated forces, whose
    // brake-line pressure sensor (`PressSX`, one connection for the form, closed when it
    // closes) is opened on the configured port at activation.
    bool pressioneVisibile = false;
    TConnectPressureSensor* PressSX() const { return m_pressSX.get(); }

    // ---- the reading cycle ----
    // One cycle of the page on show; false when it did not run (reading off, or a cycle in
    // progress). An exception inside it stops the motors and ends the cycle.
    bool ciclo();
    // The cycles at the common pace until `fine` holds (the form's loop).
    void esegui(const std::function<bool()>& fine);
    TCADENZA cadenza;

    // ---- pages, sides, keys ----
    Pagina pagina() const { return m_pagina; }
    QString modalita = QStringLiteral("P");
    QString latoLettura = QStringLiteral("S");
    bool latoScelto = false;   // a side button was pressed
    void paginaPeso();
    void paginaFreno();
    void paginaSegnali();
    void paginaSlittamento();
    void precedente();
    void successiva();
    void latoSinistro();
    void latoDestro();
    // F1..F11 (1..11) and Esc (27), as the key table of the form. A key that arrives
    // while a board request waits (the key handler runs inside that wait) stops the motors
    // at once when it is a way out of them, and does the rest of its work after the cycle.
    void tasto(int tasto);
    // F2: pauses or resumes the reading; a pause stops the motors.
    void pausa();
    // F3: motors stopped, line closed; afterwards chiuso() holds.
    void esci();
    // Esc and the form closing: motors stopped, reading off.
    void chiudi();
    bool chiuso() const { return m_chiuso; }
    // The form has closed and no request is pending: the lines of the board and the pedal
    // meter are closed.
    void scollega();
    void zero();

    // ---- motors ----
    // False when refused (message), or when the board did not accept the start.
    bool avviaMotore(Motore m);
    void fermaMotori();
    // The stop button (F8 off the menu): the motors stopped, and the reading on again.
    void stopMotori();
    bool doppiaVelocita = false;
    TARRESTOMOTORI& arresto() { return m_arresto; }
    bool MOTORI_ON() const { return m_arresto.motoriAccesi(); }

    // ---- what a cycle leaves ----
    Tdaticanali dati;
    TdaticanaliADC datiADC;
    Tdaticanali vel;
    bool RULLOSXF = false, RULLODXF = false, RULLINOSXF = false, RULLINODXF = false;
    bool PRESENZASXF = false, PRESENZADXF = false, ESPULSORESXF = false, ESPULSOREDXF = false;
    quint8 statoInput = 0;
    double slittamentoImpostato = 0;
    double slittamentoSX = 0, slittamentoDX = 0;
    double velocitarullinosxvuoto = 0, velocitarullinodxvuoto = 0;
    bool raggiuntoslittamento = false;
    bool lampadaSlittamentoSX = false, lampadaSlittamentoDX = false;
    double PressioneSX = 0, PressioneDX = 0;   // the bars, kPa: the sensor's Pressione and Pressione2
    bool LETTURACONTINUA = false;
    bool INLETTURA = false;
    int lettureperse = 0;
    int giriRulloSX() const;
    int giriRulloDX() const;
    int giriRullinoSX() const;
    int giriRullinoDX() const;

    // The motor refusal and the other messages of the form.
    std::function<void(const QString&)> messaggio;
    // Called inside every cycle, before the safety stop: a test's fault injection.
    std::function<void()> suCiclo;
    // Called after every cycle that ran, after a page change and after each status line of
    // the activation: the form's display.
    std::function<void()> mostra;

private:
    bool camion() const;
    bool dueSchede() const;
    void log(const QString& testo, bool soloDebug = true) const;
    bool commuta(const QString& indirizzo, const QString& canale, const QString& nome);
    void commutaFreno();
    void azzeraFreni(bool destroSullaSeconda);
    void azzeramentoIniziale();
    bool leggiIngressi();
    void valutaSlittamento();
    void sicurezza();
    void cambiaPagina(Pagina p);
    void eseguiTasto(int tasto);
    void tastiInCoda();
    static bool tastoDiFermata(int tasto);
    std::vector<int> m_tasti;
    void sincronizza();
    void mostraStato();
    void chiudiSensorePressione();

    TPROGRAMMA& m_programma;
    TSERVIZIPROVA& m_servizi;
    TconnectScheda& m_scheda;
    TARRESTOMOTORI m_arresto;
    std::unique_ptr<TConnectPressureSensor> m_pressSX;
    Pagina m_pagina = Pagina::Menu;
    bool m_chiuso = false;
};
