#include "rollertest/provarullibase.h"
#include "rollertest/numeri.h"

#include "rollertest/dissimetria.h"
#include "rollertest/kernelcorsa.h"
#include "provacomune/pedometro.h"

#include "common/helpers.h"
#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

platform::Clock& clk()
{
    return platform::clock();
}

QString kg(double newton)
{
    return QString::number(std::nearbyint(newton / kG), 'f', 0);
}

QString due(double v)
{
    return QString::number(v, 'f', 2);
}

bool contieneCifra(const QString& testo)
{
    return std::any_of(testo.cbegin(), testo.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// ---- construction ----

TPROVARULLIBASE::TPROVARULLIBASE(TPROGRAMMA& p, TSERVIZIPROVA& s, TVISTAPROVARULLI& v)
    : programma(p), servizi(s), vista(v), cypress(p.cypress), pedalometroClient(p.ConnectPed)
{
    PROVAINCORSO = PROVAPERASSE = PROVATOTINCORSO = NUMASSEINCORSO = 1;
}

TPROVARULLIBASE::~TPROVARULLIBASE() = default;

// ---- helpers ----

bool TPROVARULLIBASE::autocarro() const
{
    return programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
}

bool TPROVARULLIBASE::dueSchede() const
{
    return autocarro() && programma.TIPOSCHEDA != 0;
}

QString TPROVARULLIBASE::fileLavoro(const QString& nome) const
{
    const QString cartella = servizi.CARTELLALAVORO.isEmpty() ? programma.EXE_DIR : servizi.CARTELLALAVORO;
    return QDir(cartella).filePath(nome);
}

bool TPROVARULLIBASE::esisteFileLavoro(const QString& nome) const
{
    return QFileInfo::exists(fileLavoro(nome));
}

void TPROVARULLIBASE::traccia(const QString& testo) const
{
    if (programma.FLAGDEBUG)
        ScriviLog(programma.EXE_DIR, QStringLiteral("error.log"), testo);
}

void TPROVARULLIBASE::tracciaSempre(const QString& testo) const
{
    ScriviLog(programma.EXE_DIR, QStringLiteral("error.log"), testo);
}

void TPROVARULLIBASE::logProva(const QString& testo) const
{
    // The program log itself, spelt as every other writer of it spells it. Written in lower
    // case, the phase lines would go to a file of their own on a file system that tells case
    // apart, and the program's history would be split in two: a second log nobody reads
    // beside the one the start-up and the commands write.
    ScriviLog(programma.EXE_DIR, LOG_PROGRAMMA, testo);
}

void TPROVARULLIBASE::logFase(const QString& testo) const
{
    if (logFasiMisura())
        logProva(testo);
}

void TPROVARULLIBASE::logFile(const QString& file, const QString& testo, bool soloDebug) const
{
    if (!soloDebug || programma.FLAGDEBUG)
        ScriviLog(programma.EXE_DIR, file, testo);
}

bool TPROVARULLIBASE::regolaEspulsore() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    return programma.FLAG_ESPULSORE
           && (v.NRUOTE == 4 || (v.NRUOTE == 3 && PROVATOTINCORSO != v.ASSERUOTASINGOLA));
}

int TPROVARULLIBASE::arrotonda(double v)
{
    return TconnectScheda::arrotondaIntero(v);
}

TPROVEDAFARE& TPROVARULLIBASE::passoCorrente()
{
    return provedafare[static_cast<std::size_t>(std::clamp(PROVAINCORSO, 1, MAXPROVEDAFARE))];
}

TPROVEPERASSE& TPROVARULLIBASE::provaCorrente()
{
    return passoCorrente().PROVEPERASSE[static_cast<std::size_t>(std::clamp(PROVAPERASSE, 1, 5))];
}

TRISULTATIASSE& TPROVARULLIBASE::risultatiCorrenti()
{
    return RISULTATIVEICOLO[static_cast<std::size_t>(std::clamp(elementoCorrente(), 1, MAXPROVEDAFARE))];
}

int TPROVARULLIBASE::elementoCorrente() const
{
    return std::clamp(PROVAINCORSO, 1, MAXPROVEDAFARE);
}

bool TPROVARULLIBASE::restaSuiRulli(int prossimo) const
{
    return prossimo >= 1 && prossimo <= MAXPROVEDAFARE && piano.passoStazionamento(prossimo);
}

int TPROVARULLIBASE::slittamentoInviato() const
{
    return static_cast<int>(latoDX ? slittamento + 5 : slittamento);
}

// ---- waits ----

bool TPROVARULLIBASE::inChiusura() const
{
    return QCoreApplication::closingDown() || QCoreApplication::startingUp();
}

void TPROVARULLIBASE::elabora()
{
    clk().wait(0);
}

void TPROVARULLIBASE::attendi(qint64 ms, const std::function<bool()>& fine)
{
    clk().wait(ms, [&] { return !PROVAPFRATTIVA || inChiusura() || (fine && fine()); });
}

void TPROVARULLIBASE::attendiFinche(const std::function<bool()>& fine, qint64 passoMs)
{
    while (PROVAPFRATTIVA && !inChiusura() && !fine())
        clk().wait(passoMs, [&] { return !PROVAPFRATTIVA || inChiusura() || fine(); });
}

bool TPROVARULLIBASE::ciclo(const std::function<bool()>& fine)
{
    if (!PROVAPFRATTIVA || inChiusura()) {
        m_rulliRichiesti.reset();
        return false;
    }
    // The rollers a key asked for while the board's reply was awaited (uscitaRulli).
    if (m_rulliRichiesti && cypress && !cypress->richiestaInCorso()) {
        const bool avanti = *m_rulliRichiesti;
        m_rulliRichiesti.reset();
        rulliPerUscita(avanti);
    }
    return cadenza.ciclo([&] { return !PROVAPFRATTIVA || inChiusura() || (fine && fine()); });
}

int TPROVARULLIBASE::attendiRisposta()
{
    valoreRisposta = 0;
    FLAG_ATTESA_RISPOSTA = true;
    attendiFinche([this] { return !FLAG_ATTESA_RISPOSTA; });
    if (FLAG_ATTESA_RISPOSTA) {
        FLAG_ATTESA_RISPOSTA = false;
        return 0;
    }
    return valoreRisposta;
}

void TPROVARULLIBASE::attendiRispostaOAvanzamento(bool automatico, bool azzeraRisposta)
{
    if (azzeraRisposta)
        valoreRisposta = 0;
    FLAG_ATTESA_RISPOSTA = true;
    const qint64 t = clk().nowMs();
    while (PROVAPFRATTIVA && FLAG_ATTESA_RISPOSTA && !inChiusura()) {
        if (automatico && (clk().nowMs() - t) / 1000 > 3)
            break;
        const qint64 scadenza = automatico ? t + 4000 : clk().nowMs() + 1000;
        attendi(std::max<qint64>(scadenza - clk().nowMs(), 1), [this] { return !FLAG_ATTESA_RISPOSTA; });
    }
    FLAG_ATTESA_RISPOSTA = false;
}

// ---- prompts and keys ----

void TPROVARULLIBASE::VISUALIZZA_AVVIOPROVA(const QString& TESTO1, const QString& TESTO2, const QString& TESTO3)
{
    const auto t = [this](const QString& s) { return s.isEmpty() || contieneCifra(s) ? s : TRADUCI(s); };
    mostraTesti(t(TESTO1), t(TESTO2), t(TESTO3));
}

void TPROVARULLIBASE::VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(const QString& TESTO1, const QString& TESTO2,
                                                          const QString& TESTO3)
{
    mostraTesti(TESTO1, TESTO2, TESTO3);
}

// ---- the view, set only where something changes ----

void TPROVARULLIBASE::mostraTesti(const QString& t1, const QString& t2, const QString& t3)
{
    const std::array<QString, 3> testi{t1, t2, t3};
    if (m_vista.testi == testi)
        return;
    m_vista.testi = testi;
    vista.mostraTesti(t1, t2, t3);
}

void TPROVARULLIBASE::mostraPannello(TVISTAPROVARULLI::Pannello pannello, bool visibile)
{
    m_vista.testi.reset();
    vista.mostraPannello(pannello, visibile);
}

void TPROVARULLIBASE::azzeraIndicatori()
{
    m_vista.indicatore.reset();
    m_vista.lancetta.reset();
    m_vista.dissimetria.reset();
    m_vista.dissimetriaEntro.reset();
    m_vista.sezione.reset();
    m_vista.pressioni.reset();
    vista.azzeraIndicatori();
}

void TPROVARULLIBASE::aggiornaSecondi(const QString& testo)
{
    if (m_vista.secondi == testo)
        return;
    m_vista.secondi = testo;
    vista.mostraSecondi(testo);
}

void TPROVARULLIBASE::aggiornaAvviso(const QString& testo)
{
    if (m_vista.avviso == testo)
        return;
    m_vista.avviso = testo;
    vista.mostraAvviso(testo);
}

void TPROVARULLIBASE::aggiornaPresenza(bool sx, bool dx)
{
    if (m_vista.presenza == std::pair{sx, dx})
        return;
    m_vista.presenza = std::pair{sx, dx};
    vista.coloraPresenza(sx, dx);
}

void TPROVARULLIBASE::aggiornaPedometri(int ped1, int ped2)
{
    if (m_vista.pedometri == std::pair{ped1, ped2})
        return;
    m_vista.pedometri = std::pair{ped1, ped2};
    vista.valoriPedometri(ped1, ped2);
}

void TPROVARULLIBASE::aggiornaSforzoComando(std::optional<double> sx, std::optional<double> dx)
{
    // The bars show whole newtons: a change below the rounding shows nothing new.
    if (sx) {
        const int a = arrotonda(*sx);
        if (m_vista.barraSX != a) {
            m_vista.barraSX = a;
            vista.AGGIORNA_BARRA_2(a);
        }
    }
    if (!dx)
        return;
    const int b = arrotonda(*dx);
    if (m_vista.barraDX != b) {
        m_vista.barraDX = b;
        vista.AGGIORNA_BARRA_1(b);
    }
}

void TPROVARULLIBASE::azzeraSforzoComando()
{
    m_vista.barraSX.reset();
    m_vista.barraDX.reset();
    vista.azzeraSforzoComando();
}

void TPROVARULLIBASE::aggiornaPressioni(double sx, std::optional<double> dx)
{
    const std::pair valori{arrotonda(sx), dx ? std::optional<int>(arrotonda(*dx)) : std::nullopt};
    if (m_vista.pressioni == valori)
        return;
    m_vista.pressioni = valori;
    vista.valoriPressione(valori.first, valori.second);
}

void TPROVARULLIBASE::aggiornaForza(std::optional<std::tuple<int, QString, int>>& ultimo,
                                    void (TVISTAPROVARULLI::*mostra)(int, double), int divisore, double x)
{
    // The gauge and its label show the force in whole units of the bench; the bar rounds
    // halves to even and the label away from zero, so either may change alone.
    const std::tuple chiave{arrotonda(x / (divisore == 0 ? 1 : divisore)), testoForza(x, divisore), divisore};
    if (ultimo == chiave)
        return;
    ultimo = chiave;
    (vista.*mostra)(divisore, x);
}

void TPROVARULLIBASE::aggiornaIndicatore(int divisore, double x)
{
    aggiornaForza(m_vista.indicatore, &TVISTAPROVARULLI::AGGIORNA_INDICATORE, divisore, x);
}

void TPROVARULLIBASE::aggiornaLancetta(int divisore, double x)
{
    aggiornaForza(m_vista.lancetta, &TVISTAPROVARULLI::AGGIORNA_LANCETTA, divisore, x);
}

void TPROVARULLIBASE::mostraForzaSinistra(int divisore, double x)
{
    m_vista.indicatore.reset();
    vista.mostraForzaSinistra(divisore, x);
}

void TPROVARULLIBASE::testiForza(const QString& testo)
{
    m_vista.indicatore.reset();
    m_vista.lancetta.reset();
    vista.testiForza(testo);
}

void TPROVARULLIBASE::aggiornaDissimetria(const QString& testo, std::optional<bool> entroLimite)
{
    if (m_vista.dissimetria == testo && (!entroLimite || m_vista.dissimetriaEntro == entroLimite))
        return;
    m_vista.dissimetria = testo;
    if (entroLimite)
        m_vista.dissimetriaEntro = entroLimite;
    vista.mostraDissimetria(testo, entroLimite);
}

void TPROVARULLIBASE::aggiornaSezione(int divisore, double sx, double dx)
{
    const double d = divisore == 0 ? 1 : divisore;
    const std::pair sezione{sx / d, dx / d};
    if (m_vista.sezione == sezione)
        return;
    m_vista.sezione = sezione;
    vista.sezioneQuadrante(sezione.first, sezione.second);
}

void TPROVARULLIBASE::VISUALIZZA_PULSANTI(const QString& P1, const QString& P2, const QString& P3, const QString& P4)
{
    if (!pulsantiMantengonoRipeti())
        FLAG_RIPETI_PROVA = false;
    const auto t = [this](const QString& s) { return s.trimmed().isEmpty() ? s : TRADUCI(s); };
    vista.mostraPulsanti({t(P1), t(P2), t(P3), t(P4)});
}

void TPROVARULLIBASE::NASCONDI_PULSANTI()
{
    vista.nascondiPulsanti();
}

void TPROVARULLIBASE::salva_log_frenata(const QString& messaggio)
{
    salva_log_frenata(QStringList{messaggio});
}

void TPROVARULLIBASE::salva_log_frenata(const QStringList& righe)
{
    if (righe.isEmpty())
        return;
    QFile f(fileLavoro(QStringLiteral("letturafrenata.log")));
    const QString ora = clk().now().toString(QStringLiteral("ddMMyyyy hhmmss")) + QStringLiteral(" : ");
    QByteArray testo;
    for (const QString& r : righe)
        testo += (ora + r + QStringLiteral("\r\n")).toLatin1();
    // A log that cannot be opened or written is reported in the error log and the run goes
    // on. Mends lost data: the error raised to the caller ended the braking phase that wrote
    // the trace, in the middle of a test whose measurements were sound.
    if (!f.open(QIODevice::Append) || f.write(testo) != testo.size())
        tracciaSempre(QStringLiteral("Scrittura letturafrenata.log non riuscita: ") + f.errorString());
}

int TPROVARULLIBASE::consenso_proseguire(const QString& MSG1, const QString& MSG2)
{
    return vista.consenso_proseguire(MSG1, MSG2);
}

void TPROVARULLIBASE::rulliPerUscita(bool avanti)
{
    if (!cypress)
        return;
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& mot = programma.INDIRIZZOMOTORI;
    // A stop during the roll-out (Esc, F5) ends it: the right motor does not follow.
    const quint64 fermate = cypress->fermateMotori();
    const auto fermata = [&] { return cypress->partenzaInterrotta || cypress->fermateMotori() != fermate; };
    if (avanti)
        cypress->partenzaMotoreSinistroAvanti(mot);
    else
        cypress->partenzaMotoreSinistroIndietro(mot);
    if (fermata())
        return;
    motoreSinistroInMovimento = true;
    if (!v.VEICOLO4WD && v.DESCRIZIONEVEICOLO != QLatin1String("QUAD") && v.NRUOTE != 3)
        clk().wait(1000, fermata);
    if (fermata()) {
        motoreSinistroInMovimento = false;
        return;
    }
    if (latoDX) {
        if (avanti)
            cypress->partenzaMotoreDestroAvanti(mot);
        else
            cypress->partenzaMotoreDestroIndietro(mot);
        motoreDestroInMovimento = true;
    }
}

void TPROVARULLIBASE::rispostaFermaScheda()
{
    if (m_rispostaFermaScheda && FLAG_ATTESA_RISPOSTA && cypress)
        cypress->stopFlag = true;
}

void TPROVARULLIBASE::PULSANTE1Click()
{
    rispostaFermaScheda();
    // Mends corrupted data: F1 on the finished test pressed while F2 or F4 archives or delivers it
    // (their waits let the keys through) ran the whole test again nested in that delivery,
    // clearing the results and the plan it was still writing, signing and delivering (and
    // under F4, inside a form about to close). It now does nothing until the delivery ends.
    if (consegnaInCorso())
        return;
    tastiFineProva().PULSANTE1Click();
}

void TPROVARULLIBASE::PULSANTE2Click()
{
    rispostaFermaScheda();
    // Mends corrupted data: an F2 or F4 pressed while the one before it archives or delivers the
    // test (its waits let the keys through) ran nested in it, over the same files and data;
    // it now does nothing (TCONSEGNA::inCorso).
    if (consegnaInCorso())
        return;
    TTASTIFINEPROVA& t = tastiFineProva();
    if (PROVATERMINATA)
        aggiornaDatiFineProva();
    t.PULSANTE2Click();
}

void TPROVARULLIBASE::PULSANTE3Click()
{
    rispostaFermaScheda();
    // As F1 (above): F3 pressed during a delivery (its key reaches here even while the print
    // button is off) rewrote the brake-test file under it and printed nested in it.
    if (consegnaInCorso())
        return;
    TTASTIFINEPROVA& t = tastiFineProva();
    if (PROVATERMINATA)
        aggiornaDatiFineProva();
    t.PULSANTE3Click();
}

void TPROVARULLIBASE::PULSANTE4Click()
{
    rispostaFermaScheda();
    // As F2 (above): F4 would end the test and close the form under the running delivery.
    if (consegnaInCorso())
        return;
    TTASTIFINEPROVA& t = tastiFineProva();
    aggiornaDatiFineProva();
    t.PULSANTE4Click();
}

void TPROVARULLIBASE::pulsanteGraficoFinaleClick()
{
    // As F1: the final charts move the plan's cursor and redraw the graph store the
    // delivery's report is being made from.
    if (consegnaInCorso())
        return;
    tastiFineProva().pulsanteGraficoFinaleClick();
}

void TPROVARULLIBASE::BTNPULSANT3Execute()
{
    if (VERIFICAPEDOMETRO) {
        SALTAVERIFICAPEDOMETRO = true;
        return;
    }
    PULSANTE3Click();
}

void TPROVARULLIBASE::ESC()
{
    if (cypress) {
        cypress->fermaMotori(programma.INDIRIZZOMOTORI);
        if (m_escFermaScheda)
            cypress->stopFlag = true;
    }
    // The run stops now. The motors' stop is on the wire already or, when a board request is
    // pending, goes out as soon as that request's wait returns (the request ends as failed).
    // The motor flags keep their values: the clamps stay locked while the rollers run down,
    // and the next step clears them.
    PROVAPFRATTIVA = false;
    // The form is asked once: a second Esc (on the interrupted step's keys) asks nothing new.
    if (!m_chiusuraRichiesta) {
        m_chiusuraRichiesta = true;
        vista.richiestaChiusura();
    }
}

void TPROVARULLIBASE::chiusuraFinestra()
{
    m_fineSenzaRipetizione = true;
    ESC();
}

void TPROVARULLIBASE::F5()
{
    if (cypress)
        cypress->fermaMotori(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::MorsaAnterioreExecute()
{
    const QString& m = servizi.CONFIGURAZIONE.TIPOPFR;
    if (cypress && !motoreSinistroInMovimento && (m == QLatin1String("K1340 LD") || m == QLatin1String("J27")))
        cypress->morsaAnteriore(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::MorsaPosterioreExecute()
{
    const QString& m = servizi.CONFIGURAZIONE.TIPOPFR;
    if (cypress && !motoreSinistroInMovimento
        && (m == QLatin1String("K1340 LD") || m == QLatin1String("K1340") || m == QLatin1String("J27")))
        cypress->morsaPosteriore(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::EspulsoreSU_ActionExecute()
{
    if (cypress && programma.FLAG_ESPULSORE)
        cypress->espulsoreSU(programma.INDIRIZZOMOTORI);
}

void TPROVARULLIBASE::EspulsoreGIU_ActionExecute()
{
    if (cypress && programma.FLAG_ESPULSORE)
        cypress->espulsoreGIU(programma.INDIRIZZOMOTORI);
}

// ---- the run ----

void TPROVARULLIBASE::esegui()
{
    if (PROVATERMINATA)
        return;
    // A start-up that reached its set-up goes on to the steps; one stopped in its checks
    // (the pressure sensors missing) runs none and ends as a stopped test, which closes the
    // form and lets the lines go.
    if (avvioProva())
        sequenzaPassi();
    fineProva();
}

void TPROVARULLIBASE::SettaggioTESTI()
{
    const TESITOPIANO esito = ::SettaggioTESTI(piano, programma, FLAG_TEST_LIBERO_ASSE,
                                               [this](const QString& t) { return TRADUCI(t); });
    if (!esito.valido) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), esito.messaggio, QString());
        vista.messaggio(esito.messaggio);
        PROVAPFRATTIVA = false;
    }
    // A free single-axle test is not an official one: no pedal-meter gauge is shown.
    if (FLAG_TEST_LIBERO_ASSE)
        vista.mostraPedometri(false);
}

bool TPROVARULLIBASE::avvioProva()
{
    if (PROVATERMINATA || !cypress)
        return false;
    PROVAPFRATTIVA = true;
    PROVATERMINATA = false;
    FLAG_ATTESA_RISPOSTA = false;
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TCONFIGPROVA& conf = servizi.CONFIGURAZIONE;

    ritardoMotori = servizi.readEntryValue(QStringLiteral("CaratteristicheImpianto"), QStringLiteral("ritardoMotori"),
                                           QStringLiteral("1300"))
                        .trimmed()
                        .toInt();
    tempoAttesaComando = servizi.readEntryValue(QStringLiteral("CaratteristicheImpianto"),
                                                QStringLiteral("tempoAttesaComando"), QStringLiteral("10"))
                             .trimmed()
                             .toInt();
    cadenza.impostaPeriodo(periodoCicloDaTesto(servizi.readEntryValue(
        QString::fromLatin1(kSezionePeriodoCiclo), QString::fromLatin1(kChiavePeriodoCiclo),
        QString::number(kPeriodoCicloPredefinitoMs))));
    dimenticaVista();

    commutazione = QStringLiteral("NESSUNA");
    codiceErrore.clear();
    pesaturaDaRipetere = false;
    azzeraIndicatori();
    pedalometro = pedalometro2 = 0;
    NUMASSIESEGUITI = NUMASSISTAZESEGUITI = 0;
    NASCONDI_PULSANTI();
    using P = TVISTAPROVARULLI::Pannello;
    for (P p : {P::MISURE, P::RIEPILOGOFINALE, P::TESTI, P::GRAFICOSOS, P::DERIVA, P::RIEPILOGO_FINALE_SOS,
                P::RIEPILOGO_FINALE_DERIVA, P::RIEPILOGO})
        mostraPannello(p, false);

    percentualeSlittamento = conf.SLITTAMENTO;
    Flag_PartenzaMotori = FLAG_RIEPILOGO_PARZIALE = FLAG_RIPETI_PROVA = false;
    vista.impostaUnita(autocarro() ? QStringLiteral("daN") : QStringLiteral("N"));

    const QDir lavoro(servizi.CARTELLALAVORO.isEmpty() ? programma.EXE_DIR : servizi.CARTELLALAVORO);
    for (const QString& bmp : lavoro.entryList({QStringLiteral("*.bmp")}, QDir::Files))
        QFile::remove(lavoro.filePath(bmp));

    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTESA COLLEGAMENTO"), QString(), QString());
    provaSospensioniAttiva = conf.PROVASOSATTIVA;
    provaDeriva = conf.PROVADERATTIVA;

    VISUALIZZA_AVVIOPROVA(QStringLiteral("CONNESSIONE AL PROVAFRENI"), QStringLiteral("ATTENDERE PREGO"), QString());
    // A parameter store that cannot be read is shown; the board keeps the values it had.
    // Mends a failure reported as success: without the message the test would go on, its
    // forces and weights converted with whatever parameters the board client held before.
    if (QString errore; !servizi.importaParametri(autocarro() ? QStringLiteral("RULLIAUTOCARRO") : QStringLiteral("RULLI"),
                                                  &errore)) {
        tracciaSempre(QStringLiteral("Errore parametri: ") + errore);
        vista.messaggio(QStringLiteral("Errore parametri: ") + errore);
    }

    const auto nonConnesso = [this] {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVAFRENI NON CONNESSO"), QStringLiteral("VERIFICARE IMPOSTAZIONI"),
                              QStringLiteral("PREMI ESC PER USCIRE"));
        PROVAPFRATTIVA = false;
        // The form stays on the message until Esc closes it.
        return false;
    };
    cypress->settaCom(programma.BAUDRATE, QStringLiteral("\\\\.\\COM") + QString::number(conf.NUMPORTA));
    cypress->connettiSeriale();
    cypress->stopFlag = false;
    if (!cypress->FCommPortDriver || (!cypress->FCommPortDriver->isOpen() && !versioniAPortaChiusa()))
        return nonConnesso();

    const QString versione = leggiVersioniSchede();
    clk().wait(200);
    cypress->TIMEOUT = programma.TIPOSCHEDA == 1 ? 250 : 500;
    limiteFault = programma.TIPOSCHEDA == 1 ? 5 : 8;
    if (!cypress->FCommPortDriver->isOpen() || versione == QLatin1String("ERRORE"))
        return nonConnesso();

    primaDelPedometro();
    // Mends a plainly wrong result: the weight zeroing sets the run active again, so a test stopped before
    // it (Esc while the boards are asked, during an edition's drift test or the start-up
    // roll-out, or F4 on a drift result) went on into the zeroing, the weighing, the motor
    // start and the braking as if Esc had never been pressed. A run stopped there ends the
    // test.
    if (!PROVAPFRATTIVA)
        return false;
    // The serial meter's port; none with the keypad program (2), none without a pedal-force
    // device (0).
    connettiPedometro(pedalometroClient, conf.TIPOPEDOMETRO, conf.NUMPORTAPED);

    if (autocarro() && v.CATEGORIA == QLatin1String("AUTOCARRO") && programma.FLAG_FORZE_ESTRAPOLATE)
        PressSX = std::make_unique<TConnectPressureSensor>();

    latoDX = !(v.NRUOTE == 2 || (v.NRUOTE == 3 && PROVATOTINCORSO == v.ASSERUOTASINGOLA));

    if (!conMassaDichiarata())
        uscitaDaiRulli();
    // Esc during the roll-out: the test ends here (the fault mended above).
    if (!PROVAPFRATTIVA)
        return false;

    NASCONDI_PULSANTI();
    if (!conMassaDichiarata())
        AZZERAMENTO_PESO();
    // Esc during the weight zeroing: the handler returns at once, as every phase must once
    // the test is stopped (the form closes when it returns). No brake cell is zeroed, and
    // neither the pedal-meter nor the pressure check nor the run set-up is made for a test
    // that will not run: the pressure sensor's opening alone would hold the closing form up
    // to 6 s after the operator's Esc.
    if (PROVAPFRATTIVA)
        AZZERAMENTO_FRENO();
    SettaggioTESTI();
    // A plan refused, or Esc during the zeroing: the form stays on its message until Esc
    // (or closes at once after Esc); nothing more is done.
    if (!PROVAPFRATTIVA)
        return false;

    if (conf.PAESE != 3 && PROVAPFRATTIVA && programma.PROVAUFFICIALE && !esisteFileLavoro(QStringLiteral("azk.dat")))
        verificaPedometro();

    // Esc during the pedal-meter check opens no pressure sensor, for the reason given at the
    // brake zeroing above.
    if (PROVAPFRATTIVA && controlloPressioneDovuto())
        verificaPressioneMassima();

    // A repeat asked before the first step (F1 in a wait of the start-up, the pedal-meter
    // check above) has no step to repeat. Mends a plainly wrong result: the request went on into the first
    // step, which then skipped the wait for the vehicle and the weighing, and started the
    // rollers with no vehicle asked onto them and no axle mass to judge its braking by.
    FLAG_RIPETI_PROVA = false;
    esegui_calcolo_dissimmetria_picco = conf.PAESE == 3;
    cypress->statoCorrenteUscite = 0;
    cypress->fermaMotori(programma.INDIRIZZOMOTORI);
    vista.impostaFondoScala(fondoScala());
    TRISULTATIASSE& r = RISULTATIVEICOLO[static_cast<std::size_t>(std::clamp(PROVATOTINCORSO, 1, MAXPROVEDAFARE))];
    const QDateTime adesso = clk().now();
    r.DATAMISURA = QDate(1899, 12, 30).daysTo(adesso.date());
    r.INIZIOMISURA = adesso.time().msecsSinceStartOfDay() / 86400000.0;
    if (provaSucc == -1)
        provaSucc = 1;
    contatoreFault = 0;
    cypress->pesoSX = cypress->pesoDX = cypress->pesoTOT = 0;
    ped4wd = -1;
    for (int curva = 1; curva <= lettureFreno.numeroCurve(); ++curva) {
        lettureFreno.azzeraCurva(curva, 1000);
        lettureFreno.impostaIndiciLetture(curva, 1);
        lettureFreno.impostaIndiceLettureSX(curva, 1);
        lettureFreno.impostaIndiceLettureDX(curva, 1);
    }
    // The set-up is made even for a test stopped in the checks above: it runs no step, and
    // its end closes the form.
    return true;
}


QString TPROVARULLIBASE::leggiVersioniSchede()
{
    VISUALIZZA_AVVIOPROVA(QStringLiteral("CONNESSIONE AL PROVAFRENI"), QStringLiteral("SCHEDA CONTROLLO MOTORI"),
                          QString());
    elabora();
    clk().wait(20);
    const QString versione = cypress->leggiVersione(programma.INDIRIZZOMOTORI);
    if (versione == QLatin1String("ERRORE")) {
        tracciaSempre(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA MOTORI"));
        VISUALIZZA_AVVIOPROVA(QStringLiteral("CONNESSIONE AL PROVAFRENI"), QStringLiteral("SCHEDA CONTROLLO MOTORI"),
                              QStringLiteral("..."));
    } else {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("CONNESSIONE AL PROVAFRENI"), QStringLiteral("SCHEDA CONTROLLO MOTORI"),
                              QStringLiteral("OK"));
        const qsizetype cancelletto = versione.indexOf(QLatin1Char('#'));
        servizi.salvaVersioneFirmware(cancelletto < 0 ? versione : versione.left(cancelletto));
    }

    return versione;
}

bool TPROVARULLIBASE::conMassaDichiarata() const
{
    return programma.VEICOLOINESAME.PORTCOMP != 0;
}

int TPROVARULLIBASE::capacitaTabella4wd() const
{
    return PUNTIMAXTABELLA;
}

TPROVARULLIBASE::TREGOLEPESATURA TPROVARULLIBASE::regolePesatura() const
{
    return {autocarro() ? 500.0 : 300.0, 5000, 8000};
}

qint64 TPROVARULLIBASE::attesaGiudizioMotore() const
{
    // With a motor delay configured at 10 ms or less each motor of a sequential start is
    // judged after the default delay. Mends a plainly wrong result: judged only after a delay
    // above 10 ms, the left motor was never judged, and the start waited without limit until
    // Esc, a motor that had started turning all the while and one that had not never
    // reported.
    return std::max<qint64>(ritardoMotoreDestro, ritardoMotoreDestro > 10 ? 0 : kGiudizioMotoreMinimoMs);
}

void TPROVARULLIBASE::uscitaDaiRulli()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const bool guardaDX = !(v.NRUOTE == 2 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == 1));
    const bool sulRulli = cypress->presenzaMotoSXRulli(b1) || (guardaDX && cypress->presenzaMotoDXRulli(b1));
    if (!sulRulli || !PROVAPFRATTIVA)
        return;

    NASCONDI_PULSANTI();
    VISUALIZZA_AVVIOPROVA(QStringLiteral("VEICOLO SUI RULLI"), QStringLiteral("USCIRE DAI RULLI"), QString());
    if (regolaEspulsore())
        cypress->espulsoreSU(programma.INDIRIZZOMOTORI);

    // One reading of the inputs: a wheel on the left rollers, or on the right ones when
    // the step has a right wheel.
    const auto ruotaPresente = [this, &b1] {
        cypress->presenzaMotoRulli(b1);
        const quint8 s = cypress->statoInput;
        return (s & 2) != 0 || (latoDX && (s & 1) != 0);
    };
    if (programma.FLAG_RULLI_NO_BLOCK) {
        bool libero = false;
        while (!libero && ciclo()) {
            FLAG_USCITA_DAI_RULLI = true;
            VISUALIZZA_AVVIOPROVA(QStringLiteral("USCIRE DAI RULLI"), QStringLiteral("AZIONAMENTO RULLI"), QString());
            VISUALIZZA_PULSANTI(QString(), QStringLiteral("F2 - INDIETRO"), QStringLiteral("F3 - AVANTI"),
                                QStringLiteral("F4 - USCITA"));
            const auto uscitaChiesta = [this] { return !FLAG_USCITA_DAI_RULLI; };
            while (FLAG_USCITA_DAI_RULLI && ruotaPresente() && ciclo(uscitaChiesta)) {
            }
            FLAG_USCITA_DAI_RULLI = false;
            while (ruotaPresente() && ciclo()) {
            }
            if (!PROVAPFRATTIVA || inChiusura())
                break;
            // The motor flags the roll-out set stay until the first step starts: the clamps
            // stay locked while the rollers run down.
            if (!cypress->presenzaMotoRulli(b1)) {
                cypress->fermaMotori(programma.INDIRIZZOMOTORI);
                attendi(3000);
            }
            const quint8 s = cypress->statoInput;
            libero = (s & 2) == 0 && (!latoDX || (s & 1) == 0);
        }
        // A start asked for at the last moment goes with the roll-out it was asked in.
        m_rulliRichiesti.reset();
        NASCONDI_PULSANTI();
    } else {
        // A read without a sound reply counts as the wheels still there: one lost reply
        // would end the wait with the vehicle on the rollers, and the zeroing that follows
        // would take its weight for the cells' zero (a plainly wrong result).
        const auto presente = [this] {
            const std::optional<quint8> s = ingressiBanco();
            return !s || (*s & (latoDX ? 3 : 2)) != 0;
        };
        while (ciclo() && presente()) {
        }
    }
}

std::optional<quint8> TPROVARULLIBASE::ingressiBanco()
{
    if (!cypress->leggiStatoInput(programma.INDIRIZZOBANCO1))
        return std::nullopt;
    return cypress->statoInput;
}

void TPROVARULLIBASE::verificaPedometro()
{
    if (!pedalometroClient)
        return;
    vista.mostraPedometri(true);
    VERIFICAPEDOMETRO = true;
    SALTAVERIFICAPEDOMETRO = false;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("Verifica pedometro"), QStringLiteral("PREMERE PEDOMETRO"),
                          QStringLiteral("[F3 - SALTA VERIFICA]"));
    TconnectPed& p = *pedalometroClient;
    const auto mostra = [this, &p] { aggiornaPedometri(p.ped1, p.ped2); };
    const auto premuto = [&] {
        mostra();
        return SALTAVERIFICAPEDOMETRO || p.ped1 > 30 || p.ped2 > 30;
    };
    attendiFinche(premuto, 100);
    if (!SALTAVERIFICAPEDOMETRO && PROVAPFRATTIVA) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("Verifica pedometro"), QStringLiteral("RILASCIARE PEDOMETRO"), QString());
        attendiFinche(
            [&] {
                mostra();
                return p.ped1 < 30 || p.ped2 < 30;
            },
            100);
    }
    VERIFICAPEDOMETRO = SALTAVERIFICAPEDOMETRO = false;
    vista.mostraPedometri(false);
}

