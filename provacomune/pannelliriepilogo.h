#pragma once
// The final summary panels every test form shows, painted from the summary record
// (TRIEPILOGOFINALE): the car table with the vehicle picture and its side arrows, the
// command forces, the parking rows, the totals panel PANELESITOEFFTOTALI and the verdict;
// the truck table with its nine axle rows and five parking rows and the totals panel
// PANELESITOEFFTOTALIAUTOCARRO. A form holds one set (the roller form derives from it, the
// plate form owns one) and only paints records: the panels compute nothing.
//
// The cells are laid out on a design of 1024 x 671 pixels. Each widget keeps its design
// rectangle, so a form that lays its panels out in proportion to its size (scalaDisegno)
// and one that moves the widgets itself both keep them in place.
//
// The looks of summary cells (judged, command force, rolling resistance) live here too, so
// the step summaries of both forms colour their cells the same way.

#include "provacomune/riepilogo.h"
#include "provacomune/traduci.h"

#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QWidget;

// ---- looks of summary cells ----

// Background and text colour of a label.
struct TASPETTOETICHETTA {
    QColor sfondo, testo;
};

namespace aspettoriepilogo {
// A judged value within its limit: green, white text.
inline const TASPETTOETICHETTA kSuperato{QColor(0, 128, 0), Qt::white};
// A judged value out of limit: red, yellow text.
inline const TASPETTOETICHETTA kNonSuperato{QColor(255, 0, 0), QColor(255, 255, 0)};
// A command force as read, and one too low to count (10 N or less).
inline const TASPETTOETICHETTA kBianco{Qt::white, Qt::black};
inline const TASPETTOETICHETTA kComandoBasso{QColor(255, 0, 0), Qt::white};
// The panels' own background and text.
inline const char* const kSfondoPannello = "background-color: rgb(0, 30, 60); color: white;";
} // namespace aspettoriepilogo

void applicaAspetto(QLabel* l, const TASPETTOETICHETTA& a);

// How the plain and the marked state of a summary cell look.
enum class TTAVOLOZZA {
    Giudizio,     // plain / green passed / red failed
    Comando,      // command force: white, red with white text when too low
    Resistenza,   // rolling resistance: white, red with yellow text when too high
};

// The label shows the cell: its text, whether it is visible and its look.
void dipingiCella(QLabel* l, const TCELLA& c, TTAVOLOZZA tavolozza = TTAVOLOZZA::Giudizio);

// ---- design layout ----

// A centred label at its design rectangle; `gruppo` (1..30) names the labels that share one
// font size (0: a label of its own).
QLabel* etichettaRiepilogo(QWidget* padre, const char* nome, const QString& testo, QRect disegno, int gruppo = 0);
// A plain frame at its design rectangle.
QFrame* riquadroRiepilogo(QWidget* padre, const char* nome, QRect disegno);
// Places a widget at its design rectangle, scaled as its panel is now.
void disegna(QWidget* w, QRect disegno);
// The design rectangle of a widget (its geometry when it has none).
QRect rettangoloDisegno(const QWidget* w);
// Lays every widget inside `tela` out at its design rectangle scaled by the factors.
void scalaDisegno(QWidget* tela, double fattoreX, double fattoreY);
// The factors by which a design rectangle of a widget inside `tela` is placed from now on
// (disegna); what is already placed stays where it is.
void impostaFattoriDisegno(QWidget* tela, double fattoreX, double fattoreY);

// A label that acts on a left click (the label owns it).
void azioneClic(QLabel* etichetta, std::function<void()> azione);

// The vehicle picture `nome` of the data folder (the name's case ignored); a null picture,
// an empty place, when the file is missing or is no picture.
QPixmap immagineVeicolo(const QString& cartellaDati, const QString& nome);

// ---- the panels ----

class TPANNELLIRIEPILOGOFINALE {
public:
    // The design size of the final summary.
    static constexpr int kLarghezzaDisegno = 1024;
    static constexpr int kAltezzaDisegno = 671;
    static constexpr int kRigheAutocarro = 9;
    static constexpr int kRigheStazAutocarro = 5;

    // Builds the panels inside `RIEPILOGOFINALE` (both hidden). Texts that the panels change
    // after painting (the parking-axle title) go through `traduci`.
    void costruisciRiepilogoFinale(QWidget* RIEPILOGOFINALE, TTRADUCI traduci);

    // The car summary: the truck panels hidden, the picture loaded from `cartellaDati`.
    void dipingiRiepilogoAuto(const TRIEPILOGOFINALE& r, const QString& cartellaDati);
    // The truck summary: the car panels hidden; no row of an earlier summary stays.
    void dipingiRiepilogoAutocarro(const TRIEPILOGOFINALE& r);
    // Six value columns, or six narrower ones with the ovality column at the right, or
    // seven with the right wheel's load after the imbalance (the parking row's cells then
    // under their columns).
    void colonneRiepilogoAuto(bool ovalizzazione, bool pesoDestro = false);
    // The number of the parking panel: switches to the other parking axle.
    void LbStaticText26Click();
    // A cell of the truck table by name, for instance "dissAsse3" or "frenoSxAsseStaz1".
    QLabel* cellaAutocarro(const QString& nome) const { return m_celleAutocarro.value(nome); }

