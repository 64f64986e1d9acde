#include "provacomune/consegna.h"

#include "common/helpers.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "stato/programma.h"
#include "vehicle/firmafile.h"
#include "vehicle/inserimento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kNonArchiviatoPfr = "Impossibile archiviare il referto provafreni";
const QString kNonArchiviatoPes = "Impossibile archiviare il referto pesa";
const QString kNonSalvatoPfr = "Impossibile salvare il referto del provafreni";
const QString kNonSalvatoSos = "Impossibile salvare il referto della sospensione";
const QString kNonSalvatoDer = "Impossibile salvare il referto della deriva";

bool esiste(const QString& path)
{
    return QFileInfo(path).isFile();
}

bool cancella(const QString& path)
{
    return !esiste(path) || QFile::remove(path);
}

// A delivery under way, from its start to its end whatever way it ends.
class TCONSEGNAINCORSO {
public:
    explicit TCONSEGNAINCORSO(bool& f) : flag(f) { flag = true; }
    ~TCONSEGNAINCORSO() { flag = false; }
    TCONSEGNAINCORSO(const TCONSEGNAINCORSO&) = delete;
    TCONSEGNAINCORSO& operator=(const TCONSEGNAINCORSO&) = delete;

private:
    bool& flag;
};

} // namespace

TCONSEGNA::TCONSEGNA(TPROGRAMMA& p, TSCRITTOREREFERTI& s, const TIMPOSTAZIONICONSEGNA& i, IREFERTOPROVA& r,
                     TCERCACHIAVE c)
    : programma(p), scrittore(s), imp(i), referto(r), cercaChiave(std::move(c))
{
}

TPROVAREFERTO TCONSEGNA::provaReferto() const
{
    return {programma, scrittore.risultatiProva(), scrittore.datiProva(), imp.CARTELLALAVORO, datigraficofreno,
            indicielencodatigrafico};
}

void TCONSEGNA::impostaGrafici(const telencodatigrafico& dati, const tindicielencodatigrafico& indici)
{
    datigraficofreno = &dati;
    indicielencodatigrafico = &indici;
}

QString TCONSEGNA::cartellaArchivio() const
{
    return imp.CARTELLALAVORO + "/ARCHIVIO";
}

QString TCONSEGNA::lavoro(const QString& nome) const
{
    // File names compare without regard to case: referto.PFR and REFERTO.PFR are one file.
    return platform::findFileNoCase(imp.CARTELLALAVORO, nome);
}

bool TCONSEGNA::nomiValidi(bool conProtocollo) const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    QStringList nomi{v.TARGA};
    if (conProtocollo)
        nomi << programma.PROTOCOLLO;
    const QString t = v.TARGA.toUpper();
    if (t == "EST" || t == "ESTERA" || t == "ESTERO")
        nomi << v.TELAIO;
    if (!v.NOMEFILE.isEmpty())
        nomi << v.NOMEFILE;
    for (const QString& n : nomi) {
        const QString errore = platform::checkOutsideName(n);
        if (!errore.isEmpty()) {
            ScriviLog(platform::dataFolder(), "error.log", errore);
            mostra(errore);
            return false;
        }
    }
    return true;
}

bool TCONSEGNA::copia(const QString& da, const QString& a) const
{
    QFile f(da);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contenuto = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    return platform::writeFileAtomic(a, contenuto);
}

bool TCONSEGNA::copiaInArchivio(const QString& da, const QString& nome) const
{
    // A copy into the archive never makes the folder: a flow that wants one makes it first.
    if (!QFileInfo(cartellaArchivio()).isDir())
        return false;
    return copia(da, cartellaArchivio() + "/" + nome);
}

QString TCONSEGNA::cartellaCopiaVeicolo() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    return v.CATEGORIA == "MOTO" && !programma.MOTO_DIR_OUT_PFR.isEmpty() ? programma.MOTO_DIR_OUT_PFR
                                                                          : programma.MCTC_DIR_OUT_PFR;
}

