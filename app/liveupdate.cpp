// Live update on the main form: the module registration at start-up, the update report,
// the module information text and the update check with its wait form.
#include "app/forminiziale.h"

#include "app/formattesa.h"
#include "app/liveupdatecheck.h"
#include "app/moduloupdate.h"
#include "common/helpers.h"
#include "store/dm.h"
#include "store/parameterstore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString campo(const char* nome)
{
    return DM ? DM->CONFIGURAZIONE.fieldByName(QString::fromLatin1(nome)).asString() : QString();
}
} // namespace

void TFORMINIZIALE::registraModulo()
{
    REGISTRA_MODULO(QStringLiteral("Lorsin"), QString::fromLatin1(kTipoProg),
                    QFileInfo(QCoreApplication::applicationFilePath()).fileName(), VERSIONE, RELEASE, BUILD, EXE_DIR,
                    DATA_DIR);
    if (!MODULOUPDATE1) {
        MODULOUPDATE1 = new TMODULOUPDATE(this);
        MODULOUPDATE1->Denominazione = QStringLiteral("Tarvisk.exe");
        MODULOUPDATE1->setNomeModulo(QStringLiteral("TARVISK2"));
        // The program's single-instance lock, not the one the module name above implies.
        MODULOUPDATE1->MutexModulo = QStringLiteral("MUTEXTARVISK");
    }
}

void TFORMINIZIALE::rapportoAggiornamento()
{
    // The report names the centre of the configuration row.
    RAPPORTO_AGGIORNAMENTO(DatiProgramma{EXE_DIR, VERSIONE, RELEASE, BUILD, VERSIONESOFTWARE, campo("PARTITAIVA"),
                                         campo("CODICEIMPRESA")},
                           ImpostazioniServizio::leggi());
}

bool TFORMINIZIALE::getFtpServer(QString& SERVERPATH)
{
    return ::getFtpServer(ImpostazioniServizio::leggi(), SERVERPATH);
}

bool TFORMINIZIALE::VERIFICA_DATI_OBBLIGATORI()
{
    for (const char* c : {"RAGIONESOCIALE", "INDIRIZZO", "CAP", "CITTA", "PROV", "PARTITAIVA", "CODICEIMPRESA"})
        if (campo(c).isEmpty())
            return false;
    return true;
}

bool TFORMINIZIALE::verifica_dati_apparecchiatura()
{
    return !campo("NUMSERIE").isEmpty();
}

QString TFORMINIZIALE::CREA_FILEINFORMAZIONE()
{
    DatiInformazione d;
    d.VERSIONESOFTWARE = VERSIONESOFTWARE;
    if (DM) {
        const TDBTable& c = DM->CONFIGURAZIONE;
        d.RAGIONESOCIALE = c.fieldByName("RAGIONESOCIALE").asString();
        d.PARTITAIVA = c.fieldByName("PARTITAIVA").asString();
        d.CODICEIMPRESA = c.fieldByName("CODICEIMPRESA").asString();
        d.INDIRIZZO = c.fieldByName("INDIRIZZO").asString();
        d.CAP = c.fieldByName("CAP").asString();
        d.CITTA = c.fieldByName("CITTA").asString();
        d.PROV = c.fieldByName("PROV").asString();
        d.TELEFONO = c.fieldByName("TELEFONO").asString();
        d.FAX = c.fieldByName("FAX").asString();
        d.TIPOPFR = c.fieldByName("TIPOPFR").asString();
        d.NUMSERIE = c.fieldByName("NUMSERIE").asString();
        d.DATASCADENZA = c.fieldByName("DATASCADENZA").asDateTime().date();
        d.TIPOPEDOMETRO = c.fieldByName("TIPOPEDOMETRO").asInteger();
        d.NUOVAATTREZZATURA = c.fieldByName("NUOVAATTREZZATURA").asBoolean();
        d.VERFIRMWARE = c.fieldByName("VERFIRMWARE").asString();
        QList<ParameterStore::Entry> voci;
        if (store().entries(&voci))
            for (const ParameterStore::Entry& v : voci)
                d.parametri << DatiInformazione::Voce{v.section, v.entry, v.value};
    }
    return ::CREA_FILEINFORMAZIONE(d);
}

void TFORMINIZIALE::VERIFICA_AGGIORNAMENTO_MODULO(bool SHOW)
{
    // A check that runs, or one that has started the updater (the program is closing, and
    // the updater starts once), returns at once.
    if (VERIFICAAGGIORNAMENTO || NUOVOAGGIORNAMENTO)
        return;
    VERIFICAAGGIORNAMENTO = true;
    if (FORMATTESA)
        FORMATTESA->show();
    struct Fine {
        TFORMINIZIALE* f;
        ~Fine()
        {
            if (FORMATTESA && FORMATTESA->isVisible()) {
                FORMATTESA->hide();
                // The keys go back to the main menu, whether or not the platform had
                // activated the wait form by then.
                if (f->isVisible())
                    f->activateWindow();
            }
            f->VERIFICAAGGIORNAMENTO = false;
        }
    } fine{this};

    if (!MODULOUPDATE1)
        MODULOUPDATE1 = new TMODULOUPDATE(this);
    MODULOUPDATE1->impostazioni = ImpostazioniServizio::leggi();
    DatiVerifica d;
    static_cast<DatiProgramma&>(d) =
        DatiProgramma{EXE_DIR, VERSIONE, RELEASE, BUILD, VERSIONESOFTWARE, PARTITAIVA, CODICEIMPRESA};
    d.FILEINFORMAZIONE = FILEINFORMAZIONE;
    d.datiObbligatori = VERIFICA_DATI_OBBLIGATORI();
    d.datiApparecchiatura = verifica_dati_apparecchiatura();
    NUOVOAGGIORNAMENTO = false;
    const EsitoVerifica esito =
        VERIFICA_AGGIORNAMENTO(d, SHOW, *MODULOUPDATE1, [this](const QString& t) { return TRADUCI(t); });
    if (esito == EsitoVerifica::UpdaterAvviato) {
        NUOVOAGGIORNAMENTO = true;
        close();
    }
}
