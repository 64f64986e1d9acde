#include "app/comandiveicolo.h"
#include "app/provapiastreapp.h"

#include "app/formarchivioveicoli.h"
#include "app/formdirveicoli.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "common/helpers.h"
#include "platform/applicazione.h"
#include "platform/fileutil.h"
#include "store/dm.h"
#include "vehicle/nordiva.h"
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr const char* kLog = "TARVISK.LOG";

int linguaConfigurata()
{
    return DM && (DM->CONFIGURAZIONE.active() || DM->CONFIGURAZIONE.open())
               ? DM->CONFIGURAZIONE.fieldByName("LINGUA").asInteger()
               : 1040;
}

// Shows the entry form modally: true when it closed with OK (its test ended). An
// exception that escapes it is logged.
bool esegui(TFORMINIZIALE& f, TFORMINSERIMENTO& form)
{
    bool ok = false;
    comandoProtetto(f, [&] { ok = platform::eseguiModale(form) == QDialog::Accepted; });
    return ok;
}

// The vehicle file of the alternate source for the current booking number, into the
// shared record (a fresh one). No file leaves it empty. A threshold that is no integer
// throws its conversion error to the command: the entry form is not shown.
void leggiVeicoloNordiva(TFORMINIZIALE& f)
{
    f.VEICOLOINESAME = VEICOLO{};
    // A booking number that would name a file outside the booking folder (a path separator,
    // "..") reads nothing, as a file that is not there: read as it stands it would fill the
    // vehicle from any file of the disk, which mends input handled unsafely. No number (a
    // free test) reads nothing either: the file ".cg" names no vehicle, and read it would
    // put a vehicle no booking named into the test, a plainly wrong result.
    if (!platform::isSafeOutsideName(f.PROTOCOLLO))
        return;
    QString errore;
    VEICOLO v;
    if (LEGGI_VEICOLO_NORDIVA(platform::findFileNoCase(f.MCTC_DIR_IN_PFR, f.PROTOCOLLO + ".cg"), v, &errore))
        f.VEICOLOINESAME = v;
    else if (!errore.isEmpty())
        throw std::invalid_argument(errore.toLocal8Bit().toStdString());
}

int paeseConfigurato()
{
    return DM && (DM->CONFIGURAZIONE.active() || DM->CONFIGURAZIONE.open())
               ? DM->CONFIGURAZIONE.fieldByName("PAESE").asInteger()
               : 0;
}

} // namespace

bool comandoProtetto(TFORMINIZIALE& f, const std::function<void()>& comando)
{
    try {
        comando();
        return true;
    } catch (...) {
        // Any exception, not only the library's kind: the message, or the class of one
        // without a message, is logged and the menu comes back.
        ScriviLog(f.EXE_DIR, kLog, platform::Applicazione::testoEccezione(std::current_exception()));
    }
    return false;
}

TCONTESTOFORM contestoForm(TFORMINIZIALE& f)
{
    TCONTESTOFORM c;
    c.programma = &f;
    c.dm = DM;
    c.traduci = [&f](const QString& s) { return f.TRADUCI(s); };
    c.inItaliano = [&f](const QString& s) {
        const QString codice = TFORMINIZIALE::CODICE_LINGUA(linguaConfigurata());
        if (codice.isEmpty() || codice == "ITA")
            return s;
        const QString t = f.TRADUCI_LINGUA(codice, "ITA", s);
        return t.isEmpty() ? s : t;
    };
    c.traduciForm = [&f](QWidget* w) { f.Imposta_lingua_programma(w); };
    c.linguaForm = [&f](QWidget* w, const QString& lingua) { f.CHANGE_LANGUAGE(w, lingua); };
    c.getLista = [&f](const QString& lista) { return f.Get_Lista(lista); };
    c.verifica = [&f](const VEICOLO& v, const QString& path, QString& errori) {
        CONTESTO_VERIFICA contesto;
        contesto.CARTELLALAVORO = f.EXE_DIR;
        bool visivi = true;
        return VERIFICA_FILE(contesto, v, path, visivi, errori);
    };
    // The base, UK and Serbian roller tests and the plate test are part of this version;
    // the other forms answer "not available".
    c.avviaProva = [&f, altre = avviaProvaPredefinita(c)](FORMPROVA form, const PARAMETRIPIASTRE& piastre,
                                                          QWidget* parent) {
        bool terminata = false;
        if ((form == FORMPROVA::RulliBase || form == FORMPROVA::RulliSerbia || form == FORMPROVA::RulliUK)
            && f.apriProvaRulli(false, &terminata))
            return terminata;
        if (form == FORMPROVA::Piastre)
            return apriProvaPiastre(f, piastre);
        return altre(form, piastre, parent);
    };
    c.apriDocumento = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return c;
}

