// Factory parameters of each tester model, written into the parameter store.
//
// The cell values come in value sets (rollers RO1-RO6, truck rollers TR1-TR3, plates
// PL1-PL5), one set per model family; a rule table picks the set of a model code. A few
// values depend on the plant (suspension tester, braked motors, firmware text, new plate
// board): those cells carry alternatives, the first whose condition holds wins.
#include "stato/valoridefault.h"

#include "stato/programma.h"
#include "store/dbtable.h"
#include "store/parameterstore.h"

#include <QStringList>

#include <vector>

namespace {

// importaParametri reads the first four of these sections under the same names, so the spelling
// must match there: otherwise the import would not see the values written here.
constexpr const char* kSezR = "CaratteristicheCelleRulli";
constexpr const char* kSezT = "CaratteristicheCelleRulliAutocarro";
constexpr const char* kSezP = "CaratteristicheCellePiastre";
constexpr const char* kSezI = "CaratteristicheImpianto";
constexpr const char* kSezA = "Indirizzi";

// What the plant adds to the model code.
struct Impianto {
    QString modello;
    bool sospensioni = false;     // PROVA_SOSPENSIONI_PRESENTE
    bool rev5e = false;           // VERFIRMWARE contains "rev5e"
    bool motoriBloccati = false;  // MOTORIBLOCCATIDREVAN
    bool nuovaScheda = false;     // VERFIRMWARE contains "NP"
    bool serie19036 = false;      // NUMSERIE is "19036"
    bool serieQRV = false;        // NUMSERIE is one of the older instruments
    bool peltrix = false;         // the program folder's path holds "PELTRIX"
};

enum class Se { Sospensioni, Rev5e, MotoriBloccati, NuovaScheda, Modello };

// Tells whether one alternative applies to the plant. The modello argument counts only for
// Se::Modello; for the other conditions valoreDi passes the nullptr that Alternativa holds by
// default, and it is not looked at.
bool vale(Se se, const char* modello, const Impianto& imp)
{
    switch (se) {
    case Se::Sospensioni: return imp.sospensioni;
    case Se::Rev5e: return imp.rev5e;
    case Se::MotoriBloccati: return imp.motoriBloccati;
    case Se::NuovaScheda: return imp.nuovaScheda;
    case Se::Modello: return imp.modello == QLatin1String(modello);
    }
    return false;
}

// A replacement for a cell's base value. Position in the list is priority: in RO5 the weight-cell
// count has Sospensioni "2" before Rev5e "1", so a plant with both gets 2, and swapping them would
// give 1.
struct Alternativa {
    Se se;
    const char* valore;
    const char* modello = nullptr;   // for Se::Modello
};

// One entry of a set. Values are kept as the text the store receives, with a comma as decimal
// sign, because importaParametri converts the decimal ones with leggiDecimaleVirgola: "1.5" would
// end the import there.
struct Voce {
    const char* entry;
    const char* valore;
    // True keeps the entry out of a load without full reset, so the stored value survives it:
    // RO2's NUMEROBIT 16384 is written only when resetTuttiValori is true, while RO5's 65536 is
    // written either way.
    bool soloReset = false;
    std::vector<Alternativa> alternative = {};
};

// nome is the key a Regola refers to, sezione the store section that receives the whole set. An
// entry the set does not list is not written, so what the store holds for it stays: RO1, for one,
// has no NUMEROBIT.
struct Insieme {
    const char* nome;
    const char* sezione;
    std::vector<Voce> voci;
};

// The value sets, entries in the order they are written.
const std::vector<Insieme>& insiemi()
{
    // Built once, at the first call, and constant from then on, which lets insiemeDi hand out
    // pointers into it. TR1's MoltiplicatoreFRENO depends wholly on the model: its four
    // alternatives name the same four models as the TR1 rule, so a model added to that rule needs
    // an alternative here too.
    static const std::vector<Insieme> tabella = {
        {"RO1", kSezR, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "2"}, {"SensibilitaCelleFreno", "2"},
            {"PortataCellePeso", "1000"}, {"PortataCelleFreno", "300"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "432"}, {"GuadagnoADCFreno", "432"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "4,4"}, {"NumeroValoriAzzeramento", "5"},
            {"DiametroRulli", "279"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "24"}, {"NumeroForiRullini", "4"},
        }},
        {"RO2", kSezR, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "1"}, {"SensibilitaCelleFreno", "0,6"},
            {"PortataCellePeso", "333"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "3"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "1101"}, {"GuadagnoADCFreno", "249"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1,3"}, {"NumeroValoriAzzeramento", "20"},
            {"DiametroRulli", "270"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "24"}, {"NumeroForiRullini", "2", true},
            {"NUMEROBIT", "16384", true}, {"CanalePESO", "SX", true},
        }},
        {"RO3", kSezR, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "1"}, {"SensibilitaCelleFreno", "1,22"},
            {"PortataCellePeso", "333"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "3"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "1101"}, {"GuadagnoADCFreno", "25"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1,3"}, {"NumeroValoriAzzeramento", "20"},
            {"DiametroRulli", "270"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "24"}, {"NumeroForiRullini", "4", true},
            {"NUMEROBIT", "16384", true}, {"CanalePESO", "SX", true},
        }},
        {"RO4", kSezR, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "1"}, {"SensibilitaCelleFreno", "1"},
            {"PortataCellePeso", "1000"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "799"}, {"GuadagnoADCFreno", "190"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1,75"}, {"NumeroValoriAzzeramento", "20"},
            {"DiametroRulli", "250"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "24"},
        }},
        {"RO5", kSezR, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "2", false, {{Se::Sospensioni, "1,5"}}},
            {"SensibilitaCelleFreno", "2"},
            {"PortataCellePeso", "1000"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4", false, {{Se::Sospensioni, "2"}, {Se::Rev5e, "1"}}},
            {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "200"}, {"GuadagnoADCFreno", "100"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1"}, {"NumeroValoriAzzeramento", "10"},
            {"DiametroRulli", "200"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "22"}, {"NumeroForiRullini", "4"},
            {"NUMEROBIT", "65536"}, {"CanalePESO", "SX"},
        }},
        {"RO6", kSezR, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "1"}, {"SensibilitaCelleFreno", "1"},
            {"PortataCellePeso", "250", false, {{Se::MotoriBloccati, "1000"}}},
            {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "799"}, {"GuadagnoADCFreno", "190"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1,5", false, {{Se::MotoriBloccati, "1,75"}}},
            {"NumeroValoriAzzeramento", "20"},
            {"DiametroRulli", "250"}, {"DiametroRullini", "50"},
            {"NumeroForiRulli", "24"},
        }},
        {"TR1", kSezT, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "2"}, {"SensibilitaCelleFreno", "2"},
            {"PortataCellePeso", "5000"}, {"PortataCelleFreno", "5000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "432"}, {"GuadagnoADCFreno", "432"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "", false,
             {{Se::Modello, "2,07", "K3353-74.8 LD"}, {Se::Modello, "1,65", "K3353-62 JU"},
              {Se::Modello, "1,65", "K3353-62 LD"}, {Se::Modello, "1,83", "K3353 JU"}}},
            {"NumeroValoriAzzeramento", "5"},
            {"DiametroRullini", "60"},
            {"CalcoloPESO", "F"}, {"INVERTIFRENI", "F"},
        }},
        {"TR2", kSezT, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "2"}, {"SensibilitaCelleFreno", "2"},
            {"PortataCellePeso", "5000"}, {"PortataCelleFreno", "5000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "200"}, {"GuadagnoADCFreno", "99"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "3,03"}, {"NumeroValoriAzzeramento", "5"},
            {"DiametroRullini", "60"}, {"DiametroRulli", "252"},
            {"NumeroForiRulli", "26"}, {"NumeroForiRullini", "4"},
            {"NUMEROBIT", "65536"},
            {"CalcoloPESO", "T"}, {"INVERTIFRENI", "F"},
        }},
        {"TR3", kSezT, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "0,9"}, {"SensibilitaCelleFreno", "1"},
            {"PortataCellePeso", "4500"}, {"PortataCelleFreno", "4000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "432"}, {"GuadagnoADCFreno", "190"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"MoltiplicatoreFRENO", "1,2"}, {"NumeroValoriAzzeramento", "20"},
            {"DiametroRullini", "60"},
            {"CalcoloPESO", "F"}, {"INVERTIFRENI", "T"},
        }},
        {"PL1", kSezP, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "1,5"}, {"SensibilitaCelleFreno", "1,5"},
            {"PortataCellePeso", "1000"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4", false, {{Se::NuovaScheda, "1"}}},
            {"NumeroCelleFreno", "4", false, {{Se::NuovaScheda, "1"}}},
            {"GuadagnoADCPeso", "1434", false, {{Se::NuovaScheda, "437"}}},
            {"GuadagnoADCFreno", "1434", false, {{Se::NuovaScheda, "404"}}},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"TriggerPeso", "15"}, {"TriggerFreno", "15"},
            {"NUMEROBIT", "4096"},
        }},
        {"PL2", kSezP, {
            {"TensioneCellePeso", "12"}, {"TensioneCelleFreno", "12"},
            {"SensibilitaCellePeso", "0,6"}, {"SensibilitaCelleFreno", "1"},
            {"PortataCellePeso", "250"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "650"}, {"GuadagnoADCFreno", "355"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"TriggerPeso", "25"}, {"TriggerFreno", "25"},
            {"NUMEROBIT", "4096"},
        }},
        {"PL3", kSezP, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "1,5"}, {"SensibilitaCelleFreno", "1,5"},
            {"PortataCellePeso", "250"}, {"PortataCelleFreno", "1000"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "1"},
            {"GuadagnoADCPeso", "830"}, {"GuadagnoADCFreno", "432"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"TriggerPeso", "25"}, {"TriggerFreno", "25"},
            {"NUMEROBIT", "4096"},
        }},
        {"PL4", kSezP, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "1,5"}, {"SensibilitaCelleFreno", "0,8"},
            {"PortataCellePeso", "2500"}, {"PortataCelleFreno", "2500"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "4"},
            {"GuadagnoADCPeso", "1434"}, {"GuadagnoADCFreno", "1434"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"TriggerPeso", "50"}, {"TriggerFreno", "50"},
            {"NUMEROBIT", "4096"},
        }},
        {"PL5", kSezP, {
            {"TensioneCellePeso", "5"}, {"TensioneCelleFreno", "5"},
            {"SensibilitaCellePeso", "1,8"}, {"SensibilitaCelleFreno", "1"},
            {"PortataCellePeso", "2500"}, {"PortataCelleFreno", "2500"},
            {"NumeroCellePeso", "4"}, {"NumeroCelleFreno", "4"},
            {"GuadagnoADCPeso", "1434"}, {"GuadagnoADCFreno", "1434"},
            {"FattoreCorrezzionePESO", "1"}, {"FattoreCorrezzioneFRENO", "1"},
            {"TriggerPeso", "100"}, {"TriggerFreno", "100"},
            {"NUMEROBIT", "4096"},
        }},
    };
    return tabella;
}

