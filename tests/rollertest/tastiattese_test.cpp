// The keys in every wait of the roller test, in each edition: the form of the edition runs
// against the simulated bench under the manual clock, and at one wait the operator presses
// one key on the form (F1..F4, Esc, Enter, the digits 1..4) or clicks one of its controls.
// The table says, wait by wait, what each key does: nothing, the step charts over the wait,
// the screen that follows, the report archived or printed, or the end of the test with the
// form closed. A key that leaves its wait as it was is followed by the key that goes on from
// it, which must still act. Whatever the keys did, the motors end stopped.

#include "formedizioni.h"
#include "provafixtures.h"
#include "provaukfixture.h"
#include "referti_fixture.h"

#include "benchsim/sospensioni.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>

namespace {

enum class EdizioneAttese { Base, Serbia, UK };

// The waits, in the order a test meets them.
enum class Attesa {
    VerificaPedometro,      // the pedal-meter check: "[F3 - SALTA VERIFICA]"
    LetturaDeriva,          // the drift plate read: "F1 - AZZERA", "F3 - STOP", "F4 - USCITA"
    DomandaDeriva,          // an axle's drift to confirm: "CONFERMI RISULTATO?"
    RiepilogoDeriva,        // the drift summary before the test goes on: "F3 - AVANTI"
    RisultatoSospensioni,   // a suspension result: "F1 - RIPETI", "F3 - AVANTI", "F4 - USCITA"
    PartenzaMotori,         // "PREMERE AVANTI PER CONTINUARE": "F3 - AVANTI", "F4 - USCITA"
    MassaManuale,           // the truck's go-ahead with the manual mass: "F2", "F3 - AVANTI", "F4 - USCITA"
    PartenzaFallita,        // a motor start that failed: "F1 - RIPETI", "F4 - USCITA"
    RuotaBloccata,          // a wheel stopped under its running motor: "F1 - RIPETI", "F4 - USCITA"
    ConnessioneInterrotta,  // the board no longer answers: "F1 - RIPETI", "F2 - VERIFICA COM", "F4 - USCITA"
    VeicoloUscito,          // the vehicle left the rollers while they ran: "F3 - AVANTI" (UK "F3 - RIPETI"), "F4 - USCITA"
    PassoInterrotto,        // a step stopped by Esc: "F1 - RIPETI", "F4 - USCITA"
    RiepilogoPasso,         // a step's summary: "F1 - RIPETI", "F2 - GRAFICO", "F3 - AVANTI", "F4 - USCITA"
    Ripetizione4wd,         // "SELEZIONA PROVA DA RIPETERE": "F1 - INTERO ASSE", "F2 - LATO DX"
    UscitaAzionata,         // the roll-out on rollers that may be driven: "F2 - INDIETRO", "F3 - AVANTI"
    RiepilogoFinale,        // the final summary: "F1 - RIPETI", "F2 - SALVA", "F3 - STAMPA", "F4 - USCITA"
    DerivaDalRiepilogo,     // the drift summary opened from the final summary: "F4 - USCITA"
    FotoTarga,              // the plate photo opened from the final summary: "F4 - USCITA"
    GraficiFinali,          // the final charts of the truck summary: "F1 - 1 ASSE" .. "F4 - USCITA"
    Consegna,               // the pause of F2's archive and delivery, the truck summary on screen
};

const char* nomeAttesa(Attesa a)
{
    switch (a) {
    case Attesa::VerificaPedometro: return "VerificaPedometro";
    case Attesa::LetturaDeriva: return "LetturaDeriva";
    case Attesa::DomandaDeriva: return "DomandaDeriva";
    case Attesa::RiepilogoDeriva: return "RiepilogoDeriva";
    case Attesa::RisultatoSospensioni: return "RisultatoSospensioni";
    case Attesa::PartenzaMotori: return "PartenzaMotori";
    case Attesa::MassaManuale: return "MassaManuale";
    case Attesa::PartenzaFallita: return "PartenzaFallita";
    case Attesa::RuotaBloccata: return "RuotaBloccata";
    case Attesa::ConnessioneInterrotta: return "ConnessioneInterrotta";
    case Attesa::VeicoloUscito: return "VeicoloUscito";
    case Attesa::PassoInterrotto: return "PassoInterrotto";
    case Attesa::RiepilogoPasso: return "RiepilogoPasso";
    case Attesa::Ripetizione4wd: return "Ripetizione4wd";
    case Attesa::UscitaAzionata: return "UscitaAzionata";
    case Attesa::RiepilogoFinale: return "RiepilogoFinale";
    case Attesa::DerivaDalRiepilogo: return "DerivaDalRiepilogo";
    case Attesa::FotoTarga: return "FotoTarga";
    case Attesa::GraficiFinali: return "GraficiFinali";
    case Attesa::Consegna: return "Consegna";
    }
    return "";
}

// What a key does to its wait.
enum class Effetto {
    Resta,      // nothing: the wait stays as it was
    Grafici,    // the step charts come over the wait, which stays; the key again takes them away
    Diventa,    // a screen that follows shows `segno`
    Archivia,   // the wait stays, the test archived (the brake-test file in the archive)
    Stampa,     // the wait stays, the report printed
    Chiude,     // the test ends and the form closes
};

struct Atteso {
    Effetto effetto = Effetto::Resta;
    const char* segno = "";
};

constexpr Atteso RESTA{Effetto::Resta, ""};
constexpr Atteso GRAFICI{Effetto::Grafici, ""};
constexpr Atteso ARCHIVIA{Effetto::Archivia, ""};
constexpr Atteso STAMPA{Effetto::Stampa, ""};
constexpr Atteso CHIUDE{Effetto::Chiude, ""};
constexpr Atteso diventa(const char* segno)
{
    return {Effetto::Diventa, segno};
}

// A key of the sweep, or a click on the control named `controllo`. The digits 1..4 are the
// second keys of F1..F4 (the form's key actions): each is expected to do what its function
// key does.
struct Tasto {
    Qt::Key tasto;
    const char* nome;
    const char* controllo = nullptr;
};
const Tasto kTasti[] = {{Qt::Key_F1, "F1"},    {Qt::Key_F2, "F2"},       {Qt::Key_F3, "F3"}, {Qt::Key_F4, "F4"},
                        {Qt::Key_Escape, "Esc"}, {Qt::Key_Return, "Enter"}, {Qt::Key_1, "1"},   {Qt::Key_2, "2"},
                        {Qt::Key_3, "3"},      {Qt::Key_4, "4"}};
// The controls of the truck summary clicked during a delivery: they do nothing then.
const Tasto kClicConsegna[] = {{Qt::Key_unknown, "ClicSoccorso", "lblImpostaFrenoSoccorso"},
                               {Qt::Key_unknown, "ClicFoto", "fotoButton"}};

// Screens that follow a key.
constexpr const char* kPassoInterrotto = "[F1 - RIPETI|||F4 - USCITA]";
constexpr const char* kAzzeramento = "AZZERAMENTO SENSORI|NON SALIRE SUI RULLI|";
constexpr const char* kPesatura = "MASSA ASSE VEICOLO|";
constexpr const char* kDomandaDeriva = "0 mm ( 0 m/Km)|CONFERMI RISULTATO?|";
constexpr const char* kAsseSuccessivo = "PROVA EFFETTUATA|ATTENDERE RISULTATI|";
constexpr const char* kLetturaDeriva = "[F1 - AZZERA||F3 - STOP|F4 - USCITA]";
constexpr const char* kTastiFinali = "[F1 - RIPETI|F2 - ARCHIVIA|F3 - STAMPA|F4 - USCITA]";
constexpr const char* kRuotaSuccessiva = "NON SCENDERE DAI PANNELLI||";
constexpr const char* kUscitaPannelli = "USCIRE DAI PANNELLI||";
constexpr const char* kSenzaTasti = "PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE| -";
constexpr const char* kMotori = "ATTENZIONE|PARTENZA MOTORE";
constexpr const char* kRestaSuiRulli = "NON USCIRE DAI RULLI||";
constexpr const char* kEsceDaiRulli = "USCIRE DAI RULLI||";
constexpr const char* kUscitaSenzaTasti = "USCIRE DAI RULLI|AZIONAMENTO RULLI| -";
constexpr const char* kIndietro = "M10";   // both motors backward
constexpr const char* kAvanti = "M5";      // both motors forward
constexpr const char* kNuovaProva = "CONNESSIONE AL PROVAFRENI|";
constexpr const char* kDopoPedometro = "AVVIO PROVA|SALIRE SUI RULLI|";
constexpr const char* kRipetuto = "PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE| [||F3 - AVANTI|F4 - USCITA]";
// The go-ahead of the run repeated: the left one (the whole axle) or the right one.
constexpr const char* kRipeteAsse =
    "PREMERE AVANTI PER CONTINUARE| [||F3 - AVANTI|F4 - USCITA] {TESTI} <ESECUZIONE FRENO DI SERVIZIO 1° ASSE - LATO SX>";
constexpr const char* kRipeteDestra =
    "PREMERE AVANTI PER CONTINUARE| [||F3 - AVANTI|F4 - USCITA] {TESTI} <ESECUZIONE FRENO DI SERVIZIO 1° ASSE - LATO DX>";
constexpr const char* kSenzaFoto = "[|||F4 - USCITA] {}";
constexpr const char* kRipartenza = "PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE| [||F3 - AVANTI|F4 - USCITA]";
constexpr const char* kInterrottaUK = "ATTENDERE|AVVIO MISURA| [|||F4 - USCITA]";
constexpr const char* kRipetutoSerbia = "MASSA ASSE VEICOLO|";
constexpr const char* kDopoMassa = "PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE|[800 Kg] [||F3 - AVANTI|F4 - USCITA]";
constexpr const char* kDiNuovoSinistro = "ATTENZIONE|PARTENZA MOTORE SINISTRO|";
constexpr const char* kRitenta = "ATTENZIONE|CONNESSIONE INTERROTTA| -";
constexpr const char* kInterrotta = "!PROVA INTERROTTA";
constexpr const char* kVerificaOk = "ATTENZIONE|CONNESSIONE INTERROTTA|VERIFICA OK [F1 - RIPETI|F2 - VERIFICA COM||F4 - USCITA]";
constexpr const char* kUscitoSenzaTasti = "ATTENZIONE|VEICOLO USCITO DAI RULLI| -";
// The run goes on with the motors stopped: the next check finds a wheel that does not turn.
constexpr const char* kDopoUscito = "|||F4 - USCITA]";

// One wait of one edition: what each key does (F1, F2, F3, F4, Esc, Enter; the digits as
// their function keys), and, for a key that leaves the wait as it was, the key that goes on
// and the screen it leads to.
struct Caso {
    EdizioneAttese edizione;
    Attesa attesa;
    Atteso f1, f2, f3, f4, esc, invio;
    Qt::Key avanti;
    const char* dopoAvanti;
};

// clang-format off
const Caso kCasi[] = {
    // The pedal-meter check of an official test: F3 skips it; F2 shows or hides the step
    // charts, F4 ends the test.
    {EdizioneAttese::Base, Attesa::VerificaPedometro, RESTA, GRAFICI, diventa(kDopoPedometro), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kDopoPedometro},
    {EdizioneAttese::Serbia, Attesa::VerificaPedometro, RESTA, GRAFICI, diventa(kDopoPedometro), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kDopoPedometro},
    {EdizioneAttese::UK, Attesa::VerificaPedometro, RESTA, GRAFICI, diventa(kDopoPedometro), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kDopoPedometro},
    // The drift plate read: F1 zeroes the reading, F3 stops it. F4 ends the base test (its
    // step interrupted, F1 repeats it) and abandons the drift test alone in the editions.
    {EdizioneAttese::Base, Attesa::LetturaDeriva, RESTA, RESTA, diventa(kAsseSuccessivo), diventa(kPassoInterrotto),
     diventa(kPassoInterrotto), RESTA, Qt::Key_F3, kAsseSuccessivo},
    {EdizioneAttese::Serbia, Attesa::LetturaDeriva, RESTA, RESTA, diventa(kDomandaDeriva), diventa(kAzzeramento),
     CHIUDE, RESTA, Qt::Key_F3, kDomandaDeriva},
    {EdizioneAttese::UK, Attesa::LetturaDeriva, RESTA, RESTA, diventa(kDomandaDeriva), diventa(kAzzeramento),
     CHIUDE, RESTA, Qt::Key_F3, kDomandaDeriva},
    // An axle's drift to confirm: F1 reads the axle again, F2 shows or hides the step charts
    // and the question stays, F3 goes on to the next axle, F4 ends the test.
    {EdizioneAttese::Serbia, Attesa::DomandaDeriva, diventa(kLetturaDeriva), GRAFICI, diventa(kAsseSuccessivo), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kAsseSuccessivo},
    {EdizioneAttese::UK, Attesa::DomandaDeriva, diventa(kLetturaDeriva), GRAFICI, diventa(kAsseSuccessivo), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kAsseSuccessivo},
    // The drift summary before the test goes on: a question in the base test (any of the
    // four keys goes on); in the editions F1 and F3 go on, F2 shows or hides the step charts
    // and F4 puts the final summary with its keys in its place.
    {EdizioneAttese::Base, Attesa::RiepilogoDeriva, diventa(kPesatura), diventa(kPesatura), diventa(kPesatura),
     diventa(kPesatura), diventa(kPassoInterrotto), RESTA, Qt::Key_F3, kPesatura},
    {EdizioneAttese::Serbia, Attesa::RiepilogoDeriva, diventa(kAzzeramento), GRAFICI, diventa(kAzzeramento),
     diventa(kTastiFinali), CHIUDE, RESTA, Qt::Key_F3, kAzzeramento},
    {EdizioneAttese::UK, Attesa::RiepilogoDeriva, diventa(kAzzeramento), GRAFICI, diventa(kAzzeramento),
     diventa(kTastiFinali), CHIUDE, RESTA, Qt::Key_F3, kAzzeramento},
    // A suspension result: a question in the base test (F1 repeats the axle, any other key
    // goes on); a wheel's result in the editions: F1 repeats the wheel, F2 shows or hides
    // the step charts and the result stays, F3 goes on, F4 ends the test.
    {EdizioneAttese::Base, Attesa::RisultatoSospensioni, diventa("ATTENZIONE|INIZIO ACQUISIZIONE DATI|"),
     diventa(kUscitaPannelli), diventa(kUscitaPannelli), diventa(kUscitaPannelli), diventa(kPassoInterrotto), RESTA,
     Qt::Key_F3, kUscitaPannelli},
    {EdizioneAttese::Serbia, Attesa::RisultatoSospensioni, diventa("PARTENZA PANNELLO SINISTRO"), GRAFICI,
     diventa(kRuotaSuccessiva), CHIUDE, CHIUDE, RESTA, Qt::Key_F3, kRuotaSuccessiva},
    {EdizioneAttese::UK, Attesa::RisultatoSospensioni, diventa("PARTENZA PANNELLO SINISTRO"), GRAFICI,
     diventa(kRuotaSuccessiva), CHIUDE, CHIUDE, RESTA, Qt::Key_F3, kRuotaSuccessiva},
    // The go-ahead of the motor start: F1 asks the step again (its keys go), F2 shows or
    // hides the step charts, F3 starts the motors, F4 ends the test.
    {EdizioneAttese::Base, Attesa::PartenzaMotori, diventa(kSenzaTasti), GRAFICI, diventa(kMotori), CHIUDE,
     diventa(kPassoInterrotto), RESTA, Qt::Key_F3, kMotori},
    {EdizioneAttese::Serbia, Attesa::PartenzaMotori, diventa(kSenzaTasti), GRAFICI, diventa(kMotori), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kMotori},
    {EdizioneAttese::UK, Attesa::PartenzaMotori, diventa(kSenzaTasti), GRAFICI, diventa(kMotori), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kMotori},
    // The go-ahead of a truck bench that offers the manual axle mass: F2 opens the mass (here
    // cancelled) and the go-ahead stays with F3 and F4 alone, F3 starts the motors, F4 ends
    // the test; F1, blank on the row, does nothing.
    {EdizioneAttese::Base, Attesa::MassaManuale, RESTA, diventa(kDopoMassa), diventa(kMotori), CHIUDE, diventa(kInterrotta),
     RESTA, Qt::Key_F3, kMotori},
    {EdizioneAttese::Serbia, Attesa::MassaManuale, RESTA, diventa(kDopoMassa), diventa(kMotori), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kMotori},
    {EdizioneAttese::UK, Attesa::MassaManuale, RESTA, diventa(kDopoMassa), diventa(kMotori), CHIUDE, CHIUDE, RESTA,
     Qt::Key_F3, kMotori},
    // A motor start that failed (the left sensing roll stands still): F1 starts again; any
    // other key ends the base test (its interrupted step), and only F4 the Serbian one,
    // whose other keys start again from the go-ahead.
    {EdizioneAttese::Base, Attesa::PartenzaFallita, diventa(kDiNuovoSinistro), diventa(kInterrotta), diventa(kInterrotta),
     diventa(kInterrotta), diventa(kInterrotta), RESTA, Qt::Key_F1, kDiNuovoSinistro},
    {EdizioneAttese::Serbia, Attesa::PartenzaFallita, diventa(kRipartenza), diventa(kRipartenza), diventa(kRipartenza),
     diventa(kInterrotta), CHIUDE, RESTA, Qt::Key_F1, kRipartenza},
    // A wheel stopped under its running motor (the motors stopped): F1 asks the motor start
    // again, F4 ends the test (the base test through its interrupted step, as Esc). F2 and
    // F3, blank on the row, ask again in the base test; the UK question takes them as
    // answers that do nothing more, and its run goes on to the interrupted entry, which
    // offers F4 alone.
    {EdizioneAttese::Base, Attesa::RuotaBloccata, diventa(kRipartenza), RESTA, RESTA, diventa(kInterrotta),
     diventa(kInterrotta), RESTA, Qt::Key_F1, kRipartenza},
    {EdizioneAttese::UK, Attesa::RuotaBloccata, diventa(kRipartenza), diventa(kInterrottaUK), diventa(kInterrottaUK), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F1, kRipartenza},
    // The board no longer answers (the motors stopped): F1 tries again (the Serbian run ends
    // for its repeat), F2 checks the board and the question stays with its outcome, F4 ends
    // the test (the base and Serbian tests through the interrupted step); F3 does nothing.
    {EdizioneAttese::Base, Attesa::ConnessioneInterrotta, diventa(kRitenta), diventa(kVerificaOk), RESTA,
     diventa(kInterrotta), diventa(kInterrotta), RESTA, Qt::Key_F2, kVerificaOk},
    {EdizioneAttese::Serbia, Attesa::ConnessioneInterrotta, diventa(kInterrotta), diventa(kVerificaOk), RESTA,
     diventa(kInterrotta), CHIUDE, RESTA, Qt::Key_F2, kVerificaOk},
    {EdizioneAttese::UK, Attesa::ConnessioneInterrotta, diventa(kRitenta), diventa(kVerificaOk), RESTA, CHIUDE, CHIUDE,
     RESTA, Qt::Key_F2, kVerificaOk},
    // The vehicle left the rollers (the motors stopped): F3 goes on (the motors stopped, the
    // start's check fails and offers its repeat), F4 ends the test; F1 asks the step again
    // (its keys go, the wait stays), F2 shows or hides the step charts.
    {EdizioneAttese::Base, Attesa::VeicoloUscito, diventa(kUscitoSenzaTasti), GRAFICI, diventa(kDopoUscito), CHIUDE,
     diventa(kPassoInterrotto), RESTA, Qt::Key_F3, kDopoUscito},
    {EdizioneAttese::Serbia, Attesa::VeicoloUscito, diventa(kUscitoSenzaTasti), GRAFICI, diventa(kDopoUscito), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kDopoUscito},
    {EdizioneAttese::UK, Attesa::VeicoloUscito, diventa(kUscitoSenzaTasti), GRAFICI, diventa(kDopoUscito), CHIUDE, CHIUDE,
     RESTA, Qt::Key_F3, kDopoUscito},
    // A step stopped by Esc (the base test offers its repeat): F1 repeats the step, F4 ends
    // the test; F2 shows or hides the step charts.
    {EdizioneAttese::Base, Attesa::PassoInterrotto, diventa(kRipetuto), GRAFICI, RESTA, CHIUDE, CHIUDE, RESTA, Qt::Key_F4,
     "chiusa"},
    // The Serbian run stopped by a stopped wheel: F1 repeats the step, F4 ends the test; F2
    // and F3, blank on the row, ask again.
    {EdizioneAttese::Serbia, Attesa::PassoInterrotto, diventa(kRipetutoSerbia), RESTA, RESTA, CHIUDE, CHIUDE, RESTA,
     Qt::Key_F4, "chiusa"},
    // A step's summary: F1 repeats the step (the vehicle stays on the rollers), F2 shows or
    // hides the step charts, F3 goes on (the vehicle leaves the rollers), F4 ends the test.
    {EdizioneAttese::Base, Attesa::RiepilogoPasso, diventa(kRestaSuiRulli), GRAFICI, diventa(kEsceDaiRulli), CHIUDE, CHIUDE,
     RESTA, Qt::Key_F3, kEsceDaiRulli},
    {EdizioneAttese::Serbia, Attesa::RiepilogoPasso, diventa(kRestaSuiRulli), GRAFICI, diventa(kEsceDaiRulli), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kEsceDaiRulli},
    {EdizioneAttese::UK, Attesa::RiepilogoPasso, diventa(kRestaSuiRulli), GRAFICI, diventa(kEsceDaiRulli), CHIUDE, CHIUDE,
     RESTA, Qt::Key_F3, kEsceDaiRulli},
    // Which run of a four-wheel-drive axle to repeat: F1 the whole axle, F2 the right side;
    // any other key leaves the plan as it is (the right side).
    {EdizioneAttese::Base, Attesa::Ripetizione4wd, diventa(kRipeteAsse), diventa(kRipeteDestra), diventa(kRipeteDestra),
     diventa(kRipeteDestra), CHIUDE, RESTA, Qt::Key_F1, kRipeteAsse},
    // The roll-out on rollers that may be driven: F2 drives them backward, F3 forward, F4
    // ends the test; F1 asks the step again (the keys go, the roll-out waits on).
    {EdizioneAttese::Base, Attesa::UscitaAzionata, diventa(kUscitaSenzaTasti), diventa(kIndietro), diventa(kAvanti), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kAvanti},
    {EdizioneAttese::Serbia, Attesa::UscitaAzionata, diventa(kUscitaSenzaTasti), diventa(kIndietro), diventa(kAvanti), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kAvanti},
    {EdizioneAttese::UK, Attesa::UscitaAzionata, diventa(kUscitaSenzaTasti), diventa(kIndietro), diventa(kAvanti), CHIUDE,
     CHIUDE, RESTA, Qt::Key_F3, kAvanti},
    // The final summary: F1 runs the whole test again, F2 archives (and delivers), F3
    // prints, F4 delivers and closes.
    {EdizioneAttese::Base, Attesa::RiepilogoFinale, diventa(kNuovaProva), ARCHIVIA, STAMPA, CHIUDE, CHIUDE, RESTA, Qt::Key_F4,
     "chiusa"},
    {EdizioneAttese::Serbia, Attesa::RiepilogoFinale, diventa(kNuovaProva), ARCHIVIA, STAMPA, CHIUDE, CHIUDE, RESTA,
     Qt::Key_F4, "chiusa"},
    {EdizioneAttese::UK, Attesa::RiepilogoFinale, diventa(kNuovaProva), ARCHIVIA, STAMPA, CHIUDE, CHIUDE, RESTA, Qt::Key_F4,
     "chiusa"},
    // The drift summary opened from the final summary: F4 goes back to the final summary;
    // the other keys act as on the final summary.
    {EdizioneAttese::Base, Attesa::DerivaDalRiepilogo, diventa(kNuovaProva), ARCHIVIA, STAMPA, diventa(kTastiFinali), CHIUDE,
     RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::Serbia, Attesa::DerivaDalRiepilogo, diventa(kNuovaProva), ARCHIVIA, STAMPA, diventa(kTastiFinali),
     CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::UK, Attesa::DerivaDalRiepilogo, diventa(kNuovaProva), ARCHIVIA, STAMPA, diventa(kTastiFinali), CHIUDE,
     RESTA, Qt::Key_F4, kTastiFinali},
    // The plate photo opened from the final summary: F3 hides it, F4 goes back to the final
    // summary; the other keys act as on the final summary.
    {EdizioneAttese::Base, Attesa::FotoTarga, diventa(kNuovaProva), ARCHIVIA, diventa(kSenzaFoto), diventa(kTastiFinali),
     CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::Serbia, Attesa::FotoTarga, diventa(kNuovaProva), ARCHIVIA, diventa(kSenzaFoto), diventa(kTastiFinali),
     CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::UK, Attesa::FotoTarga, diventa(kNuovaProva), ARCHIVIA, diventa(kSenzaFoto), diventa(kTastiFinali),
     CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    // The final charts of the truck summary, opened on the first axle's view: F1 shows that
    // view, F2 and F3 the views of the second axle and the parking axle, F4 goes back to the
    // summary.
    {EdizioneAttese::Base, Attesa::GraficiFinali, RESTA, diventa("SECONDO ASSE"), diventa("ASSE STAZIONAMENTO"),
     diventa(kTastiFinali), CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::Serbia, Attesa::GraficiFinali, RESTA, diventa("SECONDO ASSE"), diventa("ASSE STAZIONAMENTO"),
     diventa(kTastiFinali), CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    {EdizioneAttese::UK, Attesa::GraficiFinali, RESTA, diventa("SECONDO ASSE"), diventa("ASSE STAZIONAMENTO"),
     diventa(kTastiFinali), CHIUDE, RESTA, Qt::Key_F4, kTastiFinali},
    // The pause of F2's archive and delivery: no key and no click acts (Esc stops the test:
    // the form closes once the delivery is done).
    {EdizioneAttese::Base, Attesa::Consegna, RESTA, RESTA, RESTA, RESTA, CHIUDE, RESTA, Qt::Key_F4, "chiusa"},
    {EdizioneAttese::Serbia, Attesa::Consegna, RESTA, RESTA, RESTA, RESTA, CHIUDE, RESTA, Qt::Key_F4, "chiusa"},
    {EdizioneAttese::UK, Attesa::Consegna, RESTA, RESTA, RESTA, RESTA, CHIUDE, RESTA, Qt::Key_F4, "chiusa"},
};
// clang-format on

// A key of a wait with what it must do.
struct Pressione {
    Tasto tasto;
    Atteso atteso;
};

Atteso attesoPer(const Caso& c, const Tasto& t)
{
    switch (t.tasto) {
    case Qt::Key_F1:
    case Qt::Key_1: return c.f1;
    case Qt::Key_F2:
    case Qt::Key_2: return c.f2;
    case Qt::Key_F3:
    case Qt::Key_3: return c.f3;
    case Qt::Key_F4:
    case Qt::Key_4: return c.f4;
    case Qt::Key_Escape: return c.esc;
    case Qt::Key_Return: return c.invio;
    default: return RESTA;   // a click
    }
}

// A run of the sweep: one wait of one edition, and the keys pressed at it. A key that acts
// has a run of its own; the keys that leave the wait as it was are pressed one after the
// other in one run (each of them, in a delivery, in a delivery of its own).
struct Corsa {
    const Caso* caso;
    std::vector<Pressione> pressioni;
};

bool lasciaLAttesa(const Atteso& a)
{
    return a.effetto != Effetto::Resta && a.effetto != Effetto::Grafici;
}

std::vector<Corsa> corse(EdizioneAttese edizione)
{
    std::vector<Corsa> r;
    for (const Caso& c : kCasi) {
        if (c.edizione != edizione)
            continue;
        std::vector<Tasto> tasti(std::begin(kTasti), std::end(kTasti));
        if (c.attesa == Attesa::Consegna)
            tasti.insert(tasti.end(), std::begin(kClicConsegna), std::end(kClicConsegna));
        Corsa ferme{&c, {}};
        for (const Tasto& t : tasti) {
            const Atteso a = attesoPer(c, t);
            if (lasciaLAttesa(a))
                r.push_back({&c, {{t, a}}});
            else
                ferme.pressioni.push_back({t, a});
        }
        if (!ferme.pressioni.empty())
            r.push_back(ferme);
    }
    return r;
}

std::string nomeCorsa(const testing::TestParamInfo<Corsa>& i)
{
    std::string t;
    for (const Pressione& p : i.param.pressioni) {
        std::string n = p.tasto.nome;
        t += "_" + (n.size() == 1 ? "Cifra" + n : n);
    }
    return nomeAttesa(i.param.caso->attesa) + t;
}

// The report of the test: a PDF file in the archive, a print counted.
struct RefertoContato : IREFERTOPROVA {
    int pdf = 0, stampe = 0;
    bool esportaPdf(const TPROVAREFERTO&, const QString& percorso) override
    {
        ++pdf;
        testutil::writeFile(percorso, "%PDF-1.4\n");
        return true;
    }
    bool stampa(const TPROVAREFERTO&) override
    {
        ++stampe;
        return true;
    }
};

} // namespace

// The roller test form of an edition on the simulated bench, its run under the manual
// clock, and an operator who looks at its screen every 100 ms of the bench and presses its
// keys.
class FormAlBanco : public ProvaRulli {
protected:
    std::unique_ptr<TFORMPROVARULLIBASE> form;
    // The message boxes, answered with OK and recorded.
    platform::DialogScript dialoghi;
    // Every screen seen, in order, with the bench time it was first seen at.
    QStringList storia;
    bool traccia = std::getenv("TARVISK_TRACCIA_TASTI") != nullptr;
    bool dialogoAperto = false;
    int pressioniEsc = 0;
    std::shared_ptr<bool> vivo = std::make_shared<bool>(true);

    // What the operator sees: the three centre lines (on their panel), the key row's enabled
    // captions ("-" when hidden), the panels on show, the motors' outputs when any is on;
    // "chiusa" once the form has closed.
    QString schermo() const
    {
        if (!form || !form->isVisible())
            return QStringLiteral("chiusa");
        TFORMPROVARULLIBASE& f = *form;
        QString s = testiEPulsanti(f);
        QStringList visibili;
        const std::pair<const char*, QWidget*> pannelli[] = {
            {"TESTI", f.PanelTESTI},
            {"MISURE", f.PanelMISURE},
            {"DERIVA", f.panelDeriva},
            {"RIEPILOGO_FINALE_DERIVA", f.RIEPILOGO_FINALE_DERIVA},
            {"GRAFICOSOS", f.PanelGraficoSOS},
            {"RIEPILOGO_FINALE_SOS", f.RIEPILOGO_FINALE_SOS},
            {"RIEPILOGO", f.RIEPILOGO},
            {"RIEPILOGOFINALE", f.RIEPILOGOFINALE},
            {"IMMAGINETARGA", f.PANELIMMAGINETARGA},
            {"GRAFICI", f.panelGrafico},
            {"GRAFICIFINALI", f.panelGraficiFinale},
        };
        for (const auto& [nome, w] : pannelli)
            if (w && !w->isHidden())
                visibili << nome;
        s += " {" + visibili.join(',') + "}";
        if (!f.TITOLO->isHidden() && !f.TITOLO->text().isEmpty())
            s += " <" + f.TITOLO->text() + ">";
        if (!f.panelGraficiFinale->isHidden() && f.graficoFrenoFinale1)
            s += " " + f.graficoFrenoFinale1->chart()->title();
        // The interrupted step's notice under the prompt.
        if (f.Label4 && f.Label4->text().contains(QLatin1String("INTERROTTA")))
            s += " !" + f.Label4->text();
        if (const int m = ultimaUscita() & 15)
            s += " M" + QString::number(m);
        return s;
    }
    void guarda()
    {
        QString s = schermo();
        if (dialogoAperto)
            s += " +dialogo";
        if (storia.isEmpty() || storia.last().section('@', 1) != s) {
            storia << QString::number(clk.nowMs()) + "@" + s;
            if (traccia)
                std::cout << clk.nowMs() << " " << s.toStdString() << std::endl;
        }
    }
    // The form seen closed.
    bool chiusa = false;
    // Looks at the screen (`guarda`) and returns it; a form seen closed is noted in `chiusa`.
    QString guardaLoSchermo()
    {
        guarda();
        const QString s = schermo();
        if (s == QLatin1String("chiusa"))
            chiusa = true;
        return s;
    }

    void premi(Qt::Key k) { premiSulForm(form.get(), k, pressioniEsc); }
    // The operator's next move, every 100 ms of the bench.
    virtual void passo() = 0;
    // Every 100 ms of the bench: the screen looked at, and the operator's next move.
    void sonda()
    {
        const std::shared_ptr<bool> v = vivo;
        clk.scheduleIn(100, [this, v] {
            if (!*v)
                return;
            sonda();
            passo();
        });
    }
    // Shows the form, whose run starts, and lets the bench time go on (also after the run
    // has returned, on its final summary) until `fine`, at most 60 s more.
    void mostraEAttendi(const std::function<bool()>& fine)
    {
        sonda();
        mostraEAttendiSulBanco(*form, clk, vivo, fine);
    }
    // The plant and a car of one axle (400 kg a wheel, not on the rollers) for a drift test
    // with the operator's advance, official or not: plate AB123CD, protocol PR123456, no
    // parking brake, the exchange folders fresh, the drift plate at rest at 2000 (2 mV a
    // millimetre).
    void autoConDeriva(bool ufficiale)
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        VEICOLO& ve = programma.VEICOLOINESAME;
        ve.NUMASSI = 1;
        ve.TARGA = QStringLiteral("AB123CD");
        ve.NOMEFILE = programma.PROTOCOLLO = QStringLiteral("PR123456");
        programma.VERSIONE_FIRMWARE = 200;
        programma.PROVAUFFICIALE = ufficiale;
        programma.MCTC_DIR_OUT_PFR = testutil::freshDir(QStringLiteral("uscita"));
        programma.MCTC_DIR_IN_PFR = testutil::freshDir(QStringLiteral("ingresso"));
        programma.rapportoMillivoltMillimetri = 2;
        servizi.CONFIGURAZIONE.PROVADERATTIVA = true;
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");
        line.scenario().set(benchsim::quantity::potenziometro, 2000);
        benchsim::VeicoloConfig v;
        v.assi = {{400, 400}};
        v.arrivoMs = -1;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, v);
    }
    void TearDown() override
    {
        *vivo = false;
        form.reset();
        ProvaRulli::TearDown();
    }
};