QString TCONSEGNA::cartellaPrenotazione(bool moto, bool pes) const
{
    if (moto)
        return pes ? programma.MOTO_DIR_IN_PES : programma.MOTO_DIR_IN_PFR;
    return pes ? programma.MCTC_DIR_IN_PES : programma.MCTC_DIR_IN_PFR;
}

void TCONSEGNA::aggiornaCopiaVeicolo() const
{
    // The report reads the vehicle file W/<TARGA>.AC2: refresh it from the vehicle's
    // output folder. A missing source (or folder) leaves the work copy as it is.
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString cartella = cartellaCopiaVeicolo();
    if (v.NOMEFILE.isEmpty() || cartella.isEmpty())
        return;
    const QString sorgente = platform::findFileNoCase(cartella, v.NOMEFILE + ".AC2");
    if (esiste(sorgente))
        copia(sorgente, imp.CARTELLALAVORO + "/" + v.TARGA + ".AC2");
}

void TCONSEGNA::archiviaVeicolo(const QString& nome, const QString& messaggioErrore, bool richiesto,
                                const QStringList& estensioni) const
{
    bool archiviato = false, fallito = false;
    for (const QString& est : estensioni) {
        const QString sorgente = lavoro(nome + est);
        if (!esiste(sorgente))
            continue;
        if (copiaInArchivio(sorgente, nome + est)) {
            QFile::remove(sorgente);
            archiviato = true;
        } else {
            fallito = true;
        }
    }
    // A vehicle file the archive must hold and that is not there is a failed copy too. One
    // an earlier key already moved there (F2 before F4) is archived, not missing: saying it
    // failed would be a false alarm.
    if (richiesto && !archiviato)
        archiviato = std::any_of(estensioni.begin(), estensioni.end(), [&](const QString& est) {
            return QFileInfo::exists(platform::findFileNoCase(cartellaArchivio(), nome + est));
        });
    if (fallito || (richiesto && !archiviato))
        mostra(messaggioErrore);
}

QString TCONSEGNA::nomeVeicoloArchiviato100() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    return NOME_VEICOLO(v.TARGA, v.TELAIO);
}

bool TCONSEGNA::archiviazione100() const
{
    return programma.VERSIONE_FIRMWARE == 100;
}

QString TCONSEGNA::omologazioneVeicolo() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (v.NRUOTE == 2)
        return programma.TIPOIMPIANTO == "AUTO" ? imp.OMOLOGAZIONE2R : imp.OMOLOGAZIONE;
    if (v.CATEGORIA == "MOTO" && (v.NRUOTE == 3 || v.NRUOTE == 4))
        return imp.OMOLOGAZIONE34R;
    return imp.OMOLOGAZIONE;
}

void TCONSEGNA::omologazioneEChiave()
{
    programma.OMOLOGAZIONE = omologazioneVeicolo();

    QString id, data;
    if (imp.MODALITAMCTC.toUpper() == "RETE" && cercaChiave && cercaChiave(programma.OMOLOGAZIONE, "RETE", id, data))
        programma.TIPOCOLLEGAMENTO = "4";
    else
        programma.TIPOCOLLEGAMENTO = "3";
    const QString collegamento = programma.TIPOCOLLEGAMENTO == "4" ? "RETE" : "DIR";
    // Without a current key the identity is cleared rather than kept. Mends a plainly wrong
    // result (a file signed under a key that is not its own): kept, it would be the identity
    // an earlier file was signed under (another approval number or link, a car's for the
    // motorcycle that follows) or the start-up's placeholder.
    if (!cercaChiave || !cercaChiave(programma.OMOLOGAZIONE, collegamento, id, data))
        id = data = QString();
    programma.IDChiave = id;
    programma.DATAREGCHIAVE = data;
}

bool TCONSEGNA::scritto(bool salvato, const QString& messaggio) const
{
    if (!salvato)
        mostra(messaggio + "\n" + scrittore.errore());
    return salvato;
}

