/*
 * Checks one entry of an acceptance or booking file against an ordered table of formal rules and
 * adds the resulting lines to an error list. The two entry points, one per protocol, turn the file
 * kind into a bit, wrap their arguments in an Ambito and let applica walk the table. A rule reads
 * the value under check and, where needed, other entries of the same file or of the booking's
 * acceptance file. Marks set on the current file and the caps of the error list are shared between
 * calls, so the outcome depends on table order and on what was reported before. The tables are
 * built once and stay constant.
 */
#include "vehicle/controlloaccettazione.h"

#include "platform/clock.h"
#include "vehicle/conversioni.h"
#include "vehicle/regolecontenuto.h"
#include "vehicle/validatori.h"

#include <QDate>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Section read by the dl helpers of Ambito. It is also the section printed for a rule whose dl
// flag is set, whatever section name the caller passed in.
const QString kDL = QStringLiteral("DatiLibrettoVeicolo");
// The message texts end with ";" because the line number is appended directly after them. Dropping
// the semicolon would merge two fields of the output line.
constexpr const char* kVNC = "Valore non consentito;";
constexpr const char* kDOM = "Dato obbligatorio mancante;";
constexpr const char* kDOMAnagrafica = "Dato obbligaotrio mancante;";   // the network's own spelling

// Kinds a rule applies to.
enum : quint8 { kACC = 1, kPRE = 2, kAC2 = 4, kPR2 = 8 };
// Masks for the two tables. A rule carries one of them, or a single bit when it concerns just one
// kind; the entry points use the same masks to turn away the kinds of the other protocol.
constexpr quint8 kProtocollo100 = kACC | kPRE;
constexpr quint8 kEntrambi = kAC2 | kPR2;

using regole::secondi;
using regole::tra;

bool benzina(const QString& a) { return tra(a, {"BENZINA", "MISCELA", "METANO", "GPL"}); }
// Narrower than benzina: MISCELA is left out. A MISCELA vehicle may therefore carry a petrol
// emission directive (rule 42), but lambda limits are not asked of it, and rule 58 reports them
// when filled.
bool lambda(const QString& a) { return tra(a, {"BENZINA", "METANO", "GPL"}); }
// NESSUNA counts as having no engine, like ELETTRICO, so engine data such as NumeroCilindri must
// stay empty for both (rules 36 and 37).
bool senzaMotore(const QString& a) { return tra(a, {"ELETTRICO", "NESSUNA"}); }

// Fixed dates and today's date go through the same conversion to a number, so rules can compare
// days with plain < and >=.
double giorno(int anno, int mese, int g) { return NUMERO_DA_DATA(anno, mese, g); }
// The clock is read at each call and nothing is kept, so rules evaluated on either side of
// midnight can see different days.
double oggi() { return NUMERO_DA_DATA(platform::clock().now().date()); }

// What one rule sees: the entry under check and the files of the booking.
struct Ambito {
    // Not const, because applica marks errors on FILECORRENTE while the table is being walked. The
    // members are references to the caller's objects, so an Ambito must not outlive the call that
    // built it.
    CONTESTO_VERIFICA& c;
    const QString& tipo;
    const QString& sezione;
    const QString& entry;
    const QString& V;
    const QString& L;