// What a rule asks of the plant besides the model code.
enum class Condizione { Nessuna, Serie19036, NonSerie19036, SerieQRV, NonSerieQRV, Peltrix, NonPeltrix };

// A rule holds when the model is any one of modelli and the condition is met as well. insieme must
// equal the nome of an Insieme, as insiemeDi joins the two tables by that text.
struct Regola {
    std::vector<const char*> modelli;
    Condizione condizione;
    const char* insieme;
};

// The first rule that matches the model picks the value set.
const std::vector<Regola>& regole()
{
    using C = Condizione;
    // Models whose set depends on the plant stand in two rules with opposite conditions: K1340
    // takes RO3 with serial number 19036 and RO2 with any other; K2240 RM7 takes PL3 with a serial
    // number of kSerieQRV and PL2 otherwise. Both halves must list the same models: one missing
    // from a half would get no cell values on the plants that half covers. No model and plant meet
    // two rules, so the order of the rows does not affect the choice.
    static const std::vector<Regola> tabella = {
        {{"K2353 RM"}, C::Nessuna, "RO1"},
        {{"K1340", "K1340 LD"}, C::NonSerie19036, "RO2"},
        {{"J27"}, C::Nessuna, "RO2"},
        {{"K1340", "K1340 LD"}, C::Serie19036, "RO3"},
        {{"K2340 GW", "K2347 RM", "K2340 RM", "K2340 NC", "K2340 XH"}, C::Nessuna, "RO4"},
        {{"K2369", "K2358"}, C::Nessuna, "RO5"},
        {{"J29", "J29K"}, C::Nessuna, "RO6"},
        {{"K3353-74.8 LD", "K3353-62 JU", "K3353-62 LD", "K3353 JU"}, C::Nessuna, "TR1"},
        {{"K3369 JU", "K3369", "K3358"}, C::Nessuna, "TR2"},
        {{"K3340 JU", "K3340 LD"}, C::Nessuna, "TR3"},
        {{"K2253 RMY", "K2261 RM", "K2253 RM", "K2253 LD", "K1253 RM", "K1253 LD", "K2247 RM"}, C::Nessuna, "PL1"},
        {{"K2240 RM", "K2240 LD"}, C::NonPeltrix, "PL2"},
        {{"K2240 RM7", "K1240 RM", "K1240 LD"}, C::NonSerieQRV, "PL2"},
        {{"J76", "J79"}, C::Nessuna, "PL2"},
        {{"K2240 RM7", "K1240 RM", "K1240 LD"}, C::SerieQRV, "PL3"},
        {{"K2240 RM7/6"}, C::Nessuna, "PL3"},
        {{"K2240 LD", "K2240 RM"}, C::Peltrix, "PL3"},
        {{"K3240"}, C::Nessuna, "PL4"},
        {{"K3258"}, C::Nessuna, "PL5"},
    };
    return tabella;
}

