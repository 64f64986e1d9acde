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
