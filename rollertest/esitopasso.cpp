// The test sequence over the plan steps, the outcome of each step (partial summary,
// repetition, advance, roll-out, invalid or interrupted step) and the end of the test.

#include "rollertest/provarullibase.h"

#include "rollertest/calcolipasso.h"
#include "rollertest/efficienza.h"
#include "provacomune/fotocamera.h"

#include "common/helpers.h"
#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

platform::Clock& orologio()
{
    return platform::clock();
}

double oraDelGiorno()
{
    const QTime t = orologio().now().time();
    return t.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

bool TPROVARULLIBASE::passoStazionamento() const
{
    const int n = std::clamp(PROVAINCORSO, 1, MAXPROVEDAFARE);
    return piano.passoStazionamento(n);
}

TPROVARULLIBASE::TPRIMOASSEICONE TPROVARULLIBASE::primoAsseIcone() const
{
    return {NUMASSEINCORSO == 1, TLATOPRIMOASSE::Sinistro};
}

TCOMANDOPASSO TPROVARULLIBASE::comandoPasso() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPRIMOASSEICONE primo = primoAsseIcone();
    TCOMANDOPASSO c;
    c.stazionamento = passoStazionamento();
    // An air-braked truck axle shows its line pressures in place of the command forces.
    c.pressioni = autocarro() && programma.FLAG_FORZE_ESTRAPOLATE && !c.stazionamento
                  && v.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO");
    c.moto = v.CATEGORIA == QLatin1String("MOTO");
    c.FRENOSERVIZIO = v.FRENOSERVIZIO;
    c.IMPIANTOFRENOMOTO = v.IMPIANTOFRENOMOTO;
    c.quattroRuoteMotrici = v.VEICOLO4WD;
    c.primo = primo.primo;
    c.lato = primo.lato;
    return c;
}

TICONESFORZO TPROVARULLIBASE::iconeSforzoPasso() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPRIMOASSEICONE primo = primoAsseIcone();
    TPASSOICONE passo;
    passo.stazionamento = passoStazionamento();
    passo.primo = primo.primo;
    passo.PROVAPERASSE = PROVAPERASSE;
    passo.quattroRuoteMotrici = v.VEICOLO4WD;
    return iconeSforzo(v.FRENOSERVIZIO, v.IMPIANTOFRENOMOTO, passo, primo.lato);
}

void TPROVARULLIBASE::sequenzaProva()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    while (PROVAPFRATTIVA && !PROVATERMINATA && !inChiusura()) {
        FLAG_ATTESA_RISPOSTA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = FLAG_STAMPA = false;
        // Where the key rows keep a repeat request, the repeat it asked for is this step:
        // left set, the request would repeat the step again at its next summary.
        if (ripetizioneConfermataDaF3())
            FLAG_RIPETI_PROVA = false;
        const int n = std::clamp(PROVAINCORSO, 1, MAXPROVEDAFARE);
        // Both command-force bars go up to the limit of the test's command.
        const TPROVEPERASSE& prova = provaCorrente();
        vista.impostaMassimoComando(sogliaComando(prova.STAZIONAMENTO, prova.TIPOCOMANDO, programma.SOGLIAFORZASTAZ,
                                                  programma.SOGLIAFORZAPEDALE, programma.SOGLIAFORZALEVA));
        latoDX = !(v.NRUOTE == 2 || (v.NRUOTE == 3 && piano.passo(n).NUMRUOTE == 1));
        if (!latoDX)
            vista.azzeraLancetta();
        vista.mostraTitolo(prova.TESTO1);
        cypress->stopFlag = false;
        if (pedalometroClient)
            pedalometroClient->provaIniziata = true;
        maxFrenoSX = maxFrenoDX = maxPressSX = maxPressDX = 1;
        corsa.minPressSX = corsa.minPressDX = -1;
        minFrenoSX = minFrenoDX = 499;
        corsa.maxPed = corsa.maxPed2 = 0;
        PresenzaSX = PresenzaDX = PresenzaRulli = false;
        // A four-wheel-drive axle shows the force of the wheel its run brakes.
        if (v.VEICOLO4WD) {
            vista.azzeraLancetta();
            vista.mostraControlliMisure(controlliCorsa4wd(PROVAPERASSE));
        }
        vista.mostraIconeSforzo(iconeSforzoPasso());

        // A step body starts only when no step is active. The pass waits, the window's
        // messages running, for the step to end: the wait stands in for the platform's
        // message pumping that every test loop does. Going straight back to the loop's
        // condition, the pass let no message through, so the key that ends the step could
        // never come and the form stood frozen.
        if (PROVAATTIVA) {
            attendiFinche([this] { return !PROVAATTIVA; });
            continue;
        }
        preparazionePasso();
        if (PROVAPFRATTIVA && !inChiusura())
            cicloPasso();

        if (logInizioFinePasso())
            logProva(QStringLiteral("Fine prova asse"));
        if (pedalometroClient)
            pedalometroClient->provaIniziata = false;
        // The motor flags stay as the step left them (a run stopped on its rule cleared
        // them; Esc did not): the clamps stay locked while the rollers run down, until the
        // next step starts.
        cypress->fermaMotori(programma.INDIRIZZOMOTORI);
        RISULTATIVEICOLO[std::clamp(PROVATOTINCORSO, 1, MAXPROVEDAFARE)].FINEMISURA = oraDelGiorno();
        // Both lines when Esc came during the final values of a measured run.
        if (!PROVAPFRATTIVA)
            traccia(QStringLiteral("PROVA INTERROTTA"));
        if (step7)
            traccia(QStringLiteral("PROVA FINITA"));
        vista.mostraPresenza(false, false);
        esitoPasso();
    }
    fineSequenza();
}

