// The end of a roller test in the run: the end-of-test keys with the files they write, the
// report they make and the actions they ask of the running test.

#include "rollertest/provarullibase.h"

#include "provacomune/consegna.h"
#include "provacomune/scrittorereferti.h"

#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/fileutil.h"

#include <QFileInfo>

namespace {

// No report service: nothing is made, and the key says so by its result.
class TNESSUNREFERTO final : public IREFERTOPROVA {
public:
    bool esportaPdf(const TPROVAREFERTO&, const QString&) override { return false; }
    bool stampa(const TPROVAREFERTO&) override { return false; }
};

} // namespace

struct TPROVARULLIBASE::TFINEPROVA {
    TDATIREFERTO dati;
    TIMPOSTAZIONICONSEGNA imp;
    TNESSUNREFERTO nessunReferto;
    std::unique_ptr<TSCRITTOREREFERTI> scrittore;
    std::unique_ptr<TCONSEGNA> consegna;
    std::unique_ptr<TTASTIFINEPROVA> tasti;
};

TTASTIFINEPROVA& TPROVARULLIBASE::tastiFineProva()
{
    if (!m_fine) {
        auto f = std::make_shared<TFINEPROVA>();
        f->scrittore = creaScrittore(f->dati);
        IREFERTOPROVA& referto = servizi.REFERTO ? *servizi.REFERTO : f->nessunReferto;
        f->consegna = creaConsegna(
            *f->scrittore, f->imp, referto,
            [this](const QString& omologazione, const QString& collegamento, QString& id, QString& data) {
                return servizi.GET_IDCHIAVE(omologazione, collegamento, id, data);
            });
        f->consegna->impostaGrafici(*datigraficofreno, indicielencodatigrafico);
        f->consegna->messaggio = [this](const QString& testo) { vista.messaggio(testo); };
        f->tasti = std::make_unique<TTASTIFINEPROVA>(statoTasti, piano, programma, vista, *this, *f->consegna);
        m_fine = std::move(f);
    }
    return *m_fine->tasti;
}

std::unique_ptr<TSCRITTOREREFERTI> TPROVARULLIBASE::creaScrittore(const TDATIREFERTO& dati)
{
    return std::make_unique<TSCRITTOREREFERTI>(programma, RISULTATIVEICOLO, dati);
}

std::unique_ptr<TCONSEGNA> TPROVARULLIBASE::creaConsegna(TSCRITTOREREFERTI& scrittore,
                                                         const TIMPOSTAZIONICONSEGNA& impostazioni,
                                                         IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave)
{
    return std::make_unique<TCONSEGNA>(programma, scrittore, impostazioni, referto, std::move(cercaChiave));
}

void TPROVARULLIBASE::datiReferto(TDATIREFERTO& d)
{
    d = TDATIREFERTO{};
    servizi.datiReferto(d);
    if (d.TIPOPFR.isEmpty())
        d.TIPOPFR = servizi.CONFIGURAZIONE.TIPOPFR;
    // The end of the test as a time of day: the summary's moment on the program clock.
    platform::Clock& c = platform::clock();
    const qint64 fine = finemisura > 0 ? finemisura : c.nowMs();
    d.finemisura = c.now().addMSecs(fine - c.nowMs()).time();
    d.TESTPOSITIVO = riepilogoFinale.compilato && riepilogoFinale.esito;
    // The error the operator ended the test with goes into the brake-test file.
    d.codiceErrore = codiceErrore;
    compilaDatiReferto(d);
    d.MAREVOLT = QFileInfo::exists(platform::findFileNoCase(programma.EXE_DIR, QStringLiteral("MAREVOLT.TXT")));
}

bool TPROVARULLIBASE::consegnaInCorso() const
{
    return m_fine && m_fine->consegna && m_fine->consegna->inCorso();
}

void TPROVARULLIBASE::aggiornaDatiFineProva()
{
    tastiFineProva();
    TFINEPROVA& f = *m_fine;
    datiReferto(f.dati);
    // The files read the plan's size from the program state (the last test's end time).
    programma.TOTPROVEDAFARE = TOTPROVEDAFARE;
    TIMPOSTAZIONICONSEGNA& i = f.imp;
    i.CARTELLALAVORO = servizi.CARTELLALAVORO.isEmpty() ? programma.EXE_DIR : servizi.CARTELLALAVORO;
    i.MODALITAMCTC = f.dati.MODALITAMCTC;
    i.PAESE = servizi.CONFIGURAZIONE.PAESE;
    i.PROVASOSATTIVA = servizi.CONFIGURAZIONE.PROVASOSATTIVA;
    i.PROVADERATTIVA = servizi.CONFIGURAZIONE.PROVADERATTIVA;
    i.OMOLOGAZIONE = f.dati.OMOLOGAZIONE;
    i.OMOLOGAZIONE2R = f.dati.OMOLOGAZIONE2R;
    i.OMOLOGAZIONE34R = f.dati.OMOLOGAZIONE34R;
}

void TPROVARULLIBASE::uscitaRulli(bool avanti)
{
    // The key may come while the run waits for a board's reply (its waits let the keys
    // through), and the board client takes no request then: the rollers start as soon as
    // that reply is in, at the run's next cycle. Mends a failure reported as success: the start was refused, and
    // F2 or F3 did nothing but take their keys away, the roll-out waiting on.
    if (cypress && cypress->richiestaInCorso()) {
        m_rulliRichiesti = avanti;
        return;
    }
    rulliPerUscita(avanti);
}

void TPROVARULLIBASE::riavviaProva()
{
    vista.eseguiDiNuovo([this] { esegui(); });
}

void TPROVARULLIBASE::abbassaEspulsore()
{
    if (cypress)
        cypress->espulsoreGIU(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::chiudiProva()
{
    // The connections close when the run has returned (fineProva), then the form; a step
    // that F4 stopped offers no repeat.
    m_fineSenzaRipetizione = true;
    m_chiusuraRichiesta = true;
    vista.richiestaChiusura();
}

void TPROVARULLIBASE::mostraTasti(const std::array<QString, 4>& d)
{
    // The keys may have changed the screen (charts, pictures, summaries).
    dimenticaVista();
    VISUALIZZA_PULSANTI(d[0], d[1], d[2], d[3]);
}

void TPROVARULLIBASE::mostraRiepilogoFinale()
{
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
}
