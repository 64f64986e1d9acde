// The main form's creation and activation, its two timers, the program INI file and the
// pedal readings that the keypad program posts.
#include "app/attivazione.h"

#include "app/forminiziale.h"
#include "app/helpers.h"
#include "app/keypad.h"
#include "instruments/connectped.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <exception>

namespace {

constexpr const char* kLogProgramma = "TARVISK.LOG";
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
    // The first activation after the start-up; the later ones follow each command whose
    // form has closed (the commands call FormActivate themselves).
    if (e->type() == QEvent::WindowActivate && m_startupDone && !m_primaAttivazione) {
        m_primaAttivazione = true;
        QTimer::singleShot(0, this, &TFORMINIZIALE::FormActivate);
    }
    return QMainWindow::event(e);
}

// ---- activation ----

void TFORMINIZIALE::FormActivate()
{
    // Before the start-up there is no program folder, and nothing to refresh.
    if (EXE_DIR.isEmpty())
        return;
    ScriviLog(EXE_DIR, kLogProgramma, "FORMACTIVE.");
    if (PROVATERMINATA)
        return;

    // Program INI file: the one-time slip setting and the update check.
    platform::IniFile ini(EXE_DIR + "/" + kFileIniProgramma);
    bool iniCambiato = false;
    const QDateTime adesso = platform::clock().now();
    QDateTime dataLavoro = dataLavoroDaTesto(ini.readString(kSezioneImpostazione, "DataLavoro"));
    if (!dataLavoro.isValid())
        dataLavoro = adesso.addSecs(-24 * 3600);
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

    bool trovato = QFileInfo::exists(MCTC_DIR_IN_PFR + "/" + PROTOCOLLO + ".ACC")
                   || QFileInfo::exists(MOTO_DIR_IN_PFR + "/" + PROTOCOLLO + ".ACC")
                   || QFileInfo::exists(MCTC_DIR_IN_PFR + "/" + PROTOCOLLO + ".AC2");
    if (!trovato) {
        // The pending-file list comes with the vehicle data; without it no booking is
        // chosen.
        funzioneNonDisponibile();
        PROTOCOLLO.clear();
    }
    PROVAUFFICIALE = true;
    if (trovato && !PROTOCOLLO.isEmpty())
        TimerINSERIMENTO->start();
}

void TFORMINIZIALE::TimerINSERIMENTOTimer()
{
    TimerINSERIMENTO->stop();
}

// ---- keypad readings ----

void TFORMINIZIALE::WndProc(int msg, qint64 wParam, qint64 lParam)
{
    const int tipo = 0;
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
    const int tipo = 0;
    const QTime adesso = platform::clock().now().time();
    if (qAbs(oraValida(timepedalometro).secsTo(adesso)) >= 2 && tipo == 2) {
        VALPED1 = 0;
        VALPED2 = 0;
        if (ConnectPed) {
            ConnectPed->impostaPedalometro1(0);
            ConnectPed->impostaPedalometro2(0);
        }
    }
}
