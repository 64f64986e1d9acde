// The start-up of the main form: folders, clients, database, configuration, model,
// identification files, channel map, plate library, language and update report.
#include "app/attivazione.h"
#include "app/forminiziale.h"
#include "app/moduloupdate.h"
#include "app/provapiastreapp.h"

#include "store/database.h"
#include "store/datiriferimento.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "common/helpers.h"
#include "store/multilanguage.h"
#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "instruments/statovuvived.h"
#include "vehicle/nordiva.h"
#include "platform/paths.h"
#include "stato/cartelle.h"
#include "provacomune/immaginiclasse.h"

#include "engine/pstrfrenikvr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include "platform/applicazione.h"
#include "platform/dialogs.h"

// Posts a change the start-up makes to the configuration row. A row the database refuses
// to save is shown in the application's error report and left as it is stored: unseen, the
// refusal would pass for a saved rate or country (a failure reported as success), and the
// refused change, kept pending in the row, would make every later save of the row fail as
// well. The start-up goes on, as at its other errors: ended here, the program would stay
// open without its model, channel map or language, or without its version label and the
// report of a finished update (a plainly wrong result).
void TFORMINIZIALE::salvaRigaAvvio(TDBTable& conf)
{
    if (conf.post())
        return;
    const QString errore = conf.lastError();
    conf.cancel();
    platform::Applicazione::rapportoErrore(errore, this);
}

