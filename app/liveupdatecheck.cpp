// The live-update check, the update report at start-up and the module information text.
#include "app/liveupdatecheck.h"

#include "app/servizi.h"
#include "common/helpers.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

const QString kLog = QStringLiteral("LIVEUPDATE.LOG");

void log(const QString& cartella, const QString& testo)
{
    ScriviLog(cartella + "/LOGS", kLog, testo);
}

// An error ends the check and goes to its caller: the activation logs it and goes on, the
// LIVEUPDATE command's error report shows it.
[[noreturn]] void erroreVerifica(const QString& cartella, const QString& testo)
{
    log(cartella, "Errore: " + testo);
    throw ErroreAggiornamento(testo);
}

} // namespace

bool getFtpServer(const ImpostazioniServizio& imp, QString& SERVERPATH)
{
    TServiceUpdate servizio(imp, TServiceUpdate::Endpoint::Principale);
    QString risposta;
    if (!servizio.GetFtpServer(QString(), QString(), QString::fromLatin1(kTipoProg), risposta) || risposta.isEmpty())
        return false;
    trispostaserviceupdate esito;
    if (!LEGGI_RISPOSTA_UPDATE(risposta, esito) || esito.esitorichiesta.codiceesito != QLatin1String("00"))
        return false;
    SERVERPATH = esito.ftpserver.ftpserver;
    return true;
}

bool avviaUpdater(const ImpostazioniServizio& imp, const QString& EXE_DIR, const QString& VERSIONE, QString* errore)
{
    const QString nome = imp.programmaUpdater;
    if (!platform::isSafeOutsideName(nome)) {
        if (errore)
            *errore = QStringLiteral("Nome del programma di aggiornamento non valido.");
        return false;
    }
    const QString programma = platform::findFileNoCase(EXE_DIR, nome);
    if (!QFileInfo(programma).isFile()) {
        if (errore)
            *errore = QStringLiteral("Programma di aggiornamento non trovato: ") + nome;
        return false;
    }
    // Started without waiting, in the program folder, with a normal window; it runs on
    // after this program closes. Not through EseguiProgramma: that reports every start as
    // done, and a failed start would close the program with no updater to replace it.
    TProcess p;
    p.NomeApplicazione = programma;
    p.Argomenti = QStringList{imp.codiceUpdater, QString::fromLatin1(kTipoProg), VERSIONE};
    p.CartellaLavoro = EXE_DIR;
    p.ShowWINDOW = true;
    if (!p.EseguiAsincrono()) {
        if (errore)
            *errore = QStringLiteral("Impossibile avviare il programma di aggiornamento: ") + nome;
        return false;
    }
    return true;
}

ErroreAggiornamento::ErroreAggiornamento(const QString& messaggio)
    : std::runtime_error(messaggio.toLocal8Bit().toStdString())
{
}

EsitoVerifica VERIFICA_AGGIORNAMENTO(const DatiVerifica& dati, bool SHOW, TMODULOUPDATE& modulo,
                                     const std::function<QString(const QString&)>& traduci)
{
    const ImpostazioniServizio& imp = modulo.impostazioni;

    // The download server; a silent service ends the check without a word.
    QString SERVERPATH = imp.download;
    if (!getFtpServer(imp, SERVERPATH)) {
        log(dati.EXE_DIR, QStringLiteral("Servizio di aggiornamento non raggiungibile."));
        return EsitoVerifica::Silenzio;
    }

    // The latest version.
    QString risposta;
    {
        TServiceUpdate servizio(imp, TServiceUpdate::Endpoint::Principale);
        if (!servizio.GetUpdate2(dati.FILEINFORMAZIONE, dati.PARTITAIVA, dati.CODICEIMPRESA,
                                 QString::fromLatin1(kTipoProg), dati.VERSIONE, dati.RELEASE, dati.BUILD, risposta)) {
            log(dati.EXE_DIR, servizio.errore());
            // Shown whatever SHOW, a time-out too: the service answered the server's
            // question a moment ago, so a failure here is worth the operator's attention.
            platform::messageBox(QStringLiteral("Errore durante la verifica della presenza dell'aggiornamento."));
            risposta.clear();
        }
    }
    trispostaserviceupdate esito;
    const bool offerto = !risposta.isEmpty() && LEGGI_RISPOSTA_UPDATE(risposta, esito)
                         && esito.esitorichiesta.codiceesito == QLatin1String("00") && !esito.TabellaUpdate.isEmpty();
    if (!offerto) {
        if (SHOW)
            platform::messageBox(traduci(QStringLiteral("Nessun aggiornamento presente.")),
                                 traduci(QStringLiteral("Verifica aggiornamento")), QMessageBox::Ok,
                                 QMessageBox::Information);
        return EsitoVerifica::NessunAggiornamento;
    }

    if (!dati.datiObbligatori || !dati.datiApparecchiatura) {
        if (SHOW && !dati.datiObbligatori)
            platform::messageBox(traduci(QStringLiteral("Inserire i dati aziendali mancanti.")),
                                 traduci(QStringLiteral("Verifica Dati Aziendali")), QMessageBox::Ok,
                                 QMessageBox::Warning);
        if (SHOW && !dati.datiApparecchiatura)
            platform::messageBox(traduci(QStringLiteral("Eseguire una prova di connessione con il Prova freni.")),
                                 traduci(QStringLiteral("Verifica Dati Apparecchiatura")), QMessageBox::Ok,
                                 QMessageBox::Warning);
        return EsitoVerifica::DatiMancanti;
    }

    const QString offerta = versioneOfferta(esito.TabellaUpdate.first());

    // The updater itself first.
    modulo.CURRENT_DIRMODULO = dati.EXE_DIR;
    modulo.Updateurl = SERVERPATH;
    QDir().mkpath(dati.EXE_DIR + "/TEMP");
    if (!modulo.DOWNLOAD_SOTTOMODULO(QStringLiteral("LIVEUPDATE"), true)) {
        if (!modulo.ultimoErrore().isEmpty())
            log(dati.EXE_DIR, "LIVEUPDATE: " + modulo.ultimoErrore());
        // A library endpoint that does not answer, or an offered version that is not a
        // number, ends the check with its error.
        if (modulo.erroreGrave())
            erroreVerifica(dati.EXE_DIR, modulo.ultimoErrore());
    }
    modulo.setNomeModulo(QString::fromLatin1(kTipoProg));
    modulo.Updateurl = SERVERPATH;
    modulo.VersioneCompleta = dati.VERSIONESOFTWARE;

    platform::IniFile ini(dati.EXE_DIR + "/LiveUpdate.ini");
    ini.writeString(QStringLiteral("Generale"), QStringLiteral("ServerDownload"), SERVERPATH + "/AGGIORNAMENTO");
    if (!ini.save())
        erroreVerifica(dati.EXE_DIR, QStringLiteral("Impossibile scrivere LiveUpdate.ini"));

    const std::optional<bool> superiore =
        VERSIONE_SUPERIORE(DIVIDI_VERSIONE(dati.VERSIONESOFTWARE), DIVIDI_VERSIONE(offerta));
    if (!superiore)
        erroreVerifica(dati.EXE_DIR, "'" + offerta + "' non \u00e8 una versione valida");
    if (!*superiore)
        return EsitoVerifica::GiaAggiornato;

    const QString marker = dati.EXE_DIR + "/" + QString::fromLatin1(kFileNuovaVersione);
    if (!platform::writeFileAtomic(marker, offerta.toLatin1() + "\r\n"))
        erroreVerifica(dati.EXE_DIR, QStringLiteral("Impossibile scrivere ") + QString::fromLatin1(kFileNuovaVersione));
    // An updater that cannot be started is an error of the check, and the program stays
    // open without the marker: closing anyway would leave the centre with no program
    // running, no update, and a report of a failed update at the next start.
    QString perche;
    if (!avviaUpdater(imp, dati.EXE_DIR, dati.VERSIONE, &perche)) {
        QFile::remove(marker);
        erroreVerifica(dati.EXE_DIR, perche);
    }
    log(dati.EXE_DIR, "Aggiornamento alla versione " + offerta + " avviato.");
    return EsitoVerifica::UpdaterAvviato;
}

