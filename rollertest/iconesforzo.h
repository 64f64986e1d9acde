#pragma once
// The command icons of the measuring panel: which of the six pictures (hand lever, pedal,
// parking lever, each over the left or the right command-force bar) a step of the roller
// test shows. The kind of the step, the vehicle's service command and the combined brake
// of a two-wheeler decide the pictures; the edition decides on which bar the first axle's
// lever stands.
//
// Plain rule, no widget: the run computes it at the head of every step and hands it to the
// view.

#include <QString>
#include <QStringList>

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