bool TCONSEGNA::firmaECopia(const QString& referto, const QString& uscita, const QString& nome) const
{
    // Every reason a file is not delivered is shown, a missing output folder and a failed
    // signature included; the files stay for the next attempt. Mends a failure reported as
    // success: skipped in silence, a delivery that never reached the network's folder let
    // the operator close the test believing the file delivered.
    QString motivo;
    if (uscita.isEmpty() || !QDir(uscita).exists())
        motivo = "Cartella di uscita non trovata: " + uscita;
    else if (programma.PRIVATEKEY.trimmed().isEmpty())
        motivo = "Chiave di firma non configurata";
    else
        motivo = controllaCampiChiave(programma.IDChiave, programma.DATAREGCHIAVE, programma.TIPOCOLLEGAMENTO,
                                      programma.OMOLOGAZIONE);
    if (motivo.isEmpty()
        && (!FIRMA_FILE(referto, programma.PRIVATEKEY, programma.IDChiave, programma.DATAREGCHIAVE,
                        programma.TIPOCOLLEGAMENTO, programma.OMOLOGAZIONE)
            || !copia(referto, uscita + "/" + nome + ".PFR")))
        motivo = "Firma o copia non riuscita";
    if (motivo.isEmpty())
        return true;
    mostra(kNonSalvatoPfr + "\n" + motivo);
    return false;
}

bool TCONSEGNA::consegnaMoto() const
{
    return programma.VEICOLOINESAME.CATEGORIA == "MOTO";
}

bool TCONSEGNA::consegnaFirmata()
{
    const bool moto = consegnaMoto();
    const QString uscita = moto ? programma.MOTO_DIR_OUT_PFR : programma.MCTC_DIR_OUT_PFR;
    const QString ingresso = cartellaPrenotazione(moto, false);
    const QString referto = lavoro("REFERTO.PFR");
    if (!esiste(referto))
        return false;
    // A free test has no booking: its file is named after the plate, as all its files are.
    // Named by the empty booking number it would be "<out>/.PFR", every free test's file
    // replacing the last one delivered.
    const bool libera = programma.PROTOCOLLO.isEmpty();
    const QString nome = libera ? programma.VEICOLOINESAME.TARGA : programma.PROTOCOLLO;
    if (const QString errore = platform::checkOutsideName(nome); !errore.isEmpty()) {
        mostra(errore);
        return false;
    }
    if (!firmaECopia(referto, uscita, nome))
        return false;
    // This delivery's copy is in place: the booking (a free test has none) is consumed and
    // the work copy goes. Mends lost data: judged by a delivered file being in the output
    // folder, a copy left there by an earlier F2 or F4 would consume the booking and delete
    // the work file after this delivery failed.
    if (imp.MODALITAMCTC.toUpper() == "DIR" && !libera)
        cancella(platform::findFileNoCase(ingresso, programma.PROTOCOLLO + ".AC2"));
    cancella(referto);
    dopoConsegna();
    return true;
}