bool TFORMINIZIALE::FormShow()
{
    // Program folder (also the exchange services' work folder).
    EXE_DIR = platform::dataFolder();
    // Brand and signing key.
    const bool maker = EXE_DIR.toUpper().contains("ORVANE");
    LOGOORVANE->setVisible(maker);
    LOGOBRENVIK->setVisible(!maker);
    PROGRAMMABRENVIK = !maker;
    leggiChiavePrivata();
    // Data folder.
    DATA_DIR = EXE_DIR + "/DATABASX";
    QDir().mkpath(DATA_DIR);
    // Work files of an earlier run removed.
    PULIZIA_FILE_LAVORO();
    // The translator, pointed at the data folder.
    if (!TRADUTTORE)
        TRADUTTORE = new tmultilanguage(this);
    TRADUTTORE->setData_dir(DATA_DIR);
    // Work folders; TEMP emptied.
    for (const char* sub : {"LOGS", "TEMP", "ARCHIVIO"})
        QDir().mkpath(EXE_DIR + "/" + sub);
    AZZERA_CARTELLA_TEMP();
    // The form library's runtime files copied into the system folder, and the COM servers
    // registered there (FATHZIP.DLL, Chilkatrsa.DLL), are services of the Windows platform:
    // this program is linked with its libraries and has no system folder to fill, no
    // servers to register (REGISTRA_DLL does nothing) and no SYS_DIR to set.
    // Version a.b.c.d of the running program.
    const TVersioneModulo v = DIVIDI_VERSIONE_MODULO(QCoreApplication::applicationFilePath());
    VERSIONE = v.Versione;
    RELEASE = v.Release;
    BUILD = v.Build;
    VERSIONESOFTWARE = VERSIONE + "." + RELEASE + "." + BUILD;
    // Module registration for the update service.
    registraModulo();
    // Network signing key defaults.
    IDChiave = "00001";
    DATAREGCHIAVE = "60286980";
    // Instrument clients, owned by this form; none is connected here.
    if (!cypress) {
        cypress = new TconnectScheda(this);
        cypress->logFolder = EXE_DIR;
    }
    if (!ConnectPiatsre) {
        ConnectPiatsre = new TConnectPIASTRE(this);
        // The plate library's wrappers reach the library from the start: the service forms
        // stop and release an engine through them whether or not a plate test ran before.
        ConnectPiatsre->vuvived = StatoVuvived(esportazioniVuvived());
    }
    if (!ConnectPed) {
        ConnectPed = new TconnectPed(this);
        ConnectPed->logFolder = EXE_DIR;
    }
    // The plate acquisitions record the pedal meter's values with the plates' samples.
    cypress->ConnectPed = ConnectPed;
    ConnectPiatsre->ConnectPed = ConnectPed;

    // Database: structure upgrade, then the eight tables kept open.
    if (!DM)
        return false;
    DM->setDatabaseFolder(DATA_DIR);
    QString error;
    // A failed upgrade leaves the database as it was (it is one transaction), says why and
    // ends the program: started on with the rest of the start-up skipped, the main form
    // would offer commands over tables it could not bring up to date and over clients and
    // folders it never set.
    if (!AGGIORNA_STRUTTURA_DATABASE(*DM, &error)) {
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Aggiornamento database: " + error);
        platform::messageBox(error, {}, QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    for (TDBTable* t : {&DM->TABELLA, &DM->CONFIGURAZIONE, &DM->TARATURA, &DM->NOTE, &DM->LIMITI, &DM->LANGUAGE,
                        &DM->RESPONSABILITECNICI, &DM->MESSAGETEXT}) {
        if (!t->open()) {
            platform::messageBox("Errore durante il caricamento del database", {}, QMessageBox::Ok,
                                 QMessageBox::NoIcon, this);
            return false;
        }
    }
    TDBTable& conf = DM->CONFIGURAZIONE;
    conf.first();
    // A new installation gets the constant lists its drop-down lists are filled from, and
    // the pictures of the vehicle classes its final summaries show.
    if (!datiriferimento::scriviListeSeMancanti(EXE_DIR))
        ScriviLog(EXE_DIR, "TARVISK.LOG", "MCTC.INI non scritto");
    if (QString errore; !installaImmaginiClasse(DATA_DIR, &errore))
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Immagine del veicolo non scritta: " + errore);

    // A configuration file left in the program folder, obsolete files, the company data.
    IMPORTA_CONFIG_INI();
    ELIMINA_FILE_OBSOLETI();
    CARICA_DATI_AZIENDALI_REGISTRO();

    // These two models run their boards at one address and 57600 baud.
    const QString modello = conf.fieldByName("TIPOPFR").asString();
    if (modello == "K2358" || modello == "K3358") {
        // An address the store refuses to write is logged and shown, as a configuration file
        // that cannot be imported: the start-up goes on with the addresses stored before,
        // since stopping it here would leave the program open without its model, channel
        // map and language.
        try {
            for (const char* e : {"Indirizzomotori", "Indirizzobanco1", "Indirizzobanco2"})
                writeEntryValue("Indirizzi", e, "2");
        } catch (const ErroreParametri& e) {
            const QString errore = QString::fromLocal8Bit(e.what());
            ScriviLog(EXE_DIR, "TARVISK.LOG", errore);
            platform::messageBox(errore, {}, QMessageBox::Ok, QMessageBox::Critical, this);
        }
        if (conf.fieldByName("BAUDRATE").asInteger() != 57600) {
            conf.edit();
            conf.fieldByName("BAUDRATE").setAsInteger(57600);
            salvaRigaAvvio(conf);
        }
    }

    // Board addresses. A store that cannot be read is shown, and the start-up goes on with
    // the default addresses: stopping it here would leave the program open without its
    // model, channel map and language.
    QString erroreIndirizzi;
    const auto indirizzo = [&](const char* entry, const char* predefinito) -> QString {
        try {
            return readEntryValue("Indirizzi", entry, predefinito);
        } catch (const ErroreParametri& e) {
            if (erroreIndirizzi.isEmpty())
                erroreIndirizzi = QString::fromLocal8Bit(e.what());
            return predefinito;
        }
    };
    INDIRIZZOBANCO1 = indirizzo("Indirizzobanco1", "2");
    INDIRIZZOBANCO2 = indirizzo("Indirizzobanco2", "1");
    INDIRIZZOVUVIVED = indirizzo("Indirizzovuvived", "2");
    INDIRIZZOPIASTRESX = indirizzo("IndirizzopiastreSX", "2");
    INDIRIZZOPIASTRECX = indirizzo("IndirizzopiastreCX", "4");
    INDIRIZZOPIASTREDX = indirizzo("IndirizzopiastreDX", "8");
    INDIRIZZOMOTORI = indirizzo("Indirizzomotori", "4");
    LATOLETTURA = indirizzo("Latolettura", "SX");
    if (!erroreIndirizzi.isEmpty())
        platform::messageBox(erroreIndirizzi, {}, QMessageBox::Ok, QMessageBox::Critical, this);

    // Menu titles.
    Visualizza_Titolo_menu();

    // Model lookup among the models of the configured country.
    TIPOSCHEDA = 0;
    cercaModello(modello, conf.fieldByName("PAESE").asInteger(), true);

    // Exchange, camera, motorcycle and weather folders. A default the database refuses to
    // save ends the folder block there and is shown in the application's error report; the
    // start-up goes on, as at the model application's error below (ended here, the program
    // would stay open without its model, channel map and language: a plainly wrong result).
    try {
        cartelleAvvio();
    } catch (const ErroreCartelle& e) {
        platform::Applicazione::rapportoErrore(QString::fromLocal8Bit(e.what()), this);
    }

    // Identification files of the instruments.
    scriviIdentificazioni();

    // Flags.
    FLAGDEBUG = conf.fieldByName("DEBUG").asBoolean();
    FLAG_RULLI_NO_BLOCK = conf.fieldByName("RULLI_NO_BLOCK").asBoolean();
    FLAG_FORZE_ESTRAPOLATE = conf.fieldByName("CALCOLOFORZEESTRAPOLATE").asBoolean();
    impostaFlagLog(FLAGDEBUG);

    // Plant kind from the model code.
    TEXTPERMIN = 255;
    TIPOIMPIANTO = tipoImpiantoDaModello(modello, QString());
    BTNCONTROLLI->setVisible(TIPOIMPIANTO == "AUTOCARRO" && TIPOPFR == 1);

    // Channel map of the controller board. A board address the map uses that is not a
    // number ends this step with its conversion error, shown in the application's error
    // report. The map is built whole before any entry is written, so the entries and the
    // plate count stay as they were: written up to the bad address, the plate readers
    // would get half of one map and half of another (a plainly wrong result). The start-up
    // goes on: ended here, the program would stay open without its plate library, its
    // model, its language and the country taken from it, another plainly wrong result.
    {
        IndirizziPiastre indirizzi(INDIRIZZOVUVIVED, INDIRIZZOPIASTRESX, INDIRIZZOPIASTRECX, INDIRIZZOPIASTREDX);
        const MappaCanali mappa = mappaCanaliAvvio(TIPOIMPIANTO, modello,
                                                   conf.fieldByName("NUOVAATTREZZATURA").asBoolean(), LATOLETTURA,
                                                   indirizzi);
        if (indirizzi.errore().isEmpty())
            applicaMappaCanali(mappa);
        else
            platform::Applicazione::rapportoErrore(indirizzi.errore(), this);
    }

    // Background picture; a missing or unreadable one is ignored.
    QPixmap sfondo;
    if (sfondo.load(DATA_DIR + "/SFONDO.BMP"))
        mostraSfondo(sfondo);

    // The plate library is started by its engine when present.
    avviaLibreriaPiastre();

    // Model application. Its error (a stored board address that is not a number, the
    // homologation numbers or a folder default the database refuses) ends it and is shown
    // in the application's error report; the start-up goes on, since ended here it would
    // give a plainly wrong result: the program open with its menus in a language other
    // than the configured one and its country never taken from the language.
    try {
        APPLICA_CONFIGURAZIONE();
    } catch (const ErroreApplicaConfigurazione& e) {
        platform::Applicazione::rapportoErrore(QString::fromLocal8Bit(e.what()), this);
    }

    // Language.
    impostaLingua(conf.fieldByName("LINGUA").asInteger());
    Imposta_lingua_programma(this);

    // Country from language, on a plant still set to the base edition.
    if (conf.fieldByName("PAESE").asInteger() == 0) {
        int paese = 0;
        switch (conf.fieldByName("LINGUA").asInteger()) {
        case 1036: paese = 3; break;
        case 2057: paese = 1; break;
        case 2070: paese = 4; break;
        case 2074: paese = 2; break;
        default: paese = 0; break;
        }
        conf.edit();
        conf.fieldByName("PAESE").setAsInteger(paese);
        salvaRigaAvvio(conf);
    }

    // Version label and the report of a finished update.
    LABELVERSIONE->setText(TRADUCI("Versione Tarvisk:") + " " + VERSIONESOFTWARE);
    if (QFile::exists(EXE_DIR + "/NEWVERSIONESOFTWARE.CFG"))
        rapportoAggiornamento();
    LABELVERSIONE->setText(TRADUCI("Versione Tarvisk:") + " " + VERSIONESOFTWARE);

    m_startupDone = true;
    return true;
}

QString TFORMINIZIALE::tipoImpiantoDaModello(const QString& modello, const QString& attuale)
{
    if (modello.isEmpty())
        return attuale;
    switch (modello.size() > 1 ? modello[1].toLatin1() : 0) {
    case '3': return "AUTOCARRO";
    case '2': return "AUTO";
    case '1': return "MOTO";
    default: return attuale;
    }
}

bool TFORMINIZIALE::cercaModello(const QString& modello, int paese, bool conClasse)
{
    TDBTable& tab = DM->TABELLA;
    tab.setFilter("PAESE = ?", {paese});
    tab.setFiltered(true);
    if (!tab.active())
        tab.open();
    if (!tab.locate("MODELLO", modello))
        return false;
    TIPOSCHEDA = static_cast<quint8>(tab.fieldByName("TIPOSCHEDA").asInteger());
    TIPOPFR = static_cast<quint8>(tab.fieldByName("TIPOPFR").asInteger());
    if (conClasse)
        CLASSE_BANCO = static_cast<quint8>(tab.fieldByName("CLASSE").asInteger());
    return true;
}

void TFORMINIZIALE::leggiChiavePrivata()
{
    // The key is never part of the program: it is read from the key file the settings
    // name, and never logged or shown.
    const QString name = platform::setting("Signing/KeyFile", "DATABASX/chiave.xml").toString();
    const QString path = QFileInfo(name).isAbsolute() ? name : EXE_DIR + "/" + name;
    QFile f(path);
    PRIVATEKEY.clear();
    if (f.open(QIODevice::ReadOnly))
        PRIVATEKEY = QString::fromLatin1(f.readAll()).trimmed();
    if (PRIVATEKEY.isEmpty()) {
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Chiave privata non disponibile: " + path);
        return;
    }
    // Anyone who can read the key can sign in the centre's name: say so at once.
    const QFileDevice::Permissions altri = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                           | QFileDevice::WriteOther;
    if (f.permissions() & altri) {
        const QString messaggio = "Il file della chiave di firma è leggibile da altri utenti: " + path;
        ScriviLog(EXE_DIR, "TARVISK.LOG", messaggio);
        platform::showMessage(messaggio);
    }
}


void TFORMINIZIALE::scriviIdentificazioni()
{
    TDBTable& conf = DM->CONFIGURAZIONE;
    // A date never entered is written empty: as the day zero of the calendar it would read
    // "30121899", a date the network would take for a real one. This mends that plainly
    // wrong result.
    const auto data = [&conf](const char* col) {
        const QDateTime d = conf.fieldByName(col).asDateTime();
        return d.isValid() ? d.toString("ddMMyyyy") : QString();
    };
    // The logo test ignores case; the brand written into the files does not.
    const QString marca = EXE_DIR.contains("ORVANE") ? "ORVANE" : "BRENVIK";
    tidfile& dati = DATIIDENTIFICAZIONE;
    dati = tidfile{};
    dati.MARCA = marca;
    dati.MODELLO = conf.fieldByName("TIPOPFR").asString();
    dati.NUMSERIE = conf.fieldByName("NUMSERIE").asString();
    dati.VERSIONE = VERSIONESOFTWARE;
    dati.DATA_MESSA_IN_SERVIZIO = data("DATAMESSAINSERVIZIO");
    dati.DATA_ULTIMO_INTERVENTO = data("DATAULTINTERVENTO");
    dati.DATA_ULTIMA_VERIFICA = data("DATAULTVERIFICA");
    dati.DATA_PENULTIMA_MANUTENZIONE = data("DATAPENULTMANUTENZIONE");
    dati.DATA_ULTIMA_MANUTENZIONE = data("DATAULTMANUTENZIONE");
    dati.TIPOAPPA = "F";
    const QString cartella = platform::joinPath(conf.fieldByName("OUTPUTMCTC").asString(), "ID");
    // A file that cannot be written (or a name refused) leaves the network reading the one
    // of an earlier start, or none: this mends a failure reported as success (one that went
    // unseen). It is logged and the start-up goes on; a missing folder is no error.
    const auto scriviFile = [this, &cartella](const tidfile& d) {
        const EsitoIdentificazione esito = SCRIVI_IDENTIFICAZIONE(cartella, d);
        if (esito == EsitoIdentificazione::ErroreScrittura || esito == EsitoIdentificazione::NomeRifiutato)
            ScriviLog(EXE_DIR, "TARVISK.LOG",
                      "Identificazione non scritta: " + platform::joinPath(cartella, NOME_FILE_IDENTIFICAZIONE(d)));
    };
    scriviFile(dati);

    DATIDER.MARCA = marca;
    DATIDER.MODELLO = conf.fieldByName("MODELLODER").asString();
    DATIDER.NUMSERIE = conf.fieldByName("NUMSERIEDER").asString();
    DATISOS.MARCA = marca;
    DATISOS.MODELLO = conf.fieldByName("MODELLOSOS").asString();
    DATISOS.NUMSERIE = conf.fieldByName("NUMSERIESOS").asString();

    const auto scrivi = [&](const TDATIAPPA& app, const char* tipo) {
        dati.MARCA = app.MARCA;
        dati.MODELLO = app.MODELLO;
        dati.NUMSERIE = app.NUMSERIE;
        dati.TIPOAPPA = tipo;
        scriviFile(dati);
    };
    if (conf.fieldByName("PROVA_SOSPENSIONI_PRESENTE").asBoolean())
        scrivi(DATISOS, "S");
    if (conf.fieldByName("PROVA_DERIVA_PRESENTE").asBoolean())
        scrivi(DATIDER, "R");
}

void TFORMINIZIALE::applicaMappaCanali(const MappaCanali& m)
{
    if (!m.changed)
        return;
    NUMPIASTRETOT = m.numPiastre;
    for (int i = 1; i <= 12; ++i) {
        cypress->canaliHARDWARE[i] = m.hardware[static_cast<std::size_t>(i)];
        cypress->canaliINDIRIZZO[i] = m.indirizzo[static_cast<std::size_t>(i)];
    }
}

void TFORMINIZIALE::impostaFlagLog(bool on)
{
    if (cypress)
        cypress->logFlag = on;
    if (ConnectPiatsre)
        ConnectPiatsre->FLAGLOG = on;
}

void TFORMINIZIALE::avviaLibreriaPiastre()
{
    // The settings defaults and the message route.
    iniziaLibreriaPiastre();
    if (m_libreriaAvviata)
        return;
    // The library keeps its files (settings, recordings, logs) in the folder current when
    // it starts: the program folder, whatever folder the program was started from.
    const QString corrente = QDir::currentPath();
    if (!QDir::setCurrent(EXE_DIR)) {
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Libreria piastre non avviata: cartella " + EXE_DIR);
        return;
    }
    _Inizializza_PstrFreniKvr(reinterpret_cast<intptr_t>(QCoreApplication::instance()));
    m_libreriaAvviata = true;
    QDir::setCurrent(corrente);
}