// Evaluates a rule's plant condition. The negative serial-number forms also hold when no
// configuration was read, since those flags are then false: K1340 falls to RO2 and K1240 RM to
// PL2.
bool soddisfa(Condizione c, const Impianto& imp)
{
    switch (c) {
    case Condizione::Nessuna: return true;
    case Condizione::Serie19036: return imp.serie19036;
    case Condizione::NonSerie19036: return !imp.serie19036;
    case Condizione::SerieQRV: return imp.serieQRV;
    case Condizione::NonSerieQRV: return !imp.serieQRV;
    case Condizione::Peltrix: return imp.peltrix;
    case Condizione::NonPeltrix: return !imp.peltrix;
    }
    return false;
}

// Finds the value set in two steps, from the model to a rule and from the rule's text to the set.
// Returns nullptr for a model that no rule lists; the caller then skips the cell values but, on a
// full reset, still writes the general entries, plates and addresses. The pointer refers to the
// static table and must not be deleted.
const Insieme* insiemeDi(const Impianto& imp)
{
    for (const Regola& r : regole()) {
        bool modello = false;
        for (const char* m : r.modelli)
            modello = modello || imp.modello == QLatin1String(m);
        if (!modello || !soddisfa(r.condizione, imp))
            continue;
        for (const Insieme& s : insiemi())
            if (qstrcmp(s.nome, r.insieme) == 0)
                return &s;
    }
    return nullptr;
}