bool TPROVARULLIBASE::controlloPressioneDovuto() const
{
    return PressSX && programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO");
}

bool TPROVARULLIBASE::sensoriPressioneSufficienti(const QString& impianto, int connessi) const
{
    // One sensor delivers the pressures of both circuits, so it serves a mixed system too.
    const bool misto = impianto == QLatin1String("MISTO");
    const bool pneumatico = impianto == QLatin1String("PNEUMATICO");
    return !(pneumatico || misto) || connessi >= 1;
}

void TPROVARULLIBASE::verificaPressioneMassima()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("CONNESSIONE SENSORI PRESSIONE..."), QString(), QString());
    PRESSSXATTIVO = false;
    int connessi = 0;
    // A sensor that was not made (the vehicle is not a truck) counts as not connected.
    if (PressSX && PressSX->OpenPort(servizi.CONFIGURAZIONE.PORTAPRESSSX, 57600)) {
        ++connessi;
        PRESSSXATTIVO = true;
    }
    const TCIRCUITIPRESSIONE circuiti = circuitiPressione(v.IMPIANTOFRENOSERVIZIO);
    if (!PressSX || !sensoriPressioneSufficienti(v.IMPIANTOFRENOSERVIZIO, connessi)) {
        // No step runs: the end of the run closes the form and lets the lines go.
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ERRORE CONNESSIONE SENSORI PRESSIONE"), QString(), QString());
        PROVAPFRATTIVA = false;
        return;
    }

    const double riferimento = std::min(v.PRESSIONEDISTRIBUTORE, 650.0);
    double& massimo = programma.maxPressione;
    const auto fmt = [](double x) { return QString::number(std::nearbyint(x), 'f', 0); };
    // The maximum is measured at least once in every test. Mends a plainly wrong result: a
    // maximum left by an earlier vehicle at or above this one's reference skipped the check,
    // and every braking run's 30 % check was judged against that other vehicle's pressure.
    bool misurato = false;
    while (PROVAPFRATTIVA && !inChiusura() && (!misurato || riferimento > massimo)) {
        misurato = true;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("VERIFICA PRESSIONE MASSIMA"),
                              QStringLiteral("PREMERE PEDALE A FONDO"));
        massimo = 0;
        qint64 t = clk().nowMs();
        while (PROVAPFRATTIVA && !inChiusura() && clk().nowMs() - t <= 5000) {
            const double sx = PressSX->Pressione;
            const double dx = PressSX->Pressione2;
            if (sx > massimo) {
                massimo = sx;
                t = clk().nowMs();
            }
            if (dx > massimo && circuiti.secondoNelMassimo) {
                massimo = dx;
                t = clk().nowMs();
            }
            if (circuiti.mostraEntrambi)
                VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(TRADUCI(QStringLiteral("PRESSIONE [kPa]")),
                                                    TRADUCI(QStringLiteral("SX:")) + " " + fmt(sx) + " - "
                                                        + TRADUCI(QStringLiteral("DX:")) + " " + fmt(dx),
                                                    "MAX: " + fmt(massimo));
            else
                VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(TRADUCI(QStringLiteral("PRESSIONE [kPa]")), "P: " + fmt(sx),
                                                    "MAX: " + fmt(massimo));
            attendi(100);
        }
        if (riferimento > massimo) {
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("PRESSIONE MAX < PRESSIONE DI RIFERIMENTO"),
                                  QStringLiteral("AZIONARE IL FRENO"));
            attendi(2000);
        }
    }
    programma.pressioneMaxCircuito = massimo;
    if (massimo >= v.PRESSIONEDISTRIBUTORE)
        massimo = v.PRESSIONEDISTRIBUTORE;
}

