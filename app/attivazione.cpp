// The main form's creation and activation, its two timers, the program INI file and the
// pedal readings that the keypad program posts.
#include "app/attivazione.h"

#include "store/dm.h"
#include "app/comandiveicolo.h"
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "common/numeritesto.h"
#include "app/keypad.h"
#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platform/applicazione.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"

#include "engine/pstrfrenikvr.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

constexpr const char* kLogProgramma = LOG_PROGRAMMA;
constexpr const char* kMessaggioTastiera = "TASTIERAORVANEPEDOMETRO";
constexpr const char* kMessaggioTastiera2 = "TASTIERAORVANEPEDOMETRO2";
constexpr const char* kFormatoDataLavoro = "dd/MM/yyyy hh:mm:ss";

// A time of day that was never set counts as midnight.
QTime oraValida(const QTime& t)
{
    return t.isValid() ? t : QTime(0, 0);
}

} // namespace

bool aggiornamentoDovuto(const QDateTime& dataLavoro, const QDateTime& adesso)
{
    if (!dataLavoro.isValid())
        return true;
    return qAbs(dataLavoro.secsTo(adesso)) / 3600 >= 2;
}

QString dataLavoroInTesto(const QDateTime& quando)
{
    return QLocale::c().toString(quando, kFormatoDataLavoro);
}

QDateTime dataLavoroDaTesto(const QString& testo)
{
    return QLocale::c().toDateTime(testo.trimmed(), kFormatoDataLavoro);
}

FlagModello flagModello(const QString& modello, bool peseIntegrate, bool conVarianti)
{
    FlagModello f;
    const QString prefisso = modello.left(5);
    f.vecchiaAttrezzatura = prefisso == "K2340" || (conVarianti && (modello == "J29K" || modello == "J27"));
    f.peseSeparate = false;
    if (modello == "K2340 GW" || (conVarianti && modello == "J29")) {
        f.cambiaPeseEsterne = true;
        f.peseEsterne = true;
        f.peseSeparate = true;
        f.vecchiaAttrezzatura = false;
        f.cambiaVecchiaAttrezzaturaInvSx = true;
        f.vecchiaAttrezzaturaInvSx = true;
    } else if (modello == "K2369" || modello == "K3369" || modello == "K3369 JU") {
        f.cambiaPeseEsterne = true;
        f.peseEsterne = false;
        f.peseSeparate = true;
        f.vecchiaAttrezzatura = false;
        f.cambiaVecchiaAttrezzaturaInvSx = true;
        f.vecchiaAttrezzaturaInvSx = false;
    } else if (modello == "K2358" || modello == "K3358") {
        f.cambiaPeseEsterne = true;
        f.peseEsterne = !peseIntegrate;
        f.peseSeparate = true;
        f.vecchiaAttrezzatura = false;
        f.cambiaVecchiaAttrezzaturaInvSx = true;
        f.vecchiaAttrezzaturaInvSx = false;
    }
    return f;
}

void applicaFlagScheda(TconnectScheda& scheda, const FlagModello& f)
{
    scheda.FLAG_VECCHIA_ATTREZZATURA = f.vecchiaAttrezzatura;
    if (f.cambiaVecchiaAttrezzaturaInvSx)
        scheda.FLAG_VECCHIA_ATTREZZATURA_INV_SX = f.vecchiaAttrezzaturaInvSx;
}

void applicaInversioneAutocarro(TconnectScheda& scheda, const QString& modello, bool flagInvertiFreni)
{
    const bool k3340 = modello.left(5) == "K3340";
    if (flagInvertiFreni)
        scheda.FLAG_INVERSIONE_AUTOCARRO_FRENI = k3340;
    else
        scheda.FLAG_INVERSIONE_AUTOCARRO_FRENO_SINISTRO = k3340;
}

quint32 baudDaConfigurazione(int memorizzato)
{
    return memorizzato > 0 ? static_cast<quint32>(memorizzato) : 115200u;
}

