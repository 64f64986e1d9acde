// Board parameters of the plant type, from the parameter store into the controller-board
// client.
#include "stato/importaparametri.h"

#include "common/helpers.h"
#include "common/numeritesto.h"
#include "instruments/connectscheda.h"
#include "stato/programma.h"
#include "store/parameterstore.h"

#include <QDir>

#include <array>
#include <optional>
#include <vector>

namespace {

// How a stored text becomes a field.
enum class Conversione {
    Decimale,   // comma decimal ("1,49"); anything else is an error
    Intero,     // decimal digits; anything else is an error
    Testo,      // as stored
    Flag,       // false for exactly "F", true otherwise
    Canale,     // "SX" -> "1", "DX" -> "2", other texts leave the field
};

// Where the fields go: the board client, the program state, and the roller geometry handed
// to the client at the end.
struct Destinazione {
    TconnectScheda& scheda;
    TPROGRAMMA& programma;
    int foriRulli = 0, foriRullini = 0, diametroRulli = 0, diametroRullini = 0;
};

struct Valore {
    double decimale = 0;
    int intero = 0;
    QString testo;
    bool flag = false;
};

using Imposta = void (*)(Destinazione&, const Valore&);

// One entry, with its default per plant type (nullptr: not read for that type).
struct Voce {
    const char* entry;
    const char* rulli;
    const char* autocarro;
    const char* piastre;
    Conversione conversione;
    Imposta imposta;
};

#define CAMPO_D(f) [](Destinazione& d, const Valore& v) { d.scheda.f = v.decimale; }
#define CAMPO_I(f) [](Destinazione& d, const Valore& v) { d.scheda.f = v.intero; }

// The entries in reading order.
const Voce kVoci[] = {
    {"TensioneCellePeso", "5", "5", "5", Conversione::Decimale, CAMPO_D(tensioneCellaPeso)},
    {"TensioneCelleFreno", "5", "5", "5", Conversione::Decimale, CAMPO_D(tensioneCellaFreno)},
    {"SensibilitaCellePeso", "1,49", "2", "1,402", Conversione::Decimale, CAMPO_D(sensCellaPeso)},
    {"SensibilitaCelleFreno", "1,49", "2", "0,9", Conversione::Decimale, CAMPO_D(sensCellaFreno)},
    {"PortataCellePeso", "1000", "5000", "1000", Conversione::Intero, CAMPO_I(portataCellaPeso)},
    {"PortataCelleFreno", "300", "5000", "1000", Conversione::Intero, CAMPO_I(portataCellaFreno)},
    {"NumeroCellePeso", "4", "4", "4", Conversione::Intero, CAMPO_I(numeroCellePeso)},
    {"NumeroCelleFreno", "1", "1", "4", Conversione::Intero, CAMPO_I(numeroCelleFreno)},
    {"GuadagnoADCPeso", "432", "432", "1434", Conversione::Intero, CAMPO_I(guadagnoADC_PESO)},
    {"GuadagnoADCFreno", "432", "432", "1434", Conversione::Intero, CAMPO_I(guadagnoADC_FRENO)},
    {"FattoreCorrezzionePESO", "1", "1", "1", Conversione::Decimale, CAMPO_D(fattoreCorrezzionePESO)},
    {"FattoreCorrezzioneFRENO", "1", "1", "1", Conversione::Decimale, CAMPO_D(fattoreCorrezzioneFRENO)},
    {"CanalePESO", "SX", nullptr, nullptr, Conversione::Canale,
     [](Destinazione& d, const Valore& v) { d.scheda.canalePesoTOT = v.testo; }},
    {"MOTORE_SX_AVANTI", "1", "1", nullptr, Conversione::Intero, CAMPO_I(PARTENZA_RULLO_SX_AVANTI)},
    {"MOTORE_SX_INDIETRO", "2", "2", nullptr, Conversione::Intero, CAMPO_I(PARTENZA_RULLO_SX_INDIETRO)},
    {"MOTORE_DX_AVANTI", "4", "4", nullptr, Conversione::Intero, CAMPO_I(PARTENZA_RULLO_DX_AVANTI)},
    {"MOTORE_DX_INDIETRO", "8", "8", nullptr, Conversione::Intero, CAMPO_I(PARTENZA_RULLO_DX_INDIETRO)},
    {"DOPPIA_VELOCITA", "16", "16", nullptr, Conversione::Intero, CAMPO_I(IMPOSTA_DOPPIA_VELOCITA)},
    {"NUMEROBIT", "4096", "4096", "4096", Conversione::Intero, CAMPO_I(NUMEROBIT)},
    {"TriggerPeso", nullptr, nullptr, "15", Conversione::Intero, CAMPO_I(triggerPeso)},
    {"TriggerFreno", nullptr, nullptr, "15", Conversione::Intero, CAMPO_I(triggerFreno)},
    {"MoltiplicatoreFRENO", "4,4", "1,93", nullptr, Conversione::Decimale, CAMPO_D(moltiplicatoreFreno)},
    {"NumeroValoriAzzeramento", "5", "5", nullptr, Conversione::Testo,
     [](Destinazione& d, const Valore& v) { d.scheda.numValoriAzzeramento = v.testo; }},
    {"CalcoloPESO", nullptr, "F", nullptr, Conversione::Flag,
     [](Destinazione& d, const Valore& v) { d.scheda.flagPesoDinamico = v.flag; }},
    {"TARAZERO", nullptr, "F", nullptr, Conversione::Flag,
     [](Destinazione& d, const Valore& v) { d.scheda.flagTaraturaZero = v.flag; }},
    {"INVERTIFRENI", nullptr, "F", nullptr, Conversione::Flag,
     [](Destinazione& d, const Valore& v) { d.programma.flagInvertiFreni = v.flag; }},
    {"NumeroForiRulli", "4", "10", nullptr, Conversione::Intero,
     [](Destinazione& d, const Valore& v) { d.foriRulli = v.intero; }},
    {"NumeroForiRullini", "4", "4", nullptr, Conversione::Intero,
     [](Destinazione& d, const Valore& v) { d.foriRullini = v.intero; }},
    {"DiametroRulli", "200", "250", nullptr, Conversione::Intero,
     [](Destinazione& d, const Valore& v) { d.diametroRulli = v.intero; }},
    {"DiametroRullini", "50", "60", nullptr, Conversione::Intero,
     [](Destinazione& d, const Valore& v) { d.diametroRullini = v.intero; }},
};

#undef CAMPO_D
#undef CAMPO_I

enum class Tipo { Rulli, Autocarro, Piastre, Altro };

const char* predefinito(const Voce& v, Tipo t)
{
    switch (t) {
    case Tipo::Rulli: return v.rulli;
    case Tipo::Autocarro: return v.autocarro;
    case Tipo::Piastre: return v.piastre;
    case Tipo::Altro: return nullptr;
    }
    return nullptr;
}

const char* sezione(Tipo t)
{
    switch (t) {
    case Tipo::Rulli: return "CaratteristicheCelleRulli";
    case Tipo::Autocarro: return "CaratteristicheCelleRulliAutocarro";
    case Tipo::Piastre: return "CaratteristicheCellePiastre";
    case Tipo::Altro: return "";
    }
    return "";
}

} // namespace

