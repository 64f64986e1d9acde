#pragma once
// What the roller test run needs of its screen beyond the generic view of a test: its
// panels, the measuring dial and bars, the wheel presence, the manual mass, the roller
// summaries and charts. The test form implements it with widgets; a test implements it
// with a script of key presses. The run hands over texts already translated.

#include "rollertest/esito.h"
#include "rollertest/iconesforzo.h"
#include "provacomune/riepilogo.h"
#include "provacomune/vistaprova.h"
#include "rollertest/tastifineprova.h"
#include "rollertest/sospensioniderive.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <cstdint>
#include <vector>

struct TCURVEGRAFICO;

class TVISTAPROVARULLI : public TVISTAPROVA, public IVISTATASTI {
public:
    virtual ~TVISTAPROVARULLI() = default;

    // The groups of the form that the phases show and hide.
    enum class Pannello {
        TESTI,
        MISURE,
        OVALIZZAZIONE,
        DERIVA,
        RIEPILOGO_FINALE_DERIVA,
        GRAFICOSOS,
        RIEPILOGO_FINALE_SOS,
        RIEPILOGO,
        RIEPILOGOFINALE,
        IMMAGINETARGA,
    };

    void nascondiPulsanti() override = 0;
    virtual void mostraPannello(Pannello pannello, bool visibile) = 0;
    // Shows a panel where it lies, without bringing it in front of the others.
    virtual void mostraPannelloSenzaPortareAvanti(Pannello pannello) { mostraPannello(pannello, true); }

    // Wheel presence: which shapes are shown, and their colours (green present, red not).
    virtual void mostraPresenza(bool sx, bool dx) = 0;
    virtual void coloraPresenza(bool sx, bool dx) = 0;
    // The right-side controls of the measuring panel (force bar and label, side caption,
    // imbalance label).
    virtual void mostraControlliDestri(bool visibili) = 0;
    // The command icons of the measuring panel, all six at once (shown or hidden).
    virtual void mostraIconeSforzo(const TICONESFORZO& /*icone*/) {}
    // The groups of controls of the measuring panel that are set (the others keep their
    // state); shown pressure bars come in front.
    virtual void mostraControlliMisure(const TCONTROLLIMISURE& /*controlli*/) {}
    // The full scale of both command-force bars (N).
    virtual void impostaMassimoComando(int /*massimo*/) {}
    // The line pressure bars (kPa): the left one, and the right one when given.
    virtual void valoriPressione(int /*sx*/, std::optional<int> /*dx*/) {}
    // The dial's needle (the right force) to 0.
    virtual void azzeraLancetta() {}

    // The measuring panel.
    virtual void impostaUnita(const QString& unita) = 0;          // "N" or "daN" on the dial
    virtual void impostaFondoScala(int massimo) = 0;              // dial and force bars
    virtual void azzeraIndicatori() = 0;                          // dial, needle and bars to 0
    virtual void mostraSecondi(const QString& testo) = 0;         // lblSecondi
    virtual void mostraAvviso(const QString& testo) = 0;          // Label4
    virtual void trasparenzaQuadrante() = 0;                      // first dial section, opacity 0
    virtual void AGGIORNA_BARRA_1(double x) = 0;
    virtual void AGGIORNA_BARRA_2(double x) = 0;
    // Both command-force bars to 0, their captions "000".
    virtual void azzeraSforzoComando() {}
    virtual void AGGIORNA_LANCETTA(int divisore, double x) = 0;
    virtual void AGGIORNA_INDICATORE(int divisore, double x) = 0;
    // The left force label and track bar alone (the dial keeps its value).
    virtual void mostraForzaSinistra(int /*divisore*/, double /*x*/) {}
    // The dial's value alone (the left force); labels and bars keep theirs.
    virtual void valoreQuadrante(int /*divisore*/, double /*x*/) {}
    // Both force labels' text.
    virtual void testiForza(const QString& /*testo*/) {}

    // The manual axle mass dialog: true on OK with a whole number of kilograms from 1 to
    // limiteKg (the dialog does not close on OK with anything else).
    virtual bool inserimentoPeso(int limiteKg, int& kg) = 0;
    // Runs the whole test again (F1 on a finished test), as the form's first run.
    virtual void eseguiDiNuovo(const std::function<void()>& corsa) { corsa(); }
    // The test closes by itself a moment after its final summary, through the F4 key (which
    // stores and delivers the results), as when the operator presses it.
    virtual void chiusuraAutomatica() {}
    // The operator went on with the test (F1 on a step that Esc interrupted): the close
    // that Esc asked for no longer stands.
    virtual void annullaChiusura() {}
    // The form comes to the front and takes the focus.
    virtual void primoPiano() {}