void TCONSEGNA::archivia()
{
    // The 500 ms pause after the file is written waits with the window's messages running,
    // so the form stays live (a sleep that held them would freeze it). Mends corrupted data: a
    // second F2 or F4 pressed in that pause (or in the report's export) ran nested in this
    // one, writing, archiving, reporting and delivering the test a second time over the
    // files this one was still handling. Pressed while a delivery runs, they do nothing.
    if (m_inCorso)
        return;
    const TCONSEGNAINCORSO inCorso(m_inCorso);
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (v.TARGA.isEmpty()) {
        QDir().mkpath(cartellaArchivio());
        return;
    }
    // The archive and the PDF are named after the plate; a free test has no booking number.
    if (!nomiValidi(!programma.PROTOCOLLO.isEmpty()))
        return;
    QDir().mkpath(cartellaArchivio());
    if (archiviazione100()) {
        if (!scritto(scrittore.SALVA_FILE_PFR(imp.CARTELLALAVORO))
            || !scritto(scrittore.SALVA_FILE_PES(imp.CARTELLALAVORO), kNonArchiviatoPes))
            return;
        const QString t = v.TARGA.toUpper();
        const QString nome = t == "EST" || t == "ESTERA" || t == "ESTERO" ? v.TELAIO : v.TARGA;
        // The vehicle file in either form (<N>.ACC, or the entry form's <N>.AC2): the
        // archive browser lists both, and the archive keeps the vehicle in every protocol
        // (an edition may keep only the form of its protocol).
        archiviaVeicolo(nome, kNonArchiviatoPfr, false, veicoloInArchiviazione100());
        const struct {
            const char* file;
            const char* est;
            QString fatto, errore;
        } copie[] = {{"REFERTO.PFR", ".PFR", "Referto provafreni archiviato", kNonArchiviatoPfr},
                     {"REFERTO.PES", ".PES", "Referto pesa archiviato", kNonArchiviatoPes}};
        for (const auto& c : copie) {
            const QString sorgente = lavoro(c.file);
            if (!esiste(sorgente))
                continue;
            if (copiaInArchivio(sorgente, nome + c.est)) {
                mostra(c.fatto);
                QFile::remove(sorgente);
            } else {
                mostra(c.errore);
            }
        }
        return;
    }
    // The approval number, link and key are chosen before the file is written. Mends a plainly wrong
    // result: written first, the file named the link an earlier test left, not the one it
    // is signed and delivered under.
    omologazioneEChiave();
    if (!scritto(scrittore.SALVA_FILE_PFR_200(imp.CARTELLALAVORO)))
        return;
    const bool refertoDopo = refertoDopoArchiviazione();
    const auto esportaReferto = [&] {
        aggiornaCopiaVeicolo();
        referto.esportaPdf(provaReferto(), cartellaArchivio() + "/" + v.TARGA + ".PDF");
    };
    if (!refertoDopo) {
        // Idle, with the keys guarded (above).
        Attendi(500);
        // The report reads the work copy of the vehicle file, refreshed from the output
        // folder before that copy moves into the archive.
        if (pdfInArchivio())
            esportaReferto();
    }
    // The vehicle file in whichever form the work folder holds it (<TARGA>.AC2 of the entry
    // form, or an acceptance copy <TARGA>.ACC): the archive browser lists both.
    archiviaVeicolo(v.TARGA, kNonArchiviatoPfr, veicoloRichiestoInArchiviazione(), veicoloInArchiviazione());
    const QString pfr = lavoro("REFERTO.PFR");
    if (esiste(pfr) && !copiaInArchivio(pfr, v.TARGA + ".PFR"))
        mostra(kNonArchiviatoPfr);
    // The report made last reads the brake-test file written above, still in the work
    // folder, not one written again: a second write takes the parking imbalance threshold
    // its parking sections set on the first, so the report and the archive could hold two
    // different files of one test.
    if (refertoDopo) {
        dopoArchiviazione200();
        if (pdfInArchivio())
            esportaReferto();
    }
    if (consegnaInArchiviazione())
        consegnaFirmata();
}

bool TCONSEGNA::stampa()
{
    if (!nomiValidi(false) || !scritto(scrittore.SALVA_FILE_PFR_200(imp.CARTELLALAVORO)))
        return false;
    aggiornaCopiaVeicolo();
    const bool stampato = referto.stampa(provaReferto());
    if (pdfConStampa()) {
        // The archived copy is made whether or not a printer took the page.
        QDir().mkpath(cartellaArchivio());
        referto.esportaPdf(provaReferto(), cartellaArchivio() + "/" + programma.VEICOLOINESAME.TARGA + ".PDF");
    }
    return stampato;
}