class TastiAttese : public FormAlBanco, public testing::WithParamInterface<Corsa> {
protected:
    std::unique_ptr<benchsim::PannelliSospensione> pannelli;
    std::unique_ptr<PedalometroCom6> pedalometro;
    RefertoContato referto;

    // ---- the bench and the vehicle of a wait ----

    static bool conDeriva(Attesa a)
    {
        return a == Attesa::LetturaDeriva || a == Attesa::DomandaDeriva || a == Attesa::RiepilogoDeriva
               || a == Attesa::DerivaDalRiepilogo;
    }
    // The waits a bench fault brings: the left sensing roll stands still from the start (the
    // motor start fails), or 2.5 s after the motors' start; the left wheel leaves the rollers
    // for half a second; once the braking is measured, the board no longer answers the
    // rollers' readings.
    static bool conGuasto(const Caso& c)
    {
        return c.attesa == Attesa::RuotaBloccata || c.attesa == Attesa::ConnessioneInterrotta
               || c.attesa == Attesa::PartenzaFallita
               || c.attesa == Attesa::VeicoloUscito || rulloFermaLaCorsa(c);
    }
    // The Serbian run stops on a stopped wheel and waits, interrupted, for its keys.
    static bool rulloFermaLaCorsa(const Caso& c)
    {
        return c.edizione == EdizioneAttese::Serbia && c.attesa == Attesa::PassoInterrotto;
    }
    bool guastoPreparato = false;
    // The wheel back on its roller: the keys at the wait come from then on (F3 on an empty
    // roller would only bring the wait back).
    qint64 fineCalo = 0;
    void preparaGuasto()
    {
        if (guastoPreparato || !conGuasto(*caso) || (ultimaUscita() & 15) == 0)
            return;
        // The board falls silent once the run reads the rollers for the braking.
        if (caso->attesa == Attesa::ConnessioneInterrotta) {
            if (!schermo().contains("{MISURE}"))
                return;
            guastoPreparato = true;
            board1.setFault('X', benchsim::BoardFault::silentFrom(clk.nowMs()));
            return;
        }
        guastoPreparato = true;
        const qint64 da = clk.nowMs() + 2500;
        switch (rulloFermaLaCorsa(*caso) ? Attesa::RuotaBloccata : caso->attesa) {
        case Attesa::RuotaBloccata: veicolo->bloccaRullino(1, da); break;
        case Attesa::VeicoloUscito:
            fineCalo = da + 500;
            veicolo->caloPresenza(1, da, fineCalo);
            break;
        default: break;
        }
    }
    void prepara(const Caso& c)
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        VEICOLO& ve = programma.VEICOLOINESAME;
        ve.NUMASSI = 1;
        // From the motor start on, a declared mass: the base and UK tests take the axle's mass
        // from it and do not weigh (the Serbian test weighs all the same).
        if (c.attesa >= Attesa::PartenzaMotori)
            ve.PORTCOMP = 1600;
        ve.TARGA = QStringLiteral("AB123CD");
        // A booking whose third character is not "0": the editions' plate camera is not asked.
        ve.NOMEFILE = QStringLiteral("PR123456");
        programma.PROTOCOLLO = QStringLiteral("PR123456");
        programma.VERSIONE_FIRMWARE = 200;
        programma.MCTC_DIR_OUT_PFR = testutil::freshDir(QStringLiteral("uscita"));
        programma.MCTC_DIR_IN_PFR = testutil::freshDir(QStringLiteral("ingresso"));
        servizi.REFERTO = &referto;
        // The trace of the keys, read in a delivery's pause; no other trace.
        programma.FLAGDEBUG = c.attesa == Attesa::Consegna;
        // Every wait waits for its key: nothing goes on by itself.
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        if (conDeriva(c.attesa)) {
            servizi.CONFIGURAZIONE.PROVADERATTIVA = true;
            programma.rapportoMillivoltMillimetri = 2;
            programma.rapportoMillivoltMillimetri2 = 2;
            line.scenario().set(benchsim::quantity::potenziometro, 2000);
        }
        if (c.attesa == Attesa::RisultatoSospensioni) {
            servizi.CONFIGURAZIONE.PROVASOSATTIVA = true;
            board1.config().periodoCampioniMs = 8;
            benchsim::ProfiloSospensione buche;
            buche.minimiKg.assign(12, 250);
            pannelli = std::make_unique<benchsim::PannelliSospensione>(line, board1);
            pannelli->profili(1, {buche, buche});
            pannelli->profili(2, {buche, buche});
        }
        if (c.attesa == Attesa::MassaManuale) {
            // A truck bench offering the manual axle mass.
            programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
            testutil::writeFile(cartella + "/wman.txt", "");
        }
        programma.FLAG_RULLI_NO_BLOCK = c.attesa == Attesa::UscitaAzionata;
        if (c.attesa == Attesa::Consegna || c.attesa == Attesa::GraficiFinali)
            ve.CATEGORIA = QStringLiteral("AUTOCARRO");
        if (c.attesa == Attesa::VerificaPedometro) {
            // An official test with the pedal meter: it is checked before the first step.
            QFile::remove(cartella + "/azk.dat");
            programma.PROVAUFFICIALE = true;
            pedalometro = std::make_unique<PedalometroCom6>(line.scenario());
        }
        ve.VEICOLO4WD = c.attesa == Attesa::Ripetizione4wd;
        // The car comes onto the rollers when asked, and leaves when asked.
        benchsim::VeicoloConfig v;
        v.assi = {{400, 400}};
        v.arrivoMs = -1;
        if (c.edizione == EdizioneAttese::UK) {
            servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
            v.inizioSlittamento = 0.72;
        }
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, v);
        switch (c.edizione) {
        case EdizioneAttese::Base: veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400)); break;
        case EdizioneAttese::Serbia: veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400)); break;
        case EdizioneAttese::UK: veicolo->pedale(1, corseUK(400, false)); break;
        }
        if (ve.VEICOLO4WD) {
            // The driver brakes each run of the axle with the pedal.
            benchsim::PedaleSim pedale;
            pedale.pedaleN = rampa(kInizioFrenata, 400);
            veicolo->pedale(1, {pedale});
        }
        if (conGuasto(c))
            veicolo->nessunaFrenata();
        if (c.attesa == Attesa::PartenzaFallita)
            veicolo->bloccaRullino(1, 0);   // the run waits on its rollers for the fault
        form = formEdizioni(programma, servizi)[static_cast<std::size_t>(c.edizione)].crea();
        form->prova().pedalometroClient = pedalometro ? &pedalometro->client : nullptr;
    }

    // ---- the waits on screen ----

    bool inAttesa(Attesa a, const QString& s) const
    {
        switch (a) {
        case Attesa::LetturaDeriva: return s.contains(kLetturaDeriva);
        case Attesa::DomandaDeriva:
            return s.contains("CONFERMI RISULTATO?|") && s.contains("[F1 - RIPETI||F3 - AVANTI|F4 - USCITA]");
        case Attesa::RiepilogoDeriva:
            return s.contains("[||F3 - AVANTI|]") && s.contains("RIEPILOGO_FINALE_DERIVA");
        case Attesa::RisultatoSospensioni:
            return s.contains("[F1 - RIPETI||F3 - AVANTI|F4 - USCITA]") && s.contains("GRAFICOSOS");
        case Attesa::PartenzaMotori:
            return s.contains("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE|")
                   && s.contains("[||F3 - AVANTI|F4 - USCITA]");
        case Attesa::RiepilogoPasso:
            return s.contains("[F1 - RIPETI|F2 - GRAFICO|F3 - AVANTI|F4 - USCITA]")
                   && s.contains(QRegularExpression("[{,]RIEPILOGO[,}]"));
        case Attesa::UscitaAzionata:
            return s.contains("USCIRE DAI RULLI|AZIONAMENTO RULLI|")
                   && s.contains("[|F2 - INDIETRO|F3 - AVANTI|F4 - USCITA]");
        case Attesa::RiepilogoFinale:
        case Attesa::Consegna:
            return s.contains("[F1 - RIPETI|F2 - SALVA|F3 - STAMPA|F4 - USCITA]") && s.contains("RIEPILOGOFINALE");
        case Attesa::DerivaDalRiepilogo:
            return s.contains("[|||F4 - USCITA]") && s.contains("RIEPILOGO_FINALE_DERIVA");
        case Attesa::MassaManuale:
            return s.startsWith("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE|[")
                   && s.contains("[|F2|F3 - AVANTI|F4 - USCITA]");
        case Attesa::PartenzaFallita:
        case Attesa::RuotaBloccata:
            return s.startsWith("ATTENZIONE|RUOTA SX BLOCCATA|") && s.contains("[F1 - RIPETI|||F4 - USCITA]");
        case Attesa::ConnessioneInterrotta:
            return s.startsWith("ATTENZIONE|CONNESSIONE INTERROTTA|")
                   && s.contains("[F1 - RIPETI|F2 - VERIFICA COM||F4 - USCITA]");
        case Attesa::VeicoloUscito:
            return s.startsWith("ATTENZIONE|VEICOLO USCITO DAI RULLI|") && s.contains("F4 - USCITA]")
                   && clk.nowMs() > fineCalo;
        case Attesa::VerificaPedometro: return s.startsWith("Verifica pedometro|PREMERE PEDOMETRO|");
        case Attesa::PassoInterrotto: return s.contains(kPassoInterrotto);
        case Attesa::Ripetizione4wd: return s.startsWith("ATTENZIONE|SELEZIONA PROVA DA RIPETERE|");
        case Attesa::FotoTarga: return s.contains("[|||F4 - USCITA]") && s.contains("IMMAGINETARGA");
        case Attesa::GraficiFinali: return s.contains("[F1 - 1 ASSE|F2 - 2 ASSE|") && s.contains("GRAFICIFINALI");
        }
        return false;
    }

    // ---- the operator ----

    enum class Fase { Cerca, Consegna, Osserva, Prosegue, Esce, Finito };
    Fase fase = Fase::Cerca;
    const Caso* caso = nullptr;
    std::vector<Pressione> pressioni;
    // The key under way, and for each key: the screen before it, where the screens seen
    // after it start and end in `storia`.
    std::size_t k = 0;
    std::vector<QString> prima;
    std::vector<int> inizioDopo, fineDopo;
    int inizioSeguito = -1;
    qint64 t0 = 0;
    bool secondoGrafici = false;
    bool vistaAperta = false;
    bool maiVista = false;
    static constexpr qint64 kLimiteMs = 10 * 60 * 1000;
    // How long the screens are watched after a key: longer where the repeat a key chose
    // shows only once the vehicle has been told to stay on the rollers (2 s), and where the
    // wait looks at its key once a second.
    qint64 finestraMs() const
    {
        return caso->attesa == Attesa::Ripetizione4wd || conGuasto(*caso) ? 3000 : 1500;
    }
    int escPremuti = 0;
    qint64 ultimoEsc = 0;
    QString ultimoPilotato;
    QString riepilogoPrimaDellaConsegna;

    // The key under way, or its click: a dialog the click opens is closed at once (and
    // remembered).
    void premiTasto()
    {
        const Tasto& t = pressioni[k].tasto;
        if (!t.controllo) {
            // A dialog the key opens (the manual mass) is cancelled at once.
            QTimer::singleShot(50, form.get(), [this] {
                if (QWidget* m = QApplication::activeModalWidget(); m && m != form.get()) {
                    dialogoAperto = true;
                    m->close();
                }
            });
            premi(t.tasto);
            return;
        }
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(t.controllo));
        ASSERT_NE(w, nullptr) << t.controllo;
        ASSERT_TRUE(w->isVisible()) << t.controllo;
        QTimer::singleShot(50, form.get(), [this] {
            if (QWidget* m = QApplication::activeModalWidget(); m && m != form.get()) {
                dialogoAperto = true;
                m->close();
            }
        });
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // Before the wait: the vehicle comes and goes when asked, and every other wait is left
    // with the key that goes on from it.
    void pilota(const QString& s)
    {
        preparaGuasto();
        const bool sulRulli = veicolo && veicolo->asseSuiRulli() != 0;
        // The axle is asked onto the rollers, or weighed on them (before the suspension
        // panels, after the drift plate).
        if (veicolo && !sulRulli
            && (s.startsWith("AVVIO PROVA|SALIRE SUI RULLI|") || s.startsWith("MASSA ASSE VEICOLO|")))
            veicolo->arriva();
        if (sulRulli && s.startsWith("USCIRE DAI PANNELLI|"))
            veicolo->lascia();
        if (sulRulli && s.startsWith("USCIRE DAI RULLI|") && caso->attesa != Attesa::UscitaAzionata)
            veicolo->lascia();
        // The views opened from the final summary.
        if (inAttesa(Attesa::RiepilogoFinale, s) && !vistaAperta) {
            const std::pair<Attesa, QWidget*> viste[] = {{Attesa::DerivaDalRiepilogo, form->derLink},
                                                         {Attesa::FotoTarga, form->fotoButton},
                                                         {Attesa::GraficiFinali, form->pulsanteGraficoFinale}};
            for (const auto& [a, w] : viste) {
                if (caso->attesa == a) {
                    vistaAperta = true;
                    QTest::mouseClick(w, Qt::LeftButton);
                    return;
                }
            }
        }
        // A wait is left once: the key again only when it comes back after another screen.
        if (!ultimoPilotato.isEmpty() && s != ultimoPilotato)
            ultimoPilotato.clear();
        if (s == ultimoPilotato)
            return;
        for (const Attesa a : {Attesa::LetturaDeriva, Attesa::DomandaDeriva, Attesa::RiepilogoDeriva,
                               Attesa::RisultatoSospensioni, Attesa::PartenzaMotori, Attesa::RiepilogoPasso}) {
            if (inAttesa(a, s)) {
                ultimoPilotato = s;
                // Esc stops the step at its motor start; F1 on the right run's summary asks
                // which run to repeat.
                if (a == Attesa::PartenzaMotori && caso->attesa == Attesa::PassoInterrotto
                    && caso->edizione == EdizioneAttese::Base)
                    premi(Qt::Key_Escape);
                else if (a == Attesa::RiepilogoPasso && caso->attesa == Attesa::Ripetizione4wd)
                    premi(Qt::Key_F1);
                else
                    premi(Qt::Key_F3);
                return;
            }
        }
    }
    void osserva(const QString& schermoPrima)
    {
        prima[k] = schermoPrima;
        t0 = clk.nowMs();
        inizioDopo[k] = int(storia.size());
        secondoGrafici = false;
        fase = Fase::Osserva;
        premiTasto();
    }
    void passo() override
    {
        guarda();
        const QString s = schermo();
        const qint64 ora = clk.nowMs();
        switch (fase) {
        case Fase::Cerca:
            if (ora > kLimiteMs) {
                // The wait never came: the test leaves.
                maiVista = true;
                fase = Fase::Esce;
                return;
            }
            if (!inAttesa(caso->attesa, s)) {
                if (k == 0)
                    pilota(s);
                return;
            }
            if (caso->attesa == Attesa::Consegna) {
                // F2 archives and delivers; the key comes in its pause.
                fase = Fase::Consegna;
                riepilogoPrimaDellaConsegna = s;
                if (k == 0)
                    QFile::remove(cartella + "/error.log");   // the keys of the deliveries from here
                premi(Qt::Key_F2);
                return;
            }
            osserva(s);
            return;
        case Fase::Consegna:
            // The summary as it was before F2.
            if (form->prova().consegnaInCorso())
                osserva(riepilogoPrimaDellaConsegna);
            return;
        case Fase::Osserva: {
            if (ora - t0 < finestraMs() && s != QLatin1String("chiusa"))
                return;
            const Effetto effetto = pressioni[k].atteso.effetto;
            if (effetto == Effetto::Grafici && !secondoGrafici) {
                // The key again takes the charts away.
                secondoGrafici = true;
                t0 = ora;
                premiTasto();
                return;
            }
            fineDopo[k] = int(storia.size());
            if (++k < pressioni.size()) {
                fase = Fase::Cerca;
                return;
            }
            if (effetto == Effetto::Resta || effetto == Effetto::Grafici || effetto == Effetto::Archivia
                || effetto == Effetto::Stampa) {
                fase = Fase::Prosegue;
                t0 = ora;
                inizioSeguito = int(storia.size());
                premi(caso->avanti);
                return;
            }
            fase = Fase::Esce;
            return;
        }
        case Fase::Prosegue:
            if (ora - t0 >= finestraMs() || s == QLatin1String("chiusa"))
                fase = Fase::Esce;
            return;
        case Fase::Esce:
            if (s == QLatin1String("chiusa")) {
                fase = Fase::Finito;
                return;
            }
            if (ora - ultimoEsc >= 300) {
                ultimoEsc = ora;
                ++escPremuti;
                premi(Qt::Key_Escape);
            }
            return;
        case Fase::Finito: return;
        }
    }
    // The run, from the form's showing to its closing.
    void esegui(const Corsa& c)
    {
        caso = c.caso;
        pressioni = c.pressioni;
        prima.assign(pressioni.size(), QString());
        inizioDopo.assign(pressioni.size(), 0);
        fineDopo.assign(pressioni.size(), 0);
        prepara(*caso);
        mostraEAttendi([this] { return fase == Fase::Finito; });
    }
    void TearDown() override
    {
        FormAlBanco::TearDown();
        pannelli.reset();
    }
};

