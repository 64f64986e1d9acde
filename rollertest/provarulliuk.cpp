#include "rollertest/provarulliuk.h"

#include "provacomune/dissimetriaforze.h"
#include "rollertest/kernelcorsa.h"

#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "instruments/connectpressuresensor.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace {

platform::Clock& orologio()
{
    return platform::clock();
}

} // namespace

// ---- plan and curve vectors ----

void TPROVARULLIUK::SettaggioTESTI()
{
    avanzamentoAutomatico = !servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE;
    veicoloDaiPannelli = true;
    const TESITOPIANO esito = SettaggioTESTI_UK(piano, assiPiano, programma,
                                                [this](const QString& t) { return TRADUCI(t); });
    if (!esito.valido) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENZIONE"), esito.messaggio, QString());
        vista.messaggio(esito.messaggio);
        PROVAPFRATTIVA = false;
    }
}

int TPROVARULLIUK::assePasso(int n) const
{
    return n >= 1 && n <= MAXPROVEDAFARE ? assiPiano[static_cast<std::size_t>(n)] : 0;
}

int TPROVARULLIUK::vettorePasso(int n) const
{
    if (n < 1 || n > MAXPROVEDAFARE)
        return 0;
    return ::indiceVettore_UK(assePasso(n), piano.passoStazionamento(n));
}

int TPROVARULLIUK::elementoCorrente() const
{
    if (const int v = vettorePasso(PROVAINCORSO); v > 0)
        return v;
    // No such entry in the plan: its parking flag is clear.
    const int v = ::indiceVettore_UK(NUMASSEINCORSO, false);
    return v > 0 ? v : 1;
}

int TPROVARULLIUK::elementoPesi() const
{
    return elementoCorrente() <= 2 ? 1 : 3;
}

bool TPROVARULLIUK::restaSuiRulli(int prossimo) const
{
    // The vehicle stays on the rollers whenever the next step tests the axle standing on
    // them: the first axle's parking step after its service step, the second axle's service
    // step after its parking step, and the second axle's parking step after its service step
    // where the plan puts it there (both parking brakes tested, a four-wheel-drive vehicle).
    // Any other next step is another axle's: the vehicle rolls out.
    // Mends two plainly wrong results of a rule that names only the plan order with the second axle's
    // parking step first: the first axle was kept on whenever its parking brake is listed,
    // also without the parking test, so the second axle's service step was measured on the
    // first axle still on the rollers; and after the second axle's service step the vehicle
    // was sent off the rollers and made to drive that same axle back over the panels for its
    // parking brake.
    const int asse = assePasso(PROVAINCORSO);
    return asse > 0 && prossimo >= 1 && prossimo <= MAXPROVEDAFARE && assePasso(prossimo) == asse;
}

void TPROVARULLIUK::uscitaDopoPasso()
{
    veicoloDaiPannelli = true;
    // The F3 that ends the roll-out moves the plan on: the motor start's go-ahead is given.
    Flag_PartenzaMotori = true;
    TPROVARULLISERBIA::uscitaDopoPasso();
}

bool TPROVARULLIUK::misuraSX() const
{
    return !programma.VEICOLOINESAME.VEICOLO4WD || PROVAPERASSE == 1;
}

bool TPROVARULLIUK::misuraDX() const
{
    return programma.VEICOLOINESAME.VEICOLO4WD ? PROVAPERASSE == 2 : latoDX;
}

// ---- start-up ----

bool TPROVARULLIUK::sensoriPressioneSufficienti(const QString& impianto, int connessi) const
{
    // One sensor delivers the pressures of both circuits, so it serves a mixed system too.
    return (impianto == QLatin1String("PNEUMATICO") || impianto == QLatin1String("MISTO")) && connessi >= 1;
}

// ---- the steps ----

void TPROVARULLIUK::preparazionePasso()
{
    // The axle under test is the plan step's own. Mends lost data: moved on by F3 alone
    // (asseDopoAvanzamentoUK), the axle stays the first one after the first axle's service
    // step whenever FRENOSTAZ names the first axle, also when the parking brakes are not
    // tested; the second axle's service step was then recorded on the first axle's vector,
    // over the first axle's results, curves and graphs.
    NUMASSEINCORSO = std::max(assePasso(PROVAINCORSO), 1);
    fineDaFrenataMax = false;
    TPROVARULLIBASE::preparazionePasso();
    // The braking reads the parking flag of the step's element before the step stores it.
    risultatiCorrenti().STAZIONAMENTO = passoStazionamento();
}

bool TPROVARULLIUK::partenzaMotori(int latomisura)
{
    const bool avviati = TPROVARULLISERBIA::partenzaMotori(latomisura);
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (avviati && !latoDX && !v.VEICOLO4WD && v.DESCRIZIONEVEICOLO != QLatin1String("QUAD") && PROVAPFRATTIVA) {
        VISUALIZZA_AVVIOPROVA(QStringLiteral("ATTENDERE"), QStringLiteral("AVVIO MISURA"), QString());
        attendi(200);
        velRullinoSxVuoto = velRullinoSx;
        velRullinoDxVuoto = velRullinoDx;
        logFile(QStringLiteral("VELOCITA.log"), "ACQ Vel Rullino SX a vuoto: " + QString::number(velRullinoSxVuoto));
    }
    return avviati;
}