    // Static and given the file explicitly, so that rules can read the acceptance file as well as
    // the file under check.
    static QString valore(const TFILEMISURA& f, const QString& sez, const QString& x)
    {
        return regole::valore(f, sez, x);
    }
    // An entry of the vehicle data of the file under check; "own": of the entry's section.
    QString dl(const char* x) const { return valore(c.FILECORRENTE, kDL, QLatin1String(x)); }
    // Reads a sibling of the entry in the section the caller passed, as rule 8 does to find
    // DataControlli next to OraInizioControlli. The dl variant would look in the vehicle data
    // instead.
    QString proprio(const char* x) const { return valore(c.FILECORRENTE, sezione, QLatin1String(x)); }
    bool usabile(const char* x) const { return regole::usabile(c.FILECORRENTE, kDL, QLatin1String(x)); }
    bool usabileProprio(const char* x) const { return regole::usabile(c.FILECORRENTE, sezione, QLatin1String(x)); }
    // The related entry as found, "name=value" ("=" when it is absent).
    QString causa(const char* x) const { return regole::causa(c.FILECORRENTE, kDL, QLatin1String(x)); }
    QString causaPropria(const char* x) const { return regole::causa(c.FILECORRENTE, sezione, QLatin1String(x)); }
    QString cat() const { return dl("CategoriaInternazionale"); }
    QString alim1() const { return dl("Alimentazione_1"); }
    // First registration with day or month "00" read as "01"; 0 when absent or unreadable.
    double primaImm() const { return DATA_DA_STRINGA_ZERO(dl("DataPrimaImm")); }
    // The booking's acceptance file of the protocol of the file under check.
    const TFILEMISURA& accettazione() const
    {
        // ACC and PRE are compared with FILEACC, AC2 and PR2 with FILEAC2. Any other kind would
        // fall into the second branch too, but the entry points return before an Ambito is built
        // for one.
        return (tipo == QLatin1String("ACC") || tipo == QLatin1String("PRE")) ? c.FILEACC : c.FILEAC2;
    }
    // An empty result means that the acceptance has no outcome yet. The date rules depend on this:
    // without an outcome the acceptance date must be today, with one it may lie in the past.
    QString esitoAccettazione() const { return valore(accettazione(), QStringLiteral("EsitoComplessivo"), QStringLiteral("EsitoRevisione")); }
    QString dataAccettazione() const { return valore(accettazione(), QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione")); }
};

// How a rule writes its line.
enum class Forma {
    Normale,        // section, entry, value V, message + line + ";" + cause
    Fissa,          // entry, empty value, the message alone (it holds its own line number 0)
    SezioneFissa,   // the second field given by the rule, empty value, message + line + ";"
};

struct Regola {
    // Rules run by their position in the vector, not by this number. Keep the two in step, because
    // comments and skip counts refer to the numbers.
    int numero;
    quint8 tipi;
    // Names matched exactly against the entry under check. One call checks one entry, so a rule
    // listing several names is tested at most once per call.
    std::vector<const char*> entries;
    bool dl;                                    // second field DatiLibrettoVeicolo, else the own section
    // A plain function pointer, so lambdas used here cannot capture; what they need comes from the
    // Ambito. It may be null only when ripetizioni is set, because applica calls it otherwise.
    bool (*errore)(const Ambito&);
    const char* messaggio;
    quint8 tipo;
    QString (*causa)(const Ambito&) = nullptr;  // none: an empty cause
    int salta = 0;                              // rules after this one skipped when it fires
    Forma forma = Forma::Normale;
    const char* sezioneFissa = nullptr;
    int (*ripetizioni)(const Ambito&) = nullptr;   // lines to write, in place of errore
};

// Rules shared by the two protocols: the date and time rules of the acceptance.
bool accettazioneDiversa(const Ambito& a)
{
    // The outcome decides how strict the date is. With today at 10 March, a date of 9 March gives
    // a line while the outcome is empty and none once it is filled; 11 March gives a line in both
    // cases.
    const QString esito = a.esitoAccettazione();
    const double d = DATA_DA_STRINGA(a.V);
    return esito.isEmpty() ? d != oggi() : d > oggi();
}
// Today itself is accepted and an empty value gives no line, since a missing date is not this
// rule's concern. Both tables use it, also for DataUltimaRev and DataRilascio.
bool prenotazioneFutura(const Ambito& a) { return !a.V.isEmpty() && DATA_DA_STRINGA(a.V) > oggi(); }
bool controlliDiversi(const Ambito& a)
{
    // DataControlli is read by its fixed section and compared with the acceptance date; the value
    // under check only has to be filled. The dates are compared after conversion, and if one of
    // them is missing there is nothing to compare and no line.
    const QString controlli = Ambito::valore(a.c.FILECORRENTE, QStringLiteral("Vis_IdentificazioneVeicolo"),
                                             QStringLiteral("DataControlli"));
    const QString accettazione = a.dataAccettazione();
    return !a.V.isEmpty() && !controlli.isEmpty() && !accettazione.isEmpty()
           && DATA_DA_STRINGA(controlli) != DATA_DA_STRINGA(accettazione);
}
bool fineNonDopoInizio(const Ambito& a)
{
    if (a.V.isEmpty())
        return false;
    // The start time comes from the acceptance file, from the section of the entry under check,
    // not from the file under check. Equal times are an error as well: a start and an end both at
    // 10:00:00 give a line.
    const QString inizio = Ambito::valore(a.accettazione(), a.sezione, QStringLiteral("OraInizioControlli"));
    return secondi(inizio) >= secondi(a.V);
}
bool effettivaDiversa(const Ambito& a)
{
    // The acceptance date comes from the acceptance file of the same protocol. Until it is filled
    // the effective date cannot be judged, so no line is written.
    const QString accettazione = a.dataAccettazione();
    return !a.V.isEmpty() && !accettazione.isEmpty() && DATA_DA_STRINGA(accettazione) != DATA_DA_STRINGA(a.V);
}

const std::vector<Regola>& regoleACC()
{
    // Built on the first call and then reused. The entry names and messages are pointers to string
    // literals, which live as long as the program, so the table owns no text.
    static const std::vector<Regola> regole = {
        {1, kProtocollo100, {"Versione"}, false, [](const Ambito& a) { return a.V != QLatin1String("100"); }, kVNC, 9},
        {2, kProtocollo100, {"Data"}, false, [](const Ambito& a) { return a.V != QLatin1String("02111999"); }, kVNC, 9},
        {3, kProtocollo100, {"DataAccettazione"}, false, accettazioneDiversa,
         "Data accettazione diverso dalla data odierna;", 3},
        {4, kProtocollo100, {"DataPrenotazione"}, false, prenotazioneFutura,
         "Data prenotazione superiore alla data odierna;", 3},
        {.numero = 5, .tipi = kProtocollo100, .entries = {"DataControlli"}, .dl = false, .errore = controlliDiversi,
         .messaggio = " DataControlli diverso dalla data di accettazione;", .tipo = 0, .forma = Forma::SezioneFissa,
         .sezioneFissa = " Vis_IdentificazioneVeicolo"},
        {6, kProtocollo100, {"OraFineControlli"}, false, fineNonDopoInizio,
         "Ora fine controlli minore o uguale alla entry OraInizioControlli;", 3},
        {.numero = 7, .tipi = kProtocollo100, .entries = {"DataEffettiva"}, .dl = false, .errore = effettivaDiversa,
         .messaggio = " DataEffettiva diverso dalla data di accettazione;", .tipo = 0, .forma = Forma::SezioneFissa,
         .sezioneFissa = " EsitoComplessivo"},
    };
    return regole;
}

// Causes of the vehicle-data rules.
QString causaAlim1(const Ambito& a) { return a.causa("Alimentazione_1"); }
QString causaCat(const Ambito& a) { return a.causa("CategoriaInternazionale"); }
QString causaTipoVeicolo(const Ambito& a) { return a.causa("TipoVeicolo"); }
QString causaAzionamento(const Ambito& a) { return a.causa("AzionamentoFrenoStazionamento"); }
// Both related entries go into one cause field, for example "Alimentazione_1=GPL e
// CategoriaInternazionale=M1", so the reader sees the combination that was refused.
QString causaAlimCat(const Ambito& a) { return a.causa("Alimentazione_1") + " e " + a.causa("CategoriaInternazionale"); }
QString causaLambda(const Ambito& a)
{
    return a.causa("Alimentazione_1") + " e " + a.causa("DirettivaEmissioniGasBenzinaAuto");
}

// Rules 20 to 22 apply to an accepted first registration of a petrol vehicle.
bool direttivaBenzinaValutabile(const Ambito& a)
{
    // The value under check here is DataPrimaImm itself. Fuel, date and directive must all pass
    // the usabile test before their combination is judged, so that a missing entry does not
    // produce a second, misleading line about congruence.
    return !a.V.isEmpty() && a.usabile("Alimentazione_1") && benzina(a.alim1()) && a.usabile("DataPrimaImm")
           && a.usabile("DirettivaEmissioniGasBenzinaAuto");
}
QString direttivaBenzina(const Ambito& a) { return a.dl("DirettivaEmissioniGasBenzinaAuto"); }

bool limiteKPrima2008(const Ambito& a)
{
    // The zero test is needed because primaImm gives 0 for an absent or unreadable date, and 0
    // would otherwise count as earlier than 1 July 2008.
    const double reg = a.primaImm();
    return reg != 0 && reg < giorno(2008, 7, 1);
}

bool lambdaRichiesto(const Ambito& a)
{
    // Rules 57 and 58 use this condition and its negation, so a lambda limit is either required or
    // forbidden. A GPL vehicle with directive RT1902 must leave both limits empty; with a later
    // directive it must fill both.
    return lambda(a.alim1()) && !tra(direttivaBenzina(a), {"NESSUNA", "RT1902"});
}

// Rules 63 to 66 apply to a filled PosAssiStaz of a vehicle with a parking brake.
bool posAssiValutabile(const Ambito& a)
{
    // The empty value is left to rule 61, so an empty PosAssiStaz is not also reported for its
    // length or its content.
    return !a.V.isEmpty() && a.dl("AzionamentoFrenoStazionamento") != QLatin1String("NON PRESENTE");
}
// A total of zero silences rule 65 but not rule 66, where a single 'S' already exceeds it.
qint32 assiTotali(const Ambito& a) { return INTERO_DA_STRINGA(a.dl("NumTotaleAssi")); }

const std::vector<Regola>& regoleAC2()
{
    // The order of the rules is part of their meaning: a skip count covers the next positions in
    // this list, whatever entry or kind they are for. A rule inserted between 19 and 20, for
    // instance, would use up one of the three skips and let rule 22 run.
    static const std::vector<Regola> regole = {
        // header and dates
        {1, kEntrambi, {"Versione"}, false, [](const Ambito& a) { return a.V != QLatin1String("200"); }, kVNC, 9},
        {2, kEntrambi, {"Data"}, false, [](const Ambito& a) { return a.V != QLatin1String("11082009"); }, kVNC, 9},
        {3, kPR2, {"DataAccettazione"}, false, [](const Ambito& a) { return !a.V.isEmpty(); }, kVNC, 9},
        {4, kAC2, {"DataAccettazione"}, false,
         [](const Ambito& a) {
             // Rules 4 and 5 split on the outcome, so at most one of them fires. This one ties the
             // date to today while the outcome is empty. PR2 is not covered because rule 3 wants
             // the field empty there.
             return !a.V.isEmpty() && a.esitoAccettazione().isEmpty() && DATA_DA_STRINGA(a.V) != oggi();
         },
         "Data accettazione diverso dalla data odierna;", 3},
        {5, kAC2, {"DataAccettazione"}, false,
         [](const Ambito& a) {
             return !a.V.isEmpty() && !a.esitoAccettazione().isEmpty() && DATA_DA_STRINGA(a.V) > oggi();
         },
         "Data accettazione superiore alla data odierna;", 3},
        {.numero = 6, .tipi = kAC2, .entries = {"DataControlli"}, .dl = false, .errore = controlliDiversi,
         .messaggio = " DataControlli diverso dalla data di accettazione;", .tipo = 0, .forma = Forma::SezioneFissa,
         .sezioneFissa = " Vis_IdentificazioneVeicolo"},
        {.numero = 7, .tipi = kAC2, .entries = {"DataEffettiva"}, .dl = false, .errore = effettivaDiversa,
         .messaggio = " DataEffettiva diverso dalla data di accettazione;", .tipo = 0, .forma = Forma::SezioneFissa,
         .sezioneFissa = " EsitoComplessivo"},
        {8, kAC2, {"OraInizioControlli"}, false,
         [](const Ambito& a) {
             // The start time can be compared with the clock only if the checks are dated today;
             // for another day the time of day says nothing about past or future.
             const QString controlli = a.proprio("DataControlli");
             if (a.V.isEmpty() || controlli.isEmpty() || a.dataAccettazione().isEmpty()
                 || DATA_DA_STRINGA(controlli) != oggi())
                 return false;
             // Five minutes of tolerance are allowed for clocks that differ. At 10:00:00 a start
             // of 10:05:00 passes and 10:05:01 gives a line. After 23:55 the limit lies beyond the
             // end of the day, so no valid time is reported.
             const qint64 adessoMs = platform::clock().now().time().msecsSinceStartOfDay();
             return secondi(a.V) * 1000 > adessoMs + 300 * 1000;
         },
         "Ora Inizio controlli successiva all'ora attuale;", 3},
        {9, kAC2, {"OraFineControlli"}, false, fineNonDopoInizio,
         "Ora fine controlli minore o uguale alla entry OraInizioControlli;", 3},

        // vehicle identity and dates
        {10, kEntrambi, {"CategoriaInternazionale"}, false,
         [](const Ambito& a) {
             // Without a usable vehicle type there is no list to choose, so the category is not
             // judged. Both entries are taken from the same section, not necessarily from the
             // vehicle data.
             if (a.V.isEmpty() || !a.usabileProprio("TipoVeicolo"))
                 return false;
             const QString tv = a.proprio("TipoVeicolo");
             // M2 appears here and in the list for PESANTE, so it is valid for both types. A
             // vehicle type other than the three tested gives no line.
             if (tv == QLatin1String("LEGGERO"))
                 return !tra(a.V, {"M1", "M1G", "M2", "N1", "N1G", "O1", "O2"});
             if (tv == QLatin1String("MOTOVEICOLO"))
                 return !tra(a.V, {"L1e", "L2e", "L3e", "L4e", "L5e", "L6e", "L7e"});
             if (tv == QLatin1String("PESANTE"))
                 return !tra(a.V, {"M2", "M3", "N2", "N3", "O3", "O4"});
             return false;
         },
         "Impossibile assegnare la categoria con il tipoveicolo selezionato;", 0},
        {11, kEntrambi, {"DataPrenotazione"}, false, prenotazioneFutura,
         "Data prenotazione superiore alla data odierna;", 3},
        {.numero = 12, .tipi = kEntrambi, .entries = {"CodiceCIC"}, .dl = true,
         .errore =
             [](const Ambito& a) {
                 // For categories L1e, L2e and L6e a plate of exactly six characters calls for a
                 // CodiceCIC. With a plate of another length this rule stays silent, and rule 14
                 // reports the length instead.
                 return a.usabile("CategoriaInternazionale") && a.usabile("Targa")
                        && tra(a.cat(), {"L1e", "L2e", "L6e"}) && a.dl("Targa").size() == 6 && a.V.isEmpty();
             },
         .messaggio = "Dato obbligatorio mancante;0;", .tipo = 0, .forma = Forma::Fissa},
        {.numero = 13, .tipi = kEntrambi, .entries = {"CodiceCIC"}, .dl = true,
         .errore =
             [](const Ambito& a) {
                 // The opposite case of rule 12: outside those three categories the code must be
                 // empty. The length of the plate plays no part here.
                 return a.usabile("CategoriaInternazionale") && a.usabile("Targa")
                        && !tra(a.cat(), {"L1e", "L2e", "L6e"}) && !a.V.isEmpty();
             },
         .messaggio = "Valore non consentito;0;", .tipo = 9, .forma = Forma::Fissa},
        {.numero = 14, .tipi = kEntrambi, .entries = {"Targa"}, .dl = true,
         .errore =
             [](const Ambito& a) {
                 // An empty plate is not reported here. A plate of five characters on an L1e gives
                 // a line, one of six does not.
                 return a.usabile("CategoriaInternazionale") && tra(a.cat(), {"L1e", "L2e", "L6e"}) && !a.V.isEmpty()
                        && a.V.size() != 6;
             },
         .messaggio = "Lunghezza targa non consentita;0;", .tipo = 0, .forma = Forma::Fissa},
        {15, kEntrambi, {"DataUltimaRev"}, true, prenotazioneFutura,
         "Data Ultima Revisione superiore alla data odierna;", 1},
        {16, kEntrambi, {"DataUltimaRev"}, true,
         [](const Ambito& a) {
             // The year is taken from the last four characters, so the text must end with it. If
             // they do not form a number this rule gives no line; otherwise 1900 is refused and
             // 1901 accepted.
             qint32 anno = 0;
             return !a.V.isEmpty() && LEGGI_INTERO(a.V.right(4), anno) && anno <= 1900;
         },
         "Data Ultima Revisioneve data non consentita;", 1, [](const Ambito&) { return QStringLiteral("Inferiore a 1900"); }},
        {17, kEntrambi, {"DataRilascio"}, true, prenotazioneFutura, "Data Rilascio superiore alla data odierna;", 1},
        {18, kEntrambi, {"DataRilascio"}, true,
         [](const Ambito& a) {
             qint32 anno = 0;
             return !a.V.isEmpty() && LEGGI_INTERO(a.V.right(4), anno) && anno <= 1900;
         },
         "Data Rilascio data non consentita;", 1, [](const Ambito&) { return QStringLiteral("Inferiore a 1900"); }},
        {.numero = 19, .tipi = kEntrambi, .entries = {"DataPrimaImm"}, .dl = true,
         .errore = [](const Ambito& a) { return !a.V.isEmpty() && !VERIFICA_DATA_PARZIALE(a.V); },
         .messaggio = "Data prima immatricolazione errata;", .tipo = 1, .salta = 3},
        {20, kEntrambi, {"DataPrimaImm"}, true,
         [](const Ambito& a) {
             // Rule 19 skips rules 20 to 22 when it fires, because they would calculate with the
             // date it has just refused. This one refuses NESSUNA from 1 January 1975 on.
             return direttivaBenzinaValutabile(a) && direttivaBenzina(a) == QLatin1String("NESSUNA")
                    && a.primaImm() >= giorno(1975, 1, 1);
         },
         "Direttiva Emissioni Benzina auto non congruente con la data di prima immatricolazione;", 1,
         [](const Ambito&) { return QStringLiteral("DirettivaEmissioniGasBenzinaAuto=NESSUNA"); }},
        {21, kEntrambi, {"DataPrimaImm"}, true,
         [](const Ambito& a) {
             // Together with rule 20 this leaves a transition period: for a registration between 2
             // August 1971 and 31 December 1974 both NESSUNA and a directive are accepted.
             return direttivaBenzinaValutabile(a) && direttivaBenzina(a) != QLatin1String("NESSUNA")
                    && a.primaImm() < giorno(1971, 8, 2);
         },
         "Direttiva Emissioni Benzina auto non congruente con la data di prima immatricolazione;", 1,
         [](const Ambito&) { return QStringLiteral("DirettivaEmissioniGasBenzinaAuto<>NESSUNA"); }},
        {22, kEntrambi, {"DataPrimaImm"}, true,
         [](const Ambito& a) {
             // The last registration day accepted with RT1902 is 30 June 2002. Rule 20 cannot fire
             // on the same entry, since the directive cannot be NESSUNA as well.
             return direttivaBenzinaValutabile(a) && direttivaBenzina(a) == QLatin1String("RT1902")
                    && a.primaImm() >= giorno(2002, 7, 1);
         },
         "Direttiva Emissioni Benzina auto non congruente con la data di prima immatricolazione;", 1,
         [](const Ambito&) { return QStringLiteral("DirettivaEmissioniGasBenzinaAuto=RT1902"); }},

        // fuel, engine and emissions
        {23, kEntrambi, {"Alimentazione_1"}, true,
         [](const Ambito& a) { return a.V == QLatin1String("NESSUNA") && !tra(a.cat(), {"O1", "O2", "O3"}); }, kVNC, 9},
        {24, kAC2, {"AltezzaAnab"}, true,
         [](const Ambito& a) { return !tra(a.cat(), {"O1", "O2", "O3"}) && a.V.isEmpty(); }, kDOMAnagrafica, 9},
        {25, kAC2, {"TipoCambio"}, true,
         [](const Ambito& a) { return !tra(a.cat(), {"O1", "O2", "O3"}) && a.V.isEmpty(); }, kDOMAnagrafica, 9},
        {26, kEntrambi, {"FrenoSoccorsoPesanti"}, true,
         [](const Ambito& a) {
             // NESSUNO is allowed for O3 and O4 alone. An empty value is a separate error,
             // reported by rule 27 whatever the category.
             return a.usabile("CategoriaInternazionale") && a.V == QLatin1String("NESSUNO") && !tra(a.cat(), {"O3", "O4"});
         },
         kVNC, 9},
        {27, kEntrambi, {"FrenoSoccorsoPesanti"}, true,
         [](const Ambito& a) { return a.usabile("CategoriaInternazionale") && a.V.isEmpty(); }, kDOMAnagrafica, 9},
        {.numero = 28, .tipi = kEntrambi, .entries = {"Alimentazione_2"}, .dl = true,
         .errore =
             [](const Ambito& a) {
                 // When it fires, rule 29 is skipped so that the entry gets one line. With BENZINA
                 // in both fuel fields both rules would match, since BENZINA is not allowed as
                 // second fuel either. NESSUNA may be repeated.
                 return !a.V.isEmpty() && a.V == a.alim1() && a.V != QLatin1String("NESSUNA");
             },
         .messaggio = kVNC, .tipo = 9, .causa = causaAlim1, .salta = 1},
        {29, kEntrambi, {"Alimentazione_2"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && !tra(a.V, {"METANO", "GPL", "NESSUNA", "ELETTRICO"}); }, kVNC,
         9, causaAlim1},
        {30, kEntrambi, {"MassaRimorchiabile"}, true,
         [](const Ambito& a) {
             // A vehicle authorised to tow needs a mass, and "0" counts as missing. The comparison
             // is on the text, so only "0" written exactly so is caught.
             return (a.V.isEmpty() || a.V == QLatin1String("0")) && a.dl("AutorizzatoTraino") == QLatin1String("S");
         },
         kVNC, 9, [](const Ambito& a) { return a.causa("AutorizzatoTraino"); }},
        {31, kEntrambi, {"Cilindrata"}, true,
         [](const Ambito& a) {
             // The engine size is required of a motorcycle only if one of the two acoustic
             // directives is TU393/59. Zero is tested on the converted number, so "0" and "0.0"
             // are both treated as missing.
             return a.proprio("TipoVeicolo") == QLatin1String("MOTOVEICOLO")
                    && (a.V.isEmpty() || VALORE_REALE(a.V) == 0)
                    && (a.dl("DirettivaEmissioneAcusticaMoto") == QLatin1String("TU393/59")
                        || a.dl("DirettivaAvvisatoreAcusticoMoto") == QLatin1String("TU393/59"));
         },
         kDOM, 0,
         [](const Ambito& a) {
             return a.causa("DirettivaEmissioneAcusticaMoto") + " o " + a.causa("DirettivaAvvisatoreAcusticoMoto");
         }},
        {32, kEntrambi, {"Decibel", "GiriMotoredB"}, true,
         [](const Ambito& a) { return a.V.isEmpty() && !senzaMotore(a.alim1()); }, kDOM, 0, causaAlim1},
        {33, kEntrambi, {"Decibel", "GiriMotoredB"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && a.alim1() == QLatin1String("ELETTRICO"); }, kVNC, 9,
         causaAlim1},
        {34, kEntrambi, {"Veicolo4WD"}, true,
         [](const Ambito& a) {
             return a.V == QLatin1String("S") && tra(a.cat(), {"L1e", "L2e", "L3e", "L4e", "L5e"});
         },
         kVNC, 9, causaCat},
        {35, kEntrambi, {"AzionamentoFrenoStazionamento"}, false,
         [](const Ambito& a) {
             // Reads the category from the entry's own section, and so does the cause, so that the
             // line shows the value that was actually judged.
             return a.V == QLatin1String("NON PRESENTE") && !tra(a.proprio("CategoriaInternazionale"), {"L1e", "L3e", "L4e"});
         },
         kVNC, 9, [](const Ambito& a) { return a.causaPropria("CategoriaInternazionale"); }},
        {36, kEntrambi, {"NumeroScarichi", "NumeroCilindri", "TempiMotore", "DirettivaEmissioneAcusticaMoto"}, true,
         [](const Ambito& a) { return a.V.isEmpty() && !senzaMotore(a.alim1()); }, kDOM, 0, causaAlim1},
        {37, kEntrambi, {"NumeroScarichi", "NumeroCilindri", "TempiMotore", "DirettivaEmissioneAcusticaMoto"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && senzaMotore(a.alim1()); }, kVNC, 9},
        {38, kEntrambi, {"NumeroScarichi"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && INTERO_DA_STRINGA(a.V) == 0; }, kVNC, 9},
        {39, kEntrambi, {"DistanzaScarichiMaggiore30cm"}, true,
         [](const Ambito& a) {
             // Rules 39 and 40 go together: more than one exhaust requires an answer on the
             // distance, exactly one forbids it. A count of zero triggers neither and is reported
             // by rule 38 on the count itself.
             const QString n = a.dl("NumeroScarichi");
             return !n.isEmpty() && a.V.isEmpty() && INTERO_DA_STRINGA(n) > 1;
         },
         kDOM, 0},
        {40, kEntrambi, {"DistanzaScarichiMaggiore30cm"}, true,
         [](const Ambito& a) {
             const QString n = a.dl("NumeroScarichi");
             return !n.isEmpty() && !a.V.isEmpty() && INTERO_DA_STRINGA(n) == 1;
         },
         kVNC, 9},
        {41, kEntrambi, {"DirettivaEmissioniGasBenzinaAuto"}, true, [](const Ambito& a) { return a.V.isEmpty(); }, kDOM,
         0, causaAlim1},
        {42, kEntrambi, {"DirettivaEmissioniGasBenzinaAuto"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && a.V != QLatin1String("NESSUNA") && !benzina(a.alim1()); },
         kVNC, 9, causaAlim1},
        {43, kEntrambi, {"DirettivaEmissioniGasDiesel"}, true,
         [](const Ambito& a) { return a.V != QLatin1String("NESSUNA") && a.alim1() != QLatin1String("DIESEL"); },
         kVNC, 9, causaAlim1},
        {44, kEntrambi, {"DirettivaEmissioniGasDiesel"}, true,
         [](const Ambito& a) { return a.V.isEmpty() && a.alim1() == QLatin1String("DIESEL"); }, kDOM, 0, causaAlim1},
        {45, kEntrambi, {"DirettivaEmissioniGasMotociclo"}, true,
         [](const Ambito& a) {
             // Rules 45 and 46 use the same fuel and category test, one for an empty value and one
             // for a filled one, so exactly one state is accepted. Change the category list in
             // both together; rules 47 and 48 form the same kind of pair for L1e, L2e and L6e.
             return benzina(a.alim1()) && tra(a.cat(), {"L3e", "L4e", "L5e", "L7e"}) && a.V.isEmpty();
         },
         kDOM, 0, causaAlimCat},
        {46, kEntrambi, {"DirettivaEmissioniGasMotociclo"}, true,
         [](const Ambito& a) {
             return !a.V.isEmpty() && !(benzina(a.alim1()) && tra(a.cat(), {"L3e", "L4e", "L5e", "L7e"}));
         },
         kVNC, 9, causaAlimCat},
        {47, kEntrambi, {"DirettivaEmissioniGasCiclomotore"}, true,
         [](const Ambito& a) { return benzina(a.alim1()) && tra(a.cat(), {"L1e", "L2e", "L6e"}) && a.V.isEmpty(); },
         kDOM, 0, causaAlimCat},
        {48, kEntrambi, {"DirettivaEmissioniGasCiclomotore"}, true,
         [](const Ambito& a) {
             return !a.V.isEmpty() && !(benzina(a.alim1()) && tra(a.cat(), {"L1e", "L2e", "L6e"}));
         },
         kVNC, 9, causaAlimCat},
        {49, kAC2, {"LimiteK"}, true,
         [](const Ambito& a) {
             // "0.0" is compared as text and stands for a limit that was not entered. Rule 50
             // leaves out the same two cases, so a missing limit gets one line from this pair.
             return a.alim1() == QLatin1String("DIESEL") && (a.V.isEmpty() || a.V == QLatin1String("0.0"));
         },
         kDOM, 0, causaAlim1},
        {50, kAC2, {"LimiteK"}, true,
         [](const Ambito& a) {
             // The limit is inclusive: 3.0 passes, 3.1 gives a line. Rule 51 covers the other
             // fuels, for which the entry must stay empty.
             return a.alim1() == QLatin1String("DIESEL") && !a.V.isEmpty() && a.V != QLatin1String("0.0")
                    && VALORE_REALE(a.V) > 3.0;
         },
         kVNC, 9, causaAlim1},
        {51, kAC2, {"LimiteK"}, true,
         [](const Ambito& a) { return a.alim1() != QLatin1String("DIESEL") && !a.V.isEmpty(); }, kVNC, 9, causaAlim1},
        {52, kAC2, {"Km"}, true,
         [](const Ambito& a) {
             // Zero kilometres count as missing here but are accepted for a MOTOVEICOLO, for which
             // rule 53 reports only an empty field.
             return a.dl("TipoVeicolo") != QLatin1String("MOTOVEICOLO") && (a.V.isEmpty() || a.V == QLatin1String("0"));
         },
         kDOM, 0, causaTipoVeicolo},
        {53, kAC2, {"Km"}, true,
         [](const Ambito& a) { return a.dl("TipoVeicolo") == QLatin1String("MOTOVEICOLO") && a.V.isEmpty(); }, kDOM, 9,
         causaTipoVeicolo},
        {54, kEntrambi, {"LimiteK"}, true,
         [](const Ambito& a) {
             // The ceiling depends on the turbo: 2.8 passes with Turbo "S" and gives a line with
             // "N", where the maximum is 2.5. Any other Turbo value gives no line, because the
             // ceiling cannot be chosen.
             const double k = VALORE_REALE(a.V);
             const QString turbo = a.dl("Turbo");
             return limiteKPrima2008(a) && a.dl("DirettivaEmissioniGasDiesel") == QLatin1String("72/306/CEE")
                    && ((k > 3.0 && turbo == QLatin1String("S")) || (k > 2.5 && turbo == QLatin1String("N")));
         },
         kVNC, 9, [](const Ambito& a) { return "DirettivaEmissioniGasDiesel=" + a.dl("DirettivaEmissioniGasDiesel"); }},
        {55, kEntrambi, {"LimiteK"}, true,
         [](const Ambito& a) {
             // For this directive the ceiling is 3.0 with or without turbo. Unlike rules 49 to 51,
             // rules 54 and 55 also apply to PR2.
             return limiteKPrima2008(a) && a.dl("DirettivaEmissioniGasDiesel") == QLatin1String("DPR323/71")
                    && VALORE_REALE(a.V) > 3.0;
         },
         kVNC, 9, [](const Ambito& a) { return "DirettivaEmissioniGasDiesel=" + a.dl("DirettivaEmissioniGasDiesel"); }},
        {56, kEntrambi, {"DirettivaEmissioniGasDiesel"}, true,
         [](const Ambito& a) {
             // An unknown registration date, read as 0, must not count as before 1980, hence the
             // test against zero.
             const double reg = a.primaImm();
             return a.V == QLatin1String("98/69/CE") && reg != 0 && reg < giorno(1980, 1, 1);
         },
         kVNC, 9, [](const Ambito& a) { return "DataPrimaImm=" + a.dl("DataPrimaImm"); }},
        {57, kEntrambi, {"LimiteMinLambdaMinAcc", "LimiteMaxLambdaMinAcc"}, true,
         [](const Ambito& a) { return lambdaRichiesto(a) && a.V.isEmpty(); }, kDOM, 0, causaLambda},
        {58, kEntrambi, {"LimiteMinLambdaMinAcc", "LimiteMaxLambdaMinAcc"}, true,
         [](const Ambito& a) { return !a.V.isEmpty() && !lambdaRichiesto(a); }, kVNC, 9, causaLambda},

        // brakes, axles, lamps and tyres
        {59, kEntrambi, {"ImpFrenanteStaz"}, true,
         [](const Ambito& a) {
             // Rules 59 and 60 split on whether a parking brake is present: with one the entry is
             // required, without one it must be empty. Rules 61 and 62 do the same for
             // PosAssiStaz.
             return a.usabile("AzionamentoFrenoStazionamento")
                    && a.dl("AzionamentoFrenoStazionamento") != QLatin1String("NON PRESENTE") && a.V.isEmpty();
         },
         kDOM, 3, causaAzionamento},
        {60, kEntrambi, {"ImpFrenanteStaz"}, true,
         [](const Ambito& a) {
             return a.usabile("AzionamentoFrenoStazionamento")
                    && a.dl("AzionamentoFrenoStazionamento") == QLatin1String("NON PRESENTE") && !a.V.isEmpty();
         },
         kVNC, 9, causaAzionamento},
        {61, kEntrambi, {"PosAssiStaz"}, true,
         [](const Ambito& a) {
             return a.usabile("AzionamentoFrenoStazionamento")
                    && a.dl("AzionamentoFrenoStazionamento") != QLatin1String("NON PRESENTE") && a.V.isEmpty();
         },
         kDOM, 3, causaAzionamento},
        {62, kEntrambi, {"PosAssiStaz"}, true,
         [](const Ambito& a) {
             return a.usabile("AzionamentoFrenoStazionamento")
                    && a.dl("AzionamentoFrenoStazionamento") == QLatin1String("NON PRESENTE") && !a.V.isEmpty();
         },
         kVNC, 9, causaAzionamento},
        {63, kEntrambi, {"PosAssiStaz"}, true,
         [](const Ambito& a) { return posAssiValutabile(a) && a.V == QLatin1String("NNNNNNNNN"); }, kVNC, 9,
         [](const Ambito&) { return QStringLiteral("Selezionare almeno un asse di stazionamento"); }},
        {64, kEntrambi, {"PosAssiStaz"}, true,
         [](const Ambito& a) { return posAssiValutabile(a) && a.V.size() != 9; }, "Dimensione non valida;", 3,
         causaAzionamento},
        {.numero = 65, .tipi = kEntrambi, .entries = {"PosAssiStaz"}, .dl = true, .errore = nullptr,
         .messaggio = "Posizione asse stazionamento maggiore al totale degli assi;", .tipo = 9,
         .ripetizioni =
             [](const Ambito& a) {
                 // Without a positive axle total there is no boundary to check against, and a
                 // negative one would make the loop below index before the start of the string.
                 const qint32 n = assiTotali(a);
                 if (!posAssiValutabile(a) || n <= 0)
                     return 0;
                 // Character i stands for axle i + 1, so the axles beyond the total start at index
                 // n. With two axles "SNSNNNNNN" gives one line, for index 2, while rule 66 stays
                 // silent because two marks do not exceed two. The loop stops at the real length
                 // because rule 64 reports a wrong length without skipping this rule.
                 int righe = 0;
                 for (qsizetype i = n; i < a.V.size(); ++i)
                     if (a.V[i] == 'S')
                         ++righe;
                 return righe;
             }},
        {66, kEntrambi, {"PosAssiStaz"}, true,
         [](const Ambito& a) { return posAssiValutabile(a) && a.V.count('S') > assiTotali(a); },
         "Numero asse stazionamento maggiore al totale degli assi;", 9},
        {67, kEntrambi, {"TipoFaroDx"}, true,
         [](const Ambito& a) { return INTERO_DA_STRINGA(a.dl("NumeroFari")) == 2 && a.V.isEmpty(); }, kDOM, 3,
         [](const Ambito& a) { return a.causa("NumeroFari"); }},
        {68, kEntrambi, {"TipoFaroDx"}, true,
         [](const Ambito& a) { return INTERO_DA_STRINGA(a.dl("NumeroFari")) != 2 && !a.V.isEmpty(); }, kVNC, 9,
         [](const Ambito& a) { return a.causa("NumeroFari"); }},
        {69, kEntrambi, {"AsseRuotaSingola"}, true,
         [](const Ambito& a) { return tra(a.cat(), {"L2e", "L5e"}) && a.V.isEmpty(); }, kDOM, 3, causaCat},
        {70, kEntrambi, {"AsseRuotaSingola"}, true,
         [](const Ambito& a) { return !tra(a.cat(), {"L2e", "L5e"}) && !a.V.isEmpty(); }, kVNC, 9, causaCat},
        {71, kEntrambi, {"SiglaPneumatici"}, true,
         [](const Ambito& a) { return !tra(a.cat(), {"L1e", "L2e", "L6e"}) && a.V.isEmpty(); },
         "Dato obbligatorio mancante;", 1},
        {72, kEntrambi, {"ImpiantoFrenoMoto"}, false,
         [](const Ambito& a) {
             // The permitted codes depend on the group of categories. An empty value is not among
             // them, so it is reported too for the L categories listed; for other categories the
             // entry is not judged.
             const QString c = a.cat();
             if (tra(c, {"L1e", "L3e", "L4e"}))
                 return !tra(a.V, {"II", "IC", "CC"});
             if (tra(c, {"L2e", "L5e"}))
                 return a.V != QLatin1String("TT");
             if (tra(c, {"L6e", "L7e"}))
                 return !tra(a.V, {"TT", "XX"});
             return false;
         },
         kVNC, 9, causaCat},
        {73, kEntrambi, {"AzionamentoFrenoServizio"}, false,
         [](const Ambito& a) {
             return tra(a.dl("TipoVeicolo"), {"LEGGERO", "PESANTE"}) && a.V != QLatin1String("PEDALE");
         },
         kVNC, 9, causaCat},
        {74, kEntrambi, {"AzionamentoFrenoServizio"}, false,
         [](const Ambito& a) {
             // Rules 73 and 74 exclude each other through the vehicle type: LEGGERO and PESANTE
             // need PEDALE, the others are judged here, and only in categories L1e, L3e and L4e.
             return !tra(a.dl("TipoVeicolo"), {"LEGGERO", "PESANTE"}) && tra(a.cat(), {"L1e", "L3e", "L4e"})
                    && !tra(a.V, {"LEVA1_LEVA2", "LEVA1_PEDALE1"});
         },
         kVNC, 9, causaTipoVeicolo},
        {75, kEntrambi, {"Turbo", "LimitatoreGiriVeicoloFermo"}, true,
         [](const Ambito& a) { return a.alim1() == QLatin1String("DIESEL") && a.V.isEmpty(); }, kDOM, 1, causaAlim1},
        {76, kEntrambi, {"CorrettorePressione"}, true,
         [](const Ambito& a) { return a.alim1() != QLatin1String("DIESEL") && !a.V.isEmpty(); }, kVNC, 9, causaAlim1},
        {77, kEntrambi, {"CorrettorePressione"}, true,
         [](const Ambito& a) { return a.alim1() == QLatin1String("DIESEL") && a.V.isEmpty(); }, kDOM, 1, causaAlim1},
        {78, kEntrambi, {"NumTotaleAssi"}, true,
         [](const Ambito& a) { return !tra(a.dl("TipoVeicolo"), {"PESANTE", "LEGGERO"}) && a.V != QLatin1String("2"); },
         kVNC, 9, causaTipoVeicolo},
        {79, kEntrambi, {"NumTotaleAssi"}, true,
         [](const Ambito& a) { return tra(a.dl("TipoVeicolo"), {"PESANTE", "LEGGERO"}) && a.V.isEmpty(); }, kDOM, 1},
        {80, kEntrambi, {"NumTotaleAssi"}, true,
         [](const Ambito& a) {
             // A single axle is accepted for trailers of category O1 or O2 alone. The empty value
             // is left to rule 79, and vehicle types other than these two must have exactly "2" by
             // rule 78.
             return tra(a.dl("TipoVeicolo"), {"PESANTE", "LEGGERO"}) && a.V == QLatin1String("1")
                    && !tra(a.cat(), {"O1", "O2"});
         },
         kVNC, 1, causaTipoVeicolo},

        // station data: empty while the file carries no outcome
        {81, kEntrambi,
         {"MarcaStazione", "ModelloStazione", "NumeroMatricolaStazione", "ApprovazioneStazione",
          "DataApprovazioneStazione", "NumVersioneStazione", "NumVersioneMCTCNet", "DataVersioneMCTCNet",
          "NumeroPostazioneStazione", "CircolareApplicata", "DataEffettiva", "OraFineControlli"},
         false,
         [](const Ambito& a) {
             // The outcome is read from the file under check, not from the acceptance file as in
             // the date rules. Once it is filled this rule gives no line for the entries listed.
             return Ambito::valore(a.c.FILECORRENTE, QStringLiteral("EsitoComplessivo"), QStringLiteral("EsitoRevisione"))
                        .isEmpty()
                    && !a.V.isEmpty();
         },
         kVNC, 9,
         [](const Ambito& a) {
             return regole::causa(a.c.FILECORRENTE, QStringLiteral("EsitoComplessivo"), QStringLiteral("EsitoRevisione"));
         }},
    };
    return regole;
}

// The section named in the first field of a rule's line.
QString sezioneDellaRiga(const Regola& r, const Ambito& a)
{
    // The fixed name is printed as it stands in the table, with its leading space, giving a first
    // field such as "AC2; EsitoComplessivo". The space belongs to the output, so do not trim it.
    if (r.forma == Forma::SezioneFissa)
        return QString::fromUtf8(r.sezioneFissa);
    return r.dl ? kDL : a.sezione;
}

// The detail field of a rule's line: the message, then (except for the lines that carry
// their own "0") the line number, ";" and the cause.
QString dettaglioDellaRiga(const Regola& r, const Ambito& a)
{
    const QString messaggio = QString::fromUtf8(r.messaggio);
    switch (r.forma) {
    case Forma::Normale:
        return messaggio + a.L + ';' + (r.causa ? r.causa(a) : QString());
    case Forma::Fissa:
        // The text already ends with "0;", so adding the real line number would put an extra field
        // into the line.
        return messaggio;
    case Forma::SezioneFissa:
        return messaggio + a.L + ';';
    }
    return messaggio;
}

void segnala(const Regola& r, const Ambito& a, ERRORI_FORMALI& errori)
{
    // The two fixed forms leave the value field empty, even when the entry holds a value.
    const QString valore = r.forma == Forma::Normale ? a.V : QString();
    errori.aggiungiTesto(a.tipo + ';' + sezioneDellaRiga(r, a), a.entry, valore, dettaglioDellaRiga(r, a), r.tipo);
}

void applica(const std::vector<Regola>& regole, quint8 tipo, Ambito& a, ERRORI_FORMALI& errori)
{
    int salta = 0;
    for (const Regola& r : regole) {
        // Tested before kind and entry, so a skip is used up by the next table position even if
        // that rule would not have applied to this call.
        if (salta > 0) {
            --salta;
            continue;
        }
        if (!(r.tipi & tipo))
            continue;
        bool nome = false;
        for (const char* e : r.entries)
            if (a.entry == QLatin1String(e)) {
                nome = true;
                break;
            }
        if (!nome)
            continue;
        // A rule with ripetizioni can give several lines for one entry; the others give one or
        // none. The choice is made before errore is touched, since that pointer is null in rule
        // 65.
        const int righe = r.ripetizioni ? r.ripetizioni(a) : (r.errore(a) ? 1 : 0);
        for (int i = 0; i < righe; ++i) {
            // Asked again for each line, because the previous one may have used the last free
            // place. Some lines of rule 65 can thus be written in full and the rest only counted.
            if (errori.ammessa()) {
                segnala(r, a, errori);
                continue;
            }
            // A line past the caps is not built, but it is counted, and a type-9 line still
            // marks its entry: the later rules rely on that mark.
            SEGNA_ERRORE(a.c.FILECORRENTE, a.tipo + ';' + sezioneDellaRiga(r, a), a.entry, dettaglioDellaRiga(r, a),
                         r.tipo);
            errori.ometti();
        }
        // The skip depends on the rule having fired, not on its line being written, so the caps do
        // not change which later rules are evaluated.
        if (righe > 0)
            salta = r.salta;
    }
}

quint8 bitDelTipo(const QString& tipo)
{
    // The comparison is exact and case-sensitive. An unknown kind gives 0, which matches no mask,
    // so both entry points return without reporting anything.
    if (tipo == QLatin1String("ACC"))
        return kACC;
    if (tipo == QLatin1String("PRE"))
        return kPRE;
    if (tipo == QLatin1String("AC2"))
        return kAC2;
    if (tipo == QLatin1String("PR2"))
        return kPR2;
    return 0;
}

} // namespace

void CONTROLLO_ACC(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione, const QString& entry,
                   const QString& valore, const QString& riga, ERRORI_FORMALI& errori)
{
    const quint8 bit = bitDelTipo(tipo);
    // Kinds of the other protocol are ignored, so a file of kind AC2 or PR2 passed here leaves the
    // error list untouched.
    if (!(bit & kProtocollo100))
        return;
    // Members are filled by position, in the order of the declaration in Ambito. Four of them are
    // string references in a row, so swapping two would still compile and would mix up value and
    // line number.
    Ambito a{contesto, tipo, sezione, entry, valore, riga};
    applica(regoleACC(), bit, a, errori);
}

void CONTROLLO_AC2(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione, const QString& entry,
                   const QString& valore, const QString& riga, ERRORI_FORMALI& errori)
{
    const quint8 bit = bitDelTipo(tipo);
    // The counterpart of the test in CONTROLLO_ACC: only AC2 and PR2 pass. The exact bit is handed
    // on, because many rules of this table concern AC2 alone.
    if (!(bit & kEntrambi))
        return;
    Ambito a{contesto, tipo, sezione, entry, valore, riga};
    applica(regoleAC2(), bit, a, errori);
}