void TPROVARULLIBASE::preparazionePasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const int n = std::clamp(elementoCorrente(), 1, MAXPROVEDAFARE);
    step1 = true;
    step2 = step3 = step4 = step5 = step6 = step7 = false;
    massePasso = false;
    for (auto p : {TVISTAPROVARULLI::Pannello::MISURE, TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE,
                   TVISTAPROVARULLI::Pannello::RIEPILOGO, TVISTAPROVARULLI::Pannello::GRAFICOSOS,
                   TVISTAPROVARULLI::Pannello::DERIVA, TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS})
        mostraPannello(p, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
    NASCONDI_PULSANTI();
    FLAG_RIEPILOGO_PARZIALE = motoreSinistroInMovimento = motoreDestroInMovimento = false;
    frenataTroppoVeloce = startFrenata = false;
    corsa.pressioneMassimaRaggiunta = 1;
    if (autocarro()) {
        DATIFRENATA.azzera();
        if (v.TIPOVEICOLO == QLatin1String("LEGGERO"))
            cypress->impostaDoppiaVelocita(programma.INDIRIZZOMOTORI);
        else
            cypress->impostaVelocitaNormale(programma.INDIRIZZOMOTORI);
    }
    ritardoMotoreDestro = v.DESCRIZIONEVEICOLO == QLatin1String("QUAD") ? 10 : ritardoMotori;

    // Weights of the step: weighed for the first test of a new service step, else copied.
    const bool stazionamento = passoStazionamento();
    if (!stazionamento && PROVAPERASSE == 1 && provaSucc == 1) {
        preparazionePesatura();
    } else {
        const int k = (!stazionamento && (v.VEICOLO4WD || provaSucc == 0)) ? n : std::max(n - 1, 1);
        TRISULTATIASSE& R = RISULTATIVEICOLO[n];
        const TRISULTATIASSE& da = RISULTATIVEICOLO[k];
        R.PESOSX = da.PESOSX;
        R.PESODINSX = da.PESODINSX;
        if (latoDX || PROVAPERASSE == 2) {
            R.PESODX = da.PESODX;
            R.PESODINDX = da.PESODINDX;
        }
        PROVAATTIVA = true;
        step1 = false;
        step2 = true;
        massePasso = true;
    }
    // A repeat is not weighed by the step loop: the step keeps the masses it has (unless
    // they were never known, and the repeat weighs it).
    if (FLAG_RIPETI_PROVA && !pesaturaDaRipetere)
        massePasso = true;
    if (!stazionamento || azzeramentiOgniPasso()) {
        sogliaPedalometro = sogliaPressione = false;
        cypress->pesoSX = cypress->pesoDX = cypress->pesoTOT = 0;
        contatoreFault = 0;
        slittamento = percentualeSlittamento;
    }
    vista.mostraControlliMisure(controlliComando(comandoPasso()));
    faultMovimentoMotori = 0;
    velMinima = autocarro() ? 1.2 : 3.0;

    // The step's sample rows.
    bias = 4 * (n - 1);
    if (v.VEICOLO4WD) {
        lettureFreno.azzeraSerie(n, 3, 1, 1000);
        lettureFreno.azzeraSerie(n, 4, 1, 1000);
        lettureFreno.azzeraSerie(n, 6, 1, 1000);
        if (PROVAPERASSE == 1) {
            lettureFreno.azzeraSerie(n, 1, 1, 1000);
            lettureFreno.azzeraSerie(n, 2, 1, 1000);
            lettureFreno.azzeraSerie(n, 5, 1, 1000);
            lettureFreno.impostaIndiceLettureSX(n, 1);
        }
        lettureFreno.impostaIndiceLettureDX(n, 1);
    } else {
        lettureFreno.azzeraCurva(n, 1000);
        lettureFreno.impostaIndiciLetture(n, 1);
    }
    corsa.deltaFrenoMAX = -1;
    azzeraIndicatori();
    aggiornaDissimetria(QStringLiteral("-"), true);
    elabora();

    // With the drift plate, a new service step is weighed here, after the drift test.
    if (servizi.CONFIGURAZIONE.PROVADERATTIVA && PROVAPERASSE != 2 && !stazionamento && !FLAG_RIPETI_PROVA
        && PROVAPFRATTIVA)
        derivaEPesatura();

    vista.mostraPresenza(true, latoDX);
    if (logInizioFinePasso())
        logProva(QStringLiteral("Inizio prova asse"));
}