// A screen with the print key left out: it rests while a report is made (F2's archive and
// delivery, F3's print).
QString senzaStampa(QString s)
{
    return s.replace(QLatin1String("|F3 - STAMPA|"), QLatin1String("||"));
}

TEST_P(TastiAttese, OnlyTheKeysOfTheWaitAct)
{
    const Corsa& c = GetParam();
    esegui(c);
    ASSERT_FALSE(maiVista) << "the wait never came:\n" << storia.join('\n').toStdString();
    EXPECT_EQ(fase, Fase::Finito) << "the form stayed open:\n" << storia.join('\n').toStdString();
    const auto schermi = [](const QStringList& l) {
        QStringList s;
        for (const QString& x : l)
            s << x.section('@', 1);
        return s;
    };
    ASSERT_EQ(k, pressioni.size()) << "not every key came to its wait:\n" << storia.join('\n').toStdString();
    for (std::size_t i = 0; i < pressioni.size(); ++i) {
        const Pressione& p = pressioni[i];
        SCOPED_TRACE(testing::Message() << "key " << p.tasto.nome);
        // The screens seen after the key (none when nothing changed), and the last of them.
        const QStringList visti = schermi(storia.mid(inizioDopo[i], fineDopo[i] - inizioDopo[i]));
        const QString ultimo = visti.isEmpty() ? prima[i] : visti.last();
        const std::string tutti = ("before: " + prima[i] + "\nafter:\n"
                                   + storia.mid(inizioDopo[i], fineDopo[i] - inizioDopo[i]).join('\n')
                                   + "\nmessages: " + dialoghi.texts().join(" / "))
                                      .toStdString();
        switch (p.atteso.effetto) {
        case Effetto::Resta:
            for (const QString& x : visti)
                EXPECT_EQ(senzaStampa(x), senzaStampa(prima[i])) << tutti;
            EXPECT_EQ(ultimo, prima[i]) << tutti;
            break;
        case Effetto::Archivia:
        case Effetto::Stampa:
            // The print key rests while the report is made, then the summary is as it was.
            for (const QString& x : visti)
                EXPECT_EQ(senzaStampa(x), senzaStampa(prima[i])) << tutti;
            EXPECT_EQ(ultimo, prima[i]) << tutti;
            break;
        case Effetto::Grafici: {
            // The charts over the wait, then the wait as it was.
            QString conGrafici = prima[i];
            conGrafici.replace(QRegularExpression("\\}"), ",GRAFICI}");
            ASSERT_FALSE(visti.isEmpty()) << tutti;
            EXPECT_EQ(visti.first(), conGrafici) << tutti;
            EXPECT_EQ(ultimo, prima[i]) << tutti;
            break;
        }
        case Effetto::Diventa:
            EXPECT_FALSE(visti.filter(QString::fromUtf8(p.atteso.segno)).isEmpty()) << p.atteso.segno << "\n" << tutti;
            break;
        case Effetto::Chiude:
            EXPECT_EQ(ultimo, "chiusa") << tutti;
            EXPECT_EQ(escPremuti, 0) << tutti;
            break;
        }
    }
    // The report: archived by F2 as a PDF (the UK archive makes none, its brake-test file is
    // archived all the same), printed by F3.
    const Effetto primo = pressioni.front().atteso.effetto;
    if (primo == Effetto::Archivia) {
        EXPECT_TRUE(QFileInfo::exists(cartella + "/ARCHIVIO/AB123CD.PFR"));
        EXPECT_EQ(referto.pdf, c.caso->edizione == EdizioneAttese::UK ? 0 : 1);
    }
    EXPECT_EQ(referto.stampe, primo == Effetto::Stampa ? 1 : 0);
    if (c.caso->attesa == Attesa::Consegna) {
        // Each key in a delivery of its own: the F2 of each delivery is the only key taken
        // (its trace line), each archived once, and no dialog opened; the F4 that goes on
        // closes the form.
        const int consegne = int(pressioni.size());
        const QString log = QString::fromLatin1(testutil::readFile(cartella + "/error.log"));
        EXPECT_EQ(log.count("PREMUTO TASTO F2"), consegne) << log.toStdString();
        EXPECT_EQ(log.count("PREMUTO TASTO F"), consegne + (inizioSeguito >= 0 ? 1 : 0)) << log.toStdString();
        EXPECT_FALSE(dialogoAperto);
        EXPECT_EQ(referto.pdf, c.caso->edizione == EdizioneAttese::UK ? 0 : consegne);
    }
    if (inizioSeguito >= 0) {
        EXPECT_FALSE(schermi(storia.mid(inizioSeguito)).filter(QString::fromUtf8(c.caso->dopoAvanti)).isEmpty())
            << "the key that goes on: " << c.caso->dopoAvanti << "\n"
            << storia.mid(inizioSeguito).join('\n').toStdString();
    }
    EXPECT_EQ(ultimaUscita(), 0) << storia.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Base, TastiAttese, testing::ValuesIn(corse(EdizioneAttese::Base)), nomeCorsa);