QString parametriScheda(int tipoPfr, const QString& tipoImpianto)
{
    if (tipoPfr == 1)
        return tipoImpianto == "AUTOCARRO" ? "RULLIAUTOCARRO" : "RULLI";
    if (tipoPfr == 0)
        return "PIASTRE";
    return {};
}

// ---- creation ----

void TFORMINIZIALE::FormCreate()
{
    distaloFlag = false;
    argomentiProgramma = QCoreApplication::arguments();
    creaComandi();

    TimerVerificaPed = new QTimer(this);
    TimerVerificaPed->setObjectName("TimerVerificaPed");
    TimerVerificaPed->setInterval(2000);
    connect(TimerVerificaPed, &QTimer::timeout, this, &TFORMINIZIALE::TimerVerificaPedTimer);
    TimerVerificaPed->start();

    TimerINSERIMENTO = new QTimer(this);
    TimerINSERIMENTO->setObjectName("TimerINSERIMENTO");
    TimerINSERIMENTO->setInterval(1000);
    connect(TimerINSERIMENTO, &QTimer::timeout, this, &TFORMINIZIALE::TimerINSERIMENTOTimer);

    // The keypad program's two messages: each gets its number and its local socket.
    TheMsgVal = 1;
    TheMsgVal2 = 2;
    m_tastiera = new TKeypadServer(kMessaggioTastiera, TheMsgVal, this);
    m_tastiera2 = new TKeypadServer(kMessaggioTastiera2, TheMsgVal2, this);
    for (TKeypadServer* server : {m_tastiera, m_tastiera2}) {
        connect(server, &TKeypadServer::messaggio, this, &TFORMINIZIALE::WndProc);
        connect(server, &TKeypadServer::scartato, this,
                [this](const QString& motivo) { ScriviLog(EXE_DIR, kLogProgramma, motivo); });
        if (!server->apri())
            ScriviLog(EXE_DIR, kLogProgramma, "Messaggio " + server->nome() + " non disponibile: " + server->errore());
    }
}

bool TFORMINIZIALE::event(QEvent* e)
{
    // The first activation after the start-up; the later ones follow each command, and the
    // command-line vehicle's entry form, once its form has closed (they call FormActivate
    // themselves).
    if (e->type() == QEvent::WindowActivate)
        primaAttivazione();
    return QMainWindow::event(e);
}

void TFORMINIZIALE::primaAttivazione()
{
    if (!m_startupDone || m_primaAttivazione)
        return;
    m_primaAttivazione = true;
    QTimer::singleShot(0, this, &TFORMINIZIALE::FormActivate);
}

// ---- closing ----

void TFORMINIZIALE::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

void TFORMINIZIALE::FormClose()
{
    if (ConnectPiatsre)
        _Delete_PstrFreniKvr(&ConnectPiatsre->vuvived.handleVuvived);
}

// ---- activation ----

namespace {

// The configuration row, when the data module has it open.
TDBTable* configurazione()
{
    return DM && DM->CONFIGURAZIONE.active() ? &DM->CONFIGURAZIONE : nullptr;
}

QString campo(const TDBTable* conf, const char* nome)
{
    return conf ? conf->fieldByName(nome).asString() : QString();
}

} // namespace

bool TFORMINIZIALE::datiAziendaliCompleti()
{
    const TDBTable* conf = configurazione();
    for (const char* c : {"RAGIONESOCIALE", "PARTITAIVA", "CODICEIMPRESA", "INDIRIZZO", "CITTA", "CAP", "PROV",
                          "TELEFONO", "RESPONSABILE"})
        if (campo(conf, c).isEmpty())
            return false;
    return true;
}