void TPROVARULLIBASE::commutaCanalePesoPasso(bool soloSinistra)
{
    // Up to 7 attempts a board, each after 50 ms of message pumping; the second board of a
    // two-board truck bench whatever the first answered.
    QString risultato = QStringLiteral("KO");
    const auto tentativi = [&](const QString& indirizzo, const QString& suffisso) {
        risultato = QStringLiteral("KO");
        for (int i = 1; i <= 7 && risultato != QLatin1String("OK") && PROVAPFRATTIVA && !inChiusura(); ++i) {
            attendi(50);
            if (!PROVAPFRATTIVA)
                break;
            traccia(QStringLiteral("Tentativo commutazione canale PESO") + suffisso);
            risultato = cypress->commutaCanali(indirizzo, QStringLiteral("A"));
            if (risultato == QLatin1String("OK"))
                traccia(QStringLiteral("Commutazione canale PESO") + suffisso + QStringLiteral(" eseguita"));
        }
        attendi(100);
    };
    tentativi(programma.INDIRIZZOBANCO1, QString());
    if (dueSchede() && !soloSinistra)
        tentativi(programma.INDIRIZZOBANCO2, QStringLiteral(" seconda scheda"));
    if (risultato == QLatin1String("OK"))
        commutazione = QStringLiteral("PESO");
}

void TPROVARULLIBASE::preparazionePesatura()
{
    if (commutazione != QLatin1String("PESO"))
        commutaCanalePesoPasso();
    if (programma.FLAG_PESE_ESTERNE && !servizi.CONFIGURAZIONE.PROVADERATTIVA) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("SALIRE SULLE PESE"), QString());
        pesaturaVeicolo();
        if (!servizi.CONFIGURAZIONE.PROVASOSATTIVA)
            AttesaVeicolo();
    }
}

void TPROVARULLIBASE::cicloPasso()
{
    const bool S = servizi.CONFIGURAZIONE.PROVASOSATTIVA;
    const bool D = servizi.CONFIGURAZIONE.PROVADERATTIVA;
    do {
        ciclo();
        const bool servizio = !passoStazionamento();
        const bool pesare = servizio && PROVAPERASSE != 2 && (!FLAG_RIPETI_PROVA || pesaturaDaRipetere);
        if (!D && pesare) {
            if (!S)
                AttesaVeicolo();
            if (PROVAPFRATTIVA)
                pesaturaVeicolo();
        }
        if (S && pesare && PROVAPFRATTIVA) {
            provaSospensioni(NUMASSEINCORSO);
            if (PROVAPFRATTIVA)
                AttesaVeicolo();
        }
        if (PROVAPFRATTIVA)
            COMMUTA_CANALE_FRENO();
        const bool started = PROVAPFRATTIVA && partenzaMotori(PROVAPERASSE);
        if (started && letturaVelocitaVuoto() && PROVAPFRATTIVA) {
            // The start of the step's measurement; the test's start time stays the one taken
            // at its start-up, which the result files carry.
            iniziomem = orologio().nowMs();
            if (servizio) {
                if (PROVAPFRATTIVA && rilevaForzeParassite() && PROVAPFRATTIVA && frenata())
                    calcoliFineProva();
            } else if (PROVAPFRATTIVA && frenata()) {
                calcoliFineProva();
            }
        }
    } while (PROVAPFRATTIVA && !step7 && !inChiusura());
}