TPROVARULLIBASE::TCIRCUITIPRESSIONE TPROVARULLIBASE::circuitiPressione(const QString& impianto) const
{
    return {impianto != QLatin1String("MISTO"), impianto == QLatin1String("PNEUMATICO")};
}

void TPROVARULLIBASE::sequenzaPassi()
{
    sequenzaProva();
}

bool TPROVARULLIBASE::fasiPrimaDellaFrenata()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    step1 = true;
    step2 = false;
    step7 = false;
    cypress->stopFlag = false;
    slittamento = percentualeSlittamento;
    ritardoMotoreDestro = v.DESCRIZIONEVEICOLO == QLatin1String("QUAD") ? 10 : ritardoMotori;
    AttesaVeicolo();
    if (!PROVAPFRATTIVA)
        return false;
    pesaturaVeicolo();
    if (!PROVAPFRATTIVA)
        return false;
    step2 = true;
    COMMUTA_CANALE_FRENO();
    iniziomem = clk().nowMs();
    if (!partenzaMotori(PROVAPERASSE) || !PROVAPFRATTIVA)
        return false;
    if (!letturaVelocitaVuoto())
        return false;
    if (!provaCorrente().STAZIONAMENTO && !rilevaForzeParassite())
        return false;
    return PROVAPFRATTIVA;
}

