/*
 * Supplies the starting rows of the tables Tabella and LIMITI and the constant lists of MCTC.INI.
 * The data sits in function-local statics, built at the first call and handed out by reference,
 * and the stricter limits are derived from the base ones. riempiTabelle tests the two tables
 * separately: vuota looks for rows, and an empty table is filled row by row through inserisci. The
 * first failing statement ends the fill with false and leaves the rows written so far, so it
 * belongs inside a transaction of the caller. The INI lists take a separate path that does not
 * touch the database.
 */
#include "store/datiriferimento.h"

#include "platform/fileutil.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace datiriferimento {

// The entries are positional: code, tipoPfr, tipoScheda. Both numbers are plain ints, so swapping
// them would still compile. {"K2369", 1, 1} is a roller bench with board layout 1, {"K2253 RM", 0,
// 1} a plate bench with the same layout.
const std::vector<Modello>& modelli()
{
    // Every model code the factory parameters and the model application know. The layout
    // is 0 for the benches whose bench board serves both sides (and the older board
    // family), 1 where the right side or the plates have boards of their own.
    static const std::vector<Modello> m{
        {"K2353 RM", 1, 0},     {"K1340", 1, 0},        {"K1340 LD", 1, 0},      {"J27", 1, 0},
        {"K2340 GW", 1, 0},     {"K2347 RM", 1, 0},     {"K2340 RM", 1, 0},      {"K2340 NC", 1, 0},
        {"K2340 XH", 1, 0},     {"K2369", 1, 1},        {"K2358", 1, 1},         {"J29", 1, 0},
        {"J29K", 1, 0},         {"K3353-74.8 LD", 1, 1}, {"K3353-62 JU", 1, 1},  {"K3353-62 LD", 1, 1},
        {"K3353 JU", 1, 1},     {"K3369 JU", 1, 1},     {"K3369", 1, 1},         {"K3358", 1, 1},
        {"K3340 JU", 1, 0},     {"K3340 LD", 1, 0},     {"K2253 RMY", 0, 1},     {"K2261 RM", 0, 1},
        {"K2253 RM", 0, 1},     {"K2253 LD", 0, 1},     {"K1253 RM", 0, 1},      {"K1253 LD", 0, 1},
        {"K2247 RM", 0, 1},     {"K2240 RM", 0, 1},     {"K2240 LD", 0, 1},      {"K2240 RM7", 0, 1},
        {"K2240 RM7/6", 0, 1},  {"K1240 RM", 0, 1},     {"K1240 LD", 0, 1},      {"J76", 0, 1},
        {"J79", 0, 1},          {"K3240", 0, 1},        {"K3258", 0, 1},
    };
    return m;
}