INSTANTIATE_TEST_SUITE_P(Serbia, TastiAttese, testing::ValuesIn(corse(EdizioneAttese::Serbia)), nomeCorsa);
INSTANTIATE_TEST_SUITE_P(UK, TastiAttese, testing::ValuesIn(corse(EdizioneAttese::UK)), nomeCorsa);

// A Serbian official test with the drift plate, through the form: F2 at the front axle's
// "CONFERMI RISULTATO?" shows the step charts and F2 again takes them away, the question
// staying on; F3 then confirms it, the rear axle is read and confirmed, and the test goes on
// to its final summary, whose F4 files the drift of both axles.
class DerivaSerbiaAlBanco : public FormAlBanco {
protected:
    int letture = 0, domande = 0;
    bool domandaConGrafici = false, domandaDopoGrafici = false;
    QString ultimo;

    void passo() override
    {
        const QString s = guardaLoSchermo();
        if (s == QLatin1String("chiusa"))
            return;
        // The operator answers a prompt once: what it shows over it (the charts) is no new one.
        const QString richiesta = s.section(QLatin1String(" {"), 0, 0);
        if (richiesta == ultimo)
            return;
        ultimo = richiesta;
        const bool sulRulli = veicolo->asseSuiRulli() != 0;
        if (!sulRulli && (s.startsWith("AVVIO PROVA|SALIRE SUI RULLI|") || s.startsWith("MASSA ASSE VEICOLO|")))
            veicolo->arriva();
        if (sulRulli && s.startsWith("USCIRE DAI RULLI|"))
            veicolo->lascia();
        if (s.contains(kLetturaDeriva)) {
            // The plate at rest reads 2000, then 1954 under the front axle (23 mm); from the
            // new rest 1954, 1934 under the rear axle (10 mm).
            line.scenario().set(benchsim::quantity::potenziometro, ++letture == 1 ? 1954 : 1934);
            premiTra(500, Qt::Key_F3);
        } else if (s.contains("CONFERMI RISULTATO?|")) {
            if (++domande == 1) {
                // F2, then F2 again, each looked at 300 ms later; F3 after them.
                premiTra(300, Qt::Key_F2);
                dopo(600, [this] { domandaConGrafici = !form->panelGrafico->isHidden() && domandaAperta(); });
                premiTra(600, Qt::Key_F2);
                dopo(900, [this] { domandaDopoGrafici = form->panelGrafico->isHidden() && domandaAperta(); });
                premiTra(900, Qt::Key_F3);
            } else {
                premiTra(300, Qt::Key_F3);
            }
        } else if (s.contains("[||F3 - AVANTI|") || s.contains("[F1 - RIPETI|F2 - GRAFICO|F3 - AVANTI|")) {
            premiTra(300, Qt::Key_F3);
        } else if (s.contains("[F1 - RIPETI|F2 - SALVA|F3 - STAMPA|F4 - USCITA]")) {
            premiTra(300, Qt::Key_F4);
        }
    }
    void dopo(qint64 ms, std::function<void()> azione) { dopoSeVivo(clk, vivo, ms, std::move(azione)); }
    void premiTra(qint64 ms, Qt::Key k)
    {
        dopo(ms, [this, k] { premi(k); });
    }
    // The front axle's question on the screen, with its keys.
    bool domandaAperta() const
    {
        const QString s = schermo();
        return s.startsWith("23 mm ( 50 m/Km)|CONFERMI RISULTATO?|")
               && s.contains("[F1 - RIPETI||F3 - AVANTI|F4 - USCITA]");
    }
};

