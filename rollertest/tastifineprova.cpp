#include "rollertest/tastifineprova.h"

#include "rollertest/consegna.h"
#include "stato/programma.h"

TTASTIFINEPROVA::TTASTIFINEPROVA(TSTATOTASTI& st, TPIANOPROVE& p, TPROGRAMMA& prog, IVISTATASTI& v, TCONSEGNA& c)
    : s(st), piano(p), programma(prog), vista(v), consegna(c)
{
}

bool TTASTIFINEPROVA::rispondi(int valore)
{
    if (!s.FLAG_ATTESA_RISPOSTA)
        return false;
    s.valoreRisposta = valore;
    s.FLAG_ATTESA_RISPOSTA = false;
    return true;
}

void TTASTIFINEPROVA::PULSANTE1Click()
{
    vista.log("PREMUTO TASTO F1");
    if (rispondi(1))
        return;
    if (s.RIEPILOGOGRAFICO) {
        vista.vistaGraficoFinale(1);
        return;
    }
    s.FLAG_RIPETI_PROVA = true;
    s.FLAG_STAMPA = false;
    if (vista.immagineTargaVisibile())
        vista.nascondiImmagineTarga();
    s.FLAG_RIEPILOGO_PARZIALE = false;
    if (s.PROVATERMINATA) {
        piano.PROVATOTINCORSO = piano.PROVAINCORSO = piano.PROVAPERASSE = 1;
        s.PROVAPFRATTIVA = true;
        s.PROVATERMINATA = false;
        vista.nascondiPulsanti();
        vista.riavviaProva();
        return;
    }
    s.PROVAATTIVA = false;
    vista.nascondiPulsanti();
}

void TTASTIFINEPROVA::PULSANTE2Click()
{
    vista.log("PREMUTO TASTO F2");
    if (rispondi(2))
        return;
    if (s.FLAG_USCITA_DAI_RULLI) {
        vista.uscitaRulli(false);
        s.FLAG_USCITA_DAI_RULLI = false;
        vista.log("USCITA RULLI INDIETRO");
        return;
    }
    if (s.RIEPILOGOGRAFICO) {
        vista.vistaGraficoFinale(2);
        return;
    }
    if (!s.PROVATERMINATA) {
        vista.graficiPasso();
        return;
    }
    consegna.archivia();
}

void TTASTIFINEPROVA::avanzaPiano()
{
    piano.PROVATOTINCORSO += 1;
    piano.PROVAPERASSE += 1;
    const int passo = piano.PROVAINCORSO;
    if (passo >= 1 && passo <= MAXPROVEDAFARE && piano.passo(passo).NUMPROVE < piano.PROVAPERASSE) {
        const int finita = piano.PROVAPERASSE - 1;
        const bool staz = finita >= 1 && finita <= 5 && piano.prova(passo, finita).STAZIONAMENTO;
        (staz ? s.NUMASSISTAZESEGUITI : s.NUMASSIESEGUITI) += 1;
        piano.PROVAINCORSO += 1;
        piano.PROVAPERASSE = 1;
        if (piano.PROVAINCORSO > MAXPROVEDAFARE || !piano.passoStazionamento(piano.PROVAINCORSO))
            piano.NUMASSEINCORSO += 1;
    }
    s.PROVATERMINATA = piano.PROVATOTINCORSO > piano.TOTPROVEDAFARE;
    s.PROVAATTIVA = false;
    vista.nascondiPulsanti();
}

void TTASTIFINEPROVA::PULSANTE3Click()
{
    vista.log("PREMUTO TASTO F3");
    if (rispondi(3))
        return;
    if (vista.immagineTargaVisibile()) {
        vista.nascondiImmagineTarga();
        return;
    }
    if (s.FLAG_USCITA_DAI_RULLI) {
        vista.uscitaRulli(true);
        s.FLAG_USCITA_DAI_RULLI = false;
        vista.log("USCITA RULLI AVANTI");
        return;
    }
    if (!s.Flag_PartenzaMotori) {
        s.Flag_PartenzaMotori = true;
        vista.log("Avvio procedura partenza motori");
        return;
    }
    if (s.FLAG_RIEPILOGO_PARZIALE) {
        s.FLAG_RIEPILOGO_PARZIALE = false;
        vista.log("Riepilogo parziale visualizzato");
        return;
    }
    if (s.FLAG_RIPETI_PROVA) {
        s.FLAG_RIPETI_PROVA = false;
        s.PROVAATTIVA = false;
        vista.nascondiPulsanti();
        vista.log("RIPETIZIONE ULTIMA PROVA");
        return;
    }
    if (s.FLAG_AVANZA_PROVA) {
        s.FLAG_AVANZA_PROVA = false;
        if (s.PROVATERMINATA)
            return;
        vista.log("AVANZAMENTO PROVA SUCCESSIVA O FINE PROVA");
        if (programma.VEICOLOINESAME.VEICOLO4WD) {
            vista.log("PROVAINCORSO:" + QString::number(piano.PROVAINCORSO));
            vista.log("PROVATOTINCORSO:" + QString::number(piano.PROVATOTINCORSO));
            vista.log("PROVAPERASSE:" + QString::number(piano.PROVAPERASSE));
            vista.log("TOTPROVEDAFARE:" + QString::number(piano.TOTPROVEDAFARE));
            vista.log("NUMASSEINCORSO:" + QString::number(piano.NUMASSEINCORSO));
        }
        avanzaPiano();
        return;
    }
    if (s.FLAG_STAMPA && s.PROVATERMINATA && !s.RIEPILOGOGRAFICO) {
        vista.log("PROVA TERMINATA: Stampa referto");
        consegna.stampa();
        return;
    }
    if (s.RIEPILOGOGRAFICO && programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ != "NON PRESENTE")
        vista.vistaGraficoFinale(3);
}

bool TTASTIFINEPROVA::provaCompleta() const
{
    return s.PROVATERMINATA && (programma.PROVAUFFICIALE || programma.TIPOIMPIANTO == "AUTOCARRO");
}

void TTASTIFINEPROVA::PULSANTE4Click()
{
    vista.log("PREMUTO TASTO F4");
    if (rispondi(4))
        return;
    if (vista.immagineTargaVisibile()) {
        vista.nascondiImmagineTarga();
        return;
    }
    if (vista.riepilogoSosDerVisibile()) {
        vista.nascondiRiepilogoSosDer();
        return;
    }
    s.FLAG_RIEPILOGO_PARZIALE = false;
    if (s.RIEPILOGOGRAFICO) {
        s.RIEPILOGOGRAFICO = false;
        vista.chiudiGraficoFinale();
        return;
    }
    s.PROVAPFRATTIVA = s.PROVAATTIVA = s.FLAG_STAMPA = false;
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (programma.FLAG_ESPULSORE
        && (v.NRUOTE == 4 || (v.NRUOTE == 3 && piano.PROVATOTINCORSO != v.ASSERUOTASINGOLA)))
        vista.abbassaEspulsore();
    consegna.fileUscita(provaCompleta());
    vista.chiudi();
}

void TTASTIFINEPROVA::pulsanteGraficoFinaleClick()
{
    s.RIEPILOGOGRAFICO = true;
    vista.apriGraficoFinale();
    vista.vistaGraficoFinale(1);
}
