// The drift test: the lateral drift of the vehicle as it drives over the drift plate towards
// the rollers, read from the plate's potentiometer against a reference reading taken
// before the vehicle comes, until the vehicle reaches the weighing plates or the operator
// ends the reading; then its summary.

#include "rollertest/provarullibase.h"

#include "rollertest/deriva.h"

#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <algorithm>

void TPROVARULLIBASE::derivaEPesatura()
{
    if (NUMASSEINCORSO == 1)
        PROVA_DERIVA(NUMASSEINCORSO);
    if (!PROVAPFRATTIVA)
        return;
    pesaturaVeicolo();
    if (!servizi.CONFIGURAZIONE.PROVASOSATTIVA && PROVAPFRATTIVA) {
        for (auto p : {TVISTAPROVARULLI::Pannello::RIEPILOGO, TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE,
                       TVISTAPROVARULLI::Pannello::DERIVA, TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA})
            mostraPannello(p, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, true);
        NASCONDI_PULSANTI();
        AttesaVeicolo();
    }
}

bool TPROVARULLIBASE::VERIFICA_PRESENZA_VEICOLO_PESO()
{
    const QString& b1 = programma.INDIRIZZOBANCO1;
    if (programma.PESE_SEPARATE)
        cypress->pesaturaRulliAutocarro(b1, b1);
    else
        cypress->pesaturaRulli(b1);
    return veicoloSullePese(programma.PESE_SEPARATE, cypress->pesoSX, cypress->pesoDX);
}

void TPROVARULLIBASE::PROVA_DERIVA(int asse)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    FLAG_ATTESA_RISPOSTA = FLAG_RIPETI_PROVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = FLAG_STAMPA = false;
    vista.mostraTitolo(provaCorrente().TESTO1);
    cypress->stopFlag = false;

    // The reference: the plate at rest, read until it answers, so the reading never
    // measures against a reference it does not have. A plate that does not answer is said:
    // F3 goes on with the drift not read (its summary, then the weighing), F4 stops the test
    // as it does during the reading.
    int z = 0;
    const TRIPOSODERIVA riposo = leggiRiposoDeriva(z);
    if (riposo == TRIPOSODERIVA::Uscita)
        PROVAPFRATTIVA = false;
    const bool riferimento = riposo == TRIPOSODERIVA::Letto;

    step1 = riferimento;
    step2 = false;
    FLAG_RIEPILOGO_PARZIALE = false;
    motoreSinistroInMovimento = motoreDestroInMovimento = false;
    if (riferimento) {
        mostraPannello(TVISTAPROVARULLI::Pannello::DERIVA, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, true);
        NASCONDI_PULSANTI();
        VISUALIZZA_AVVIOPROVA(QStringLiteral("AVVIO PROVA"), QStringLiteral("SALIRE SUL PANNELLO"), QString());
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::DERIVA, true);
        VISUALIZZA_PULSANTI(QStringLiteral("F1 - AZZERA"), QStringLiteral(" "), QStringLiteral("F3 - STOP"),
                            QStringLiteral("F4 - USCITA"));
        FLAG_ATTESA_RISPOSTA = true;
    }

    TESTREMIDERIVA estremi;
    std::optional<int> barra;   // the bar as last shown
    while (step1 && ciclo()) {
        int v = 0;
        if (cypress->leggiTensionePotenziometro(mot, v)) {
            const int mm = derivaMillimetri(z, v, programma.rapportoMillivoltMillimetri,
                                            programma.rapportoMillivoltMillimetri2);
            if (barra != mm) {
                barra = mm;
                vista.mostraBarraDeriva(mm);
            }
            if (const auto tenuto = estremi.lettura(mm)) {
                vista.mostraValoreDeriva(QString::number(*tenuto));
                deriva.registra(asse, *tenuto);
            }
        }
        if (FLAG_ATTESA_RISPOSTA) {
            if (VERIFICA_PRESENZA_VEICOLO_PESO()) {
                NASCONDI_PULSANTI();
                step1 = false;
                step2 = true;
            }
        } else {
            traccia("valoreRisposta:" + QString::number(valoreRisposta));
            switch (valoreRisposta) {
            case 1:
                estremi.azzera();
                vista.mostraValoreDeriva(QStringLiteral("0"));
                FLAG_ATTESA_RISPOSTA = true;
                break;
            case 3:
                NASCONDI_PULSANTI();
                step1 = false;
                step2 = true;
                break;
            case 4:
                PROVAPFRATTIVA = false;
                step1 = step2 = false;
                break;
            default:
                // A key without a meaning here (F2): the reading goes on, still watching the
                // weighing plates. Left unanswered, the reading would stop looking for the
                // vehicle and no later key would find a question: the test would stand
                // until Esc.
                FLAG_ATTESA_RISPOSTA = true;
                break;
            }
        }
    }
    if (!PROVAPFRATTIVA || riposo == TRIPOSODERIVA::Lasciato)
        traccia(QStringLiteral("PROVA INTERROTTA"));
    if (step2)
        traccia(QStringLiteral("PROVA FINITA"));

    if (step2) {
        mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::DERIVA, false);
        FLAG_RIEPILOGO_PARZIALE = true;
        if (asse > 1)
            derivaPosteriore = true;
        FLAG_RIPETI_PROVA = FLAG_AVANZA_PROVA = FLAG_USCITA_DAI_RULLI = Flag_PartenzaMotori = false;
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA EFFETTUATA"), QStringLiteral("ATTENDERE RISULTATI"), QString());
        attendi(1000);
        vista.mostraValoreDeriva(QStringLiteral("0"));
    } else {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("PROVA INTERROTTA"), QString(), QString());
        VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
        elabora();
    }

    // The summary, until F3 or, unless the advance is manual, by itself after 3 whole seconds.
    mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);
    mostraPannello(TVISTAPROVARULLI::Pannello::DERIVA, false);
    derLinkClick();
    FLAG_RIEPILOGO_PARZIALE = false;
    VISUALIZZA_PULSANTI(QString(), QStringLiteral(" "), QStringLiteral("F3 - AVANTI"), QString());
    const qint64 t0 = platform::clock().nowMs();
    attendiRispostaOAvanzamento(!servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE, false);
    // The summary leaves on an answer (the last key's, also one given during the reading) or
    // after 3 whole seconds; a test stopped earlier without one leaves it on screen.
    if (valoreRisposta != 0 || (platform::clock().nowMs() - t0) / 1000 > 3) {
        NASCONDI_PULSANTI();
        mostraPannello(TVISTAPROVARULLI::Pannello::DERIVA, false);
        mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA, false);
    }
}

