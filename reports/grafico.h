#pragma once
// The charts of the brake-test reports: a plain model (series, axes, titles) filled from
// one curve block by CREA_GRAFICO, and its painting into a report area.

#include "stato/records.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

class QPainter;
class QRectF;

struct TSERIEGRAFICO {
    QString legenda;
    QColor colore;
    double spessore = 2;         // pixels
    bool attiva = true;
    bool asseDestro = false;
    bool inLegenda = true;
    bool soloPunti = false;      // drawn as marks, not as a line
    QVector<QPointF> punti;
};

struct TASSEGRAFICO {
    double minimo = 0;
    double massimo = 0;
    double passo = 0;            // 0: chosen from the range
    QString titolo;
    bool visibile = true;
    int tacchetteMinori = 4;     // short ticks between two labelled values
};

enum class TipoGrafico { FrenoTempo, FrenoStaz, Dissimmetria, FrenoPedale };

struct TGRAFICO {
    QString nome;
    QString titolo;
    TipoGrafico tipo = TipoGrafico::FrenoTempo;
    bool abilitato = true;       // a disabled chart leaves its place empty
    TASSEGRAFICO basso, sinistro, destro;
    std::array<TSERIEGRAFICO, 6> serie;
};

// A chart in its design state: titles, axes and series of its kind.
TGRAFICO nuovoGrafico(TipoGrafico tipo, const QString& nome, const QString& titolo);

// What CREA_GRAFICO reads besides the curve block.
struct TCONTESTOGRAFICO {
    bool veicolo4wd = false;
    int SOGLIADISSSERVIZIO = 0;
    int SOGLIADISSFRENOSTAZ = 0;
    // Final forces (left, right) of step k at index k-1; a step out of range gives 0, 0.
    std::array<std::array<int, 2>, 10> forzeFinali{};
    int ultimoPuntoScansione = 500;   // axis scan over points 0..this
    std::function<QString(const QString&)> traduci;
};

// Axis maximum of a channel: the largest value (truncated to a whole number) among points
// 0..ultimo, with the index where it was found (left unchanged when nothing exceeds 0).
int MASSIMO_Y_CANALE(int canale, const tdatigrafico& dati, int& massimo, int& indice, int ultimo = 500);
int MASSIMO_X_CANALE(int canale, const tdatigrafico& dati, int& massimo, int& indice, int ultimo = 500);

// Fills one chart from one curve block. tipoGrafico: 1 brake force over time, 2 imbalance,
// 3 brake force against pedal force; other values do nothing. Counts are clamped to the
// block's size.
void CREA_GRAFICO(TGRAFICO& grafico, const tdatigrafico& datigrafico, const tindicidatigrafico& indicidatigrafico,
                  int tipoGrafico, int nasse, bool stampafile, bool stazionamento, int provaincorso, bool SX,
                  const TCONTESTOGRAFICO& contesto);

// Paints the chart into `area` (device units) with fonts for `dpi`.
void disegnaGrafico(QPainter& p, const QRectF& area, const TGRAFICO& grafico, double dpi);
