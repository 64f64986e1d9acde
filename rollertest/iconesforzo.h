#pragma once
// The command display of the measuring panel: which of the six pictures (hand lever, pedal,
// parking lever, each over the left or the right command-force bar) a step of the roller
// test shows, which command-force bars (or, on an air-braked truck axle, which line
// pressure bars) it shows and their full scale, and which force controls a run of a
// four-wheel-drive axle shows. The kind of the step, the vehicle's service command and the
// combined brake of a two-wheeler decide; the edition decides on which bar the first axle's
// command stands.
//
// Plain rules, no widget: the run computes them at the head of every step and hands them
// to the view.

#include <QString>
#include <QStringList>

#include <optional>

struct TICONESFORZO {
    bool iconaSforzoLevaSX = false;
    bool iconaSforzoLevaDX = false;
    bool iconaSforzoPedaleSX = false;
    bool iconaSforzoPedaleDX = false;
    bool iconaSforzoLevaStazSX = false;
    bool iconaSforzoLevaStazDX = false;

    bool operator==(const TICONESFORZO&) const = default;
    // The names of the icons shown, in the order above (for logs and tests).
    QStringList nomi() const;
};

// The step whose icons are shown.
struct TPASSOICONE {
    bool stazionamento = false;         // a parking step
    bool primo = false;                 // the step of the first axle, as the edition counts it
    int PROVAPERASSE = 1;               // 2: the right half of a four-wheel-drive axle
    bool quattroRuoteMotrici = false;   // VEICOLO4WD
};

// On which bar the command of the first axle of a two-command vehicle stands; the other
// axles take the other bar.
enum class TLATOPRIMOASSE {
    Sinistro,   // base edition: the left bar for axle 1, the right one for the others
    Destro,     // Serbian and UK editions: the right bar for the first entry, the left one after
};

// All six hidden, then: a parking step shows the left parking lever (and the right one on
// the right half of a four-wheel-drive axle); "LEVA1_LEVA2" shows a lever on the first
// axle's bar for the first axle and on the other bar for the others; "LEVA1_PEDALE1" the
// lever on the first axle's bar for the first axle and the pedal on the other bar for the
// others; with the combined brake ("IC" on the first axle, "CC" on every axle) both
// pictures of the two-command rows; any other service command the left pedal (and the
// right one on the right half of a four-wheel-drive axle).
TICONESFORZO iconeSforzo(const QString& FRENOSERVIZIO, const QString& IMPIANTOFRENOMOTO, const TPASSOICONE& passo,
                         TLATOPRIMOASSE lato);

// The command-force limit of a test, the full scale of both command-force bars: the parking
// threshold for a parking test, the pedal threshold for a test braked with "PEDALE", the
// lever threshold otherwise.
int sogliaComando(bool stazionamento, const QString& TIPOCOMANDO, int SOGLIAFORZASTAZ, int SOGLIAFORZAPEDALE,
                  int SOGLIAFORZALEVA);

// The groups of controls of the measuring panel a step shows (true) or hides (false); a
// group left unset keeps its state.
struct TCONTROLLIMISURE {
    std::optional<bool> forzaSX;       // PROGRESSFRENOSX, labelSinistra, LabelFrenoSX
    std::optional<bool> forzaDX;       // PROGRESSFRENODX, labelDestra, LabelFrenoDX
    std::optional<bool> dissimetria;   // lblDissimetria
    std::optional<bool> comandoSX;     // SFORZOCOMANDO_BAR_SX, sforzoComandoSX
    std::optional<bool> comandoDX;     // SFORZOCOMANDO_BAR_DX, sforzoComandoDX
    std::optional<bool> pressioni;     // GAUGEPRESSIONESX, GAUGEPRESSIONEDX (in front when shown)

    bool operator==(const TCONTROLLIMISURE&) const = default;
    // "+name" or "-name" for every group set, in the order above (for logs and tests).
    QStringList nomi() const;
};

// A run of a four-wheel-drive axle (1 the left wheel, 2 the right one): the left run shows
// the left force and hides the imbalance, the right run shows the right force and the
// imbalance; both show the right command-force bar.
TCONTROLLIMISURE controlliCorsa4wd(int PROVAPERASSE);

// The command display of a step.
struct TCOMANDOPASSO {
    bool pressioni = false;             // truck bench, extrapolated forces, a service step of a
                                        // brake system other than "IDRAULICO"
    bool stazionamento = false;         // a parking step
    bool moto = false;                  // CATEGORIA "MOTO"
    QString FRENOSERVIZIO;
    QString IMPIANTOFRENOMOTO;
    bool quattroRuoteMotrici = false;   // VEICOLO4WD
    bool primo = false;                 // the first axle's step, as the edition counts it
    TLATOPRIMOASSE lato = TLATOPRIMOASSE::Sinistro;
};
// The line pressure bars in place of both command-force bars and captions; otherwise the
// pressure bars hidden and the command-force bars by command kind: the left one always, the
// right one too for a motorcycle, a four-wheel-drive vehicle or a command other than the
// pedal; a two-command vehicle ("LEVA1_LEVA2", "LEVA1_PEDALE1") only the first axle's bar
// on its first axle's service step and only the other bar on the others, both with the
// combined brake. Its parking steps show the left bar, under their parking-lever icon, on
// every axle.
TCONTROLLIMISURE controlliComando(const TCOMANDOPASSO& passo);
