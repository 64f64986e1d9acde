#pragma once
// The numbers of the Serbian roller test that the base test does not have: the ovality of a
// brake disc or drum (the ripple of the force while the driver holds a steady pedal), the
// force window of that hold from the forces at wheel lock, the lock curves of a
// four-wheel-drive axle cut at a common pedal force, the time allowed to a braking, and the
// simple EUSAMA value (lowest load over static load). Plain functions over plain values,
// so that each rule is tested on its own.

#include "rollertest/kernelcorsa.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class TLETTUREFRENO;

// ---- the ovality hold ----

// The force band (N) the driver holds for the ovality: 0.45 of the lock forces, with 500 N
// of room above. A four-wheel-drive axle takes the left lock force when the right one
// differs by at most 5 % of it, else the right one. A force at a bound is inside.
struct TFINESTRAFORZA {
    double inizio = 0;
    double fine = 0;
    bool contiene(double f) const { return f >= inizio && f <= fine; }
};
TFINESTRAFORZA finestraOvalizzazione(double maxFrenataSX, double maxFrenataDX, bool quattroRuoteMotrici);

// The time a braking is given (ms), counted down on the screen: 20 s on the first plan
// entry, 30 s later (on a four-wheel-drive axle only for its right run).
int tempoMassimoFrenata(int PROVAINCORSO, bool quattroRuoteMotrici, int PROVAPERASSE);

// The hold of one side or both, pass after pass: the board's forces smoothed in blocks of
// three, the window restarted whenever a smoothed force leaves the band, the extremes of the
// board's forces taken from 1 s inside the window, done after 4 s inside it. The samples of
// an ordinary vehicle's hold carry both sides: its two markers are one, set at the first
// sample where the left side acquires and the right one (when it is tested) is settled, and
// cleared whenever either is not; a four-wheel-drive run keeps the marker of its own side.
class TACQUISIZIONEOVALIZZAZIONE {
public:
    static constexpr qint64 kAcquisizioneMs = 1000;
    static constexpr qint64 kDurataMs = 4000;
    static constexpr double kMassimoIniziale = 1;
    static constexpr double kMinimoIniziale = 9000;

    // `sinistro` / `destro`: the sides held (a four-wheel-drive run holds one);
    // `quattroRuoteMotrici`: each side keeps its own markers. An ordinary vehicle's right
    // reading is always checked against the band; it is held only with `destro`.
    TACQUISIZIONEOVALIZZAZIONE(TFINESTRAFORZA finestra, bool sinistro, bool destro, qint64 adessoMs,
                               bool quattroRuoteMotrici = false);

    // One pass at `adessoMs` with the board's forces; `campione` is the sample the pass
    // stores (the window starts at it and ends after it). True once the hold is complete.
    bool passo(qint64 adessoMs, double frenoSchedaSX, double frenoSchedaDX, int campione);

    bool completa() const { return m_completa; }
    bool inFinestra() const { return m_inFinestra; }
    qint64 inizioFinestraMs() const { return m_time1; }
    double frenoSX() const { return m_mediaSX.valore(); }   // smoothed, for the display
    double frenoDX() const { return m_mediaDX.valore(); }
    double maxFrenoSX() const { return m_maxSX; }
    double minFrenoSX() const { return m_minSX; }
    double maxFrenoDX() const { return m_maxDX; }
    double minFrenoDX() const { return m_minDX; }
    // The spread of each side held (0 when no force came below the initial minimum).
    double variazioneSX() const { return m_variazioneSX; }
    double variazioneDX() const { return m_variazioneDX; }
    // First and last sample of each side's window; -1 while not set.
    int iovasx = -1, iovasx_f = -1, iovadx = -1, iovadx_f = -1;

private:
    // The window's start marker of a side: an ordinary vehicle's two markers move together.
    void marcatoreInizio(bool sinistro, int campione);
    TFINESTRAFORZA m_finestra;
    bool m_sinistro, m_destro, m_quattro;
    // The right side is checked against the band on an ordinary vehicle also without a
    // right wheel (the empty roller's reading), and on a four-wheel-drive axle's right run.
    bool m_verificaDX;
    qint64 m_time1;
    TMEDIABLOCCHI m_mediaSX{3}, m_mediaDX{3};
    double m_destroPrecedente = 0;
    bool m_inFinestra = false;
    bool m_completa = false;
    double m_maxSX = kMassimoIniziale, m_minSX = kMinimoIniziale;
    double m_maxDX = kMassimoIniziale, m_minDX = kMinimoIniziale;
    double m_variazioneSX = 0, m_variazioneDX = 0;
};

// The ovality spread of one side from a recorded curve: series `serie` of curve `curva`,
// smoothed three times from sample 2 to `fine` − 1 (a sample equal to `mantieni` keeps its
// value), then the largest minus the smallest positive sample from `inizio` to `fine`.
// Nothing (not measured) when the window holds no positive sample.
inline constexpr int kSpreadNonMisurato = 999999;
std::optional<int> spreadOvalizzazione(const TLETTUREFRENO& letture, int curva, int serie, int inizio, int fine,
                                       std::optional<double> mantieni = std::nullopt);

// The ovality in percent of a side from its spread and its largest force: 99 when the
// spread is not below the force, and when it was not measured; nothing when the force is
// not above 0 (the result keeps its value).
std::optional<int> percentualeOvalizzazione(std::optional<int> spread, double maxFreno);

// ---- the lock runs of a four-wheel-drive axle ----

// The left lock curve (series 1 force, 2 pedal, counter indiceLettureSX) and the right one
// (series 3, 4, indiceLettureDX) of curve `curva`, when the right run's highest pedal force
// `maxpedDx` is below the left's: each curve ends before its first sample whose pedal force
// exceeds `maxpedDx` (the samples after are cleared) and its lock force is the largest force
// left. Equal pedal maxima cut nothing. Returns whether the curves were cut.
struct TFORZEBLOCCAGGIO {
    double maxFrenataSX = 0;
    double maxFrenataDX = 0;
};
bool taglioCurvaMaxFreno(TLETTUREFRENO& lettureFrenomax, int curva, double maxpedsx, double maxpedDx,
                         TFORZEBLOCCAGGIO& forze);

// ---- the suspension graph of a wheel ----

// The load trace of one wheel as the Serbian graph shows it: three passes over samples 2 to
// 398 (counted from 0) in increasing order, each sample becoming the mean of its neighbours
// truncated toward zero, the previous one already smoothed. Shorter traces are smoothed as
// far as they go.
std::vector<int32_t> tracciaSospensioneSerbia(std::vector<int32_t> campioni);

// ---- the simple EUSAMA ----

// The lowest positive load of samples 1 to 1199 of a trace (100000 when none is positive).
int32_t caricoMinimoEusama(std::span<const int32_t> campioni);
// The EUSAMA value of a wheel: the lowest load over the static load, in percent, rounded
// half to even. Nothing (not measured) when the static load is not above 0.
std::optional<int> eusamaSemplice(int32_t caricoMinimo, double caricoStatico);