void TPROVARULLIBASE::fermaDopoEccezione()
{
    // The exception may have come between a motor's start and its flag: the stop goes out
    // whatever the flags say.
    motoreSinistroInMovimento = motoreDestroInMovimento = true;
    chiusuraCorsa(true);
}

void TPROVARULLIBASE::fineProva()
{
    chiusuraCorsa(false);
}

void TPROVARULLIBASE::chiusuraCorsa(bool dopoEccezione)
{
    // A finished test stands at its final summary with its motors stopped by the last run
    // and the roll-out: nothing more goes on the wire, and the motor flags stay as the
    // roll-out left them until a next step starts.
    const bool riepilogoFinale = PROVATERMINATA && PROVAPFRATTIVA && !dopoEccezione;
    if (cypress && cypress->FCommPortDriver && cypress->FCommPortDriver->isOpen() && !riepilogoFinale
        && (motoreSinistroInMovimento || motoreDestroInMovimento || !PROVAPFRATTIVA)) {
        // A stop asked while another command was waiting may have crossed its reply: the
        // motors are stopped once more now that nothing else is waiting.
        const bool stop = cypress->stopFlag;
        cypress->stopFlag = false;
        cypress->fermaMotori(programma.INDIRIZZOMOTORI);
        cypress->stopFlag = stop;
        motoreSinistroInMovimento = motoreDestroInMovimento = false;
    }
    // After an exception the form closes as well: its lines are given back as on every
    // other way out, not left taken with the form gone.
    if (dopoEccezione || (!PROVAPFRATTIVA && m_chiusuraRichiesta)) {
        if (cypress)
            cypress->disconnettiSeriale();
        if (pedalometroClient)
            pedalometroClient->disconnettiSerialePedalometro();
    }
}

// ---- channel switching and zeroing ----

void TPROVARULLIBASE::COMMUTA_CANALE_PESO()
{
    QString risultato = QStringLiteral("KO");
    // Each attempt is made before the stop is looked at: a test stopped meanwhile still
    // makes the attempt under way.
    const auto tentativi = [&](const QString& indirizzo, const QString& suffisso) {
        for (int i = 1; i <= 11; ++i) {
            ciclo();
            clk().wait(80);
            traccia(QStringLiteral("Tentativo commutazione canale PESO") + suffisso);
            risultato = cypress->commutaCanali(indirizzo, QStringLiteral("A"));
            clk().wait(20);
            if (risultato == QLatin1String("OK")) {
                traccia(QStringLiteral("Commutazione canale PESO") + suffisso + QStringLiteral(" eseguita"));
                break;
            }
            if (!PROVAPFRATTIVA || inChiusura())
                break;
        }
    };
    tentativi(programma.INDIRIZZOBANCO1, QString());
    clk().wait(100);
    if (dueSchede()) {
        risultato = QStringLiteral("KO");
        tentativi(programma.INDIRIZZOBANCO2, QStringLiteral(" seconda scheda"));
    }
    if (risultato == QLatin1String("OK"))
        commutazione = QStringLiteral("PESO");
}

void TPROVARULLIBASE::COMMUTA_CANALE_FRENO()
{
    QString risultato = QStringLiteral("KO");
    const auto tentativi = [&](const QString& indirizzo, const QString& suffisso) {
        for (int i = 1; i <= 8; ++i) {
            ciclo();
            traccia(QStringLiteral("Tentativo commutazione canale FRENO") + suffisso);
            risultato = cypress->commutaCanali(indirizzo, QStringLiteral("B"));
            if (risultato == QLatin1String("OK")) {
                traccia(QStringLiteral("Commutazione canale FRENO") + suffisso + QStringLiteral(" eseguita"));
                break;
            }
            clk().wait(100);
            if (!PROVAPFRATTIVA || inChiusura())
                break;
        }
    };
    tentativi(programma.INDIRIZZOBANCO1, QString());
    if (dueSchede() && risultato == QLatin1String("OK")) {
        risultato = QStringLiteral("KO");
        tentativi(programma.INDIRIZZOBANCO2, QStringLiteral(" DESTRO"));
    }
    if (risultato == QLatin1String("OK"))
        commutazione = QStringLiteral("FRENO");
}

void TPROVARULLIBASE::AZZERAMENTO_PESO()
{
    cypress->stopFlag = false;
    cypress->logFlag = programma.FLAGDEBUG;
    PROVAPFRATTIVA = true;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("AZZERAMENTO SENSORI"), QStringLiteral("NON SALIRE SUI RULLI"), QString());
    attendi(500);
    traccia(QStringLiteral("Azzeramento celle in corso..."));
    COMMUTA_CANALE_PESO();
    attendi(100);
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const auto zera = [&](const QString& indirizzo, const QString& canale, const QString& ok, const QString& ko) {
        const bool r = cypress->azzeramentoRulliPerCanale(indirizzo, QStringLiteral("P"), canale);
        traccia(r ? ok : ko);
        return r;
    };
    const QString ok = QStringLiteral("Azzeramento celle PESO eseguito");
    const QString ko = QStringLiteral("Azzeramento celle PESO ERRATO");
    if (!autocarro()) {
        // The suspension panels' traces are converted with each side's zero: with the
        // suspension tester those zeros are taken too, whatever the weighing uses. Mends a plainly
        // wrong result: zeroing the whole-weight channel alone left the other side's zero as an
        // earlier test found it, and that wheel's EUSAMA value was computed from a trace
        // offset by the drift of its cell.
        if (!programma.PESE_SEPARATE)
            zera(b1, cypress->canalePesoTOT, ok, ko);
        if (programma.PESE_SEPARATE || provaSospensioniAttiva) {
            zera(b1, QStringLiteral("1"), ok, ko);
            zera(b1, QStringLiteral("2"), QStringLiteral("Azzeramento celle PESO DX eseguito"),
                 QStringLiteral("Azzeramento celle PESO DX ERRATO"));
        }
        attendi(100);
    } else {
        elabora();
        attendi(100);
        zera(b1, QStringLiteral("1"), ok, ko);
        attendi(100);
        bool destro = false;
        if (programma.TIPOSCHEDA == 1)
            destro = cypress->azzeramentoRulliPerCanale(programma.INDIRIZZOBANCO2, QStringLiteral("P"), QStringLiteral("2"));
        else if (programma.TIPOSCHEDA == 0)
            destro = cypress->azzeramentoRulliPerCanale(b1, QStringLiteral("P"), QStringLiteral("2"));
        traccia(destro ? QStringLiteral("Azzeramento celle PESO DESTRO eseguito")
                       : QStringLiteral("Azzeramento celle PESO DESTRO ERRATO"));
        attendi(40);
    }
    attendi(100);
    servizi.sincronizzaTaratura_Matrice_Tabella();
}

