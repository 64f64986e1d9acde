#pragma once
// Records of the program state shared by the test forms: instrument identities and the test plan.

#include "instruments/risultatiasse.h"

#include <QDate>
#include <QPointF>
#include <QString>
#include <array>

// Identity of one instrument of the bench.
struct TDATIAPPA {
    QString MARCA;
    QString MODELLO;
    QString NUMSERIE;
    QString NUMOMOLOG;
    QString NUMOMOLOGMOTO;
    QString NUMVERSW;
    QDate DATASCADENZA;
    QString VERMCTC;
    QString IDCHIAVE;
    QString DATACHIAVE;
    QString NUMOMOLOGCHIAVE;
    QString HASH;
    QString ESPONENTE;
    QString MODULO;
};

// One step of the test plan on one axle.
struct TPROVEPERASSE {
    QString TESTO1;        // heading while the step runs
    QString TESTO2;        // text when it is done
    QString TESTO3;        // the operator's instruction
    QString TIPOCOMANDO;   // "PEDALE" or "LEVA"
    QString DESCRIZIONE;
    bool STAZIONAMENTO = false;
    TRISULTATIASSE RISULTATIPROVA;
    bool RUOTASINGOLA = false;
    bool ACQUISIZIONETARGA = false;
};

// Entries 1..5 (index 0 unused).
using TTOTPROVEPERASSE = std::array<TPROVEPERASSE, 6>;

struct TPROVEDAFARE {
    bool MONOASSE = false;
    bool ASSEANTERIORE = false;
    quint8 NUMPROVE = 0;
    quint8 NUMRUOTE = 0;
    quint8 ASSERIFERIMENTO = 0;
    bool STAZIONAMENTO = false;
    TTOTPROVEPERASSE PROVEPERASSE{};
};

struct TgrafPoint {
    double x = 0;
    double y = 0;
};

// Curve records of the braking steps, as the roller tests record them and the reports
// chart them. A block holds 9 channels of 2001 points; a curve's points are stored from
// index 1 to its count (index 0 holds a marker point where a chart uses one).
// Thirty blocks, not twenty: a plan of ten steps with three blocks a step (3(k-1)+kind)
// needs thirty, and twenty would let steps 7 to 10 write past the store.
constexpr int CANALIGRAFICO = 9;
constexpr int PUNTIGRAFICO = 2001;
constexpr int BLOCCHIGRAFICO = 3 * 10;   // three per step of a test plan of ten steps
using tdatigrafico = std::array<std::array<TgrafPoint, PUNTIGRAFICO>, CANALIGRAFICO>;
using tindicidatigrafico = std::array<int, CANALIGRAFICO>;
// Blocks in groups of three per test step k (from 1): 3(k-1) brake force over time,
// 3(k-1)+1 imbalance (right force, left force), 3(k-1)+2 brake force against pedal force.
using telencodatigrafico = std::array<tdatigrafico, BLOCCHIGRAFICO>;
using tindicielencodatigrafico = std::array<tindicidatigrafico, BLOCCHIGRAFICO>;