TPROVARULLISERBIA::TFASEREGIME TPROVARULLIUK::faseRegimePannello(qint64 ms) const
{
    if (ms <= 3000)
        return TFASEREGIME::Conteggio;
    return ms <= 3500 ? TFASEREGIME::Misura : TFASEREGIME::Arresto;
}

bool TPROVARULLIUK::conMassaDichiarata() const
{
    return programma.VEICOLOINESAME.PORTCOMP != 0;
}

bool TPROVARULLIUK::partenzaAutomatica() const
{
    return avanzamentoAutomatico;
}

bool TPROVARULLIUK::pesaturaVeicolo()
{
    const int v = elementoCorrente();
    if (v == 2) {
        // The first axle's weights stay in its service element.
        PROVAATTIVA = true;
        return false;
    }
    TPROVARULLISERBIA::pesaturaVeicolo();
    pesiNellElementoDiServizio();
    return false;
}

void TPROVARULLIUK::inserimentoPesoManuale()
{
    TPROVARULLISERBIA::inserimentoPesoManuale();
    pesiNellElementoDiServizio();
}

void TPROVARULLIUK::pesiNellElementoDiServizio()
{
    const int v = elementoCorrente();
    if (v == elementoPesi())
        return;
    const TRISULTATIASSE& da = RISULTATIVEICOLO[static_cast<std::size_t>(v)];
    TRISULTATIASSE& a = RISULTATIVEICOLO[static_cast<std::size_t>(elementoPesi())];
    a.PESOSX = da.PESOSX;
    a.PESODX = da.PESODX;
    a.PESODINSX = da.PESODINSX;
    a.PESODINDX = da.PESODINDX;
}

void TPROVARULLIUK::cicloPasso()
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    nTentativiPartenzaMotoreSX = nTentativiPartenzaMotoreDX = 0;
    const int asse = assePasso(PROVAINCORSO);
    bool primoDellAsse = true;
    for (int m = 1; m < PROVAINCORSO; ++m)
        primoDellAsse = primoDellAsse && assePasso(m) != asse;
    do {
        ciclo();
        const bool servizio = !passoStazionamento();
        if (!provaSospensioniAttiva && PROVAPFRATTIVA)
            AttesaVeicolo();
        // Each axle is weighed at its first entry, both runs of a four-wheel-drive axle (the
        // right run's braking threshold reads the mass it weighs). The weighing rule names
        // the first axle's service entry and the second axle's service entry, or its parking
        // entry when its parking brake is tested, which the UK plan puts first. Decision:
        // where the plan keeps the second axle's service entry before its parking entry (a
        // four-wheel-drive vehicle, or both parking brakes tested) that axle is weighed at
        // its service entry, its first: weighed at the parking entry after it, the service
        // braking would have no axle mass to judge its efficiencies against.
        const bool pesare = primoDellAsse;
        if (pesare && !programma.FLAG_PESE_ESTERNE && PROVAPFRATTIVA)
            pesaturaVeicolo();
        // With the suspension test the vehicle is awaited on the rollers after it, on every
        // pass. The panels measure the axle's two wheels at every entry the vehicle drives
        // onto the rollers for, over the panels: the first entry of the test and each entry
        // after a roll-out. An entry that follows with the axle still on the rollers (an
        // axle's parking entry after its service entry or the other way round, the right run
        // of a four-wheel-drive axle, a repeat, a pass that starts the phases again) skips
        // them: its wheels stand on the rollers, not on the panels, and the panels would
        // measure no wheel over the axle's results.
        if (provaSospensioniAttiva && PROVAPFRATTIVA) {
            if (veicoloDaiPannelli) {
                provaSospensioni(NUMASSEINCORSO);
                veicoloDaiPannelli = !PROVAPFRATTIVA;
                // Mends corrupted data: the panels leave the advance request set, so an F3 during
                // the motor start that follows (pressed once more after the automatic
                // go-ahead) moved the plan to the next entry while this entry was braked,
                // and its results went to the next entry's vector, without its masses.
                FLAG_AVANZA_PROVA = false;
            }
            if (PROVAPFRATTIVA)
                AttesaVeicolo();
        }
        if (PROVAPFRATTIVA)
            COMMUTA_CANALE_FRENO();
        bool ok = PROVAPFRATTIVA && partenzaMotori(PROVAPERASSE);
        if (ok && servizio) {
            // The lock run of each measured side, then the gradual braking until it succeeds.
            // The right half of a four-wheel-drive axle gets its own lock run too: the
            // gradual braking aims at 75 % of the lock forces, and the left half's lock run
            // measures no right-wheel force, so without it the right half would have no lock
            // force to aim at.
            if ((PROVAPERASSE == 1 || v.VEICOLO4WD) && frenataMax(PROVAPERASSE))
                ok = partenzaMotori(PROVAPERASSE);
            if (ok && PROVAPFRATTIVA) {
                iniziomem = orologio().nowMs();
                bool fatto = false;
                while (!fatto && PROVAPFRATTIVA && !inChiusura()) {
                    elabora();
                    azzeraCurvaTentativo();
                    if (!rilevaForzeParassite() || !PROVAPFRATTIVA)
                        continue;
                    if (frenata()) {
                        calcoliFineProva();
                        fatto = true;
                    } else if (PROVAPFRATTIVA) {
                        // A slip stop is no error: the motors start again and the braking
                        // is repeated, as often as the wheels slip, until Esc.
                        ok = partenzaMotori(PROVAPERASSE);
                        iniziomem = orologio().nowMs();
                    }
                }
            }
        } else if (ok && frenataMax(PROVAPERASSE)) {
            fineDaFrenataMax = true;
            calcoliFineProva();
        }
        if (!ok)
            PROVAPFRATTIVA = false;
    } while (PROVAPFRATTIVA && !step7 && !inChiusura());
}