void TPROVARULLIBASE::AZZERAMENTO_FRENO()
{
    traccia(QStringLiteral("Azzeramento celle freno in corso..."));
    QString risultato = QStringLiteral("KO");
    // The brake channel of one board, retried (an idle wait before each attempt) until it
    // answers "OK" or the test stops (Esc); the attempt is made before the stop is looked
    // at, so a board reached after Esc still has one.
    const auto commuta = [&](const QString& indirizzo, qint64 pausa, const QString& suffisso) {
        do {
            ciclo();
            attendi(pausa);
            traccia(QStringLiteral("Tentativo commutazione canale FRENO") + suffisso);
            risultato = cypress->commutaCanali(indirizzo, QStringLiteral("B"));
            if (risultato == QLatin1String("OK")) {
                traccia(QStringLiteral("Commutazione canale FRENO") + suffisso + QStringLiteral(" eseguita"));
                return;
            }
            traccia(QStringLiteral("Commutazione canale FRENO") + suffisso + QStringLiteral(" ERRATA"));
        } while (PROVAPFRATTIVA && !inChiusura());
    };
    commuta(programma.INDIRIZZOBANCO1, 100, QString());
    attendi(150);
    if (dueSchede()) {
        risultato = QStringLiteral("KO");
        commuta(programma.INDIRIZZOBANCO2, 150, QStringLiteral(" DESTRO"));
    }
    if (risultato == QLatin1String("OK"))
        commutazione = QStringLiteral("FRENO");
    attendi(150);
    risultato = QStringLiteral("KO");

    const bool moto = programma.TIPOIMPIANTO == QLatin1String("MOTO");
    const auto differenza = [this] { return std::abs(cypress->zeri[3] - cypress->zeri[4]); };
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const auto passata = [&](const QString& indirizzoDestro, qint64 pausaDestro) {
        ciclo();
        attendi(200);
        if (cypress->azzeramentoRulliPerCanale(b1, QStringLiteral("F"), QStringLiteral("1"))) {
            // One board traces the left cell before its pause, two boards after it.
            if (!dueSchede())
                traccia(QStringLiteral("Azzeramento celle FRENO SINISTRO eseguito"));
            attendi(pausaDestro);
            if (dueSchede())
                traccia(QStringLiteral("Azzeramento celle FRENO SINISTRO eseguito"));
            if (moto) {
                risultato = QStringLiteral("OK");
            } else if (cypress->azzeramentoRulliPerCanale(indirizzoDestro, QStringLiteral("F"), QStringLiteral("2"))) {
                risultato = QStringLiteral("OK");
                traccia(QStringLiteral("Azzeramento celle FRENO DESTRO eseguito"));
            } else {
                traccia(QStringLiteral("Azzeramento cella FRENO DESTRO ERRATO"));
            }
        } else {
            traccia(QStringLiteral("Azzeramento cella FRENO SINISTRO ERRATO"));
        }
    };
    bool esauriti = false;
    if (!dueSchede()) {
        int passate = 0;
        for (;;) {
            passata(b1, 250);
            ++passate;
            const bool ancora = risultato != QLatin1String("OK") || (!moto && differenza() >= 1500);
            if (!ancora || passate >= 5 || !PROVAPFRATTIVA)
                break;
        }
        // The passes are used up once the fifth is made, also when that one succeeded.
        esauriti = passate >= 5;
    } else {
        passata(programma.INDIRIZZOBANCO2, 200);
        esauriti = true;
    }
    if (esauriti) {
        traccia(QStringLiteral("Azzeramento celle FRENO - SUPERATO NUMERO MAX TENTATIVI"));
        if (!moto && differenza() >= 1500)
            traccia(QStringLiteral(
                "Azzeramento celle FRENO - ECCESSIVA DIFFERENZA TRA VALORI A ZERO DEI FRENI SINISTRO E DESTRO"));
    } else if (risultato == QLatin1String("OK")) {
        traccia(QStringLiteral("Azzeramento celle FRENO ESEGUITO CON SUCCESSO"));
    }
    servizi.sincronizzaTaratura_Matrice_Tabella();
}

// ---- vehicle wait and weighing ----

void TPROVARULLIBASE::AttesaVeicolo()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& b1 = programma.INDIRIZZOBANCO1;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("SALIRE SUI RULLI"), provaCorrente().TESTO3);
    if (regolaEspulsore())
        cypress->espulsoreSU(programma.INDIRIZZOMOTORI);
    vista.mostraPresenza(true, latoDX);
    const auto coloraDaIngressi = [this] {
        const quint8 s = cypress->statoInput;
        aggiornaPresenza((s & 2) != 0, (s & 1) != 0);
    };
    TATTESAVEICOLO attesa = TATTESAVEICOLO::RUOTASINGOLA;
    if (!autocarro() && !latoDX) {
        vista.mostraControlliDestri(false);
        while (ciclo()) {
            coloraDaIngressi();
            if (cypress->presenzaMotoSXRulli(b1))
                break;
        }
    } else if (latoDX && (!autocarro() || programma.TIPOSCHEDA == 0)) {
        attesa = TATTESAVEICOLO::UNASCHEDA;
        if (!v.VEICOLO4WD)
            vista.mostraControlliDestri(true);
        while (ciclo()) {
            coloraDaIngressi();
            if (cypress->presenzaAutoRulli(b1))
                break;
        }
    } else {
        attesa = TATTESAVEICOLO::DUESCHEDE;
        if (!v.VEICOLO4WD)
            vista.mostraControlliDestri(true);
        // Mends a plainly wrong result: this wait set the test running again, so an Esc that came just before
        // it (during the weighing on the external scales, a drift test, or the pass of the
        // step loop before it) was undone: the test went on to the weighing, the motor start
        // and the braking. Like the other two waits, it ends at once on a stopped test.
        while (ciclo()) {
            cypress->leggiInputDigitaliLatoSX(b1, statoInputSX, velRulloSx, velRullinoSx);
            clk().wait(40);
            cypress->leggiInputDigitaliLatoDX(programma.INDIRIZZOBANCO2, statoInputDX, velRulloDx, velRullinoDx);
            // Each board reads its own side's presence: the left board on value 2, the
            // right board on value 1.
            const bool sx = (statoInputSX & 2) != 0;
            const bool dx = (statoInputDX & 1) != 0;
            aggiornaPresenza(sx, dx);
            if (sx && dx)
                break;
        }
    }
    if (ricoloraDopoAttesa(attesa))
        coloraDaIngressi();
    if (regolaEspulsore())
        cypress->espulsoreGIU(programma.INDIRIZZOMOTORI);
}

bool TPROVARULLIBASE::pesaturaVeicolo()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& b1 = programma.INDIRIZZOBANCO1;
    PROVAATTIVA = true;
    COMMUTA_CANALE_PESO();
    if (pannelloTestiInPesatura())
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
    bool stabile = false;
    const TREGOLEPESATURA regole = regolePesatura();
    const double tol = regole.tolleranza;

    if (conMassaDichiarata()) {
        cypress->pesoTOT = kG * v.PORTCOMP / 2;
        cypress->pesoSX = cypress->pesoDX = kG * v.PORTCOMP / 4;
        stabile = true;
    } else {
        qint64 t0 = clk().nowMs();
        qint64 t1 = 0;
        bool valutazione = false;
        std::array<double, 15> anello{};
        std::size_t scrivi = 0;
        while (!stabile && PROVAATTIVA && ciclo()) {
            const qint64 trascorso = clk().nowMs() - t0;
            bool letto = false;
            if (trascorso >= 1000 && !programma.FLAG_PESE_ESTERNE) {
                letto = true;
                // The countdown of a steady reading goes on below 0 while the 8 s
                // confirmation runs.
                const QString conto = valutazione ? QString::number(3 - (clk().nowMs() - t1) / 1000) : QString();
                if (!programma.PESE_SEPARATE) {
                    cypress->pesaturaRulli(b1);
                    VISUALIZZA_AVVIOPROVA(QStringLiteral("MASSA ASSE VEICOLO"), kg(cypress->pesoTOT) + " Kg", conto);
                } else {
                    cypress->pesaturaRulliAutocarro(b1, b1);
                    // A cell below its zero reads as 0 in every edition. Mends a plainly wrong
                    // result: a negative reading would be stored as a negative wheel mass and
                    // take its side's share off the axle's efficiency.
                    cypress->pesoSX = std::max(cypress->pesoSX, 0.0);
                    cypress->pesoDX = std::max(cypress->pesoDX, 0.0);
                    cypress->pesoTOT = std::max(cypress->pesoTOT, 0.0);
                    VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(
                        TRADUCI(QStringLiteral("MASSA ASSE VEICOLO")),
                        TRADUCI(QStringLiteral("SX:")) + " " + kg(cypress->pesoSX) + " Kg - " + TRADUCI(QStringLiteral("DX:"))
                            + " " + kg(cypress->pesoDX) + " Kg",
                        TRADUCI(QStringLiteral("TOTALE:")) + " " + kg(cypress->pesoTOT) + " Kg");
                }
                const double somma = cypress->pesoSX + cypress->pesoDX;
                if ((autocarro() && programma.CLASSE_BANCO == 1 && somma > 120000)
                    || (programma.CLASSE_BANCO == 2 && somma > 130000)) {
                    VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(
                        TRADUCI(QStringLiteral("MASSA ASSE VEICOLO")),
                        TRADUCI(QStringLiteral("PESO OLTRE LIMITI CONSENTITI PER LA CLASSE DEL BANCO")),
                        TRADUCI(QStringLiteral("TOTALE:")) + " " + kg(cypress->pesoTOT) + " Kg");
                    step1 = false;
                    PROVAPFRATTIVA = false;
                    // The weighing ends here, in every edition, and nothing of it is stored.
                    // Mends a plainly wrong result: ended at the bottom of the pass, a weighing
                    // confirmed steady in that same pass would store the masses of an axle
                    // above the bench class in a stopped test.
                    break;
                }
            }
            double media = 0;
            for (double x : anello)
                media += x;
            media /= 15.0;
            const double peso = cypress->pesoTOT;
            if (peso > 200) {
                anello[scrivi] = peso;
                scrivi = (scrivi + 1) % anello.size();
            }
            const double variazione = std::abs(peso - media);
            if (!valutazione && clk().nowMs() - t0 >= regole.stabileDopoMs && variazione <= tol && peso >= 196) {
                valutazione = true;
                t1 = clk().nowMs();
                traccia(tracciaDettagliPesatura()
                            ? QStringLiteral("INIZIO VALUTAZIONE PESO STABILE\r\nPESO TOT: %1 mediaPesi: %2\r\nVARIAZIONE: %3 limite: %4")
                                  .arg(QString::number(peso, 'f', 0), QString::number(media, 'f', 0),
                                       QString::number(variazione, 'f', 0), QString::number(tol, 'f', 0))
                            : QStringLiteral("INIZIO VALUTAZIONE PESO STABILE"));
            }
            if (valutazione && clk().nowMs() - t1 >= regole.confermaDopoMs) {
                if (variazione <= tol && peso >= 196) {
                    stabile = true;
                    traccia(QStringLiteral("PESATURA COMPLETATA"));
                } else {
                    if (tracciaDettagliPesatura())
                        traccia(QStringLiteral("PESATURA INSTABILE"));
                    valutazione = false;
                }
            }
            if (clk().nowMs() - t0 > 50000) {
                VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("PESATURA NON CORRETTA"),
                                      QStringLiteral("RIPETERE"));
                attendi(2000);
                stabile = false;
                t0 = clk().nowMs();
            }
            if (!letto) {
                // Nothing was read in this pass: wait for the next reading to fall due.
                const qint64 attesa = trascorso < 1000 ? 1000 - trascorso : 100;
                attendi(attesa);
            }
        }
    }

    const double pesoTOT = cypress->pesoTOT;
    const bool positivo = pesoTOT > 0 && (!autocarro() || (cypress->pesoSX > 0 && cypress->pesoDX > 0));
    if (stabile && positivo) {
        massePasso = true;
        pesaturaDaRipetere = false;
        TRISULTATIASSE& r = risultatiCorrenti();
        // Each side's own cell with separate scales, and on a truck bench for a two-wheel
        // axle; an axle with one wheel weighed as a whole has only its left mass (the
        // right one is left as it is).
        const bool separati = programma.PESE_SEPARATE || (latoDX && autocarro());
        if (separati) {
            r.PESOSX = r.PESODINSX = arrotonda(cypress->pesoSX);
            r.PESODX = r.PESODINDX = arrotonda(cypress->pesoDX);
        } else if (latoDX) {
            r.PESOSX = r.PESODINSX = r.PESODX = r.PESODINDX = arrotonda(pesoTOT / 2);
        } else {
            r.PESOSX = r.PESODINSX = arrotonda(pesoTOT);
        }
        double base = cypress->pesoSX;
        if (v.VEICOLO4WD && PROVAPERASSE != 1)
            base = r.PESOSX;
        const double divisore = autocarro() ? 3 : (v.VEICOLO4WD ? 8 : 6);
        sogliaAcquisizioneFreno = base / divisore;
    }
    // The weighed mass is shown only for a weighing that ended stable. Mends a plainly wrong result: shown
    // also after an axle above the bench class or an Esc, it replaced the over-limit message
    // at once and held the stopped test 3 s longer.
    if (stabile && !conMassaDichiarata() && (positivo || !massaMostrataSoloSeMemorizzata())) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("MASSA ASSE VEICOLO"), kg(pesoTOT) + " Kg", QString());
        attendi(3000);
    }
    return stabile;
}

