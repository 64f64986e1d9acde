// Application of the configured tester model: model row, plant class and flags, the plate
// channels of the controller boards, folders and captions; and the current signing key.
#include "app/attivazione.h"
#include "store/dm.h"
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "common/numeritesto.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "stato/cartelle.h"

#include <QPixmap>

#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kNessuno = -1;

// The plate channels of one plant: entries 1.. of the channel and address maps (the
// entries not listed keep their values), the plate count and what the plate board adds.
struct MappaPiastre {
    int numPiastre = 0;
    std::vector<int> hardware;
    std::vector<int> indirizzo;
    std::optional<int> numeroCampioni;
    bool nuovaScheda = false;
    bool sistemaRisultato = false;
    bool multivuvived = false;
};

// n plates on the new plate board: channels (a, b) on each, boards P, P+1, ...
void schedaNuova(MappaPiastre& m, int n, int a, int b, int p)
{
    m.numPiastre = n;
    for (int k = 0; k < n; ++k) {
        m.hardware.insert(m.hardware.end(), {a, b});
        m.indirizzo.insert(m.indirizzo.end(), {p + k, p + k});
    }
}

void libere(MappaPiastre& m, int n)
{
    m.hardware.insert(m.hardware.end(), static_cast<std::size_t>(n), kNessuno);
    m.indirizzo.insert(m.indirizzo.end(), static_cast<std::size_t>(n), kNessuno);
}

std::optional<MappaPiastre> mappaPiastre(const QString& tipoImpianto, const QString& modello, const QString& firmware,
                                         const QString& latoLettura, IndirizziPiastre& a)
{
    const int N = kNessuno;
    const bool nuova = firmware.contains("NP");
    MappaPiastre m;
    if (tipoImpianto == "MOTO") {
        m.numPiastre = 2;
        if (nuova) {
            const int p = a.P();
            m.hardware = {12, 8, N, N, 12, 8, N, N, N, N, N, N};
            m.indirizzo = {p, p, N, N, p + 1, p + 1, N, N, N, N, N, N};
        } else {
            const int p = a.P();
            m.hardware = latoLettura == "SX" ? std::vector<int>{1, 2, N, N, 5, 6, N, N, N, N, N, N}
                                             : std::vector<int>{3, 4, N, N, 7, 8, N, N, N, N, N, N};
            m.indirizzo = {p, p, p, p, p, p, p, p, N, N, N, N};
        }
    } else if (tipoImpianto == "AUTO") {
        if (nuova) {
            const int p = a.P();
            if (modello == "K2240 RM7/6") {
                schedaNuova(m, 6, 12, 8, p);
            } else if (modello == "K2261 RM") {
                schedaNuova(m, 6, 12, 11, p);
            } else {
                schedaNuova(m, 4, 12, modello == "K2253 RM" || modello == "K2247 RM" ? 11 : 8, p);
                libere(m, 4);
            }
            m.numeroCampioni = 799;
            m.nuovaScheda = true;
        } else {
            const int p = a.P();
            m.numPiastre = 4;
            m.hardware = {1, 2, 3, 4, 5, 6, 7, 8, N, N, N, N};
            m.indirizzo = {p, p, p, p, p, p, p, p, N, N, N, N};
            const QString variante = Copy(modello, 7, 3);
            if (variante == "RMY" || variante == "RMZ") {
                const int sx = a.SX(), dx = a.DX();
                m.numPiastre = 4;
                m.hardware = {1, 2, 1, 2, 5, 6, 5, 6, N, N, N, N};
                m.indirizzo = {sx, sx, dx, dx, sx, sx, dx, dx, N, N, N, N};
            }
            if (Copy(modello, 4, 2) == "61") {
                const int sx = a.SX(), cx = a.CX(), dx = a.DX();
                m.numPiastre = 6;
                m.hardware = {1, 2, 1, 2, 5, 6, 5, 6, 1, 2, 5, 6};
                m.indirizzo = {sx, sx, dx, dx, sx, sx, dx, dx, cx, cx, cx, cx};
            }
        }
    } else if (tipoImpianto == "AUTOCARRO") {
        if (modello == "K3258") {
            schedaNuova(m, 10, 12, 11, a.P());
            m.multivuvived = m.sistemaRisultato = m.nuovaScheda = true;
            m.numeroCampioni = 799;
        } else if (nuova) {
            const int p = a.P(), sx = a.SX(), cx = a.CX(), dx = a.DX();
            m.numPiastre = 4;
            m.hardware = {12, 11, 12, 11, 12, 11, 12, 11, N, N, N, N};
            m.indirizzo = {p, p, sx, sx, cx, cx, dx, dx, N, N, N, N};
            m.sistemaRisultato = m.nuovaScheda = true;
            m.numeroCampioni = firmware.contains("rev9H") ? 399 : 799;
        } else {
            const int p = a.P();
            m.numPiastre = 4;
            m.hardware = {1, 2, 3, 4, 5, 6, 7, 8, N, N, N, N};
            m.indirizzo = {p, p, p, p, p, p, p, p, N, N, N, N};
        }
    } else {
        return std::nullopt;
    }
    return m;
}

} // namespace

