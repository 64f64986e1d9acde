// The end of a plate test in the run: F2 (archive, revision archive and PDF), F3 (print)
// and F4 (the files, signed and delivered, and in protocol 100 the revision archive)
// through the shared delivery, with the plate test's own result-file writer.

#include "platetest/calcolipiastre.h"
#include "platetest/provapiastre.h"

#include "platetest/riepilogopiastre.h"
#include "platetest/scrittorepiastre.h"
#include "provacomune/consegna.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "stato/programma.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

// No report service: nothing is made.
class TNESSUNREFERTOPIASTRE final : public IREFERTOPROVA {
public:
    bool esportaPdf(const TPROVAREFERTO&, const QString&) override { return false; }
    bool stampa(const TPROVAREFERTO&) override { return false; }
};

// The plate test's F2 archives the test and exports its report, its F3 prints the report
// and keeps its PDF in the archive; the signed file goes out with F4 only.
class TCONSEGNAPIASTRE : public TCONSEGNA {
public:
    using TCONSEGNA::TCONSEGNA;

protected:
    bool consegnaInArchiviazione() const override { return false; }
    // The plate test lets the written files settle 500 ms before it archives and delivers
    // them, as it does in layout 200.
    void dopoFile100() override { Attendi(500); }
    // F2 archives the vehicle file, the brake-test file and the revision archive, then
    // makes its report, with the vehicle file refreshed from the output folder (which stays
    // in the work folder for F4).
    bool refertoDopoArchiviazione() const override { return true; }
    void dopoArchiviazione200() override
    {
        if (archiviaRevisione)
            archiviaRevisione();
        if (primaDelReferto)
            primaDelReferto();
    }
    // F2 archives the booking's ".AC2" copy alone: the ".ACC" copy stays in the work folder
    // for the protocol-100 files of F4, which archive it with them.
    QStringList veicoloInArchiviazione() const override { return {QStringLiteral(".AC2")}; }
    // A missing ".AC2" copy is a failed move, said as such.
    bool veicoloRichiestoInArchiviazione() const override { return true; }
    // F4 moves the acceptance copy <TARGA>.ACC into the archive, with the protocol-100 files
    // as with the layout-200 file, and the entry form's copy <TARGA>.AC2 with it. In protocol
    // 100 the .AC2 copy mends lost data (a lost archive entry): the entry form keeps the vehicle copy as
    // .ac2 whatever the protocol and nothing makes a <TARGA>.ACC, so with the .ACC alone a
    // test whose F2 was not pressed had no vehicle file in the archive (the archive browser,
    // which lists the vehicle files, never showed it) and every exit said that archiving
    // failed. A vehicle file in neither form, here or already in the archive, is a failed
    // copy, said once.
    QStringList veicoloArchiviatoInUscita(int) const override
    {
        return {QStringLiteral(".ACC"), QStringLiteral(".AC2")};
    }
    // The signed file of protocol 200 goes where the protocol-100 files go: a motorcycle
    // to the motorcycle output folder when that folder is set, any other vehicle (and a
    // motorcycle without it) to the car output folder, whose booking in the car input
    // folder it then consumes. The motorcycle booking consumed is the one in the
    // motorcycle input folder, where the entry form finds it (the output folder holds the
    // delivered files, not the bookings).
    bool consegnaMoto() const override
    {
        const TPROGRAMMA& p = programmaProva();
        return p.VEICOLOINESAME.CATEGORIA == QLatin1String("MOTO") && !p.MOTO_DIR_OUT_PFR.isEmpty();
    }
    // Named after the plate, as every archived file of the test.
    QString nomeVeicoloArchiviato100() const override { return programmaProva().VEICOLOINESAME.TARGA; }
    // F2 and F3 refresh the report's vehicle file from the car output folder, for every
    // vehicle.
    QString cartellaCopiaVeicolo() const override { return programmaProva().MCTC_DIR_OUT_PFR; }
    // The revision archive goes with the protocol-100 files, before their delivery.
    void dopoArchivio100() override
    {
        if (archiviaRevisione)
            archiviaRevisione();
    }
    // A delivered test leaves no acceptance copy in the work folder.
    void dopoConsegna100() override { cancellaAccettazione(); }
    void dopoConsegna() override { cancellaAccettazione(); }
    // A truck's report is made as any other vehicle's (F3 prints it and keeps its PDF, F2
    // exports it). Mends lost data (a report key that ends with nothing made): with no report and no
    // PDF, a truck's test had no printed result at all.
    bool pdfConStampa() const override { return true; }
    // A vehicle of more than two axles gets the truck report (axles 1 to 6) filled from its
    // plate results. Mends a plainly wrong result: the plate-test report has two axle columns, so a
    // three-axle truck's report dropped its third axle and gave the mass of two axles as the
    // vehicle's.
    TPROVAREFERTO provaReferto() const override
    {
        TPROVAREFERTO prova = TCONSEGNA::provaReferto();
        if (camion)
            prova.camionPiastre = camion.get();
        return prova;
    }
    // F2 archives the layout-200 file with its PDF whatever the network protocol: the
    // protocol-100 files are made by F4 alone.
    bool archiviazione100() const override { return false; }
    // F4 of a finished test writes the inspection network's layout-200 file in every
    // edition: the alternate vehicle source's files are the roller test's.
    bool fileSorgenteAlternativa() const override { return false; }
    // The approval number of the files' own rule (layout 100 and the weighing file): the
    // three/four-wheel number for a four-wheeled motorcycle and for any vehicle on three
    // wheels.
    //
    // An instrument approved as "OM48215qz/NET2" signs with the key configured for it, as
    // every other does, and a missing key is reported as for any other: no key pair is held
    // in the program (our safety rule: a signing key is never built into the program, it
    // is read from the key file its setting names, and never logged or shown).
    QString omologazioneVeicolo() const override
    {
        const VEICOLO& v = programmaProva().VEICOLOINESAME;
        if (v.NRUOTE == 2)
            return programmaProva().TIPOIMPIANTO == QLatin1String("AUTO") ? imp.OMOLOGAZIONE2R : imp.OMOLOGAZIONE;
        if ((v.CATEGORIA == QLatin1String("MOTO") && v.NRUOTE == 4) || v.NRUOTE == 3)
            return imp.OMOLOGAZIONE34R;
        return imp.OMOLOGAZIONE;
    }

public:
    // The test's revision archive (F2, and F4 in protocol 100).
    std::function<void()> archiviaRevisione;
    // F2's report is about to be made (after the archive copies and the revision archive).
    std::function<void()> primaDelReferto;
    // The truck report's records of this test; null: the plate-test report.
    std::unique_ptr<TRISULTATICAMION> camion;

private:
    void cancellaAccettazione() const
    {
        const QString targa = programmaProva().VEICOLOINESAME.TARGA;
        if (targa.isEmpty())
            return;
        const QString acc = platform::findFileNoCase(imp.CARTELLALAVORO, targa + QStringLiteral(".ACC"));
        if (QFileInfo(acc).isFile())
            QFile::remove(acc);
    }
};