TEST_F(DerivaSerbiaAlBanco, F2AtTheDriftQuestionKeepsItAndTheRearAxleIsFiled)
{
    autoConDeriva(true);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
    form = std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi);
    form->prova().pedalometroClient = nullptr;

    mostraEAttendi([this] { return chiusa; });

    const std::string visti = storia.join('\n').toStdString();
    EXPECT_TRUE(domandaConGrafici) << visti;
    EXPECT_TRUE(domandaDopoGrafici) << visti;
    // Both axles read and confirmed, the test ended with its files.
    EXPECT_EQ(letture, 2) << visti;
    EXPECT_EQ(domande, 2) << visti;
    EXPECT_TRUE(chiusa) << visti;
    EXPECT_TRUE(form->prova().PROVATERMINATA) << visti;
    // 23 mm and 10 mm: 50 and 22 m/km.
    const platform::IniFile der(cartella + "/REFERTO.DER");
    EXPECT_EQ(der.readString("DerivaAsse_1", "Deriva", "-"), "50");
    EXPECT_EQ(der.readString("DerivaAsse_2", "Deriva", "-"), "22");
    EXPECT_EQ(ultimaUscita(), 0);
}

// The drift test of an edition through its form, the operator following a script: each move
// waits for a screen that holds its text, makes its change on the bench (if any) and presses
// its key 300 ms later. An unofficial test of a car of one axle; the drift plate rests at
// 2000 (2 mV a millimetre); the car never comes onto the rollers.
class DerivaCopione : public FormAlBanco {
protected:
    struct Mossa {
        const char* testo;
        Qt::Key tasto;                    // Qt::Key_unknown: no key
        std::function<void()> azione = {};
    };
    std::deque<Mossa> copione;
    // The test's services, which keep the texts the run asked to have translated.
    class ServiziTradotti : public ServiziConChiave {
    public:
        QStringList tradotti;
        QString TRADUCI(const QString& testo) override
        {
            tradotti << testo;
            return testo;
        }
    };
    ServiziTradotti chiave;
    bool mossaInCorso = false;
    // When the key of each move was pressed, in order.
    QList<qint64> pressioni;

