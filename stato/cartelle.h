#pragma once
// Exchange, camera, motorcycle and weather folders of the program state, from the
// configuration row. Each returns false (and changes nothing) when the row is not open.
// An empty camera folder, and in direct mode a weather folder that is not a DIR_MET
// folder, get their default written back into the row; a write refused throws
// ErroreCartelle.

#include <QString>

#include <stdexcept>

class TDBTable;
struct TPROGRAMMA;

// A default the database refuses to write back into the row ends the block there (the
// folders after it keep their values), with the database's message.
class ErroreCartelle : public std::runtime_error {
public:
    explicit ErroreCartelle(const QString& testo) : std::runtime_error(testo.toLocal8Bit().toStdString()) {}
};

// At start-up.
bool cartelleAvvio(TPROGRAMMA& p, TDBTable& conf);
// When a tester model is applied.
bool cartelleApplicaConfigurazione(TPROGRAMMA& p, TDBTable& conf);
// After a confirmed configuration.
bool cartelleConfigurazione(TPROGRAMMA& p, TDBTable& conf);
// The motorcycle folders alone (an empty one is the car folder).
bool cartelleMoto(TPROGRAMMA& p, TDBTable& conf);