// The truck report's records of a vehicle of more than two axles, in the order of the final
// truck summary's walk: each axle's service record, then its parking record where the summary
// shows one (an empty parking place the layout keeps is left out). The report's end of the
// measurement (the last record's) is `fine`, the time the final summary was built, as the
// layout-200 file gives it. Mends a plainly wrong result, a false time: the truck analysis of
// the multi-plate bench copies whole axle records, which carry no end time, so the report
// printed 00:00:00, before the measurement's start, or the end of a run other than the last,
// never the file's. Null for a vehicle the plate-test report holds.
std::unique_ptr<TRISULTATICAMION> risultatiCamion(const TRISULTATIASSETOTALE& RV, const TPROGRAMMA& programma,
                                                  const QTime& fine)
{
    if (programma.VEICOLOINESAME.NUMASSI <= 2)
        return nullptr;
    auto c = std::make_unique<TRISULTATICAMION>();
    c->estrapolate = estrapolateDisponibili(programma, RV);
    const TRIEPILOGOFINALE riepilogo = riepilogoFinalePiastreAutocarro(RV, programma);
    int r = 1;
    for (const TRIGAAUTOCARRO& asse : riepilogo.righe) {
        if (r > 10 || asse.passo < 1 || asse.passo > 10)
            break;
        c->risultati[r++] = RV[asse.passo];
        for (const TRIGAAUTOCARRO& staz : riepilogo.righeStaz)
            if (staz.asse == asse.asse && r <= 10 && staz.passo >= 1 && staz.passo <= 10) {
                c->risultati[r++] = RV[staz.passo];
                c->FRENOSTAZ += QString::number(asse.asse);
            }
    }
    if (r > 1 && fine.isValid())
        c->risultati[r - 1].FINEMISURA = fine.msecsSinceStartOfDay() / 86400000.0;
    return c;
}

} // namespace

struct TPROVAPIASTRE::TFINEPROVA {
    TDATIREFERTO dati;
    TIMPOSTAZIONICONSEGNA imp;
    TNESSUNREFERTOPIASTRE nessunReferto;
    std::unique_ptr<TSCRITTOREREFERTIPIASTRE> scrittore;
    std::unique_ptr<TCONSEGNAPIASTRE> consegna;
};

TPROVAPIASTRE::~TPROVAPIASTRE() { scollegaEventiScheda(); }

bool TPROVAPIASTRE::consegnaInCorso() const
{
    return uscitaInCorso || (m_fine && m_fine->consegna && m_fine->consegna->inCorso());
}