int IndirizziPiastre::valore(const QString& testo)
{
    int v = 0;
    QString e;
    if (!leggiIntero(testo, &v, &e) && m_errore.isEmpty())
        m_errore = e;
    return v;
}

void TFORMINIZIALE::APPLICA_CONFIGURAZIONE()
{
    if (!DM || !DM->CONFIGURAZIONE.active())
        return;
    TDBTable& conf = DM->CONFIGURAZIONE;
    if (conf.eof())
        conf.first();
    const QString modello = conf.fieldByName("TIPOPFR").asString();
    const int paese = conf.fieldByName("PAESE").asInteger();
    const QString firmware = conf.fieldByName("VERFIRMWARE").asString();

    // Flags reset, trace flags of both board clients.
    impiantoMultivuvived = false;
    FLAGDEBUG = conf.fieldByName("DEBUG").asBoolean();
    impostaFlagLog(FLAGDEBUG);
    TIPOSCHEDA = 0;
    TIPOPFR = 0;

    // The model's row among the models of the country: board type, the homologation
    // numbers copied into the configuration, then the tester kind. A row the database
    // refuses to save ends the operation here, its error to the caller: the board type is
    // set, the tester kind stays 0 and the row keeps the numbers it held (the refused edit
    // is dropped, so that the row's next write does not carry it and fail again).
    if (cercaModello(modello, paese, false)) {
        const quint8 tipoPfr = std::exchange(TIPOPFR, quint8{0});
        const TDBTable& tab = DM->TABELLA;
        if (!(conf.edit()
              && conf.fieldByName("OMOLOGAZIONE").setAsString(tab.fieldByName("OMOLOGAZIONE").asString())
              && conf.fieldByName("OMOLOGAZIONE2R").setAsString(tab.fieldByName("OMOLOGAZIONE2R").asString())
              && conf.fieldByName("OMOLOGAZIONE34R").setAsString(tab.fieldByName("OMOLOGAZIONE34").asString())
              && conf.post())) {
            const QString errore = conf.lastError();
            conf.cancel();
            throw ErroreApplicaConfigurazione(errore);
        }
        TIPOPFR = tipoPfr;
    }

    // Vehicle class of the plant.
    TIPOIMPIANTO = tipoImpiantoDaModello(modello, TIPOIMPIANTO);

    // Equipment flags.
    const FlagModello f = flagModello(modello, conf.fieldByName("PESE_INTEGRATE").asBoolean(), true);
    FLAG_ESPULSORE = modello == "K2347 RM";
    FLAG_PESE_ESTERNE = f.cambiaPeseEsterne && f.peseEsterne;
    PESE_SEPARATE = f.peseSeparate;
    if (cypress)
        applicaFlagScheda(*cypress, f);

    // The controls menu exists on truck roller benches only.
    BTNCONTROLLI->setVisible(TIPOIMPIANTO == "AUTOCARRO" && TIPOPFR == 1);
    flagNuovaSchedaPiastre = false;

    // Plate channels of the controller boards.
    IndirizziPiastre indirizzi(INDIRIZZOVUVIVED, INDIRIZZOPIASTRESX, INDIRIZZOPIASTRECX, INDIRIZZOPIASTREDX);
    const std::optional<MappaPiastre> mappa = mappaPiastre(TIPOIMPIANTO, modello, firmware, LATOLETTURA, indirizzi);
    if (!indirizzi.errore().isEmpty()) {
        // A stored address that is not a number ends the operation here, its conversion
        // error to the caller. The map is built whole before any entry is written, so the
        // entries and the plate count keep the last good map: setting the entries before
        // the bad address would give the plate readers a wrong map, half of one plant and
        // half of another.
        throw ErroreApplicaConfigurazione(indirizzi.errore());
    }
    if (mappa) {
        NUMPIASTRETOT = mappa->numPiastre;
        if (cypress)
            for (std::size_t i = 0; i < mappa->hardware.size(); ++i) {
                cypress->canaliHARDWARE[static_cast<int>(i) + 1] = mappa->hardware[i];
                cypress->canaliINDIRIZZO[static_cast<int>(i) + 1] = mappa->indirizzo[i];
            }
        // Samples per block: the board client's, and the pedal meter's peak search with it.
        if (mappa->numeroCampioni) {
            if (cypress)
                cypress->numeroCampioni = *mappa->numeroCampioni;
            if (ConnectPed)
                ConnectPed->numeroCampioni = *mappa->numeroCampioni;
        }
        if (mappa->nuovaScheda)
            flagNuovaSchedaPiastre = true;
        if (mappa->sistemaRisultato)
            flagSistemaRisultato = true;
        if (mappa->multivuvived)
            impiantoMultivuvived = true;
    }

    // Background; a missing picture keeps the one shown.
    QPixmap sfondo;
    if (sfondo.load(DATA_DIR + "/SFONDO.BMP"))
        mostraSfondo(sfondo);

    // Folders. A folder default the database refuses to save ends the operation here, its
    // error to the caller.
    try {
        cartelleApplicaConfigurazione();
    } catch (const ErroreCartelle& e) {
        throw ErroreApplicaConfigurazione(QString::fromLocal8Bit(e.what()));
    }

    // Captions and flags.
    TITOLO->setText(modello);
    FLAG_RULLI_NO_BLOCK = conf.fieldByName("RULLI_NO_BLOCK").asBoolean();
    {
        TDBTable& tab = DM->TABELLA;
        tab.setFilter("PAESE = ?", {paese});
        tab.setFiltered(true);
        if ((tab.active() || tab.open()) && tab.locate("MODELLO", modello))
            mostraDescrizioneModello(TRADUCI(tab.fieldByName("DESCRIZIONE").asString()));
    }

    // Company identifiers.
    PARTITAIVA = conf.fieldByName("PARTITAIVA").asString();
    CODICEIMPRESA = conf.fieldByName("CODICEIMPRESA").asString();

    // The module information text sent with each update check.
    FILEINFORMAZIONE = CREA_FILEINFORMAZIONE();
}