    // The script's progress: its length when it last moved, and when.
    std::size_t mosseRimaste = 0;
    qint64 ultimaMossa = 0;
    bool bloccato = false;

    void passo() override
    {
        const QString s = guardaLoSchermo();
        if (s == QLatin1String("chiusa"))
            return;
        if (copione.size() != mosseRimaste || storia.size() == 1) {
            mosseRimaste = copione.size();
            ultimaMossa = clk.nowMs();
            bloccato = false;
        }
        // A script that waits two minutes of the bench for a screen that does not come, or
        // for the form to close after its last move, fails, and the test is ended (Esc, then
        // F4 on the screens it leaves) rather than left running until the run's own limit of
        // an hour.
        if (!mossaInCorso && clk.nowMs() - ultimaMossa > 120000) {
            if (!bloccato)
                ADD_FAILURE() << (copione.empty() ? std::string("the form does not close after the script")
                                                  : std::string("the script waits for ") + copione.front().testo);
            premi(bloccato ? Qt::Key_F4 : Qt::Key_Escape);
            bloccato = true;
            return;
        }
        if (mossaInCorso || copione.empty() || !s.contains(QLatin1String(copione.front().testo)))
            return;
        const Mossa m = copione.front();
        copione.pop_front();
        if (m.azione)
            m.azione();
        if (m.tasto == Qt::Key_unknown)
            return;
        mossaInCorso = true;
        const std::shared_ptr<bool> v = vivo;
        clk.scheduleIn(300, [this, v, k = m.tasto] {
            if (!*v)
                return;
            mossaInCorso = false;
            pressioni << clk.nowMs();
            premi(k);
        });
    }
    // When a screen holding `testo` was first seen from `da` on (-1: never).
    qint64 visto(const QString& testo, qint64 da = 0) const
    {
        for (const QString& r : storia) {
            const qint64 t = r.section('@', 0, 0).toLongLong();
            if (t >= da && r.section('@', 1).contains(testo))
                return t;
        }
        return -1;
    }
    void prepara(int edizione, bool generaFile)
    {
        autoConDeriva(false);
        programma.PRIVATEKEY = firmatest::chiave().xml;
        programma.TIPOCOLLEGAMENTO = QStringLiteral("3");
        const QString ini = platform::dataFolder() + "/Tarvisk.ini";
        if (generaFile)
            testutil::writeFile(ini, "[Impostazione]\r\ngeneraFile=T\r\n");
        else
            QFile::remove(ini);
        chiave.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        chiave.CARTELLALAVORO = cartella;
        form = formEdizioni(programma, chiave)[static_cast<std::size_t>(edizione)].crea();
        form->prova().pedalometroClient = nullptr;
    }
    void TearDown() override
    {
        QFile::remove(platform::dataFolder() + "/Tarvisk.ini");
        FormAlBanco::TearDown();
    }
    // The drift plate leaves its next `richieste` requests unanswered (-1: all).
    void pedanaMuta(int richieste)
    {
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = richieste;
        board1.setFault('P', f);
    }
    // Shows the form prepared and lets the operator play `mosse` until it closes: the script
    // played out and the form closed. Returns the screens seen, for the failures' messages.
    std::string giocaCopione(const std::vector<Mossa>& mosse)
    {
        copione.assign(mosse.begin(), mosse.end());
        chiusa = false;
        pressioni.clear();
        storia.clear();
        chiave.tradotti.clear();
        mostraEAttendi([this] { return chiusa; });
        std::string visti = storia.join('\n').toStdString();
        EXPECT_TRUE(copione.empty()) << visti;
        EXPECT_TRUE(chiusa) << visti;
        return visti;
    }
    // After a case: the form gone, the bench's faults and the car cleared for the next one.
    void fineCaso()
    {
        form.reset();
        vivo = std::make_shared<bool>(true);
        board1.clearFaults();
        veicolo.reset();
    }
    // From the key that took the screen holding `testo` away (the last key pressed before
    // the first screen without it) to that screen, in ms of the bench; -1 when no key did.
    qint64 dopoIlTasto(const char* testo) const
    {
        const qint64 comparso = visto(QString::fromLatin1(testo));
        if (comparso < 0)
            return -1;
        qint64 seguente = -1;
        for (const QString& r : storia) {
            const qint64 t = r.section('@', 0, 0).toLongLong();
            if (t > comparso && !r.section('@', 1).contains(QLatin1String(testo))) {
                seguente = t;
                break;
            }
        }
        qint64 tasto = -1;
        for (const qint64 t : pressioni)
            if (t <= seguente)
                tasto = t;
        return tasto >= comparso ? seguente - tasto : -1;
    }
    // The motors' stop reached the board after the last key, and left them stopped.
    bool motoriFermatiDopoIlTasto() const
    {
        const auto& uscite = board1.storiaUscite();
        return !uscite.isEmpty() && uscite.last().byte == 0 && !pressioni.isEmpty()
               && uscite.last().atMs >= pressioni.last();
    }
};