// Values follow the field order of Limite, where service imbalance comes before emergency
// efficiency: M1 reads 50 service efficiency, 30 imbalance, 25.0 emergency. Where an emergency
// efficiency is given it is half the service one, as 45 and 22.5 for N1. A row that stops before
// the last two fields is light and has no rear-axle limit. M2 is listed twice on purpose of its
// flag, once light and once heavy, so a category alone does not identify a row.
const std::vector<Limite>& limiti()
{
    // Efficiencies and imbalances in percent, forces in newton; 0 where a category has no
    // such limit. The light and motorcycle categories first, then the heavy ones (the bus
    // categories for the older buses' 48 % and the lorries and trailers for their own older
    // values are refined from the vehicle's data at the entry).
    static const std::vector<Limite> l{
        {"M1", "AUTOVETTURA", "CAR", "Autovetture", "Passenger cars", 50, 30, 25.0, 16, 50, 0, 500, 0, 400},
        {"M2", "AUTOBUS", "BUS", "Autobus fino a 5 t", "Buses up to 5 t", 50, 30, 25.0, 16, 50, 0, 700, 0, 600},
        {"N1", "AUTOCARRO", "LORRY", "Autocarri fino a 3,5 t", "Goods vehicles up to 3.5 t", 45, 30, 22.5, 16, 50, 12,
         700, 0, 600},
        {"O1", "RIMORCHIO", "TRAILER", "Rimorchi fino a 0,75 t", "Trailers up to 0.75 t", 40, 30, 20.0, 16, 50, 0, 700,
         0, 600},
        {"O2", "RIMORCHIO", "TRAILER", "Rimorchi fino a 3,5 t", "Trailers up to 3.5 t", 40, 30, 20.0, 16, 50, 0, 700, 0,
         600},
        {"L1e", "CICLOMOTORE", "MOPED", "Ciclomotori a due ruote", "Two-wheel mopeds", 40, 0, 0, 0, 0, 0, 350, 200, 0},
        {"L2e", "CICLOMOTORE", "MOPED", "Ciclomotori a tre ruote", "Three-wheel mopeds", 40, 0, 0, 16, 50, 0, 350, 200,
         400},
        {"L3e", "MOTOCICLO", "MOTORCYCLE", "Motocicli", "Motorcycles", 50, 0, 0, 0, 0, 0, 350, 200, 0},
        {"L4e", "MOTOCICLO", "MOTORCYCLE", "Motocicli con sidecar", "Motorcycles with sidecar", 50, 0, 0, 0, 0, 0, 350,
         200, 0},
        {"L5e", "TRICICLO", "TRICYCLE", "Tricicli a motore", "Motor tricycles", 50, 0, 0, 16, 50, 0, 350, 200, 400},
        {"L6e", "QUADRICICLO", "QUADRICYCLE", "Quadricicli leggeri", "Light quadricycles", 40, 0, 0, 16, 50, 0, 350,
         200, 400},
        {"L7e", "QUADRICICLO", "QUADRICYCLE", "Quadricicli", "Quadricycles", 50, 0, 0, 16, 50, 0, 350, 200, 400},
        {"M2", "AUTOBUS", "BUS", "Autobus fino a 5 t", "Buses up to 5 t", 50, 30, 25.0, 16, 50, 0, 700, 0, 600, true},
        {"M3", "AUTOBUS", "BUS", "Autobus oltre 5 t", "Buses over 5 t", 50, 30, 25.0, 16, 50, 0, 700, 0, 600, true},
        {"N2", "AUTOCARRO", "LORRY", "Autocarri da 3,5 a 12 t", "Goods vehicles from 3.5 to 12 t", 45, 30, 22.5, 16,
         50, 12, 700, 0, 600, true},
        {"N3", "AUTOCARRO", "LORRY", "Autocarri oltre 12 t", "Goods vehicles over 12 t", 45, 30, 22.5, 16, 50, 12, 700,
         0, 600, true},
        {"O3", "RIMORCHIO", "TRAILER", "Rimorchi fino a 10 t", "Trailers up to 10 t", 43, 30, 21.5, 16, 50, 0, 700, 0,
         600, true},
        {"O4", "RIMORCHIO", "TRAILER", "Rimorchi oltre 10 t", "Trailers over 10 t", 43, 30, 21.5, 16, 50, 0, 700, 0,
         600, true},
    };
    return l;
}

// Works on a copy of limiti(), so a change to a base row carries over here unless nuovi replaces
// that value, and the order of the rows stays the same.
const std::vector<Limite>& limitiDopo2012()
{
    // The categories whose limits are stricter for a vehicle first registered from 2012 on;
    // every other keeps its values.
    struct Nuovo {
        // The key, compared with Limite::categoria. The four values after it replace the fields of
        // the same name together, so a 0 here is written as 0 and does not mean "keep the old
        // value".
        const char* categoria;
        int effServizio;
        double effSoccorso;
        int dissServizio;
        int effAssePosteriore;
    };
    static const Nuovo nuovi[] = {
        {"M1", 58, 29.0, 30, 0},  {"N1", 50, 25.0, 30, 0}, {"L1e", 42, 0, 0, 0},
        {"L4e", 46, 0, 30, 25},   {"L5e", 44, 0, 0, 0},    {"L7e", 44, 0, 0, 0},
    };
    // The lambda runs once, when the static is initialised; later calls return the finished list.
    static const std::vector<Limite> l = [] {
        std::vector<Limite> v = limiti();
        // For M1 the service efficiency goes from 50 to 58 and the emergency one from 25.0 to
        // 29.0; for L4e the rear-axle value goes from 0 to 25. Heavy rows are skipped, which
        // matters once a category with both a light and a heavy row, such as M2, is entered in
        // nuovi.
        for (Limite& x : v)
            for (const Nuovo& n : nuovi)
                if (qstrcmp(x.categoria, n.categoria) == 0 && !x.pesante) {
                    x.effServizio = n.effServizio;
                    x.effSoccorso = n.effSoccorso;
                    x.dissServizio = n.dissServizio;
                    x.effAssePosteriore = n.effAssePosteriore;
                }
        return v;
    }();
    return l;
}