void TPROVARULLIBASE::inserimentoPesoManuale()
{
    // The typed mass is taken whatever the bench class (the class check is the weighing's).
    // Its limit keeps the newtons, summed over every step and side of a plan, within the
    // results' integers: a larger one would overflow them (input handled unsafely).
    constexpr int limiteKg = 9'999'999;
    int massa = 0;
    // Only a whole mass from 1 kg is taken (the dialog refuses anything else): an invalid
    // entry leaves the weighed masses as they were instead of storing an axle of no mass,
    // a wrong result.
    if (!vista.inserimentoPeso(limiteKg, massa) || massa < 1 || massa > limiteKg)
        return;
    const int n = arrotonda(massa * kG);
    TRISULTATIASSE& r = risultatiCorrenti();
    r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = arrotonda(n / 2.0);
    cypress->pesoTOT = n;
    massePasso = true;
    pesaturaDaRipetere = false;
}

// ---- motor start ----

void TPROVARULLIBASE::selezioneVelocita(bool pausa)
{
    if (!autocarro())
        return;
    if (programma.VEICOLOINESAME.TIPOVEICOLO == QLatin1String("LEGGERO"))
        cypress->impostaDoppiaVelocita(programma.INDIRIZZOMOTORI);
    else
        cypress->impostaVelocitaNormale(programma.INDIRIZZOMOTORI);
    if (pausa)
        clk().wait(50);
}

void TPROVARULLIBASE::inviaSlittamento(const QString& percentuale)
{
    const QString risposta = cypress->impostaPercentualeSlittamento(programma.INDIRIZZOBANCO1, percentuale,
                                                                    latoDX ? QStringLiteral("A") : QStringLiteral("M"));
    impostaPercentualeSlittamento = true;
    if (esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT"))) {
        cypress->comando = QStringLiteral("X");
        cypress->comandocontinuoricevuto = true;
        cypress->lastcomandocontinuo = clk().nowMs();
    }
    logFile(QStringLiteral("SLITTAMENTO.log"), risposta == QLatin1String("OK") ? QStringLiteral("ricevuto - OK") : risposta);
}

