// The end of a plate test in the run: F2 (archive and PDF), F3 (print) and F4 (the files,
// signed and delivered, and the revision archive) through the shared delivery, with the
// plate test's own result-file writer.

#include "platetest/provapiastre.h"

#include "platetest/scrittorepiastre.h"
#include "provacomune/consegna.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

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
    bool pdfConStampa() const override { return true; }
};

} // namespace

struct TPROVAPIASTRE::TFINEPROVA {
    TDATIREFERTO dati;
    TIMPOSTAZIONICONSEGNA imp;
    TNESSUNREFERTOPIASTRE nessunReferto;
    std::unique_ptr<TSCRITTOREREFERTIPIASTRE> scrittore;
    std::unique_ptr<TCONSEGNA> consegna;
};

TPROVAPIASTRE::~TPROVAPIASTRE() { scollegaEventiScheda(); }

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
        m_fine = std::move(f);
    }
    TFINEPROVA& f = *m_fine;
    f.dati = TDATIREFERTO{};
    servizi.datiReferto(f.dati);
    if (f.dati.TIPOPFR.isEmpty())
        f.dati.TIPOPFR = servizi.CONFIGURAZIONE.TIPOPFR;
    f.dati.finemisura = platform::clock().now().time();
    f.dati.TIPOPEDOMETRO = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    f.dati.codiceErrore = codiceErrore;
    f.dati.TESTPOSITIVO = esitoFinale;
    programma.TOTPROVEDAFARE = piano.TOTPROVEDAFARE;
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
    if (!ARCHIVIA_REVISIONE(programma.EXE_DIR, programma.VEICOLOINESAME.TARGA, DATIGRAFICIASSE, piano.TOTPROVEDAFARE, &errore))
        traccia(QStringLiteral("Errore durante l'archiviazione dei file PFR-PES ") + errore);
}

void TPROVAPIASTRE::archiviaPredefinito()
{
    traccia(QStringLiteral("Prova Terminata: Archiviazione revisione"));
    TCONSEGNA& c = consegna();
    c.archivia();
    archiviaRevisione();
    // Said only when this test's brake-test file reached the archive (a copy from an earlier
    // test of the same plate does not count).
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
    if (programma.ESENZIONE_PROVA_STAZIONAMENTO)
        programma.NOTAOPERATORE =
            vista.chiediNota(TRADUCI("Inserire la motivazione per non aver eseguito la prova di stazionamento"), QString());
    consegna().fileUscita(true);
    archiviaRevisione();
    // A result file that could not be written (the reason was shown) keeps the form open,
    // with the results and the booking, for another attempt.
    if (!m_fine->scrittore->errore().isEmpty())
        return false;
    // A delivery that was attempted and failed keeps the work files: the form stays open
    // for another attempt.
    const bool moto = programma.VEICOLOINESAME.CATEGORIA == QLatin1String("MOTO") && !programma.MOTO_DIR_OUT_PFR.isEmpty();
    const QString uscita = moto ? programma.MOTO_DIR_OUT_PFR : programma.MCTC_DIR_OUT_PFR;
    if (uscita.isEmpty() || !QFileInfo(uscita).isDir())
        return true;
    return !QFileInfo::exists(QDir(cartellaLavoro()).filePath(QStringLiteral("REFERTO.PFR")));
}