// nome becomes a section of the INI file and voci its numbered entries, in this order. An empty
// list still gets its section, with a count of 0.
const std::vector<Lista>& liste()
{
    static const std::vector<Lista> l{
        {"CategorieInternazionali",
         {"M1", "M2", "M3", "N1", "N2", "N3", "O1", "O2", "O3", "O4", "L1e", "L2e", "L3e", "L4e", "L5e", "L6e", "L7e"}},
        {"DescrizioneVeicolo_Leg",
         {"AUTOVETTURA", "AUTOCARRO", "AUTOBUS", "CICLOMOTORE", "MOTOCICLO", "TRICICLO", "QUADRICICLO"}},
        {"DescrizioneVeicolo_Pes", {"AUTOCARRO", "AUTOBUS", "RIMORCHIO", "SEMIRIMORCHIO"}},
        {"DescrizioneVeicolo_L", {"CICLOMOTORE", "MOTOCICLO", "TRICICLO", "QUADRICICLO"}},
        {"DescrizioneVeicolo_MN", {"AUTOVETTURA", "AUTOCARRO", "AUTOBUS"}},
        // Trailers: the entry form adds "RIMORCHIO" and "SEMIRIMORCHIO" itself.
        {"DescrizioneVeicolo_O", {}},
    };
    return l;
}

namespace {

// The return value tells whether the query ran, *esito whether the table has no rows. On a
// failure, for instance a table that does not exist, *esito is left as it was, so test the return
// value first.
bool vuota(QSqlDatabase& db, const QString& tabella, bool* esito, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tabella)) || !q.next()) {
        if (error)
            *error = tabella + ": " + q.lastError().text();
        return false;
    }
    *esito = q.value(0).toInt() == 0;
    return true;
}