TPROVARULLIBASE::TRIPOSODERIVA TPROVARULLIBASE::leggiRiposoDeriva(int& riposo)
{
    const QString& mot = programma.INDIRIZZOMOTORI;
    const TLETTURAINTERROMPIBILE interrompibile(*this);
    const auto letto = [&] {
        cypress->stopFlag = false;
        const bool ok = cypress->leggiTensionePotenziometro(mot, riposo);
        cypress->stopFlag = false;
        if (ok)
            traccia(QStringLiteral("Acquisito valore statico"));
        return ok;
    };
    if (letto())
        return TRIPOSODERIVA::Letto;
    if (!ciclo())
        return TRIPOSODERIVA::Fine;
    // One read, with the board's own sends and waits, found no answer: the operator is told,
    // and the plate is read again until it answers or a key says how to go on.
    traccia(QStringLiteral("PROVA DERIVA: CONNESSIONE INTERROTTA"));
    VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), QStringLiteral("CONNESSIONE INTERROTTA"),
                          QStringLiteral("PROVA DERIVA"));
    VISUALIZZA_PULSANTI(QString(), QStringLiteral(" "), QStringLiteral("F3 - AVANTI"), QStringLiteral("F4 - USCITA"));
    valoreRisposta = 0;
    FLAG_ATTESA_RISPOSTA = true;
    // F3 or F4 answered; F1 and F2 mean nothing here, and the question stays.
    const auto risposto = [this] {
        if (FLAG_ATTESA_RISPOSTA)
            return false;
        if (valoreRisposta == 3 || valoreRisposta == 4)
            return true;
        FLAG_ATTESA_RISPOSTA = true;
        return false;
    };
    TRIPOSODERIVA esito = TRIPOSODERIVA::Fine;
    while (ciclo() && !risposto()) {
        const bool ok = letto();
        if (risposto())
            break;
        if (ok) {
            esito = TRIPOSODERIVA::Letto;
            break;
        }
    }
    if (!FLAG_ATTESA_RISPOSTA && PROVAPFRATTIVA && !inChiusura())
        esito = valoreRisposta == 3 ? TRIPOSODERIVA::Lasciato : TRIPOSODERIVA::Uscita;
    FLAG_ATTESA_RISPOSTA = false;
    NASCONDI_PULSANTI();
    return esito;
}

void TPROVARULLIBASE::derLinkClick()
{
    // The rear row shows only once the rear axle's drift was measured, in every edition:
    // before that it would read the 0 of no reading as "0 m/Km" and "CENTRALE", a rear axle
    // running straight that nobody measured.
    mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, false);
    vista.mostraRiepilogoDeriva(riepilogoDeriva(deriva, derivaPosteriore, [this](const QString& t) { return TRADUCI(t); }));
    if (riepilogoDerivaDavanti()) {
        mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA, true);
    } else {
        dimenticaVista();
        vista.mostraPannelloSenzaPortareAvanti(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA);
    }
    VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
}