bool TFORMINIZIALE::GET_IDCHIAVE(const QString& OMOLOGAZIONE, const QString& TIPOCOLLEGAMENTO, QString& IDCHIAVE,
                                 QString& DATAREGCHIAVE)
{
    if (!DM || DM->databaseFolder().isEmpty())
        return false;
    // Its own table object, freed on every path; the table is installation data and may
    // be missing.
    TDBTable chiavi(DM->connectionName(), "DATITARVISK");
    if (!chiavi.exists())
        return false;
    // The current key has no expiry date. An empty date text counts as none: the
    // installation data may store an empty field as '' where the key table of the
    // workstation's database engine held a null, and the key is current either way.
    chiavi.setFilter("NUMOMOLOGAZIONE = ? AND COLLEGAMENTO = ? AND (DATASCADENZA IS NULL OR DATASCADENZA = '')",
                     {OMOLOGAZIONE, TIPOCOLLEGAMENTO});
    chiavi.setFiltered(true);
    if (!chiavi.open())
        return false;
    chiavi.first();
    if (chiavi.eof())
        return false;
    IDCHIAVE = chiavi.fieldByName("CODICE").asString();
    const QDateTime creata = chiavi.fieldByName("DATACREAZIONE").asDateTime();
    DATAREGCHIAVE = creata.isValid() ? creata.toString("ddMMyyyy") : QString();
    return true;
}