TCONSEGNA& TPROVAPIASTRE::consegna()
{
    if (!m_fine) {
        auto f = std::make_shared<TFINEPROVA>();
        f->scrittore = std::make_unique<TSCRITTOREREFERTIPIASTRE>(programma, RISULTATIVEICOLO, f->dati);
        IREFERTOPROVA& referto = servizi.REFERTO ? *servizi.REFERTO : f->nessunReferto;
        f->consegna = std::make_unique<TCONSEGNAPIASTRE>(
            programma, *f->scrittore, f->imp, referto,
            [this](const QString& omologazione, const QString& collegamento, QString& id, QString& data) {
                return servizi.GET_IDCHIAVE(omologazione, collegamento, id, data);
            });
        f->consegna->messaggio = [this](const QString& testo) { vista.messaggio(testo); };
        f->consegna->archiviaRevisione = [this] { archiviaRevisione(); };
        // F2's button is disabled, with the wait cursor, while its report is made.
        f->consegna->primaDelReferto = [this] {
            if (m_attesaArchiviazione)
                return;
            m_attesaArchiviazione = true;
            vista.attesaPulsante(2, true);
        };
        m_fine = std::move(f);
    }
    TFINEPROVA& f = *m_fine;
    f.dati = TDATIREFERTO{};
    servizi.datiReferto(f.dati);
    if (f.dati.TIPOPFR.isEmpty())
        f.dati.TIPOPFR = servizi.CONFIGURAZIONE.TIPOPFR;
    // The end of the measurement is the time the final summary was built, not the key's.
    f.dati.finemisura = finemisura.isValid() ? finemisura : platform::clock().now().time();
    f.dati.TIPOPEDOMETRO = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    f.dati.codiceErrore = codiceErrore;
    f.dati.TESTPOSITIVO = esitoFinale;
    programma.TOTPROVEDAFARE = piano.TOTPROVEDAFARE;
    f.consegna->camion = risultatiCamion(RISULTATIVEICOLO, programma, f.dati.finemisura);
    TIMPOSTAZIONICONSEGNA& i = f.imp;
    i.CARTELLALAVORO = cartellaLavoro();
    i.MODALITAMCTC = f.dati.MODALITAMCTC;
    i.PAESE = servizi.CONFIGURAZIONE.PAESE;
    i.OMOLOGAZIONE = f.dati.OMOLOGAZIONE;
    i.OMOLOGAZIONE2R = f.dati.OMOLOGAZIONE2R;
    i.OMOLOGAZIONE34R = f.dati.OMOLOGAZIONE34R;
    return *f.consegna;
}

void TPROVAPIASTRE::archiviaRevisione()
{
    QString errore;
    if (!ARCHIVIA_REVISIONE(programma.EXE_DIR, programma.VEICOLOINESAME.TARGA, DATIGRAFICIASSE, piano.TOTPROVEDAFARE, &errore)) {
        traccia(QStringLiteral("Errore durante l'archiviazione dei file PFR-PES"));
        traccia(errore);
    }
}

void TPROVAPIASTRE::archiviaPredefinito()
{
    traccia(QStringLiteral("Prova Terminata: Archiviazione revisione"));
    TCONSEGNA& c = consegna();
    // The revision archive is written within, after the brake-test file is archived.
    c.archivia();
    // Said only when this test's brake-test file reached the archive (a copy from an earlier
    // test of the same plate does not count). Mends a failure reported as success: said
    // after every F2, it followed "Impossibile archiviare il referto provafreni" too.
    const QString targa = programma.VEICOLOINESAME.TARGA;
    if (targa.isEmpty())
        return;
    QFile lavoro(QDir(cartellaLavoro()).filePath(QStringLiteral("REFERTO.PFR")));
    QFile archivio(c.cartellaArchivio() + QLatin1Char('/') + targa + QStringLiteral(".PFR"));
    if (lavoro.open(QIODevice::ReadOnly) && archivio.open(QIODevice::ReadOnly) && lavoro.readAll() == archivio.readAll())
        vista.messaggio(QStringLiteral("Referto provafreni archiviato con successo."));
}

void TPROVAPIASTRE::stampaPredefinita() { consegna().stampa(); }

bool TPROVAPIASTRE::fileUscitaPredefinita()
{
    // The note goes into the layout-200 file only: protocol 100 has no place for it.
    if (programma.ESENZIONE_PROVA_STAZIONAMENTO && programma.VERSIONE_FIRMWARE != 100)
        programma.NOTAOPERATORE =
            vista.chiediNota(TRADUCI("Inserire la motivazione per non aver eseguito la prova di stazionamento"), QString());
    // The revision archive goes with the protocol-100 files only (dopoArchivio100): the
    // layout-200 exit writes none.
    consegna().fileUscita(true);
    // A result file that could not be written (the reason was shown) keeps the form open,
    // with the results and the booking, for another attempt: closing would lose them.
    // A delivery that failed (the reason was shown) closes: the files, written and
    // archived, and the booking stay in the work folder for a later delivery.
    return m_fine->scrittore->errore().isEmpty();
}