EsitoParametri importaParametri(TPROGRAMMA& programma, const ParameterStore& store, const QString& tipoImpianto)
{
    TconnectScheda* const cypress = programma.cypress;
    if (!cypress)
        return {false, "controller-board client missing"};
    const Tipo tipo = tipoImpianto == "RULLI"            ? Tipo::Rulli
                      : tipoImpianto == "RULLIAUTOCARRO" ? Tipo::Autocarro
                      : tipoImpianto == "PIASTRE"        ? Tipo::Piastre
                                                         : Tipo::Altro;

    // Everything is read first: a store that cannot be read leaves the client as it was and
    // the failure goes back to the caller as the result (an exception may not cross into
    // the event loop), so no test runs on cell data half from the store and half from
    // an earlier plant type. A stored value that does not convert ends the import with the
    // fields before it set and the rest (and the roller geometry) as they were.
    Destinazione d{*cypress, programma};
    QString erroreStore;
    auto leggi = [&](const QString& sezione, const QString& entry, const QString& def) -> std::optional<QString> {
        return store.readEntry(sezione, entry, def, &erroreStore);
    };
    auto storeIllegibile = [&]() {
        const QString errore = "Errore parametri: " + erroreStore;
        ScriviLog(programma.EXE_DIR.isEmpty() ? QDir::currentPath() : programma.EXE_DIR, LOG_PROGRAMMA, errore);
        return EsitoParametri{false, errore};
    };

    // Numbers are read with an explicit comma format: no process-wide separator changes,
    // so every number the program formats keeps the point.
    std::vector<std::pair<const Voce*, Valore>> letti;
    // The fields in reading order; a truck bench weighs on channel "1", set right after
    // the cell entries (the last of them is "FattoreCorrezzioneFRENO").
    auto imposta = [&] {
        for (const auto& [voce, valore] : letti) {
            voce->imposta(d, valore);
            if (tipo == Tipo::Autocarro && qstrcmp(voce->entry, "FattoreCorrezzioneFRENO") == 0)
                cypress->canalePesoTOT = "1";
        }
    };
    auto nonConvertito = [&](const QString& errore) {
        imposta();
        return EsitoParametri{false, errore};
    };
    for (const Voce& v : kVoci) {
        if (tipo == Tipo::Autocarro && qstrcmp(v.entry, "CanalePESO") == 0)
            continue;
        const char* def = predefinito(v, tipo);
        if (!def)
            continue;
        const std::optional<QString> testo = leggi(sezione(tipo), v.entry, def);
        if (!testo)
            return storeIllegibile();
        Valore val;
        QString errore;
        switch (v.conversione) {
        case Conversione::Decimale:
            if (!leggiDecimaleVirgola(*testo, &val.decimale, &errore))
                return nonConvertito(errore);
            break;
        case Conversione::Intero:
            if (!leggiIntero(*testo, &val.intero, &errore))
                return nonConvertito(errore);
            val.decimale = val.intero;
            break;
        case Conversione::Testo:
            val.testo = *testo;
            break;
        case Conversione::Flag:
            val.flag = *testo != "F";
            break;
        case Conversione::Canale:
            if (*testo == "SX")
                val.testo = "1";
            else if (*testo == "DX")
                val.testo = "2";
            else
                continue;
            break;
        }
        letti.emplace_back(&v, val);
    }
    const std::optional<QString> dettaglio = leggi("CaratteristicheImpianto", "Dettaglio", "2");
    const std::optional<QString> gain = dettaglio ? leggi("CaratteristicheImpianto", "Gain", "A") : std::nullopt;
    if (!gain)
        return storeIllegibile();
    std::array<double, 21> corr{};
    for (int n = 1; n <= 20; ++n) {
        const std::optional<QString> testo = leggi("CaratteristicheImpianto", QString("CorrCH%1").arg(n), "1");
        if (!testo)
            return storeIllegibile();
        corr[static_cast<std::size_t>(n)] = ConvertiInFloat(*testo);
    }

    // Then everything is set.
    imposta();
    switch (tipo) {
    case Tipo::Rulli:
        cypress->flagDoppiaVelocita = false;
        cypress->flagGestioneFrenoElettrico = false;
        break;
    case Tipo::Autocarro:
        cypress->FRENO_ELETTRICO_ATTIVO = 32;
        cypress->flagGestioneFrenoElettrico = true;
        break;
    case Tipo::Piastre:
        cypress->moltiplicatoreFreno = 1;
        break;
    case Tipo::Altro:
        break;
    }
    cypress->dettaglio = *dettaglio;
    cypress->gain = *gain;
    for (int n = 1; n <= 20; ++n)
        cypress->corrCH[n] = corr[static_cast<std::size_t>(n)];

    cypress->settaRulli(d.foriRulli, d.foriRullini, d.diametroRulli, d.diametroRullini);
    if (cypress->logFlag)
        ScriviLog(programma.EXE_DIR.isEmpty() ? QDir::currentPath() : programma.EXE_DIR, "utility.log",
                  "Impostazioni importate con successo");
    return {};
}