void TPROVARULLIUK::passoInterrotto()
{
    // Still running: the step starts again at the next pass.
    if (PROVAPFRATTIVA || inChiusura())
        return;
    aggiornaAvviso(TRADUCI(QStringLiteral("PROVA INTERROTTA")));
    VISUALIZZA_PULSANTI(QString(), QString(), QString(), QStringLiteral("F4 - USCITA"));
    if (FLAG_RIPETI_PROVA) {
        provaSucc = 0;
        PROVAATTIVA = true;
        FLAG_AVANZA_PROVA = false;
    }
}

void TPROVARULLIUK::azzeraCurvaTentativo()
{
    // Every attempt records its curve afresh. Mends a plainly wrong result: after a braking that a
    // slip stop ended, the next attempt's imbalance and rates of force increase and decrease
    // would be read over that braking's samples as well as its own.
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    if (!programma.VEICOLOINESAME.VEICOLO4WD) {
        lettureFreno.azzeraCurva(curva, lettureFreno.campioniPerSerie());
        lettureFreno.impostaIndiciLetture(curva, 1);
    } else if (PROVAPERASSE == 1) {
        for (int serie : {1, 2, 5})
            lettureFreno.azzeraSerie(curva, serie, 1, lettureFreno.campioniPerSerie());
        lettureFreno.impostaIndiceLettureSX(curva, 1);
    } else {
        for (int serie : {3, 4, 6})
            lettureFreno.azzeraSerie(curva, serie, 1, lettureFreno.campioniPerSerie());
        lettureFreno.impostaIndiceLettureDX(curva, 1);
    }
}

void TPROVARULLIUK::ruotaBloccata()
{
    TPROVARULLIBASE::ruotaBloccata();
    if (PROVAPFRATTIVA)
        nTentativiPartenzaMotoreSX = nTentativiPartenzaMotoreDX = 0;
}

void TPROVARULLIUK::nuovoTentativoConnessione()
{
    TPROVARULLIBASE::nuovoTentativoConnessione();
    nTentativiPartenzaMotoreSX = nTentativiPartenzaMotoreDX = 0;
}

int TPROVARULLIUK::dissimetriaFineProva(const TRISULTATIASSE&) const
{
    // A parking step has no 75 % point: the imbalance of its two lock forces.
    if (fineDaFrenataMax)
        return calcoloDissimetria(maxFrenoSX, maxFrenoDX);
    return static_cast<int>(std::nearbyint(maxDiss));
}

// ---- the UK computations ----

void TPROVARULLIUK::calcoloDissimmetriaUK()
{
    maxDiss = ::calcoloDissimmetriaUK(lettureFreno, std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve()));
}

void TPROVARULLIUK::calcoloRateOfIncrease()
{
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    indiceMax = lettureFreno.indiciLetture(curva);
    rateIncCalcolato = registraRata(rateOfIncreaseUK(lettureFreno, curva), RATEINC_SX, RATEINC_DX, "INC");
}

void TPROVARULLIUK::calcoloRateOfDecrease()
{
    const int curva = std::clamp(elementoCorrente(), 1, lettureFreno.numeroCurve());
    rateDecCalcolato =
        registraRata(rateOfDecreaseUK(lettureFreno, curva, indiceMax), RATEDEC_SX, RATEDEC_DX, "DEC");
}

bool TPROVARULLIUK::registraRata(const TRATAFORZAUK& r, double& sx, double& dx, const char* nome)
{
    sx = r.calcolato ? r.sx : 0;
    dx = r.calcolato ? r.dx : 0;
    if (!r.calcolato)
        tracciaSempre(QStringLiteral("Rate %1 non calcolato: %2").arg(QLatin1String(nome), QLatin1String(r.motivo)));
    return r.calcolato;
}
