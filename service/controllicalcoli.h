#pragma once
// The arithmetic of the roller-bench controls: the slip class of an adhesion coefficient,
// the adhesion log line, the smoothed brake force, the speed check of the motor/reducer
// test and the slip test of a side.

#include <QString>

// The slip limit (percent) for the smaller adhesion coefficient `c` as shown (two
// decimals). A coefficient below 0.60 has no class of its own: it takes the class of
// 0.60, the most tolerant one (the lowest adhesion lets a wheel slip soonest).
int classeSlittamento(double c);

// The COEFFADERENZA.log line: "SX;0.650;DX;0.710;".
QString rigaCoeffAderenza(double sx, double dx);

// A coefficient as shown ("#0.00").
QString testoCoefficiente(double c);

// The brake force of one side smoothed in blocks of three readings: every third reading
// the value becomes the mean of the last two block means (the first block alone). The
// highest value rises only with a positive value above it.
class TFORZALISCIATA {
public:
    void azzera();
    void aggiungi(double forza);
    int valore() const { return m_valore; }
    int massimo() const { return m_massimo; }
    void impostaMassimo(int m) { m_massimo = m; }
    // Raises the highest value to the current one when positive and above it.
    void alzaMassimo();

private:
    double m_somma = 0;
    int m_conta = 0;
    double m_mediaPrecedente = 0;
    int m_valore = 0;
    int m_massimo = 0;
};

// Tolerance (percent) of the motor/reducer test: 0.5 for the initial verification (item
// 0), 1.0 for the periodic one and when no item is chosen.
double tolleranzaVerifica(int voce);
// The side passes when it has no reference (0) or its speed dropped by no more than the
// tolerance; a roller faster than its reference passes.
bool velocitaEntroTolleranza(double riferimento, double velocita, double tolleranza);

// A side slips when roller × soglia < roller − follower roll.
bool slittamentoLato(double rullo, double rullino, double soglia);