constexpr const char* kDomanda = "CONFERMI RISULTATO?|";
constexpr const char* kRiepilogoDeriva = "[||F3 - AVANTI|]";
// A drift plate that does not answer, and its keys.
constexpr const char* kPedanaMuta = "ATTENZIONE|CONNESSIONE INTERROTTA|PROVA DERIVA [||F3 - AVANTI|F4 - USCITA]";

// F4 at an axle's "CONFERMI RISULTATO?", and the second F4 from the drift summary (the first
// brings the final summary's keys), end the unfinished test through the F4 handler: with
// generaFile=T in Tarvisk.ini the optional brake-test file is written, signed and delivered
// under the plate's name (the work copy goes); without, no file.
TEST_F(DerivaCopione, F4AtTheDriftQuestionOrFromItsSummaryEndsTheTestWithTheOptionalFile)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    struct Caso {
        const char* nome;
        bool generaFile;
        std::vector<Mossa> mosse;
    };
    const std::vector<Mossa> dallaDomanda = {{kLetturaDeriva, Qt::Key_F3}, {kDomanda, Qt::Key_F4}};
    const std::vector<Mossa> dalRiepilogo = {{kLetturaDeriva, Qt::Key_F3}, {kDomanda, Qt::Key_F3},
                                             {kLetturaDeriva, Qt::Key_F3}, {kDomanda, Qt::Key_F3},
                                             {kRiepilogoDeriva, Qt::Key_F4}, {kTastiFinali, Qt::Key_F4}};
    const Caso casi[] = {
        {"F4 at the question, generaFile=T", true, dallaDomanda},
        {"F4 at the question, no setting", false, dallaDomanda},
        {"the second F4 from the summary, generaFile=T", true, dalRiepilogo},
        {"the second F4 from the summary, no setting", false, dalRiepilogo},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        prepara(1, c.generaFile);
        const std::string visti = giocaCopione(c.mosse);
        EXPECT_FALSE(form->prova().PROVATERMINATA);
        // No brake test was made.
        EXPECT_EQ(visto(kAzzeramento), -1) << visti;
        EXPECT_TRUE(motoriFermatiDopoIlTasto());
        EXPECT_FALSE(QFile::exists(cartella + "/REFERTO.PFR"));
        const QStringList consegnati = QDir(programma.MCTC_DIR_OUT_PFR).entryList(QDir::Files);
        if (!c.generaFile) {
            EXPECT_EQ(consegnati, QStringList()) << visti;
        } else {
            ASSERT_EQ(consegnati, QStringList{"AB123CD.PFR"}) << visti;
            const QString percorso = programma.MCTC_DIR_OUT_PFR + "/AB123CD.PFR";
            EXPECT_EQ(firmatest::verificaConOpenssl(testutil::readFile(percorso)), QString());
            const QStringList letto = referti::comeLoader(percorso);
            EXPECT_TRUE(letto.contains("ProvaFreni/Targa=AB123CD")) << letto.join('\n').toStdString();
        }
        fineCaso();
    }
}

// F2 at the drift summary shows the step charts over it; F3 leaves the summary and the
// test goes on to its zeroing with the charts still open, as F2 left them (F2 takes them
// away). The Serbian and the UK test.
TEST_F(DerivaCopione, TheStepChartsF2ShowsAtTheDriftSummaryStayOpenAfterIt)
{
    for (const int edizione : {1, 2}) {
        SCOPED_TRACE(edizione == 1 ? "Serbian" : "UK");
        prepara(edizione, false);
        bool graficiSulRiepilogo = false, graficiDopo = false;
        copione = {{kLetturaDeriva, Qt::Key_F3},
                   {kDomanda, Qt::Key_F3},
                   {kLetturaDeriva, Qt::Key_F3},
                   {kDomanda, Qt::Key_F3},
                   {kRiepilogoDeriva, Qt::Key_F2},
                   {"GRAFICI}", Qt::Key_F3, [&] { graficiSulRiepilogo = schermo().contains(kRiepilogoDeriva); }},
                   {kAzzeramento, Qt::Key_Escape, [&] { graficiDopo = !form->panelGrafico->isHidden(); }}};
        chiusa = false;
        pressioni.clear();
        storia.clear();
        mostraEAttendi([this] { return chiusa; });
        const std::string visti = storia.join('\n').toStdString();
        EXPECT_TRUE(copione.empty()) << visti;
        EXPECT_TRUE(graficiSulRiepilogo) << visti;
        EXPECT_TRUE(graficiDopo) << visti;
        EXPECT_TRUE(chiusa) << visti;
        EXPECT_TRUE(motoriFermatiDopoIlTasto()) << visti;
        form.reset();
        vivo = std::make_shared<bool>(true);
        veicolo.reset();
    }
}