TPASSO TPROVARULLIBASE::passoCalcoli()
{
    TPASSO p(programma, piano, corsa, lettureFreno, lettureFrenotemp4wd, lettureFreno2, DATIFRENATA,
             risultatiCorrenti());
    p.curva = std::clamp(elementoCorrente(), 1, MAXPROVEDAFARE);
    p.latoDX = latoDX;
    p.esegui_calcolo_dissimmetria_picco = esegui_calcolo_dissimmetria_picco;
    p.PRESSSXATTIVO = PRESSSXATTIVO;
    p.pedometroConfigurato = servizi.CONFIGURAZIONE.TIPOPEDOMETRO != 0;
    p.capacita4wd = capacitaTabella4wd();
    p.prefissoErrore4wd = prefissoErroreDissimetria4wd();
    p.almenoUnPasso4wd = interpolazione4wdAlmenoUnPasso();
    p.curvaOrdinaria = curvaOrdinaria();
    p.pedaleAlPiccoDestro4wd = pedale4wdAlPiccoDestro();
    p.risultatiEdizione = [this] { risultatiEdizionePasso(); };
    p.traccia.debug = programma.FLAGDEBUG;
    const QString cartella = programma.EXE_DIR;
    p.traccia.scrivi = [cartella](const QString& file, const QString& riga) { ScriviLog(cartella, file, riga); };
    p.logFrenata = [this](const QStringList& righe) { salva_log_frenata(righe); };
    return p;
}

int TPROVARULLIBASE::calcoliPassoCorrente()
{
    TPASSO p = passoCalcoli();
    // A four-wheel-drive axle merged at the end of its right run is not cut again.
    p.unione4wdFatta = unione4wdPrimaDelRisultato();
    return calcoliPasso(p).V;
}

void TPROVARULLIBASE::esitoPasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (!step7) {
        passoInterrotto();
        return;
    }
    validita = calcoliPassoCorrente();
    if (validita >= 0 && autocarro()) {
        frenataNonValida(validita);
        return;
    }
    // A valid braking leaves the measuring panel.
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    if (v.VEICOLO4WD && PROVAPERASSE == 1) {
        FLAG_RIPETI_PROVA = FLAG_RIEPILOGO_PARZIALE = false;
        FLAG_AVANZA_PROVA = true;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("NON USCIRE DAI RULLI"), QString(), QString());
        attendi(2000);
        PULSANTE3Click();
        return;
    }
    riepilogoParziale();
}

TRIEPILOGOPASSO TPROVARULLIBASE::esitoPassoCorrente(const TAVANZAMENTO& avanzamento)
{
    return CONTROLLO_ESITO(piano, RISULTATIVEICOLO, avanzamento, programma,
                           [this](const QString& t) { return TRADUCI(t); });
}