void TCONSEGNA::fileUscita(bool completa)
{
    // As F2's archive (above): a second F4 or an F2 pressed in the pause of the files of
    // protocol 200 would run nested in this one; they do nothing while it runs.
    if (m_inCorso)
        return;
    const TCONSEGNAINCORSO inCorso(m_inCorso);
    if (!completa)
        fileFacoltativo();
    else if (programma.VERSIONE_FIRMWARE == 100)
        protocollo100();
    else if (fileSorgenteAlternativa())
        sorgenteAlternativa();
    else
        protocollo200();
}

void TCONSEGNA::fileFacoltativo()
{
    const QString ini = platform::findFileNoCase(platform::dataFolder(), "Tarvisk.ini");
    if (!esiste(ini) || platform::IniFile(ini).readString("Impostazione", "generaFile", "F") != "T")
        return;
    // The plate stands in for the booking number.
    if (!platform::isSafeOutsideName(programma.VEICOLOINESAME.TARGA)) {
        nomiValidi(false);
        return;
    }
    programma.PROTOCOLLO = programma.VEICOLOINESAME.TARGA;
    primaDelFileFacoltativo();
    if (!scritto(scrittore.SALVA_FILE_PFR_200(imp.CARTELLALAVORO)))
        return;
    const QString referto = lavoro("REFERTO.PFR");
    // The work file goes only once delivered. Mends lost data: deleted after a refused
    // signature or a failed copy, the only file of the test was gone with the form.
    if (esiste(referto) && firmaECopia(referto, programma.MCTC_DIR_OUT_PFR, programma.PROTOCOLLO))
        cancella(referto);
}

void TCONSEGNA::protocollo100()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (!nomiValidi(true))
        return;
    if (!scritto(scrittore.SALVA_FILE_PFR(imp.CARTELLALAVORO))
        || !scritto(scrittore.SALVA_FILE_PES(imp.CARTELLALAVORO), kNonArchiviatoPes))
        return;
    dopoFile100();
    // Mends lost data (a lost archive): without the folder (F2 never pressed) every archive copy of the
    // test failed.
    if (archivioCreatoInUscita())
        QDir().mkpath(cartellaArchivio());
    // The archive of a protocol-100 test holds its vehicle file (the entry form's copy,
    // named as the entry form names it): a missing one is said, once. Looked for by the
    // plate alone, a foreign vehicle's copy (named after its chassis number) was never
    // archived and its archive always reported as failed.
    archiviaVeicolo(nomeVeicoloArchiviato100(), kNonArchiviatoPfr, true, veicoloArchiviatoInUscita(100));
    const QString pfr = lavoro("REFERTO.PFR"), pes = lavoro("REFERTO.PES");
    if (esiste(pfr) && !copiaInArchivio(pfr, v.TARGA + ".PFR"))
        mostra(kNonArchiviatoPfr);
    if (esiste(pes) && !copiaInArchivio(pes, v.TARGA + ".PES"))
        mostra(kNonArchiviatoPes);
    dopoArchivio100();

    const bool moto = v.CATEGORIA == "MOTO" && !programma.MOTO_DIR_OUT_PFR.isEmpty();
    const QString op = moto ? programma.MOTO_DIR_OUT_PFR : programma.MCTC_DIR_OUT_PFR;
    const QString os = moto ? programma.MOTO_DIR_OUT_PES : programma.MCTC_DIR_OUT_PES;
    const QString ip = cartellaPrenotazione(moto, false);
    const QString is = cartellaPrenotazione(moto, true);
    const QString dp = op + "/" + programma.PROTOCOLLO + ".PFR", ds = os + "/" + programma.PROTOCOLLO + ".PES";
    const bool pfrConsegnato = !op.isEmpty() && QDir(op).exists() && esiste(pfr) && copia(pfr, dp);
    const bool pesConsegnato = !os.isEmpty() && QDir(os).exists() && esiste(pes) && copia(pes, ds);
    // Clean up only after both of this delivery's copies are in place. Mends lost data:
    // judged by delivered files being in the output folders, copies left there by an
    // earlier exit would consume the booking and delete the work files after this
    // delivery failed.
    if (pfrConsegnato && pesConsegnato) {
        if (imp.MODALITAMCTC.toUpper() == "DIR") {
            cancella(platform::findFileNoCase(is, programma.PROTOCOLLO + ".ACC"));
            cancella(platform::findFileNoCase(ip, programma.PROTOCOLLO + ".ACC"));
        }
        cancella(pfr);
        cancella(pes);
        dopoConsegna100();
    }
}