void apriTestFreni(TFORMINIZIALE& f)
{
    const TCONTESTOFORM c = contestoForm(f);
    TFORMINSERIMENTO form(c, &f);
    if (paeseConfigurato() == 3) {
        leggiVeicoloNordiva(f);
        form.CARICA_VEICOLO_NORDIVA(f.VEICOLOINESAME, true);
    }
    esegui(f, form);
}

SCELTAPRENOTAZIONE scegliPrenotazione(TFORMINIZIALE& f)
{
    TFORMDIRVEICOLI elenco(contestoForm(f), &f);
    SCELTAPRENOTAZIONE scelta;
    scelta.confermata = platform::eseguiModale(elenco) == QDialog::Accepted;
    scelta.protocollo = elenco.PROTOCOLLO;
    scelta.tipo = elenco.TIPOVEICOLO;
    scelta.file = elenco.FILEPRENOTAZIONE;
    return scelta;
}

bool apriTestUfficiale(TFORMINIZIALE& f)
{
    const bool elenco = DM && (DM->CONFIGURAZIONE.active() || DM->CONFIGURAZIONE.open())
                        && DM->CONFIGURAZIONE.fieldByName("VISELENCO").asBoolean();
    for (;;) {
        f.PROTOCOLLO.clear();
        f.PROVAUFFICIALE = true;
        f.cartelleMoto();
        const SCELTAPRENOTAZIONE scelta = scegliPrenotazione(f);
        // A cancelled list leaves the test official until the next command.
        if (!scelta.confermata || scelta.protocollo.isEmpty())
            return false;
        TFORMINSERIMENTO form(contestoForm(f), &f);
        form.protocollo = scelta.protocollo;
        form.TIPOVEICOLO = scelta.tipo;
        form.FILEPRENOTAZIONE = scelta.file;
        f.PROTOCOLLO = scelta.protocollo;
        // The booking into the vehicle under test: the file the confirmed row was listed from,
        // the one the list loaded and checked and the entry form shows. Looked for again by
        // its booking number in the folder of its protocol, a file named longer than its
        // 8-character booking number would give way to another booking's file of that number
        // (and a motorcycle booking of protocol 200 would be looked for in the car folder),
        // so the limits would be chosen for a vehicle other than the one confirmed. This
        // mends that plainly wrong result; a choice without a file is looked for by its number as before.
        // It is read into a fresh record: a booking no longer there leaves the vehicle empty,
        // not the one read before.
        const bool v100 = f.VERSIONE_FIRMWARE == 100;
        const QString cartella = v100 && scelta.tipo == "M" ? f.MOTO_DIR_IN_PFR : f.MCTC_DIR_IN_PFR;
        VEICOLO prenotato;
        PRELIEVO_DATI_VEICOLO(!scelta.file.isEmpty() ? scelta.file
                                                     : cartella + "/" + f.PROTOCOLLO + (v100 ? ".ACC" : ".AC2"),
                              prenotato, TLOGSCAMBIO{f.EXE_DIR, "mctcnet.log"});
        f.VEICOLOINESAME = prenotato;
        const bool confermata = esegui(f, form);
        f.PROVAUFFICIALE = false;
        // With the list on, a test that ended shows the pending bookings again.
        if (elenco && confermata)
            continue;
        // In protocol 200 the program ends once the test's result is delivered, or its
        // booking is no longer waiting.
        return f.VERSIONE_FIRMWARE == 200
               && (QFileInfo::exists(platform::findFileNoCase(f.MCTC_DIR_OUT_PFR, f.PROTOCOLLO + ".PFR"))
                   || !QFileInfo::exists(platform::findFileNoCase(f.MCTC_DIR_IN_PFR, f.PROTOCOLLO + ".AC2")));
    }
}

bool apriInserimentoParametro(TFORMINIZIALE& f, bool* mostrato)
{
    if (mostrato)
        *mostrato = false;
    return comandoProtetto(f, [&f, mostrato] {
        const TCONTESTOFORM c = contestoForm(f);
        TFORMINSERIMENTO form(c, &f);
        form.protocollo = f.PROTOCOLLO;
        leggiVeicoloNordiva(f);
        form.CARICA_VEICOLO_NORDIVA(f.VEICOLOINESAME, true);
        if (mostrato)
            *mostrato = true;
        platform::eseguiModale(form);
    });
}

void apriArchivio(TFORMINIZIALE& f)
{
    TFORMARCHIVIOVEICOLI archivio(contestoForm(f), &f);
    platform::eseguiModale(archivio);
}