void TPROVARULLIBASE::riepilogoParziale()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    TAVANZAMENTO a;
    a.NUMASSIESEGUITI = NUMASSIESEGUITI;
    a.NUMASSISTAZESEGUITI = NUMASSISTAZESEGUITI;
    a.latoDX = latoDX;
    a.TIPOPEDOMETRO = servizi.CONFIGURAZIONE.TIPOPEDOMETRO;
    riepilogoPasso = esitoPassoCorrente(a);
    const bool outcome = riepilogoPasso.esito;
    vista.mostraRiepilogoPasso(riepilogoPasso);
    FLAG_RIEPILOGO_PARZIALE = true;
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QStringLiteral("F2 - GRAFICO"), QStringLiteral("F3 - AVANTI"),
                        QStringLiteral("F4 - USCITA"));
    // The plate read by the camera program; a failed reading may ask for the step again.
    if (riconoscimentoTarga()) {
        NASCONDI_PULSANTI();
        attendi(1000);
        cancellaFotoTarga();
        PULSANTE1Click();
    }

    // A regular step advances by itself once 4 whole seconds have passed, unless the
    // advance is manual; any other waits for a key. Each pass brings the form to the front
    // with the focus, so a window opened meanwhile does not keep the keys of the summary;
    // the pump of the wait repaints it.
    const qint64 t = orologio().nowMs();
    while (PROVAPFRATTIVA && FLAG_RIEPILOGO_PARZIALE && !inChiusura()) {
        vista.primoPiano();
        // The manual advance is looked at on every pass, in the configuration record the
        // test's services read from the configuration row when the test form opened. The row
        // is not read again: nothing can change it while the test runs (the vehicle entry
        // form that sets the column, and the configuration form, stay behind the modal test
        // form), so the record is the row.
        const bool automatico = outcome && !servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE;
        if (automatico && (orologio().nowMs() - t) / 1000 > 3) {
            PULSANTE3Click();
            break;
        }
        const qint64 scadenza = automatico ? t + 4000 : orologio().nowMs() + 1000;
        attendi(std::max<qint64>(scadenza - orologio().nowMs(), 1), [this] { return !FLAG_RIEPILOGO_PARZIALE; });
    }
    // Photos move only with an accepted step (not after Esc on the summary, still up).
    if (!FLAG_RIEPILOGO_PARZIALE && !FLAG_RIPETI_PROVA)
        spostaFotoTarga();
    mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, false);
    statoTasti.FLAG_RICONOSCIMENTO_TARGA = false;
    NASCONDI_PULSANTI();
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);

    if (FLAG_RIPETI_PROVA) {
        if (v.VEICOLO4WD)
            sceltaRipetizione4wd();
        provaSucc = 0;
        PROVAATTIVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = Flag_PartenzaMotori = FLAG_ATTESA_RISPOSTA = false;
        FLAG_RIPETI_PROVA = true;
    } else {
        provaSucc = 1;
        FLAG_AVANZA_PROVA = true;
        if (v.VEICOLO4WD && PROVAPERASSE == 2 && !passoStazionamento())
            lettureFreno = lettureFrenotemp4wd;
        disegnaGraficiPasso();
    }
    // Esc on the summary: the step's charts are drawn (the next start-up deletes their
    // pictures), and the handler returns here. Mends a plainly wrong result: the roll-out that follows
    // raised the ejector of a bench the operator had just stopped, and left it up.
    if (!PROVAPFRATTIVA)
        return;

    // Stay on the rollers, or roll out.
    const int N = PROVATOTINCORSO + provaSucc;
    const int prossimo = PROVAINCORSO + provaSucc;
    if ((N <= TOTPROVEDAFARE && restaSuiRulli(prossimo)) || (v.VEICOLO4WD && PROVAPERASSE == 1) || provaSucc == 0) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("NON USCIRE DAI RULLI"), QString(), QString());
        attendi(2000);
        FLAG_USCITA_DAI_RULLI = false;
        FLAG_AVANZA_PROVA = true;
        FLAG_ATTESA_RISPOSTA = false;
        Flag_PartenzaMotori = true;
        // F3 advances, or confirms the repeat (it clears the request and the active step).
        if (provaSucc != 0 || ripetizioneConfermataDaF3())
            PULSANTE3Click();
    } else {
        uscitaDopoPasso();
    }
}

void TPROVARULLIBASE::sceltaRipetizione4wd()
{
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("SELEZIONA PROVA DA RIPETERE"), QString());
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - INTERO ASSE"), QStringLiteral("F2 - LATO DX"), QString(), QString());
    const int r = attendiRisposta();
    if (r == 1) {
        PROVAPERASSE = 1;
        PROVATOTINCORSO = std::max(PROVATOTINCORSO - 1, 1);
        traccia(QStringLiteral("RIPETIZIONE INTERO ASSE 4WD"));
    } else if (r == 2) {
        PROVAPERASSE = 2;
        traccia(QStringLiteral("RIPETIZIONE LATO DX 4WD"));
    }
    NASCONDI_PULSANTI();
}

void TPROVARULLIBASE::frenataNonValida(int V)
{
    traccia(QStringLiteral("FRENATA NON VALIDA"));
    FLAG_RIPETI_PROVA = FLAG_RIEPILOGO_PARZIALE = FLAG_AVANZA_PROVA = false;
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QStringLiteral(" "), QStringLiteral(" "),
                        QStringLiteral("F4 - USCITA"));
    const QString avviso = frenataTroppoVeloce ? QStringLiteral("DURATA FRENATA INSUFFICIENTE") : messaggioValidita(V);
    aggiornaAvviso(TRADUCI(avviso));
    const auto ripeti = [this] { return FLAG_RIPETI_PROVA; };
    if (nonValidaInPrimoPiano()) {
        while (!FLAG_RIPETI_PROVA && ciclo(ripeti))
            vista.primoPiano();
    } else {
        attendiFinche(ripeti);
    }
    if (!PROVAPFRATTIVA)
        return;
    VISUALIZZA_AVVIOPROVA(QStringLiteral("RIPETIZIONE PROVA"), QString(), QString());
    attendi(2000);
}

