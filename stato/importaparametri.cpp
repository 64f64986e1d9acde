// Board parameters of the plant type, from the parameter store into the controller-board
// client; and the calibration points into its calibration matrix.
#include "store/dm.h"
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "common/numeritesto.h"
#include "store/parameterstore.h"
#include "instruments/connectscheda.h"

#include <QDir>

namespace {

// How a stored text becomes a field.
enum class Conversione {
    Decimale,   // comma decimal ("1,49"); anything else is an error
    Intero,     // decimal digits; anything else is an error
    Testo,      // as stored
    Flag,       // false for exactly "F", true otherwise
    Canale,     // "SX" -> "1", "DX" -> "2", other texts leave the field
};

// Where the fields go: the board client, the main form, and the roller geometry handed to
// the client at the end.
struct Destinazione {
    TconnectScheda& scheda;
    TFORMINIZIALE& form;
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
     [](Destinazione& d, const Valore& v) { d.form.flagInvertiFreni = v.flag; }},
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

bool TFORMINIZIALE::importaParametri(const QString& tipoImpianto, QString* errore)
{
    if (!cypress) {
        if (errore)
            *errore = "controller-board client missing";
        return false;
    }
    const Tipo tipo = tipoImpianto == "RULLI"            ? Tipo::Rulli
                      : tipoImpianto == "RULLIAUTOCARRO" ? Tipo::Autocarro
                      : tipoImpianto == "PIASTRE"        ? Tipo::Piastre
                                                         : Tipo::Altro;
    Destinazione d{*cypress, *this};

    // Numbers are read with an explicit comma format: no process-wide separator changes,
    // so every number the program formats keeps the point.
    for (const Voce& v : kVoci) {
        if (tipo == Tipo::Autocarro && qstrcmp(v.entry, "CanalePESO") == 0) {
            cypress->canalePesoTOT = "1";
            continue;
        }
        const char* def = predefinito(v, tipo);
        if (!def)
            continue;
        const QString testo = readEntryValue(sezione(tipo), v.entry, def);
        Valore val;
        switch (v.conversione) {
        case Conversione::Decimale:
            if (!leggiDecimaleVirgola(testo, &val.decimale, errore))
                return false;
            break;
        case Conversione::Intero:
            if (!leggiIntero(testo, &val.intero, errore))
                return false;
            val.decimale = val.intero;
            break;
        case Conversione::Testo:
            val.testo = testo;
            break;
        case Conversione::Flag:
            val.flag = testo != "F";
            break;
        case Conversione::Canale:
            if (testo == "SX")
                val.testo = "1";
            else if (testo == "DX")
                val.testo = "2";
            else
                continue;
            break;
        }
        v.imposta(d, val);
    }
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

    cypress->dettaglio = readEntryValue("CaratteristicheImpianto", "Dettaglio", "2");
    cypress->gain = readEntryValue("CaratteristicheImpianto", "Gain", "A");
    for (int n = 1; n <= 20; ++n)
        cypress->corrCH[n] = 1;
    for (int n = 1; n <= 20; ++n)
        cypress->corrCH[n] = ConvertiInFloat(readEntryValue("CaratteristicheImpianto", QString("CorrCH%1").arg(n), "1"));

    cypress->settaRulli(d.foriRulli, d.foriRullini, d.diametroRulli, d.diametroRullini);
    if (cypress->logFlag)
        ScriviLog(EXE_DIR.isEmpty() ? QDir::currentPath() : EXE_DIR, "utility.log",
                  "Impostazioni importate con successo");
    return true;
}

bool TFORMINIZIALE::sincronizzaTaratura_Matrice_Tabella()
{
    if (!cypress || !DM)
        return false;
    double matrice[41][21] = {};
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 20; ++j)
            matrice[i][j] = cypress->taratura[i][j];
    ::sincronizzaTaratura_Matrice_Tabella(DM->TARATURA, matrice);
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 20; ++j)
            cypress->taratura[i][j] = matrice[i][j];
    return false;
}
