#pragma once
// The reference data a new installation starts with, so that a fresh program folder can
// configure a bench and test a vehicle without anyone editing the database:
//
// - the tester models (table Tabella), one row per model code and country edition: the
//   code, the kind (1 rollers, 0 plates, from the code's third character, "J" codes by
//   family), the board layout, the bench class and the name printed on reports. The
//   homologation numbers are the instrument's own and are left empty: the centre enters
//   its instrument's numbers (they come with the instrument's approval).
// - the brake limits of every international category (table LIMITI), light and heavy, one
//   row per category and country edition, with the values that apply to a vehicle first
//   registered before 2012 (the older-vehicle and newer-vehicle refinements are made from
//   the vehicle's own data by the booking's rules). The Serbian edition looks a vehicle
//   first registered from 2017 up among rows of its own: it gets a second row per
//   category with the values of the vehicles registered from 2012 on.
// - the constant lists of MCTC.INI the forms fill their drop-down lists from (categories
//   and vehicle descriptions).
//
// Data of the inspection network (rule tables of the formal check, the signing key and
// its identity) are not here: the centre receives them from the network.
//
// Rows are added only to a table that has none; an existing MCTC.INI is never touched.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace datiriferimento {

struct Modello {
    const char* codice;
    int tipoPfr;      // 1 roller bench, 0 plate bench
    int tipoScheda;   // board layout: 0 one bench board, 1 a board per side or plate boards
};

struct Limite {
    const char* categoria;
    const char* descrizione;      // an entry of the description lists
    const char* descrizioneEng;
    const char* dettaglio;
    const char* dettaglioEng;
    int effServizio;
    int dissServizio;
    double effSoccorso;
    int effStazionamento;
    int dissStazionamento;
    int effStazionamentoComb;
    int forzaPedale;
    int forzaLeva;
    int forzaStazionamento;
    bool pesante = false;         // listed under the heavy vehicle type
    int effAssePosteriore = 0;    // rear-axle efficiency of a motorcycle; 0: none
};

struct Lista {
    const char* nome;
    QStringList voci;
};

const std::vector<Modello>& modelli();
// Every category's limits for a vehicle first registered before 2012.
const std::vector<Limite>& limiti();
// The same categories, in the same order, with the limits of a vehicle first registered
// from 2012 on: the Serbian edition's rows for vehicles first registered from 2017.
const std::vector<Limite>& limitiDopo2012();
const std::vector<Lista>& liste();

// The editions the models and limits are listed for (PAESE 0 to 4).
inline constexpr int kEdizioni = 5;
// The Serbian edition, whose limits differ by the vehicle's first registration.
inline constexpr int kPaeseSerbia = 2;

// Fills the models and limits tables of the database when they have no rows. False with
// *error when a write failed (the caller's transaction then undoes the rest).
bool riempiTabelle(QSqlDatabase db, QString* error = nullptr);

// Writes MCTC.INI with the constant lists into `cartellaProgramma` when it has none.
// False when the file was missing and could not be written.
bool scriviListeSeMancanti(const QString& cartellaProgramma);

} // namespace datiriferimento