void TPROVARULLIBASE::passoInterrotto()
{
    // Still running: the step starts again at the next pass. The program closing, F4, or an
    // edition that ends the test on Esc at once: the form closes as soon as the run returns.
    if (PROVAPFRATTIVA || inChiusura() || m_fineSenzaRipetizione || (m_chiusuraRichiesta && !ripetizioneDopoEsc()))
        return;
    aggiornaAvviso(TRADUCI(QStringLiteral("PROVA INTERROTTA")));
    PROVAPFRATTIVA = true;
    VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QString(), QString(), QStringLiteral("F4 - USCITA"));
    // Only F1, F4 or Esc leave, whatever the step had reached. Mends a plainly wrong result: a step
    // stopped before its weighing is not active yet, so a wait on the active step ended at
    // once and the run, set running again just above, repeated the step unasked: the Esc
    // that stopped it started the vehicle wait and the motors again.
    attendiFinche([this] { return FLAG_RIPETI_PROVA; });
    if (FLAG_RIPETI_PROVA && PROVAPFRATTIVA) {
        provaSucc = 0;
        PROVAATTIVA = FLAG_AVANZA_PROVA = false;
        // A step stopped before its axle's masses were known would be repeated without a
        // weighing, its efficiencies computed on no mass: the repeat weighs it.
        if (!massePasso)
            pesaturaDaRipetere = true;
        // The operator goes on with the test: the close that Esc asked for no longer
        // stands. Mends lost data: left standing, it closed the form on the final
        // summary of the repeated test, before F2 or F4, so a test read back as finished had
        // its results neither saved nor delivered.
        if (m_chiusuraRichiesta) {
            m_chiusuraRichiesta = false;
            vista.annullaChiusura();
        }
    }
}

void TPROVARULLIBASE::primoPianoInAttesa()
{
    if (attesaInPrimoPiano())
        vista.primoPiano();
}

void TPROVARULLIBASE::uscitaDopoPasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const int N = PROVATOTINCORSO + provaSucc;
    const bool espulsore = programma.FLAG_ESPULSORE
                           && (v.NRUOTE == 4 || (v.NRUOTE == 3 && PROVATOTINCORSO != v.ASSERUOTASINGOLA));
    // A read of the inputs without a sound reply (a silent board, a damaged reply) counts as
    // the wheels still there. Mends a plainly wrong result: read as no wheel, one lost reply
    // ended the roll-out with the axle still on the rollers, and the next axle's step
    // weighed and braked the axle just tested.
    const auto ruotaPresente = [&] {
        const std::optional<quint8> s = ingressiBanco();
        return !s || (*s & 2) != 0 || (latoDX && (*s & 1) != 0);
    };
    // Whether the vehicle is still on the rollers, as at the start-up: the left presence,
    // or the right one unless the vehicle has two wheels or its single wheel is on axle 1.
    const bool guardaDX = !(v.NRUOTE == 2 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == 1));
    const std::optional<quint8> ingressi = ingressiBanco();
    if (ingressi && (*ingressi & 2) == 0 && !(guardaDX && (*ingressi & 1) != 0)) {
        PULSANTE3Click();
        return;
    }
    NASCONDI_PULSANTI();
    VISUALIZZA_AVVIOPROVA(QStringLiteral("USCIRE DAI RULLI"), QString(), QString());
    if (espulsore)
        cypress->espulsoreSU(programma.INDIRIZZOMOTORI);
    // With more tests to come, the ejector is lowered from the 11th second of the wait on.
    const auto attesa = [&](qint64 t) {
        primoPianoInAttesa();
        if (N < TOTPROVEDAFARE && espulsore && (orologio().nowMs() - t) / 1000 > 10)
            cypress->espulsoreGIU(programma.INDIRIZZOMOTORI);
        return ciclo();
    };

    if (programma.FLAG_RULLI_NO_BLOCK) {
        bool libero = false;
        while (!libero && ciclo()) {
            FLAG_USCITA_DAI_RULLI = true;
            VISUALIZZA_AVVIOPROVA(QStringLiteral("USCIRE DAI RULLI"), QStringLiteral("AZIONAMENTO RULLI"), QString());
            VISUALIZZA_PULSANTI(QString(), QStringLiteral("F2 - INDIETRO"), QStringLiteral("F3 - AVANTI"),
                                QStringLiteral("F4 - USCITA"));
            const auto uscitaChiesta = [this] { return !FLAG_USCITA_DAI_RULLI; };
            while (FLAG_USCITA_DAI_RULLI && ruotaPresente() && ciclo(uscitaChiesta))
                if (uscitaAzionataInPrimoPiano())
                    vista.primoPiano();
            FLAG_USCITA_DAI_RULLI = false;
            const qint64 t = orologio().nowMs();
            while (ruotaPresente() && attesa(t)) {
            }
            if (!PROVAPFRATTIVA || inChiusura())
                break;
            // The motor flags the roll-out set stay until the next step starts: the clamps
            // stay locked while the rollers run down.
            if (!cypress->presenzaMotoRulli(b1)) {
                cypress->fermaMotori(programma.INDIRIZZOMOTORI);
                primoPianoInAttesa();
                attendi(3000);
            }
            libero = !ruotaPresente();
        }
        // A start asked for at the last moment goes with the roll-out it was asked in.
        m_rulliRichiesti.reset();
        NASCONDI_PULSANTI();
    } else {
        const qint64 t = orologio().nowMs();
        const auto presente = [&] {
            const std::optional<quint8> s = ingressiBanco();
            return !s || (*s & (latoDX ? 3 : 2)) != 0;
        };
        while (presente() && attesa(t)) {
        }
    }
    // Mends a plainly wrong result: after Esc the F3 that ends the roll-out advanced the plan cursor, and
    // on the last step it set PROVATERMINATA, so the vehicle entry read a test the operator
    // had stopped as finished.
    if (PROVAPFRATTIVA)
        PULSANTE3Click();
}