bool TPROVARULLIBASE::partenzaMotori(int latomisura)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& mot = programma.INDIRIZZOMOTORI;
    logFase(QStringLiteral("Esecuzione Partenza Motori"));
    const auto prepara = [this] {
        cypress->TIMEOUT = 250;
        limiteFault = 5;
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
        mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
        velMinima = autocarro() ? 1.2 : 3.0;
        faultMovimentoMotori = 0;
    };
    prepara();

    const bool quad = v.DESCRIZIONEVEICOLO == QLatin1String("QUAD");
    const bool simultaneo = v.VEICOLO4WD || quad;
    const QString P = !v.VEICOLO4WD && ritardoMotoreDestro > 10 ? QStringLiteral("PARTENZA MOTORE SINISTRO")
                                                                 : QStringLiteral("PARTENZA MOTORI");
    const auto velocitaLog = [this] {
        logFile(QStringLiteral("VELOCITA.log"), "ACQ Vel Rullino SX: " + QString::number(velRullinoSx));
        logFile(QStringLiteral("VELOCITA.log"), "ACQ Vel Rullino SX a vuoto: " + QString::number(velRullinoSxVuoto));
        logFile(QStringLiteral("VELOCITA.log"), "ACQ Vel Rullino DX: " + QString::number(velRullinoDx));
        logFile(QStringLiteral("VELOCITA.log"), "ACQ Vel Rullino DX a vuoto: " + QString::number(velRullinoDxVuoto));
    };
    const auto attendiAvanti = [this] {
        Flag_PartenzaMotori = false;
        attendiFinche([this] { return Flag_PartenzaMotori; });
    };

    // Confirmation.
    const QString avanti = QStringLiteral("PREMERE AVANTI PER CONTINUARE");
    const auto consenso = [&] {
        if (autocarro() && esisteFileLavoro(QStringLiteral("wman.txt"))) {
            // "F2" on the F2 button: a click on it opens the manual mass, as the key does.
            VISUALIZZA_PULSANTI(QString(), QStringLiteral("F2"), QStringLiteral("F3 - AVANTI"),
                                QStringLiteral("F4 - USCITA"));
            const auto massa = [this] { return "[" + kg(cypress->pesoTOT) + " Kg]"; };
            VISUALIZZA_AVVIOPROVA(QStringLiteral("PARTENZA MOTORI"), avanti, massa());
            // F2, F3 and F4 answer; F1, blank on the row, asks again. Mends input handled unsafely: taken
            // as an answer, F1 went on to the motor start, and the rollers turned under the
            // vehicle without the go-ahead.
            int r = attendiRisposta();
            while (r == 1 && PROVAPFRATTIVA && !inChiusura())
                r = attendiRisposta();
            if (r == 2) {
                inserimentoPesoManuale();
                VISUALIZZA_PULSANTI(QString(), QString(), QStringLiteral("F3 - AVANTI"), QStringLiteral("F4 - USCITA"));
                VISUALIZZA_AVVIOPROVA(QStringLiteral("PARTENZA MOTORI"), avanti, massa());
                attendiAvanti();
            } else if (r == 3 || r == 4) {
                // The key's handler acts on this question alone: with the go-ahead flag left
                // set by an earlier step, F3's handler would take the pending advance and
                // move the test to the next axle while the motors start for this one.
                Flag_PartenzaMotori = FLAG_ATTESA_RISPOSTA = false;
                if (r == 3)
                    PULSANTE3Click();
                else
                    PULSANTE4Click();
            }
        } else {
            VISUALIZZA_PULSANTI(QString(), QString(), QStringLiteral("F3 - AVANTI"), QStringLiteral("F4 - USCITA"));
            VISUALIZZA_AVVIOPROVA(QStringLiteral("PARTENZA MOTORI"), avanti, QString());
            if (partenzaAutomatica()) {
                Flag_PartenzaMotori = false;
                PULSANTE3Click();
            } else {
                attendiAvanti();
            }
        }
        NASCONDI_PULSANTI();
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), P, QString());
    };
    consenso();

    // A failed start stops the run here (arrestoAllaPartenzaFallita), or ends it where no
    // choice follows.
    const bool arrestoAllaFallita = arrestoAllaPartenzaFallita() || !sceltaDopoPartenzaFallita();
    bool risultato = false;
    while (PROVAPFRATTIVA && !inChiusura()) {
        bool arrestata = false;
        const auto arrestaAllaFallita = [&] {
            if (arrestoAllaFallita) {
                PROVAPFRATTIVA = false;
                arrestata = true;
            }
        };
        // Countdown and start command.
        const qint64 t = clk().nowMs();
        bool accettato = false;
        while (!accettato && ciclo()) {
            const qint64 trascorso = clk().nowMs() - t;
            if (trascorso < 3000) {
                VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), P, QString::number(3 - trascorso / 1000));
            } else {
                selezioneVelocita();
                const auto azzeraEstremi = [this](double press) {
                    maxFrenoSX = maxFrenoDX = 1;
                    minFrenoSX = minFrenoDX = 499;
                    maxPressSX = maxPressDX = press;
                };
                clk().wait(100);
                if (v.VEICOLO4WD) {
                    if (latomisura == 1) {
                        accettato = cypress->partenzaMotoreSinistroAvanti_MotoreDestroIndietro_4WD(mot);
                        if (accettato) {
                            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VERIFICA MOTORI"), QString());
                            traccia(QStringLiteral("Tentativo partenza motore sinistro avanti - destro indietro"));
                            attendi(200);
                            ped4wd = -1;
                        }
                    } else {
                        accettato = cypress->partenzaMotoreSinistroIndietro_MotoreDestroAvanti_4WD(mot);
                        if (accettato) {
                            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VERIFICA MOTORI"), QString());
                            traccia(QStringLiteral("Tentativo partenza motore sinistro indietro - destro avanti"));
                            attendi(200);
                        }
                    }
                    azzeraEstremi(-1);
                } else if (quad) {
                    accettato = cypress->partenzaMotoreSinistroAvanti_MotoreDestroAvanti_QUAD(mot);
                    if (accettato) {
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VERIFICA MOTORI"), QString());
                        traccia(QStringLiteral("Tentativo partenza motore sinistro avanti - destro avanti contemporaneamente"));
                        attendi(500);
                    }
                    azzeraEstremi(-1);
                } else {
                    accettato = cypress->partenzaMotoreSinistroAvanti(mot);
                    if (accettato) {
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VERIFICA MOTORE SX"), QString());
                        attendi(100);
                        traccia(QStringLiteral("Tentativo partenza motore sinistro avanti"));
                        azzeraEstremi(1);
                    }
                }
                // A start that a stop (Esc, F5) interrupted is not sent again. Mends input
                // handled unsafely: sent on the next pass it would start the motors the
                // operator has just stopped. The run-up check finds them still and the
                // operator chooses.
                if (!accettato && cypress->partenzaInterrotta)
                    break;
            }
            controlliPeriodici(false, true);
        }

        // Run-up check. A motor is judged once its wait is over on the speeds of a reading
        // that succeeded, never on those a failed reading left standing. Mends a plainly
        // wrong result: a board that misses a few requests (fewer than the connection
        // alarm counts) left the speeds of the run-up's first moments, below the least
        // speed, and a motor turning its roller was reported as not started or its wheel
        // as blocked, and stopped.
        bool fallito = false;
        bool fatto = false;
        const qint64 t2 = clk().nowMs();
        while (!fatto && ciclo()) {
            const qint64 trascorso = clk().nowMs() - t2;
            const bool dovuto = PresenzaRulli
                                && ultimaLetturaRiuscita
                                && (simultaneo ? trascorso >= 2500
                                               : trascorso >= attesaGiudizioMotore());
            if (dovuto) {
                fatto = true;
                if (!simultaneo) {
                    if (velRullinoSx > velMinima) {
                        motoreSinistroInMovimento = true;
                        startSX = clk().nowMs();
                        traccia(QStringLiteral("motore sinistro partito"));
                        if (latoDX)
                            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("PARTENZA MOTORE DESTRO"),
                                                  QString());
                    } else {
                        traccia(QStringLiteral("motore sinistro non partito tentativo ") + QString::number(partenzaFallita(true)));
                        cypress->fermaMotori(mot);
                        motoreSinistroInMovimento = motoreDestroInMovimento = false;
                        arrestaAllaFallita();
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                              velRulloSx > 0 ? QStringLiteral("RUOTA SX BLOCCATA")
                                                             : QStringLiteral("MOTORE SX NON AVVIATO"),
                                              QString());
                        fallito = true;
                    }
                } else if (velRullinoSx > velMinima && velRullinoDx > velMinima) {
                    traccia(QStringLiteral("motori partiti"));
                    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENDERE"), QStringLiteral("AVVIO MISURA"), QString());
                    motoreSinistroInMovimento = motoreDestroInMovimento = true;
                    startSX = startDX = clk().nowMs();
                    risultato = true;
                    velRullinoSxVuoto = velRullinoSx;
                    velRullinoDxVuoto = velRullinoDx;
                    impostaPercentualeSlittamento = false;
                    COMMUTA_CANALE_FRENO();
                    if (!slittamentoSimultaneoConComandoContinuo()
                        || esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT")))
                        inviaSlittamento(QStringLiteral("%1").arg(slittamentoInviato(), 2, 10, QLatin1Char('0')));
                    velocitaLog();
                } else {
                    traccia(QStringLiteral("motori non partiti - tentativo ") + QString::number(partenzaFallita(true)));
                    cypress->fermaMotori(mot);
                    motoreSinistroInMovimento = motoreDestroInMovimento = false;
                    // The run stopped here, the message's wait is not shortened by the stop.
                    arrestaAllaFallita();
                    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("MOTORI NON AVVIATI"), QString());
                    if (arrestata)
                        clk().wait(1500, [this] { return inChiusura(); });
                    else
                        attendi(1500);
                    fallito = true;
                }
            }
            controlliPeriodici(false, true);
        }

        // Right motor of a sequential start, only for an axle with a right wheel; such an
        // axle's start is judged by its left motor alone (below). Mends a plainly wrong
        // result: on a single-wheel axle no wheel turns the right sensing roll, so its check
        // would fail every start of the axle ("RUOTA DX BLOCCATA") and the axle would never
        // be braked, and its motor would turn rollers nobody stands on.
        if (!simultaneo && !fallito && fatto && latoDX && PROVAPFRATTIVA) {
            const qint64 t3 = clk().nowMs();
            bool accettatoDX = false;
            while (!accettatoDX && ciclo()) {
                if (clk().nowMs() - t3 >= 150 && PresenzaRulli) {
                    selezioneVelocita(pausaVelocitaMotoreDestro());
                    accettatoDX = cypress->partenzaMotoreDestroAvanti(mot);
                    if (accettatoDX) {
                        traccia(QStringLiteral("Tentativo partenza motore destro"));
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VERIFICA MOTORE DX"), QString());
                        attendi(100);
                    } else if (cypress->partenzaInterrotta) {
                        break;
                    }
                }
                controlliPeriodici(false, true);
            }
            const qint64 t4 = clk().nowMs();
            bool fattoDX = false;
            while (!fattoDX && ciclo()) {
                if (clk().nowMs() - t4 >= attesaGiudizioMotore() && PresenzaRulli && ultimaLetturaRiuscita) {
                    fattoDX = true;
                    if (velRullinoDx > velMinima) {
                        motoreDestroInMovimento = true;
                        startDX = clk().nowMs();
                        risultato = true;
                        traccia(QStringLiteral("motore destro partito"));
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENDERE"), QStringLiteral("AVVIO MISURA"), QString());
                        attendi(200);
                        velRullinoSxVuoto = velRullinoSx;
                        velRullinoDxVuoto = velRullinoDx;
                        velocitaLog();
                        if (esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT")))
                            inviaSlittamento(
                                QStringLiteral("%1").arg(static_cast<int>(slittamento), 2, 10, QLatin1Char('0')));
                    } else {
                        traccia(QStringLiteral("motore destro non partito tentativo ") + QString::number(partenzaFallita(false)));
                        cypress->fermaMotori(mot);
                        motoreSinistroInMovimento = motoreDestroInMovimento = false;
                        arrestaAllaFallita();
                        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                              velRulloDx > 0 ? QStringLiteral("RUOTA DX BLOCCATA")
                                                             : QStringLiteral("MOTORE DX NON AVVIATO"),
                                              QString());
                        fallito = true;
                    }
                }
                controlliPeriodici(false, true);
            }
        } else if (!simultaneo && latoDX && !PROVAPFRATTIVA && motoreDestroDopoArresto() && !inChiusura()) {
            // After a left start that failed (the run is then stopped) or was stopped, each of
            // the right motor's loops makes its single pass: no command goes out (less than
            // 150 ms have passed) and no motor is judged, only the bench is read.
            controlliPeriodici(false, true);
            controlliPeriodici(false, true);
        } else if (!simultaneo && !fallito && fatto && !latoDX) {
            risultato = motoreSinistroInMovimento;
            // The slip limit of an axle without a right wheel ("M": the left roller alone),
            // with the continuous reading, once its left motor is confirmed: the right
            // motor's confirmation that sends it elsewhere is not made for such an axle (see
            // above). Mends a plainly wrong result: a two-wheeler or a three-wheeler's single-wheel axle
            // never got it, so its board had no slip limit and the periodic checks asked the
            // board for every reading instead of taking the continuous ones.
            if (risultato && esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT")))
                inviaSlittamento(QStringLiteral("%1").arg(static_cast<int>(slittamento), 2, 10, QLatin1Char('0')));
        }

        // Outcome.
        const bool avviati = (motoreSinistroInMovimento && motoreDestroInMovimento)
                             || (motoreSinistroInMovimento && !latoDX);
        // A start the operator stopped (Esc, F4) is not made active again to ask F1 or F4.
        // Mends a plainly wrong result: the run would wait, active, on the keys of a form whose closing Esc
        // has asked for, and any key but F4 would start the motors again.
        if (avviati || (!PROVAPFRATTIVA && !(arrestata && !chiusuraRichiesta() && !inChiusura())))
            break;
        risultato = false;
        if (!sceltaDopoPartenzaFallita()) {
            PROVAPFRATTIVA = false;
            break;
        }
        // The run stopped at the failure is made active again to wait for the answer.
        PROVAPFRATTIVA = true;
        VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QString(), QString(), QStringLiteral("F4 - USCITA"));
        const int risposta = attendiRisposta();
        if (ripartenzaDalConsenso()) {
            // F4 (or the end of the run) leaves; any other key starts over from the go-ahead.
            if (risposta == 4 || !PROVAPFRATTIVA) {
                PROVAPFRATTIVA = false;
                break;
            }
            prepara();
            consenso();
            continue;
        }
        if (risposta != 1) {
            PROVAPFRATTIVA = false;
            break;
        }
        NASCONDI_PULSANTI();
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), P, QString());
    }
    logFase(QStringLiteral("Fine Esecuzione Partenza Motori"));
    return risultato && PROVAPFRATTIVA;
}

// ---- periodic checks ----

void TPROVARULLIBASE::ripristinaDopoRipetizione()
{
    FLAG_ATTESA_RISPOSTA = FLAG_RIPETI_PROVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = FLAG_STAMPA = false;
    motoreSinistroInMovimento = motoreDestroInMovimento = false;
    frenataTroppoVeloce = startFrenata = false;
    PROVAATTIVA = PROVAPFRATTIVA = true;
    contatoreFault = 0;
}

void TPROVARULLIBASE::controlliPeriodici(bool comandocontinuo, bool VerifichePresenza)
{
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const QString& mot = programma.INDIRIZZOMOTORI;
    const bool continuo = esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT"));
    if (continuo)
        cypress->comando = QStringLiteral("X");

    bool letto = false;
    if (comandocontinuo && continuo && impostaPercentualeSlittamento && !cypress->finecomandocontinuo
        && clk().nowMs() - cypress->lastcomandocontinuo < 600) {
        // The stream's values: wait for the next record (at most the command wait) so a
        // loop that reads the stream does not turn faster than the board sends. Mends lost
        // data: turning on the same record as fast as the processor allows, a braking would
        // fill its curve's 2000 samples with copies of a few readings within a moment, and
        // the rest of the braking would keep no sample of its own.
        const qint64 ultimo = cypress->lastcomandocontinuo;
        clk().wait(std::max(tempoAttesaComando, 1), [&] { return cypress->lastcomandocontinuo != ultimo; });
        statoInput = cypress->statoInput;
        velRulloSx = cypress->velRulloSx;
        velRulloDx = cypress->velRulloDx;
        velRullinoSx = cypress->velRullinoSx;
        velRullinoDx = cypress->velRullinoDx;
        letto = true;
    } else {
        letto = cypress->leggiDatiTotali(b1, statoInput, velRullinoDx, velRullinoSx, velRulloDx, velRulloSx);
    }
    ultimaLetturaRiuscita = letto;

    logFile(QStringLiteral("VELOCITA.log"), "GLobale Vel Rullino SX: " + QString::number(velRullinoSx));
    logFile(QStringLiteral("VELOCITA.log"), "GLobale Vel Rullino SX a vuoto: " + QString::number(velRullinoSxVuoto));
    logFile(QStringLiteral("VELOCITA.log"), "GLobale Vel Rullino DX: " + QString::number(velRullinoDx));
    logFile(QStringLiteral("VELOCITA.log"), "GLobale Vel Rullino DX a vuoto: " + QString::number(velRullinoDxVuoto));

    eliminazionePicchiAnomaliVelocita();
    PresenzaSX = (statoInput & 2) != 0;
    PresenzaDX = (statoInput & 1) != 0;

    if (!VerifichePresenza) {
        PresenzaRulli = true;
    } else if (PresenzaSX && (!latoDX || PresenzaDX)) {
        PresenzaRulli = true;
    } else {
        PresenzaRulli = false;
        cypress->fermaMotori(mot);
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("VEICOLO USCITO DAI RULLI"), QString());
        traccia(QStringLiteral("VEICOLO USCITO DAI RULLI"));
        VISUALIZZA_PULSANTI(QString(), QString(), tastoVeicoloUscito(), QStringLiteral("F4 - USCITA"));
        Flag_PartenzaMotori = false;
        attendiFinche([this] { return Flag_PartenzaMotori; });
        NASCONDI_PULSANTI();
    }
    aggiornaPresenza(PresenzaSX, PresenzaDX);

    if (letto) {
        const qint64 adesso = clk().nowMs();
        const bool fermoSX = motoreSinistroInMovimento && adesso - startSX > 500 && velRullinoSx == 0;
        const bool fermoDX = motoreDestroInMovimento && adesso - startDX > 500 && velRullinoDx == 0;
        faultMovimentoMotori = fermoSX || fermoDX ? faultMovimentoMotori + 1 : 0;
        if (faultMovimentoMotori >= 4) {
            cypress->fermaMotori(mot);
            mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
            motoreSinistroInMovimento = motoreDestroInMovimento = false;
            tracciaSempre(QStringLiteral("Controllo velocità motori V_SX:") + QString::number(velRullinoSx, 'f', 1)
                          + QStringLiteral(" V_DX:") + QString::number(velRullinoDx, 'f', 1));
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                                  velRullinoSx == 0 ? QStringLiteral("RUOTA SX BLOCCATA") : QStringLiteral("RUOTA DX BLOCCATA"),
                                  QString());
            ruotaBloccata();
            faultMovimentoMotori = 0;
        }
        contatoreFault = 0;
        return;
    }

    ++contatoreFault;
    tempoAttesaComando += 20;
    tracciaSempre(QStringLiteral("Verifica stato rullo non riuscito : ") + QString::number(contatoreFault));
    if (contatoreFault < limiteFault)
        return;
    cypress->fermaMotori(mot);
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI "), QStringLiteral("F2 - VERIFICA COM "), QString(),
                        QStringLiteral("F4 - USCITA"));
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("CONNESSIONE INTERROTTA"), QString());
    while (PROVAPFRATTIVA && contatoreFault != 0 && !inChiusura()) {
        const int r = attendiRisposta();
        if (r == 1) {
            nuovoTentativoConnessione();
        } else if (r == 2) {
            traccia(QStringLiteral("VERIFICA CONNESSIONE"));
            QString risposta = cypress->leggiVersione(b1);
            if (risposta == QLatin1String("ERRORE"))
                tracciaSempre(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"));
            else
                traccia(QStringLiteral("Scheda centrale ") + risposta);
            if (dueSchede() && risposta != QLatin1String("ERRORE")) {
                risposta = cypress->leggiVersione(programma.INDIRIZZOBANCO2);
                if (risposta == QLatin1String("ERRORE"))
                    tracciaSempre(QStringLiteral("ERRORE COMUNICAZIONE SCHEDA"));
                else
                    traccia(QStringLiteral("Scheda centrale ") + risposta);
            }
            VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("CONNESSIONE INTERROTTA"),
                                  risposta == QLatin1String("ERRORE") ? QStringLiteral("VERIFICA NEGATIVA")
                                                                      : QStringLiteral("VERIFICA OK"));
        } else if (r == 4) {
            traccia(QStringLiteral("ESCI DALLA PROVA"));
            PROVAPFRATTIVA = false;
            contatoreFault = 0;
        }
    }
    NASCONDI_PULSANTI();
}