    // The car summary: the table panel, the vehicle panel with the picture and the arrows,
    // the parking rows (the second lies over the first and is shown by its axle number).
    QFrame *RIEPILOGOAUTO = nullptr, *PANEL_VEICOLO = nullptr, *PANELSTAZ = nullptr, *PANELSTAZ2 = nullptr;
    QLabel *AUTOALTO = nullptr, *FRECCIASX = nullptr, *FRECCIADX = nullptr;
    QLabel *PESO_SX1 = nullptr, *FRENO_SX1 = nullptr, *EFF_SX1 = nullptr, *FRENO_DISS1 = nullptr, *FRENO_DX1 = nullptr,
           *EFF_DX1 = nullptr;
    QLabel *PESO_SX2 = nullptr, *FRENO_SX2 = nullptr, *EFF_SX2 = nullptr, *FRENO_DISS2 = nullptr, *FRENO_DX2 = nullptr,
           *EFF_DX2 = nullptr;
    QLabel *TipoPed1 = nullptr, *PED1 = nullptr, *TipoPed2 = nullptr, *PED2 = nullptr;
    // The ovality column ("Oval.", left and right cell of each row), shown by the editions
    // that judge it; the other columns then narrow to make room.
    QLabel *LABOVAL = nullptr, *OVAL_SX1 = nullptr, *OVAL_DX1 = nullptr, *OVAL_SX2 = nullptr, *OVAL_DX2 = nullptr;
    // The right wheel's load column (headers "PESO SX" and "PESO DX" in place of "PESO [N]"),
    // shown by the summaries that give each wheel's load.
    QLabel *LABPESOSX = nullptr, *LABPESODX = nullptr, *PESO_DX1 = nullptr, *PESO_DX2 = nullptr;
    QLabel *LABSTAZ = nullptr, *LbStaticText26 = nullptr, *PEDSTAZ = nullptr, *TipoPedStaz = nullptr;
    QLabel *FRENO_SXSTAZ = nullptr, *EFF_SXSTAZ = nullptr, *FRENO_DXSTAZ = nullptr, *EFF_DXSTAZ = nullptr,
           *FRENO_DISSSTAZ = nullptr;
    QLabel *FRENO_SXSTAZ2 = nullptr, *EFF_SXSTAZ2 = nullptr, *FRENO_DXSTAZ2 = nullptr, *EFF_DXSTAZ2 = nullptr,
           *FRENO_DISSSTAZ2 = nullptr;
    // The totals panel: caption, value and verdict of each total, then the test's verdict.
    QFrame* PANELESITOEFFTOTALI = nullptr;
    QLabel *PESOTOTALEN = nullptr, *PESOTOTALEKG = nullptr;
    QLabel *LABEFFTOTALESERVIZIO = nullptr, *EFFTOTALESERVIZIO = nullptr, *ESITOEFFSERVIZIO = nullptr;
    QLabel *LABEFFTOTALESOCCORSO = nullptr, *EFFTOTALESOCCORSO = nullptr, *ESITOEFFSOCCORSO = nullptr;
    QLabel *LABEFFTOTALESTAZ = nullptr, *EFFTOTALESTAZ = nullptr, *ESITOEFFSTAZ = nullptr;
    QLabel *LABEFFTOTALESTAZCOMB = nullptr, *EFFTOTALESTAZCOMB = nullptr, *ESITOEFFSTAZCOMB = nullptr;
    QLabel* ESITOFINALE = nullptr;
    // The truck summary: nine axle rows and five parking rows, each cell named prefix + row
    // number (cellaAutocarro), then the totals panel.
    QFrame *RIEPILOGOAUTOCARRO = nullptr, *PANEL_AUTOCARRO = nullptr, *PANELESITOEFFTOTALIAUTOCARRO = nullptr;
    QLabel *massaTotaleN = nullptr, *massaTotaleKg = nullptr;
    QLabel *LABEFFTOTALESERVIZIOAUTOCARRO = nullptr, *EFFTOTALESERVIZIOAUTOCARRO = nullptr;
    QLabel *LABEFFTOTALESERVIZIOESTRAUTOCARRO = nullptr, *EFFTOTALESERVIZIOESTRAUTOCARRO = nullptr;
    QLabel *LABEFFTOTALESOCCORSOAUTOCARRO = nullptr, *EFFTOTALESOCCORSOAUTOCARRO = nullptr;
    QLabel *LABEFFTOTALESOCCORSOAUTOCARROESTR = nullptr, *EFFTOTALESOCCORSOESTRAUTOCARRO = nullptr;
    QLabel *LABEFFTOTALESTAZAUTOCARRO = nullptr, *EFFTOTALESTAZAUTOCARRO = nullptr;
    QLabel *LABEFFTOTALESTAZCOMBAUTOCARRO = nullptr, *EFFTOTALESTAZCOMBAUTOCARRO = nullptr;
    QLabel* ESITOFINALEAUTOCARRO = nullptr;

private:
    // The command-force row: two pairs, or three with the parking command.
    void righeComando(bool stazionamento);
    QHash<QString, QLabel*> m_celleAutocarro;
    TTRADUCI m_traduci;
};