// A drift plate that does not answer a read (the board's three rounds of sends and waits)
// is said, with the keys the operator may go on with: F3 leaves the drift test and the brake
// test goes on (to its zeroing, where Esc ends it), F4 ends the test, Esc too; F1 and F2
// mean nothing there. Each key acts at once, the plate's read in progress given up. A plate
// that answers again while the message shows takes the drift test on by itself, and one
// that misses fewer replies than a read allows is never said: either way its readings are
// measured from its rest (23 mm at 1954). The same after the front axle is confirmed, for
// the rear axle's rest. The motors get their stop whatever the way out.
TEST_F(DerivaCopione, ADriftPlateThatDoesNotAnswerIsSaidAndTheOperatorGoesOn)
{
    const auto muta = [this](int richieste) { return [this, richieste] { pedanaMuta(richieste); }; };
    const auto sottoAsse = [this] { line.scenario().set(benchsim::quantity::potenziometro, 1954); };
    struct Caso {
        const char* nome;
        int edizione;             // in formEdizioni: 1 Serbian, 2 UK
        int silenziose;           // requests the plate leaves unanswered from the start (-1: all)
        std::vector<Mossa> mosse;
        bool avviso;              // the plate said not to answer
        bool prosegue;            // the brake test went on to its zeroing
        int derivaAnteriore;      // the front axle's drift at the end
    };
    const Caso casi[] = {
        {"F3 on the silent plate", 1, -1, {{kPedanaMuta, Qt::Key_F3}, {kAzzeramento, Qt::Key_Escape}}, true, true, 0},
        {"F3 on the silent plate, UK", 2, -1, {{kPedanaMuta, Qt::Key_F3}, {kAzzeramento, Qt::Key_Escape}}, true, true, 0},
        {"F4 on the silent plate", 1, -1, {{kPedanaMuta, Qt::Key_F4}}, true, false, 0},
        {"Esc on the silent plate", 1, -1, {{kPedanaMuta, Qt::Key_Escape}}, true, false, 0},
        {"F1 and F2 mean nothing, F3 goes on", 1, -1,
         {{kPedanaMuta, Qt::Key_F1}, {kPedanaMuta, Qt::Key_F2}, {kPedanaMuta, Qt::Key_F3}, {kAzzeramento, Qt::Key_Escape}},
         true, true, 0},
        // Silent for the three rounds of the first read and one round more.
        {"the plate answers again", 1, 12,
         {{kPedanaMuta, Qt::Key_unknown}, {kLetturaDeriva, Qt::Key_F3, sottoAsse}, {"23 mm ( 50 m/Km)|" , Qt::Key_Escape}},
         true, false, 23},
        // Silent for two sends: the first read's first round.
        {"a plate that misses two replies", 1, 2,
         {{kLetturaDeriva, Qt::Key_F3, sottoAsse}, {"23 mm ( 50 m/Km)|", Qt::Key_Escape}}, false, false, 23},
        // The rear axle's rest does not answer: F3 leaves the drift test with the front
        // axle's reading.
        {"the rear axle's rest, F3", 1, 0,
         {{kLetturaDeriva, Qt::Key_F3, sottoAsse}, {"23 mm ( 50 m/Km)|", Qt::Key_F3, muta(-1)}, {kPedanaMuta, Qt::Key_F3},
          {kAzzeramento, Qt::Key_Escape}},
         true, true, 23},
        {"the rear axle's rest, F4", 1, 0,
         {{kLetturaDeriva, Qt::Key_F3, sottoAsse}, {"23 mm ( 50 m/Km)|", Qt::Key_F3, muta(-1)}, {kPedanaMuta, Qt::Key_F4}},
         true, false, 23},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        prepara(c.edizione, false);
        if (c.silenziose != 0)
            pedanaMuta(c.silenziose);
        const std::string visti = giocaCopione(c.mosse);
        const qint64 avviso = visto(kPedanaMuta);
        EXPECT_EQ(avviso >= 0, c.avviso) << visti;
        EXPECT_EQ(visto(kAzzeramento) >= 0, c.prosegue) << visti;
        // The key that left the message acted at once, though a read of the silent plate
        // lasts 6 s.
        const auto sulMessaggio = std::find_if(c.mosse.begin(), c.mosse.end(),
                                               [](const Mossa& m) { return m.testo == kPedanaMuta; });
        if (c.avviso && sulMessaggio != c.mosse.end() && sulMessaggio->tasto != Qt::Key_unknown) {
            const qint64 attesa = dopoIlTasto(kPedanaMuta);
            ASSERT_GE(attesa, 0) << visti;
            EXPECT_LE(attesa, 200) << visti;
        }
        EXPECT_EQ(form->prova().deriva.derivaFinale[1], c.derivaAnteriore) << visti;
        EXPECT_FALSE(form->prova().derivaPosteriore);
        EXPECT_TRUE(motoriFermatiDopoIlTasto()) << visti;
        EXPECT_FALSE(form->prova().PROVATERMINATA);
        EXPECT_EQ(QDir(programma.MCTC_DIR_OUT_PFR).entryList(QDir::Files), QStringList());
        fineCaso();
    }
}

// The base drift test on a drift plate that does not answer its rest read: said, with the
// keys the base drift test has: F3 goes on without the reading (the drift summary, then the
// weighing), F4 stops the test as it does during the reading (the step interrupted; F4
// there ends the test), Esc too (no answer: the drift summary stays until F4 takes it
// away); F1 and F2 mean nothing there. Each
// key acts at once, the plate's read in progress given up. A plate that answers again while
// the message shows takes the drift test on by itself, and one that misses fewer replies
// than a read allows is never said: either way its readings are measured from its rest
// (46 points at 0.5 mm a point: 23 mm). F4 at the weighing ends the test. The texts reach
// the translation, and the motors get their stop whatever the way out.
TEST_F(DerivaCopione, TheBaseDriftTestSaysAPlateThatDoesNotAnswer)
{
    const auto sottoAsse = [this] { line.scenario().set(benchsim::quantity::potenziometro, 1954); };
    struct Caso {
        const char* nome;
        int silenziose;           // requests the plate leaves unanswered from the start (-1: all)
        std::vector<Mossa> mosse;
        bool avviso;              // the plate said not to answer
        bool pesatura;            // the test went on to the weighing
        bool interrotto;          // the step was shown interrupted
        int derivaAnteriore;      // the front axle's drift at the end
    };
    const Caso casi[] = {
        {"F3 on the silent plate", -1, {{kPedanaMuta, Qt::Key_F3}, {kRiepilogoDeriva, Qt::Key_F3}, {kPesatura, Qt::Key_F4}},
         true, true, false, 0},
        {"F4 on the silent plate", -1, {{kPedanaMuta, Qt::Key_F4}, {kPassoInterrotto, Qt::Key_F4}}, true, false, true, 0},
        // Esc is no answer: the drift summary stays on the step Esc interrupted, until F4 takes
        // it away for the final summary's keys, where F4 ends the test.
        {"Esc on the silent plate", -1,
         {{kPedanaMuta, Qt::Key_Escape}, {kPassoInterrotto, Qt::Key_F4}, {kTastiFinali, Qt::Key_F4}}, true, false, true, 0},
        {"F1 and F2 mean nothing, F3 goes on", -1,
         {{kPedanaMuta, Qt::Key_F1}, {kPedanaMuta, Qt::Key_F2}, {kPedanaMuta, Qt::Key_F3}, {kRiepilogoDeriva, Qt::Key_F3},
          {kPesatura, Qt::Key_F4}},
         true, true, false, 0},
        // Silent for the three rounds of the first read and one round more.
        {"the plate answers again", 12,
         {{kPedanaMuta, Qt::Key_unknown}, {kLetturaDeriva, Qt::Key_F3, sottoAsse}, {kRiepilogoDeriva, Qt::Key_F3},
          {kPesatura, Qt::Key_F4}},
         true, true, false, 23},
        // Silent for two sends: the first read's first round.
        {"a plate that misses two replies", 2,
         {{kLetturaDeriva, Qt::Key_F3, sottoAsse}, {kRiepilogoDeriva, Qt::Key_F3}, {kPesatura, Qt::Key_F4}}, false,
         true, false, 23},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        prepara(0, false);
        programma.rapportoMillivoltMillimetri2 = 0.5;
        if (c.silenziose != 0)
            pedanaMuta(c.silenziose);
        const std::string visti = giocaCopione(c.mosse);
        EXPECT_EQ(visto(kPedanaMuta) >= 0, c.avviso) << visti;
        EXPECT_EQ(visto(kPesatura) >= 0, c.pesatura) << visti;
        EXPECT_EQ(visto(kPassoInterrotto) >= 0, c.interrotto) << visti;
        if (c.avviso && c.mosse.front().tasto != Qt::Key_unknown) {
            const qint64 attesa = dopoIlTasto(kPedanaMuta);
            ASSERT_GE(attesa, 0) << visti;
            EXPECT_LE(attesa, 200) << visti;
        }
        if (c.avviso) {
            for (const char* testo : {"ATTENZIONE", "CONNESSIONE INTERROTTA", "PROVA DERIVA", "F3 - AVANTI", "F4 - USCITA"})
                EXPECT_TRUE(chiave.tradotti.contains(QString::fromLatin1(testo))) << testo;
        }
        EXPECT_EQ(form->prova().deriva.derivaFinale[1], c.derivaAnteriore) << visti;
        EXPECT_TRUE(motoriFermatiDopoIlTasto()) << visti;
        EXPECT_FALSE(form->prova().PROVATERMINATA);
        EXPECT_EQ(QDir(programma.MCTC_DIR_OUT_PFR).entryList(QDir::Files), QStringList());
        fineCaso();
    }
}