    // The ovality panel: the band the driver holds (display units), which sides are held,
    // the left caption ("FRENO SX" or "FRENO" for a single wheel); the needles at rest.
    virtual void impostaOvalizzazione(double /*inizio*/, double /*fine*/, bool /*sinistro*/, bool /*destro*/,
                                      const QString& /*didascaliaSX*/)
    {
    }
    // One pass of the hold: the smoothed force of each side held (display units), the
    // command force on each side's bar, the braking time left ("n s") and the whole seconds
    // left of the hold in the band.
    virtual void mostraOvalizzazione(std::optional<double> /*frenoSX*/, std::optional<double> /*frenoDX*/,
                                     double /*comandoSX*/, double /*comandoDX*/, const QString& /*secondi*/,
                                     int /*cronometro*/)
    {
    }
    // The imbalance label of the measuring panel and the look of the dial's section
    // between the two forces (shown, green within the limit, red beyond; no judgement: the
    // section is left as it is).
    virtual void mostraDissimetria(const QString& /*testo*/, std::optional<bool> /*entroLimite*/) {}
    // The bounds of the dial's section, in the dial's unit (the left and the right force).
    virtual void sezioneQuadrante(double /*inizio*/, double /*fine*/) {}
    // The partial summary of a step.
    virtual void mostraRiepilogoPasso(const TRIEPILOGOPASSO& /*riepilogo*/) {}

    // The drift panel: the bar at `mm` (the bar keeps to its own range) and the value label.
    virtual void mostraBarraDeriva(int /*mm*/) {}
    virtual void mostraValoreDeriva(const QString& /*testo*/) {}
    // The drift summary.
    virtual void mostraRiepilogoDeriva(const TRIEPILOGODERIVA& /*riepilogo*/) {}
    // The suspension result labels of the axle under test.
    virtual void mostraEusama(const TPANNELLOEUSAMA& /*pannello*/) {}
    // The suspension graphs: the load traces of the axle's left and right wheel, one value
    // per 8 ms, in the axle's channels (front 1 and 2, rear 3 and 4). The time scale is the
    // last time among the first 1200 samples, times `fattoreTempo`, over the graph's width
    // less 30.
    virtual void mostraGraficiSospensioni(const std::vector<int32_t>& /*sx*/, const std::vector<int32_t>& /*dx*/,
                                          int /*asse*/, int /*fattoreTempo*/)
    {
    }
    // The load trace of wheel `ruota` (1 front left to 4 rear right) alone, in the upper graph
    // (the lower one hidden), in the wheel's own channel and colour, with the same time scale.
    virtual void mostraGraficoSospensioniRuota(const std::vector<int32_t>& /*traccia*/, int /*ruota*/,
                                               int /*fattoreTempo*/)
    {
    }
    // The suspension summary.
    virtual void mostraRiepilogoSospensioni(const TRIEPILOGOSOSPENSIONI& /*riepilogo*/) {}
    // A result chart as the run filled it (the view draws it into its chart of that name).
    virtual void mostraGrafico(const TCURVEGRAFICO& /*grafico*/) {}
    // The step charts' panel: shown in front on its first page, with the right run's chart
    // and the force/command page only for a four-wheel-drive vehicle; or hidden.
    virtual void mostraPannelloGrafici(bool /*visibile*/, bool /*veicolo4wd*/) {}
    virtual bool pannelloGraficiVisibile() const { return false; }
    // The operator's note of the brake-test file: the reason shown, the note so far; the
    // note to write.
    virtual QString chiediNota(const QString& /*motivo*/, const QString& nota) { return nota; }
    // The plate photo panel's contents: the entered and the recognised plate, the colours
    // of the recognised plate, the photo (JPEG bytes; empty: none).
    virtual void mostraFotoTarga(const QString& /*inserita*/, const QString& /*riconosciuta*/, const QColor& /*fondo*/,
                                 const QColor& /*testo*/, const QByteArray& /*foto*/)
    {
    }
};