void TCONSEGNA::sorgenteAlternativa()
{
    if (!nomiValidi(true))
        return;
    const QString& w = imp.CARTELLALAVORO;
    if (!scritto(programma.TIPOIMPIANTO == "AUTOCARRO" ? scrittore.SALVA_FILE_PFR_200_NORD_IVA_PESANTE(w)
                                                       : scrittore.SALVA_FILE_PFR_200_NORD_IVA(w))
        || (imp.PROVASOSATTIVA && !scritto(scrittore.SALVA_FILE_SOS_200_NORD_IVA(w), kNonSalvatoSos))
        || (imp.PROVADERATTIVA && !scritto(scrittore.SALVA_FILE_DER_200_NORD_IVA(w), kNonSalvatoDer)))
        return;
    scrittore.AGGIORNA_LIMITI_CG(platform::findFileNoCase(programma.MCTC_DIR_IN_PFR, programma.PROTOCOLLO + ".CG"));
    const struct {
        const char* file;
        const char* est;
        QString errore;
    } copie[] = {{"REFERTO.PFR", ".F", kNonSalvatoPfr},
                 {"REFERTO.SOS", ".S", kNonSalvatoSos},
                 {"REFERTO.DER", ".R", kNonSalvatoDer}};
    for (const auto& c : copie) {
        const QString sorgente = lavoro(c.file);
        if (esiste(sorgente) && !copia(sorgente, programma.MCTC_DIR_OUT_PFR + "/" + programma.PROTOCOLLO + c.est))
            mostra(c.errore);
    }
}

void TCONSEGNA::protocollo200()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (!nomiValidi(!programma.PROTOCOLLO.isEmpty()))
        return;
    const QString& w = imp.CARTELLALAVORO;
    primaDeiFile200();
    // The approval number, link and key are chosen before the file is written. Mends a plainly wrong
    // result: written first, the file named the link an earlier test left, not the one it
    // is signed and delivered under.
    omologazioneEChiave();
    if (!scritto(scrittore.SALVA_FILE_PFR_200(w))
        || (imp.PROVASOSATTIVA && !scritto(scrittore.SALVA_FILE_SOS_200(w), kNonSalvatoSos))
        || (imp.PROVADERATTIVA && !scritto(scrittore.SALVA_FILE_DER_200(w), kNonSalvatoDer)))
        return;
    // Idle, with the keys guarded (fileUscita).
    Attendi(500);
    // Mends lost data (a lost archive): without the folder (F2 never pressed) every archive copy of the
    // test failed.
    if (archivioCreatoInUscita())
        QDir().mkpath(cartellaArchivio());
    // The vehicle file is archived in whichever form the work folder holds it (the entry
    // form keeps <TARGA>.AC2, an acceptance copy may be <TARGA>.ACC): the archive browser
    // lists both, and a test is never archived without its vehicle.
    archiviaVeicolo(v.TARGA, kNonArchiviatoPfr, false, veicoloArchiviatoInUscita(200));
    const QString pfr = lavoro("REFERTO.PFR");
    if (esiste(pfr) && !copiaInArchivio(pfr, v.TARGA + ".PFR"))
        mostra(kNonArchiviatoPfr);
    consegnaFirmata();
}

void TCONSEGNA::mostra(const QString& testo) const
{
    if (messaggio)
        messaggio(testo);
    else
        platform::showMessage(testo);
}
