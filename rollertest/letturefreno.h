#pragma once
// The sample store of a roller test: per curve (one per plan step) six series of samples,
// numbered from 1, and the next free sample of each curve.
//
//   series   ordinary step                four-wheel-drive step
//   1        left brake force             left brake force
//   2        right brake force            left run's command force
//   3        first command force          right brake force
//   4        second command force         right run's command force
//   5        time, ms since the step began (the left run's on four-wheel drive)
//   6        —                            time of the right run
//
// Values are stored truncated to whole units, as the braking run records them. The store
// never writes past its bound: a sample beyond it is refused (the caller's run goes on).
// A plain value: copying it copies every series (the corrected copies of the step
// computations are such copies).

#include <limits>
#include <vector>

constexpr int SERIEPERCURVA = 6;
constexpr int CAMPIONIPERSERIE = 2000;
constexpr int CURVEPERPROVA = 10;        // one curve per plan step
constexpr int LIMITEINDICE4WD = 1000;    // a four-wheel-drive run of the base test stops advancing here

class TLETTUREFRENO {
public:
    explicit TLETTUREFRENO(int numeroCurve = CURVEPERPROVA, int campioniPerSerie = CAMPIONIPERSERIE);

    int numeroCurve() const { return m_curve; }
    int campioniPerSerie() const { return m_campioni; }
    bool curvaValida(int curva) const { return curva >= 1 && curva <= m_curve; }

    // Sample `campione` of series `serie` of curve `curva`; 0 outside the store.
    double valore(int curva, int serie, int campione) const;
    // Writes a sample as given; False (and nothing written) outside the store.
    bool imposta(int curva, int serie, int campione, double v);
    // Zeroes samples `da` .. `a` (clamped to the store) of one series.
    void azzeraSerie(int curva, int serie, int da, int a);
    // Zeroes the first `campioni` samples of every series of the curve.
    void azzeraCurva(int curva, int campioni);

    // Next free sample of the curve: the shared one of an ordinary step, the left and the
    // right run's of a four-wheel-drive step. 0 for a curve outside the store.
    int indiciLetture(int curva) const { return indice(m_indici, curva); }
    int indiceLettureSX(int curva) const { return indice(m_indiciSX, curva); }
    int indiceLettureDX(int curva) const { return indice(m_indiciDX, curva); }
    void impostaIndiciLetture(int curva, int i) { impostaIndice(m_indici, curva, i); }
    void impostaIndiceLettureSX(int curva, int i) { impostaIndice(m_indiciSX, curva, i); }
    void impostaIndiceLettureDX(int curva, int i) { impostaIndice(m_indiciDX, curva, i); }

    // One sample of an ordinary step at indiciLetture (the five series), then the index
    // moves on while it is below `limiteIndice`: a curve whose index reaches it keeps
    // rewriting that sample. False when the curve is full (nothing stored, the index stays).
    bool aggiungi(int curva, double frenoSX, double frenoDX, double ped1, double ped2, double tempoMs,
                  int limiteIndice = std::numeric_limits<int>::max());
    // One sample of a four-wheel-drive run (left: series 1, 2 and 5 at indiceLettureSX;
    // right: series 3, 4 and 6 at indiceLettureDX). The index moves on only while it is
    // below `limiteIndice`, so a run that reaches it keeps rewriting that sample. False
    // when the curve is full.
    bool aggiungi4wd(int curva, bool sinistro, double forza, double comando, double tempoMs,
                     int limiteIndice = CAMPIONIPERSERIE);

    bool operator==(const TLETTUREFRENO&) const = default;

private:
    std::size_t posizione(int curva, int serie, int campione) const;
    bool dentro(int curva, int serie, int campione) const;
    static int indice(const std::vector<int>& v, int curva);
    void impostaIndice(std::vector<int>& v, int curva, int i);

    int m_curve;
    int m_campioni;
    std::vector<double> m_valori;
    std::vector<int> m_indici, m_indiciSX, m_indiciDX;   // index 0 unused
};