void TPROVARULLIBASE::ruotaBloccata()
{
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI "), QString(), QString(), QStringLiteral("F4 - USCITA"));
    int r = attendiRisposta();
    // F1 and F4 answer; F2 and F3, blank on the row, ask again. Mends a plainly wrong result: taken as
    // answers, they closed the alarm with neither the repeat nor the end, and the run went
    // on measuring on the stopped rollers under the question's keys.
    while (soloRipetiOUscitaSuRuotaBloccata() && (r == 2 || r == 3) && PROVAPFRATTIVA && !inChiusura())
        r = attendiRisposta();
    if (r == 1) {
        ripristinaDopoRipetizione();
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PARTENZA MOTORI"), QStringLiteral("PREMERE AVANTI PER CONTINUARE"),
                              QString());
        VISUALIZZA_PULSANTI(QString(), QString(), QStringLiteral("F3 - AVANTI"), QStringLiteral("F4 - USCITA"));
        Flag_PartenzaMotori = false;
        attendiFinche([this] { return Flag_PartenzaMotori; });
        NASCONDI_PULSANTI();
        const VEICOLO& v = programma.VEICOLOINESAME;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"),
                              !v.VEICOLO4WD && ritardoMotoreDestro > 10 ? QStringLiteral("PARTENZA MOTORE SINISTRO")
                                                                        : QStringLiteral("PARTENZA MOTORI"),
                              QString());
    } else if (r == 4) {
        traccia(QStringLiteral("ESCI DALLA PROVA"));
        PROVAPFRATTIVA = false;
    }
}

void TPROVARULLIBASE::nuovoTentativoConnessione()
{
    ripristinaDopoRipetizione();
    traccia(QStringLiteral("NUOVO TENTATIVO DI CONNESSIONE"));
}

void TPROVARULLIBASE::eliminazionePicchiAnomaliVelocita()
{
    ::eliminazionePicchiAnomaliVelocita(programma.VEICOLOINESAME.TIPOVEICOLO, velRulloSx, velRulloDx);
}

// ---- idle speed and parasitic forces ----

bool TPROVARULLIBASE::letturaVelocitaVuoto()
{
    logFase(QStringLiteral("Esecuzione Lettura Velocita Vuoto"));
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    const qint64 t0 = clk().nowMs();
    bool risultato = false;
    const bool fineSenzaProvaAttiva = vuotoFinisceSenzaProvaAttiva();
    // The end of the run (Esc, a failed check) ends the reading at once in every edition,
    // also where it otherwise ends only with the step's activity. Mends a plainly wrong result: going on
    // for the rest of the 2 s, it would take the speeds of rollers that Esc has stopped as
    // the idle reference and report the reading as taken.
    while (ciclo([&] { return fineSenzaProvaAttiva && !PROVAATTIVA; })) {
        if (clk().nowMs() - t0 >= 2000) {
            velRullinoSxVuoto = velRullinoSx;
            velRullinoDxVuoto = velRullinoDx;
            risultato = true;
            break;
        }
        if (!autocarro()) {
            const QString terza = latoDX ? TRADUCI(QStringLiteral("SX:")) + due(velRullinoSx) + " | "
                                               + TRADUCI(QStringLiteral("DX:")) + " " + due(velRullinoDx)
                                         : TRADUCI(QStringLiteral("SX:")) + " " + due(velRullinoSx);
            VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(TRADUCI(QStringLiteral("NON FRENARE")),
                                                TRADUCI(QStringLiteral("MISURA VELOCITA' A VUOTO")), terza);
        } else {
            VISUALIZZA_AVVIOPROVA(QStringLiteral("NON FRENARE"), QStringLiteral("MISURA VELOCITA' A VUOTO"),
                                  TRADUCI(QStringLiteral("SX:")) + " " + due(velRullinoSx) + "/" + due(velRulloSx) + " | "
                                      + TRADUCI(QStringLiteral("DX:")) + " " + due(velRullinoDx) + "/" + due(velRulloDx));
        }
        aggiornaSecondi(due(velRullinoSx) + " | " + due(velRullinoDx));
        controlliPeriodici(true, false);
    }
    logFase(QStringLiteral("Fine esecuzione Lettura Velocita Vuoto"));
    return risultato;
}

bool TPROVARULLIBASE::rilevaForzeParassite()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    logFase(QStringLiteral("Esecuzione Rileva Forze Parassite"));
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
    mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    const qint64 t0 = clk().nowMs();
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    bias = 4 * (curva - 1);
    frenoSX = frenoDX = 0;
    TMEDIABLOCCHI mediaSX(2), mediaDX(2);
    const bool mediaParassite = mediaParassiteComandoContinuo();
    // Each side's parasitic force is the midpoint of the forces the board reported above 0,
    // not of extremes seeded with the 1 N and 499 N the motor start leaves: a side that
    // reported nothing above 0 would get a phantom parasitic force of 250 N (the braking
    // threshold then 385 N, and 250 N written as ForzaParrSx/Dx into the result files), and
    // a wheel rolling with more than 499 N would keep 499 as its smallest force. Such a side
    // has a parasitic force of 0.
    TFORZAPARASSITA parassitaSX, parassitaDX;
    // The sides this run reads: the other wheel of a four-wheel-drive axle is not read.
    const bool leggeSX = PROVAPERASSE == 1;
    const bool leggeDX = (!v.VEICOLO4WD && latoDX) || PROVAPERASSE == 2;
    bool quadranteTrasparente = false;
    const auto prompt = [&] {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("NON FRENARE"), QStringLiteral("MISURA FORZE PARASSITE"),
                              QString::number(3 - (clk().nowMs() - t0) / 1000) + " s");
    };
    prompt();
    // A sample is stamped with the start of its cycle, so the samples keep the cycle's spacing.
    const auto ms = [this] { return static_cast<double>(cadenza.inizioCiclo() - iniziomem); };

    bool risultato = false;
    while (ciclo()) {
        if (clk().nowMs() - t0 >= 3000) {
            // The wheel a four-wheel-drive run does not read (turned backwards by its motor)
            // keeps the midpoint of the extremes the motor start left as its braking
            // threshold: with the 0 of a side without readings its rolling alone would count
            // as braking from the first cycle of the run. Its value is no result: each
            // wheel's parasitic force is stored from the run that reads it.
            const auto forza = [](bool letto, const TFORZAPARASSITA& p, double& massimo, double& minimo) {
                if (!letto)
                    return (massimo + minimo) / 2;
                if (p.haLetture()) {
                    massimo = std::max(massimo, p.massimo());
                    minimo = std::min(minimo, p.minimo());
                }
                return p.forza();
            };
            forzaParassitaSx = forza(leggeSX, parassitaSX, maxFrenoSX, minFrenoSX);
            if (latoDX)
                forzaParassitaDx = forza(leggeDX, parassitaDX, maxFrenoDX, minFrenoDX);
            risultato = true;
            break;
        }
        if (PresenzaRulli) {
            if (!quadranteTrasparente) {
                vista.trasparenzaQuadrante();
                quadranteTrasparente = true;
            }
            aggiornaAvviso(TRADUCI(QStringLiteral("NON FRENARE")));
            prompt();
            aggiornaSecondi(QString::number(3 - (clk().nowMs() - iniziomem) / 1000) + " s");
            if (pedalometroClient)
                pedalometro = pedalometroClient->ped1;

            const double schedaSX = cypress->frenoSX;
            const double schedaDX = cypress->frenoDX;
            if (mediaParassite && esisteFileLavoro(QStringLiteral("COMANDOCONTINUO.TXT"))) {
                frenoSX = mediaSX.aggiungi(schedaSX);
                if (latoDX)
                    frenoDX = mediaDX.aggiungi(schedaDX);
            } else {
                frenoSX = schedaSX;
                frenoDX = schedaDX;
            }
            const bool destro = leggeDX;
            if (leggeSX) {
                parassitaSX.lettura(frenoSX, schedaSX);
                if (schedaSX > 0) {
                    if (!v.VEICOLO4WD)
                        lettureFreno.aggiungi(curva, frenoSX, destro && schedaDX > 0 ? frenoDX : 0, pedalometro,
                                              pedalometro2, ms());
                    else
                        lettureFreno.aggiungi4wd(curva, true, frenoSX, pedalometro, ms());
                }
            }
            if (destro) {
                parassitaDX.lettura(frenoDX, schedaDX);
                if (schedaDX > 0) {
                    if (!v.VEICOLO4WD) {
                        if (PROVAPERASSE != 1 || schedaSX <= 0)
                            lettureFreno.imposta(curva, 2, lettureFreno.indiciLetture(curva) - 1, std::trunc(frenoDX));
                    } else {
                        lettureFreno.aggiungi4wd(curva, false, frenoDX, pedalometro, ms());
                    }
                }
            }
        }
        controlliPeriodici(true, false);
    }
    logFase(QStringLiteral("Fine esecuzione Rileva Forze Parassite"));
    return risultato;
}