// Resolves one entry to the text to store, falling back on the base value when no alternative
// holds. PL1's GuadagnoADCPeso gives 437 when the firmware text contains "NP" and 1434 when it
// does not.
QString valoreDi(const Voce& v, const Impianto& imp)
{
    for (const Alternativa& a : v.alternative)
        if (vale(a.se, a.modello, imp))
            return QString::fromLatin1(a.valore);
    return QString::fromLatin1(v.valore);
}

// The older instruments' serial numbers.
constexpr const char* kSerieQRV[] = {"16069", "16040", "16017", "15536", "15540", "15440", "15476", "15439",
                                     "15147", "15159", "15136", "15502", "15258", "15112", "15104", "15044",
                                     "14276", "14124", "14068", "17041", "17090", "17136"};

// Whole-string, case-sensitive membership test, used for the plate count and the address groups.
// Their model lists are separate from those in regole(), so a new model has to be entered in each
// place it concerns.
bool tra(const QString& modello, std::initializer_list<const char*> elenco)
{
    for (const char* m : elenco)
        if (modello == QLatin1String(m))
            return true;
    return false;
}

} // namespace

// Takes the serial number, despite its name, and looks for it whole in kSerieQRV; a serial with a
// prefix or a blank around it counts as not listed. The answer picks PL3 over PL2 for K2240 RM7,
// K1240 RM and K1240 LD.
bool modelloQRV(const QString& numeroSerie)
{
    for (const char* s : kSerieQRV)
        if (numeroSerie == QLatin1String(s))
            return true;
    return false;
}