void RAPPORTO_AGGIORNAMENTO(const DatiProgramma& dati, const ImpostazioniServizio& imp)
{
    const QString marker = platform::findFileNoCase(dati.EXE_DIR, QString::fromLatin1(kFileNuovaVersione));
    if (!QFileInfo::exists(marker))
        return;
    QString messaggio;
    qint32 codice = 99;
    QFile f(marker);
    if (!f.open(QIODevice::ReadOnly)) {
        messaggio = "Errore durante la verifica dell'aggionamento:" + f.errorString();
    } else {
        const QString V = QString::fromLatin1(f.readLine(256)).trimmed();
        f.close();
        if (V == dati.VERSIONESOFTWARE) {
            messaggio = QStringLiteral("Aggiornamento eseguito");
            codice = 0;
        } else {
            messaggio = QStringLiteral("Aggiornamento non eseguito");
        }
    }
    TServiceUpdate servizio(imp, TServiceUpdate::Endpoint::Principale);
    QString risposta;
    if (!servizio.SetMessage(dati.PARTITAIVA, dati.CODICEIMPRESA, QString(), QString::fromLatin1(kTipoProg),
                             dati.VERSIONE, dati.RELEASE, dati.BUILD, messaggio, QString(), codice, risposta))
        log(dati.EXE_DIR, servizio.errore());
    QFile::remove(marker);
}

QString CREA_FILEINFORMAZIONE(const DatiInformazione& d)
{
    QStringList l;
    l << QStringLiteral("[InformazioneModulo]") << QStringLiteral("NOMEMODULO=Tarvisk")
      << "VERSIONEMODULO=" + d.VERSIONESOFTWARE << QStringLiteral("[InformazioneCentroRevisione]")
      << "RAGIONESOCIALE=" + RIMUOVI_ACCENTI(d.RAGIONESOCIALE) << "PARTITAIVA=" + d.PARTITAIVA
      << "CODICEIMPRESA=" + d.CODICEIMPRESA << "INDIRIZZO=" + RIMUOVI_ACCENTI(d.INDIRIZZO) << "CAP=" + d.CAP
      << "CITTA=" + RIMUOVI_ACCENTI(d.CITTA) << "PROV=" + d.PROV << "TELEFONO=" + d.TELEFONO << "FAX=" + d.FAX
      << QStringLiteral("[InformazioneProvafreni]") << "MODELLOPFR=" + d.TIPOPFR << "NUMSERIEPFR=" + d.NUMSERIE
      << "DATASCADENZAPFR=" + QLocale::system().toString(d.DATASCADENZA, QLocale::ShortFormat)
      << "DISTALOPFR=" + QString::number(d.TIPOPEDOMETRO)
      << "NUOVAATTREZZATURAPFR=" + QString::fromLatin1(d.NUOVAATTREZZATURA ? "True" : "False")
      << "FIRMWAREPFR=" + d.VERFIRMWARE;
    QString sezione;
    bool prima = true;
    for (const DatiInformazione::Voce& v : d.parametri) {
        if (prima || v.section != sezione)
            l << "[" + v.section + "]";
        prima = false;
        sezione = v.section;
        l << v.entry + "=" + v.value;
    }
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