void TFORMINIZIALE::FormActivate()
{
    // Before the start-up there is no program folder, and nothing to refresh.
    if (EXE_DIR.isEmpty())
        return;
    // Once an update check has started the updater the program is closing: nothing of the
    // activation runs. (The LIVEUPDATE command's check closes the main form, and the
    // activation that follows every command would otherwise check again.)
    if (NUOVOAGGIORNAMENTO)
        return;
    // A menu command asked for meanwhile acts once the activation is over (comando).
    ++m_attivazioniInCorso;
    const auto fine = qScopeGuard([this] {
        if (--m_attivazioniInCorso > 0 || !m_comandoRinviato)
            return;
        QTimer::singleShot(0, this, [this] {
            const auto esegui = std::exchange(m_comandoRinviato, nullptr);
            // Not for a program that is ending (an update started, USCITA meanwhile).
            if (esegui && isVisible())
                comando(esegui);
        });
    });
    ScriviLog(EXE_DIR, kLogProgramma, "FORMACTIVE.");
    if (PROVATERMINATA)
        return;

    TDBTable* conf = configurazione();
    const QString modello = campo(conf, "TIPOPFR");
    if (conf) {
        // Titles and the network protocol version.
        TITOLO->setText(modello);
        // A protocol version that is no number ends the activation here, its conversion
        // error in the application's error report.
        const QString versione = campo(conf, "VERSIONEMCTC");
        int numero = 200;
        if (QString errore; !versione.isEmpty() && !leggiIntero(versione, &numero, &errore)) {
            platform::Applicazione::rapportoErrore(errore, this);
            return;
        }
        VERSIONE_FIRMWARE = numero;
        TDBTable& tabella = DM->TABELLA;
        tabella.setFilter("PAESE = ?", {conf->fieldByName("PAESE").asInteger()});
        tabella.setFiltered(true);
        if (tabella.active() && tabella.locate("MODELLO", modello))
            mostraDescrizioneModello(TRADUCI(tabella.fieldByName("DESCRIZIONE").asString()));
    }

    // Program INI file: the one-time slip setting and the update check.
    platform::IniFile ini(EXE_DIR + "/" + kFileIniProgramma);
    bool iniCambiato = false;
    const QDateTime adesso = platform::clock().now();
    QDateTime dataLavoro = dataLavoroDaTesto(ini.readString(kSezioneImpostazione, "DataLavoro"));
    if (!dataLavoro.isValid())
        dataLavoro = adesso.addSecs(-24 * 3600);
    // A slip value the database refuses to save ends the activation here, its error in the
    // application's error report; the setting is not marked done, so the next activation
    // sets it again.
    if (conf && !ini.readBool(kSezioneImpostazione, "Slittamento", false)) {
        if (!(conf->edit() && conf->fieldByName("SLITTAMENTO").setAsInteger(20) && conf->post())) {
            const QString errore = conf->lastError();
            conf->cancel();
            platform::Applicazione::rapportoErrore(errore, this);
            return;
        }
        ini.writeBool(kSezioneImpostazione, "Slittamento", true);
        iniCambiato = true;
    }
    // The update error goes to the program log: the executable's name with ".log" is that
    // same file where names ignore case, and a second log differing only by case would
    // split the program's history in two.
    if (aggiornamentoDovuto(dataLavoro, adesso)) {
        try {
            VERIFICA_AGGIORNAMENTO_MODULO(false);
        } catch (const std::exception& ex) {
            ScriviLog(EXE_DIR, kLogProgramma, QString("Errore durante l'aggiornamento:") + QString::fromLocal8Bit(ex.what()));
        } catch (...) {
            ScriviLog(EXE_DIR, kLogProgramma, "Errore durante l'aggiornamento:");
        }
        ini.writeString(kSezioneImpostazione, "DataLavoro", dataLavoroInTesto(platform::clock().now()));
        iniCambiato = true;
    }
    if (iniCambiato && !ini.save())
        ScriviLog(EXE_DIR, kLogProgramma, "Impossibile scrivere " + ini.path());
    ScriviLog(EXE_DIR, kLogProgramma, "RICERCA AGGIORNAMENTO.");
    if (NUOVOAGGIORNAMENTO)
        return;

    if (conf) {
        // The model's flags, in the program state and in the board client.
        const FlagModello f = flagModello(modello, conf->fieldByName("PESE_INTEGRATE").asBoolean(), true);
        PESE_SEPARATE = f.peseSeparate;
        if (f.cambiaPeseEsterne)
            FLAG_PESE_ESTERNE = f.peseEsterne;
        if (cypress)
            applicaFlagScheda(*cypress, f);
        // Board parameters of the plant. A store that cannot be read (the client keeps the
        // values it had) or a stored value that does not convert (the values before it are
        // set, the rest stay) ends the activation here, its error in the application's
        // error report.
        if (const QString tipo = parametriScheda(TIPOPFR, TIPOIMPIANTO); cypress && !tipo.isEmpty()) {
            QString errore;
            if (!importaParametri(tipo, &errore)) {
                platform::Applicazione::rapportoErrore(errore, this);
                return;
            }
        }
        // Truck brake channels, from the flag the parameters just loaded.
        if (cypress)
            applicaInversioneAutocarro(*cypress, modello, flagInvertiFreni);

        const bool assiLiberi = TIPOIMPIANTO == "AUTOCARRO" && TIPOPFR == 1;
        testAsseRulli->setVisible(assiLiberi);
        testAsseRulli->setEnabled(assiLiberi);

        // Side-slip ratios: both from the configuration, or both defaults stored back.
        const double r1 = conf->fieldByName("RAPPORTOVOLTMM").asFloat();
        const double r2 = conf->fieldByName("RAPPORTOVOLTMM2").asFloat();
        if (r1 != 0 && r2 != 0) {
            rapportoMillivoltMillimetri = r1;
            rapportoMillivoltMillimetri2 = r2;
        } else {
            rapportoMillivoltMillimetri = kRapportoMillivoltMillimetri;
            rapportoMillivoltMillimetri2 = kRapportoMillivoltMillimetri2;
            // Defaults the database refuses to save end the activation here, as the slip
            // value above.
            if (!(conf->edit() && conf->fieldByName("RAPPORTOVOLTMM").setAsFloat(kRapportoMillivoltMillimetri)
                  && conf->fieldByName("RAPPORTOVOLTMM2").setAsFloat(kRapportoMillivoltMillimetri2) && conf->post())) {
                const QString errore = conf->lastError();
                conf->cancel();
                platform::Applicazione::rapportoErrore(errore, this);
                return;
            }
        }
        BAUDRATE = baudDaConfigurazione(conf->fieldByName("BAUDRATE").asInteger());
    }

    // Command-line vehicle.
    ScriviLog(EXE_DIR, kLogProgramma, "RICERCA PARAMETRO.");
    const QString parametro = argomentiProgramma.value(1);
    if (parametro.isEmpty())
        return;
    // The identifier names files in the exchange folders: a path separator, ".." or a
    // control character refuses it, once, and nothing is prepared.
    if (const QString errore = platform::checkOutsideName(parametro); !errore.isEmpty()) {
        ScriviLog(EXE_DIR, kLogProgramma, "PARAMETRO RIFIUTATO. " + errore);
        argomentiProgramma[1].clear();
        platform::messageBox(errore, TRADUCI("Verifica Provafreni"), QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    PROTOCOLLO = parametro;
    ScriviLog(EXE_DIR, kLogProgramma, "TROVATO PARAMETRO " + PROTOCOLLO);
    cartelleMoto();
    if (!datiAziendaliCompleti()) {
        platform::messageBox(TRADUCI("Inserire i dati aziendali mancanti."), TRADUCI("Verifica Provafreni"),
                             QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    if (campo(conf, "NUMSERIE").isEmpty()) {
        platform::messageBox(TRADUCI("Eseguire il setup del Provafreni per eseguire una prova ufficiale."),
                             TRADUCI("Verifica Provafreni"), QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }
    bool trovato = conf && conf->fieldByName("PAESE").asInteger() == 3;
    if (!trovato) {
        // The network's program names its booking files: found whatever their case.
        const auto esiste = [](const QString& cartella, const QString& nome) {
            return QFileInfo::exists(platform::findFileNoCase(cartella, nome));
        };
        trovato = esiste(MCTC_DIR_IN_PFR, PROTOCOLLO + ".ACC") || esiste(MOTO_DIR_IN_PFR, PROTOCOLLO + ".ACC")
                  || esiste(MCTC_DIR_IN_PFR, PROTOCOLLO + ".AC2");
    }
    if (!trovato) {
        // No booking file for the identifier: the operator picks the booking from the
        // pending list. Its booking number stands however the list closed; the vehicle
        // counts as found only when the list closed with OK.
        const SCELTAPRENOTAZIONE scelta = scegliPrenotazione(*this);
        PROTOCOLLO = scelta.protocollo;
        trovato = scelta.confermata;
    }
    PROVAUFFICIALE = true;
    if (trovato && !PROTOCOLLO.isEmpty())
        TimerINSERIMENTO->start();
}

void TFORMINIZIALE::TimerINSERIMENTOTimer()
{
    TimerINSERIMENTO->stop();
    const TDBTable* conf = configurazione();
    if (!conf || conf->fieldByName("PAESE").asInteger() != 3)
        return;
    ScriviLog(EXE_DIR, kLogProgramma, "CARICAMENTO DATI TRAMITE PARAMETRO");
    // An exception while the vehicle is loaded or tested is logged; the test then has not
    // ended, and the activations go on. The entry form, once shown and closed, gives the
    // activation back to this form, as after every command, also when the program then
    // ends: after the test it only logs, after an exception it prepares the vehicle's test
    // again.
    bool mostrato = false;
    if (!apriInserimentoParametro(*this, &mostrato)) {
        if (mostrato)
            FormActivate();
        return;
    }
    PROVATERMINATA = true;
    FormActivate();
    if (QFileInfo::exists(MCTC_DIR_OUT_PFR + "/" + PROTOCOLLO + ".F"))
        close();
}

// ---- keypad readings ----

namespace {

int tipoPedometro()
{
    const TDBTable* conf = configurazione();
    return conf ? conf->fieldByName("TIPOPEDOMETRO").asInteger() : 0;
}

} // namespace

void TFORMINIZIALE::WndProc(int msg, qint64 wParam, qint64 lParam)
{
    const int tipo = tipoPedometro();
    if (!((msg == TheMsgVal && tipo == 2) || (msg == TheMsgVal2 && tipo == 3)))
        return;
    timepedalometro = platform::clock().now().time();
    const int valore = static_cast<qint32>(lParam);
    if (wParam == 1) {
        VALPED1 = valore;
        if (ConnectPed)
            ConnectPed->impostaPedalometro1(valore);
    } else if (wParam == 2) {
        VALPED2 = valore;
        if (ConnectPed)
            ConnectPed->impostaPedalometro2(valore);
    }
    distaloFlag = true;
}

void TFORMINIZIALE::TimerVerificaPedTimer()
{
    const QTime adesso = platform::clock().now().time();
    // Whole seconds elapsed, milliseconds counted: a reading at .900 is not two seconds old
    // at 2.100 of the second after next.
    if (qAbs(oraValida(timepedalometro).msecsTo(adesso)) / 1000 >= 2 && tipoPedometro() == 2) {
        VALPED1 = 0;
        VALPED2 = 0;
        if (ConnectPed) {
            ConnectPed->impostaPedalometro1(0);
            ConnectPed->impostaPedalometro2(0);
        }
    }
}