// Values are bound by position: valori must hold as many entries as sql has question marks, in the
// order of its column list.
bool inserisci(QSqlDatabase& db, const QString& sql, const QVariantList& valori, QString* error)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : valori)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// db is a handle passed by value; the copy still refers to the caller's connection, so the inserts
// take part in a transaction open there. A single existing row in a table is enough to leave that
// table alone.
bool riempiTabelle(QSqlDatabase db, QString* error)
{
    bool senzaModelli = false;
    if (!vuota(db, QStringLiteral("Tabella"), &senzaModelli, error))
        return false;
    if (senzaModelli) {
        const QString sql = QStringLiteral(
            "INSERT INTO \"Tabella\" (\"DESCRIZIONE\", \"MODELLO\", \"PESAINTERNA\", \"PROVASOSPENSIONE\", "
            "\"TIPOSCHEDA\", \"TIPOPFR\", \"MODELLOSTAMPA\", \"CLASSE\", \"PAESE\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // One full set of models per edition: 39 codes for PAESE 0 to 4 make 195 rows.
        for (int paese = 0; paese < kEdizioni; ++paese)
            for (const Modello& m : modelli()) {
                const QString descrizione = m.tipoPfr == 1 ? QStringLiteral("PROVAFRENI A RULLI")
                                                           : QStringLiteral("PROVAFRENI A PIASTRE");
                // The model code is bound twice, as MODELLO and as MODELLOSTAMPA, so reports print
                // the code itself until someone edits the row.
                if (!inserisci(db, sql,
                               {descrizione, QString::fromLatin1(m.codice), false, false, m.tipoScheda, m.tipoPfr,
                                QString::fromLatin1(m.codice), 1, paese},
                               error))
                    return false;
            }
    }

    bool senzaLimiti = false;
    if (!vuota(db, QStringLiteral("LIMITI"), &senzaLimiti, error))
        return false;
    if (senzaLimiti) {
        const QString sql = QStringLiteral(
            "INSERT INTO \"LIMITI\" (\"CATEGORIA\", \"DETTAGLIO\", \"DETTAGLIOENG\", \"DESCRIZIONE\", "
            "\"DESCRIZIONEENG\", \"IMMDOPO2012\", \"PESANTE\", \"PAESE\", \"SOGLIAEFFSERVIZIO\", "
            "\"SOGLIAEFFFRENOSTAZ\", \"SOGLIAASSEPOSTERIORE\", \"SOGLIADISSSERVIZIO\", \"SOGLIADISSFRENOSTAZ\", "
            "\"SOGLIADISSSOCCORSO\", \"SOGLIAEFFFRENOSTAZCOMB\", \"SOGLIAFORZAPEDALE\", \"SOGLIAFORZASTAZ\", "
            "\"SOGLIAFORZALEVA\", \"SOGLIAEFFSOCCORSO\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The values follow the column list of the statement, not the field order of Limite: the
        // parking force goes before the lever force, and the emergency efficiency comes last. The
        // literal 0 fills SOGLIADISSSOCCORSO, for which Limite has no field. A new column must be
        // added to the list, the question marks and these values alike.
        const auto riga = [&](const Limite& l, int paese, bool dopo2012) {
            return inserisci(db, sql,
                             {QString::fromLatin1(l.categoria), QString::fromLatin1(l.dettaglio),
                              QString::fromLatin1(l.dettaglioEng), QString::fromLatin1(l.descrizione),
                              QString::fromLatin1(l.descrizioneEng), dopo2012, l.pesante, paese, l.effServizio,
                              l.effStazionamento, l.effAssePosteriore, l.dissServizio, l.dissStazionamento, 0,
                              l.effStazionamentoComb, l.forzaPedale, l.forzaStazionamento, l.forzaLeva,
                              l.effSoccorso},
                             error);
        };
        // Every edition starts from the same limits, as it does from the same models: the
        // vehicle entry lists the heavy categories of the plant's country, and a country
        // without rows could not start a test. A centre adapts the rows of its own country.
        // The Serbian edition looks a vehicle up among the rows of its registration: before
        // 2017 or from 2017 on; it gets both, or a car of 2017 would find no limits.
        for (int paese = 0; paese < kEdizioni; ++paese) {
            // The 18 base rows are written with IMMDOPO2012 false for the five editions, and
            // edition 2 gets 18 more with it true, 108 rows in all. That flag is what tells the
            // two rows of a category apart.
            for (const Limite& l : limiti())
                if (!riga(l, paese, false))
                    return false;
            if (paese == kPaeseSerbia)
                for (const Limite& l : limitiDopo2012())
                    if (!riga(l, paese, true))
                        return false;
        }
    }
    return true;
}

bool scriviListeSeMancanti(const QString& cartellaProgramma)
{
    // An existing file ends the call with true, whatever it contains; missing sections are not
    // added to it.
    if (QFileInfo::exists(platform::findFileNoCase(cartellaProgramma, QStringLiteral("MCTC.INI"))))
        return true;
    platform::IniFile ini;
    for (const Lista& l : liste()) {
        // The count comes first, then keys numbered from 1: DescrizioneVeicolo_L gets
        // NumeroCostanti 4 and C1 CICLOMOTORE to C4 QUADRICICLO.
        ini.writeInteger(QString::fromLatin1(l.nome), QStringLiteral("NumeroCostanti"), static_cast<int>(l.voci.size()));
        for (qsizetype i = 0; i < l.voci.size(); ++i)
            ini.writeString(QString::fromLatin1(l.nome), QStringLiteral("C") + QString::number(i + 1), l.voci[i]);
    }
    return ini.save(QDir(cartellaProgramma).filePath(QStringLiteral("MCTC.INI")));
}

} // namespace datiriferimento