void TPROVARULLIBASE::spostaFotoTarga()
{
    // The camera's answer (.fot) and image (.IMM) of the booking, whatever the case the
    // camera program gave their names, copied under their names over any file there and
    // removed from the camera folder once copied. A booking number that could name another
    // folder moves nothing; without an output folder the files stay where they are. Mends
    // lost data: a path built on an empty output folder or on such a booking number
    // lies outside the network's folder, so the copy "succeeded" where the network never
    // reads and the camera's only files were then deleted.
    if (!programma.MCTC_DIR_OUT_PFR.isEmpty())
        spostaFileFoto(programma.MCTC_DIR_WEBCAM, programma.PROTOCOLLO, programma.MCTC_DIR_OUT_PFR);
}

void TPROVARULLIBASE::CALCOLO_EFFICIENZA()
{
    ::CALCOLO_EFFICIENZA(RISULTATIVEICOLO, TOTPROVEPERASSE, programma);
}

void TPROVARULLIBASE::CALCOLO_PEDOMETRO()
{
    ::CALCOLO_PEDOMETRO(RISULTATIVEICOLO, TOTPROVEDAFARE, programma);
}

void TPROVARULLIBASE::fineSequenza()
{
    // The zero check closes every test on its bench, also one that Esc or F4 stopped.
    if (autocarro() && cypress->flagTaraturaZero)
        verificaTaraturaZero();
    if (PROVATERMINATA && PROVAPFRATTIVA) {
        FLAG_STAMPA = true;
        VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(QString(), QString(), QString());
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
        CALCOLO_EFFICIENZA();
        CALCOLO_PEDOMETRO();
        if (programma.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO"))
            VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
        else
            VISUALIZZA_RIEPILOGO_FINALE();
        VISUALIZZA_PULSANTI(QStringLiteral("F1 - RIPETI"), QStringLiteral("F2 - SALVA"), QStringLiteral("F3 - STAMPA"),
                            QStringLiteral("F4 - USCITA"));
        return;
    }
    // A test that stopped before its end closes the form (once). The pictures of its
    // advanced steps stay in the work folder until the next test's start-up deletes them.
    PROVAPFRATTIVA = false;
    if (!m_chiusuraRichiesta) {
        m_chiusuraRichiesta = true;
        vista.richiestaChiusura();
    }
}

void TPROVARULLIBASE::verificaTaraturaZero()
{
    const QString& b1 = programma.INDIRIZZOBANCO1;
    const QString& b2 = programma.INDIRIZZOBANCO2;
    const bool seconda = programma.TIPOSCHEDA != 0;
    // The check also follows a test that Esc or F4 stopped: its waits end only when the
    // program closes, each bounded as below.
    const auto pausa = [this](qint64 ms) { orologio().wait(ms, [this] { return inChiusura(); }); };
    VISUALIZZA_AVVIOPROVA(QStringLiteral("VERIFICA TARATURA DI ZERO"), QStringLiteral("ATTENDERE PREGO"), QString());
    // One attempt per board onto the weights.
    if (commutazione != QLatin1String("PESO")) {
        const auto prova = [&](const QString& indirizzo, const QString& suffisso) {
            traccia(QStringLiteral("Tentativo commutazione canale PESO") + suffisso);
            const QString r = cypress->commutaCanali(indirizzo, QStringLiteral("A"));
            if (r == QLatin1String("OK"))
                traccia(QStringLiteral("Commutazione canale PESO") + suffisso + QStringLiteral(" eseguita"));
            pausa(100);
            return r;
        };
        QString r = prova(b1, QString());
        if (r == QLatin1String("OK") && seconda)
            r = prova(b2, QStringLiteral(" seconda scheda"));
        if (r == QLatin1String("OK"))
            commutazione = QStringLiteral("PESO");
    }
    if (commutazione != QLatin1String("PESO"))
        return;
    // The weights read every 50 ms until a reading comes or 10 whole seconds have passed.
    pausa(100);
    const qint64 t = orologio().nowMs();
    bool letto = false;
    do {
        traccia(QStringLiteral("Tentativo lettura canali peso"));
        letto = cypress->pesaturaRulliAutocarro(b1, seconda ? b2 : b1);
        pausa(50);
    } while (!letto && (orologio().nowMs() - t) / 1000 <= 10 && !inChiusura());
    if (!letto) {
        traccia(QStringLiteral("Lettura canali PESO errata"));
        return;
    }
    // Back to the brake cells, each board retried for 10 whole seconds (with a pause after
    // each attempt where the edition makes one).
    if (commutazione != QLatin1String("FRENO")) {
        const auto commuta = [&](const QString& indirizzo, const QString& suffisso, bool conPausa) {
            const qint64 inizio = orologio().nowMs();
            QString r;
            do {
                elabora();
                traccia(QStringLiteral("Tentativo commutazione canale FRENO") + suffisso);
                r = cypress->commutaCanali(indirizzo, QStringLiteral("B"));
                if (conPausa)
                    pausa(20);
                if (r == QLatin1String("OK"))
                    traccia(QStringLiteral("Commutazione canale FRENO") + suffisso + QStringLiteral(" eseguita"));
            } while (r != QLatin1String("OK") && (orologio().nowMs() - inizio) / 1000 <= 10 && !inChiusura());
            return r;
        };
        QString r = commuta(b1, QString(), true);
        if (seconda && (r == QLatin1String("OK") || !frenoSecondaSchedaDopoLaPrima())) {
            pausa(100);
            // The channel is the one the last board answered.
            r = commuta(b2, QStringLiteral(" DESTRO"), pausaCommutazioneFrenoSecondaScheda());
        }
        if (r == QLatin1String("OK"))
            commutazione = QStringLiteral("FRENO");
        else if (!letturaFrenoZeroSenzaCommutazione())
            return;
    }
    pausa(100);
    if (seconda)
        cypress->rilevaForzaFrenanteRulliAutocarro(b1, b2);
    else
        cypress->rilevaForzaFrenanteRulli(b1);
}

TRIEPILOGOFINALE TPROVARULLIBASE::compilaRiepilogoFinale(bool autocarro)
{
    const TTRADUCI traduci = [this](const QString& t) { return TRADUCI(t); };
    if (autocarro)
        return riepilogoFinaleAutocarro(RISULTATIVEICOLO, programma, traduci);
    return riepilogoFinaleAuto(RISULTATIVEICOLO, programma, celleComandoRiepilogo(), traduci);
}

void TPROVARULLIBASE::VISUALIZZA_RIEPILOGO_FINALE()
{
    finemisura = orologio().nowMs();
    statoTasti.RIEPILOGOGRAFICO = false;
    vista.chiudiGraficoFinale();
    riepilogoFinale = compilaRiepilogoFinale(false);
    completaRiepilogoFinale(riepilogoFinale, [this](const QString& t) { return TRADUCI(t); });
    vista.mostraRiepilogoFinale(riepilogoFinale, programma.DATA_DIR);
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
    if (servizi.CONFIGURAZIONE.CHIUDIFINEPROVA)
        vista.chiusuraAutomatica();
}

bool TPROVARULLIBASE::celleComandoRiepilogo() const
{
    return servizi.CONFIGURAZIONE.TIPOPEDOMETRO != 0;
}

void TPROVARULLIBASE::VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO()
{
    finemisura = orologio().nowMs();
    riepilogoFinale = compilaRiepilogoFinale(true);
    traccia("EFF TOT SERVIZIO: " + QString::number(programma.EFFTOTSERVIZIO));
    vista.mostraRiepilogoFinale(riepilogoFinale, programma.DATA_DIR);
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
}