// Writes in a fixed order: cell values, then, on a full reset, general entries, plates and
// addresses. Only the stored parameters change: the board client gets them when importaParametri
// reads the store. configurazione may be null or closed; the flags taken from its row then stay
// false. Entries written before a refused write keep their new values, so a failed result can
// leave the store partly updated.
EsitoParametri carica_valori_default(const TPROGRAMMA& programma, TDBTable* configurazione, ParameterStore& store,
                                     const QString& modellodefault, bool resetTuttiValori)
{
    EsitoParametri esito;
    // The first write the store refuses ends the writing: the entries after it keep the
    // values they had, and the result says why.
    auto writeEntryValue = [&](const QString& sezione, const QString& entry, const QString& valore) {
        QString errore;
        // esito.ok is tested first, so after a refusal the store is not called again and the first
        // error is the one kept. The loops below run on to their end without effect, which spares
        // them a check of their own.
        if (esito.ok && !store.writeEntryValue(sezione, entry, valore, &errore))
            esito = {false, "Errore parametri: " + errore};
    };
    Impianto imp;
    imp.modello = modellodefault;
    if (configurazione && configurazione->active()) {
        TDBTable& conf = *configurazione;
        // The row the table stands on is the one read; only a cursor at the end is moved back to
        // the first row. The move is made on the caller's own table and is not undone here.
        if (conf.eof())
            conf.first();
        const QString firmware = conf.fieldByName("VERFIRMWARE").asString();
        const QString serie = conf.fieldByName("NUMSERIE").asString();
        imp.sospensioni = conf.fieldByName("PROVA_SOSPENSIONI_PRESENTE").asBoolean();
        imp.motoriBloccati = conf.fieldByName("MOTORIBLOCCATIDREVAN").asBoolean();
        // This search and the next are case-sensitive and match anywhere in the text: "v3 rev5e"
        // holds, "REV5E" does not.
        imp.rev5e = firmware.contains("rev5e");
        imp.nuovaScheda = firmware.contains("NP");
        imp.serie19036 = serie == "19036";
        imp.serieQRV = modelloQRV(serie);
    }
    // Upper-casing the path makes the search ignore case, and any folder in it counts:
    // "C:/Peltrix/bin" holds. It stands outside the block above because it needs no configuration
    // row.
    imp.peltrix = programma.EXE_DIR.toUpper().contains("PELTRIX");

    // Cell values.
    if (const Insieme* s = insiemeDi(imp))
        for (const Voce& v : s->voci)
            if (resetTuttiValori || !v.soloReset)
                writeEntryValue(s->sezione, v.entry, valoreDi(v, imp));

    if (!resetTuttiValori)
        return esito;

    // General entries of the plant.
    for (const auto& [entry, valore] : std::initializer_list<std::pair<const char*, const char*>>{
             {"TriggerPedalometro", "5"}, {"Dettaglio", "2"}, {"Gain", "A"}, {"ritardoMotori", "1100"},
             {"tempoAttesaComando", "10"}, {"Offset", "0"}})
        writeEntryValue(kSezI, entry, valore);
    // importaParametri reads CorrCH1 to CorrCH20; only the first eight are reset here, and 9 to 20
    // keep what the store holds.
    for (int n = 1; n <= 8; ++n)
        writeEntryValue(kSezI, QString("CorrCH%1").arg(n), "1");

    // Plates present ("1") or not ("-1").
    int presenti = 4;
    // Depends on the plant type, not on the model, and counts only with the four-plate default:
    // both larger layouts below switch it off.
    bool alterne = programma.TIPOIMPIANTO == "MOTO";   // motorcycle plates 1 and 3
    if (tra(modellodefault, {"K2261 RM", "K2240 RM7/6"})) {
        presenti = 6;
        alterne = false;
    } else if (modellodefault == "K3258") {
        presenti = 10;
        alterne = false;
    }
    // All ten entries are written, absent plates included, so that a "1" left by a larger model
    // does not survive a change of model: after K3258, a four-plate model turns 5 to 10 to "-1".
    for (int n = 1; n <= 10; ++n) {
        // With four plates, n = 1 to 4 give "1"; on a "MOTO" plant 2 and 4 fail the odd test and
        // only 1 and 3 remain. With six, 1 to 6 are present.
        const bool presente = n <= presenti && (!alterne || n % 2 == 1);
        writeEntryValue(kSezI, QString("Vuvived%1").arg(n), presente ? "1" : "-1");
    }

    // Board addresses.
    writeEntryValue(kSezA, "Indirizzobanco1", "2");
    // A base address, like the two around it: the first branch below comes later and overwrites
    // all three. For K1340 this "1" becomes "2" and the "4" of Indirizzomotori becomes "2", so
    // these writes have to stay ahead.
    writeEntryValue(kSezA, "Indirizzobanco2", "1");
    writeEntryValue(kSezA, "Indirizzomotori", "4");
    // At most one branch runs. A model that enters none keeps the three base addresses, and its
    // Indirizzovuvived, plate addresses and Latolettura are left as stored.
    if (tra(modellodefault, {"K1340", "K1340 LD", "K2340 GW", "K2369", "K2358", "K3358", "K3369", "K3369 JU",
                             "K2347 RM", "K2340 RM", "K2340 NC", "K2340 XH", "K3340 JU", "J27", "J29", "J29K"})) {
        for (const auto& [entry, valore] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Indirizzobanco1", "2"}, {"Indirizzobanco2", "2"}, {"Indirizzovuvived", "2"},
                 {"IndirizzopiastreSX", "2"}, {"IndirizzopiastreCX", "4"}, {"IndirizzopiastreDX", "8"},
                 {"Indirizzomotori", "2"}, {"Latolettura", "SX"}})
            writeEntryValue(kSezA, entry, valore);
    } else if (modellodefault == "K2240 RM7/6") {
        // Four entries share one address, 71, while the branch below gives each its own, 71 to 74.
        // The base addresses stay as written above.
        for (const char* entry : {"Indirizzovuvived", "IndirizzopiastreSX", "IndirizzopiastreCX", "IndirizzopiastreDX"})
            writeEntryValue(kSezA, entry, "71");
    } else if (modellodefault == "K3240" || (tra(modellodefault, {"K2253 RM", "K2261 RM"}) && imp.nuovaScheda) ||
               (modellodefault == "K2240 LD" && imp.peltrix)) {
        // K2253 RM and K2261 RM come here only with "NP" in the firmware text, the same flag that
        // switches their PL1 values; K2240 LD only with the peltrix flag, which also gives it PL3.
        for (const auto& [entry, valore] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Indirizzovuvived", "71"}, {"IndirizzopiastreSX", "72"}, {"IndirizzopiastreCX", "73"},
                 {"IndirizzopiastreDX", "74"}})
            writeEntryValue(kSezA, entry, valore);
    }
    return esito;
}
