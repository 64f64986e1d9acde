// Roller-bench inputs and outputs of the controller-board client: vehicle presence, the
// motor, double-speed, electric-brake, clamp and ejector outputs, the streamed X records
// and the side-slip potentiometer.
//
// The client keeps the output byte it composed last (statoCorrenteUscite) and each
// operation changes only the bits it concerns, so starting one motor leaves the other
// running. The byte is updated before it is sent, also when the board does not take it.

#include "instruments/connectscheda.h"

#include "common/helpers.h"
#include "platform/clock.h"

#include <cmath>

namespace {

// Right and left presence inputs of the inputs byte.
constexpr quint8 kPresenzaDX = 1;
constexpr quint8 kPresenzaSX = 2;
// Output byte of the raised ejector.
constexpr quint8 kEspulsoreSU = 128;
// Bits of the left and right motors kept by a one-side stop.
constexpr quint8 kSenzaMotoreSX = 252;
constexpr quint8 kSenzaMotoreDX = 243;
// The electric brake changes state this long before the motors start or after they stop.
constexpr int kRitardoFrenoElettricoMs = 1000;
// Time left to the board after each output byte of a stop.
constexpr int kPausaDopoUsciteMs = 75;
constexpr auto kUtilityLog = "utility.log";

quint8 basso(int maschera)
{
    return static_cast<quint8>(maschera & 0xFF);
}

} // namespace

// ---- inputs ----

bool TconnectScheda::leggiStatoInput(const QString& indirizzo)
{
    return leggiIngressi(indirizzo);
}

bool TconnectScheda::presenzaAutoRulli(const QString& indirizzo)
{
    return leggiStatoInput(indirizzo) && (statoInput & (kPresenzaDX | kPresenzaSX)) == (kPresenzaDX | kPresenzaSX);
}

bool TconnectScheda::presenzaMotoRulli(const QString& indirizzo)
{
    return leggiStatoInput(indirizzo) && (statoInput & (kPresenzaDX | kPresenzaSX)) != 0;
}

bool TconnectScheda::presenzaMotoSXRulli(const QString& indirizzo)
{
    return leggiStatoInput(indirizzo) && (statoInput & kPresenzaSX) != 0;
}

bool TconnectScheda::presenzaMotoDXRulli(const QString& indirizzo)
{
    return leggiStatoInput(indirizzo) && (statoInput & kPresenzaDX) != 0;
}

bool TconnectScheda::presenzaAutocarroRulli(const QString& indirizzo1, const QString& indirizzo2)
{
    // One board per side. Presence gates the motors: a board that does not answer says
    // nothing about the vehicle, so it counts as absent. Mends a plainly wrong result: a silent
    // second board used to leave the result True, and the rollers could start under a
    // truck that only stood on one side.
    if (!leggiStatoInput(indirizzo1) || (statoInput & kPresenzaDX) == 0)
        return false;
    return leggiStatoInput(indirizzo2) && (statoInput & kPresenzaSX) != 0;
}

bool TconnectScheda::leggiTensionePotenziometro(const QString& indirizzo, int& valore)
{
    rispostaCompleta = false;
    rispostaRicevuta = false;
    elaborazioneDati = false;
    int round = 0;
    do {
        inviaDomanda(indirizzo, QStringLiteral("P"), {QString()});
        if (!attendiRisposta(timeoutMs()))
            ++round;
    } while (!stopFlag && !(rispostaRicevuta && elaborazioneDati) && round < 3);
    if (!rispostaOk())
        return false;
    valore = valoreLettura;
    return true;
}

// ---- outputs ----

QString TconnectScheda::esitoUscite(const QString& indirizzo)
{
    return impostaUsciteDigitali(indirizzo, QString::number(statoCorrenteUscite));
}

bool TconnectScheda::inviaUscite(const QString& indirizzo)
{
    return esitoUscite(indirizzo) == QLatin1String("OK");
}

bool TconnectScheda::inviaUsciteRipetendo(const QString& indirizzo, bool fermaSuStop)
{
    bool ok = false;
    for (int invio = 0; invio < 4; ++invio) {
        platform::clock().wait(0);
        ok = inviaUscite(indirizzo);
        Attendi(kPausaDopoUsciteMs);
        if (ok || (fermaSuStop && stopFlag))
            break;
    }
    return ok;
}

bool TconnectScheda::partenzaMotori(const QString& indirizzo, int cancella, int imposta)
{
    partenzaInterrotta = false;
    // A start asked while a stop waits to go out puts nothing on the wire: the stop would
    // otherwise find a motor that started after it was asked for.
    if (stopFlag) {
        partenzaInterrotta = true;
        if (logFlag)
            log(kUtilityLog, QStringLiteral("PARTENZA MOTORI ANNULLATA: ARRESTO RICHIESTO"));
        return false;
    }
    const quint8 c = basso(cancella);
    const quint8 s = basso(imposta);
    if (!flagGestioneFrenoElettrico) {
        statoCorrenteUscite &= static_cast<quint8>(~c);
        if (flagDoppiaVelocita)
            statoCorrenteUscite |= basso(IMPOSTA_DOPPIA_VELOCITA);
        statoCorrenteUscite |= s;
        return inviaUscite(indirizzo);
    }
    // With the electric brake the brake output changes first, and the motors follow a
    // second later. A stop during that second (the stop flag of a stop that waits for this
    // start to return, or a stop sent from a key handler meanwhile) ends the wait at once
    // and the motor bits never go out; so does a board that did not answer the brake frame
    // at all. Mends a failure reported as success: the motor bits sent after a brake frame
    // the board never took, once the board acknowledged them, made the start read as done
    // although the brake's release had never been confirmed, and the motors started
    // against a brake that may still have been applied.
    const quint64 fermate = m_fermate;
    const auto fermata = [this, fermate] { return stopFlag || m_fermate != fermate; };
    IMPOSTA_DOPPIA_VELOCITA = 16;
    statoCorrenteUscite &= static_cast<quint8>(~c);
    statoCorrenteUscite |= basso(FRENO_ELETTRICO_ATTIVO);
    if (flagDoppiaVelocita)
        statoCorrenteUscite |= basso(IMPOSTA_DOPPIA_VELOCITA);
    // The reply's outcome is not examined; a reply that never came is.
    const bool silenziosa = esitoUscite(indirizzo) == QLatin1String("ERRORE TIMEOUT") && !fermata();
    if (!fermata() && !silenziosa)
        platform::clock().wait(kRitardoFrenoElettricoMs, fermata);
    if (fermata() || silenziosa) {
        partenzaInterrotta = fermata();
        if (logFlag)
            log(kUtilityLog, partenzaInterrotta ? QStringLiteral("PARTENZA MOTORI ANNULLATA: ARRESTO RICHIESTO")
                                                : QStringLiteral("PARTENZA MOTORI ANNULLATA: SCHEDA NON RISPONDE"));
        return false;
    }
    statoCorrenteUscite |= s;
    return inviaUscite(indirizzo);
}

bool TconnectScheda::partenzaMotoreSinistroAvanti(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_SX_INDIETRO, PARTENZA_RULLO_SX_AVANTI);
}

bool TconnectScheda::partenzaMotoreSinistroIndietro(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_SX_AVANTI, PARTENZA_RULLO_SX_INDIETRO);
}

bool TconnectScheda::partenzaMotoreDestroAvanti(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_DX_INDIETRO, PARTENZA_RULLO_DX_AVANTI);
}

bool TconnectScheda::partenzaMotoreDestroIndietro(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_DX_AVANTI, PARTENZA_RULLO_DX_INDIETRO);
}

bool TconnectScheda::partenzaMotoreSinistroAvanti_MotoreDestroIndietro_4WD(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_SX_INDIETRO | PARTENZA_RULLO_DX_AVANTI,
                          PARTENZA_RULLO_SX_AVANTI | PARTENZA_RULLO_DX_INDIETRO);
}

bool TconnectScheda::partenzaMotoreSinistroIndietro_MotoreDestroAvanti_4WD(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_SX_AVANTI | PARTENZA_RULLO_DX_INDIETRO,
                          PARTENZA_RULLO_SX_INDIETRO | PARTENZA_RULLO_DX_AVANTI);
}

bool TconnectScheda::partenzaMotoreSinistroAvanti_MotoreDestroAvanti_QUAD(const QString& indirizzo)
{
    return partenzaMotori(indirizzo, PARTENZA_RULLO_SX_INDIETRO | PARTENZA_RULLO_DX_INDIETRO,
                          PARTENZA_RULLO_SX_AVANTI | PARTENZA_RULLO_DX_AVANTI);
}

bool TconnectScheda::fermaMotori(const QString& indirizzo)
{
    // Counted before anything is sent: a start waiting on its brake release gives up.
    ++m_fermate;
    if (m_attese > 0 || m_inDomanda > 0) {
        // Asked from an event handler (a key, the form closing) while a request is out: a
        // request of its own would be refused, and the stop would wait for the pending
        // request's sends and rounds to run out (seconds, with its reply late or lost)
        // while the rollers turn. The pending request ends at once as failed, and the stop
        // goes out as soon as its wait has returned. A stop asked while a waiting one goes
        // out is that one.
        if (!m_fermataInInvio) {
            m_fermataInCoda = true;
            m_indirizzoFermata = indirizzo;
            if (logFlag)
                log(kUtilityLog, QStringLiteral("ARRESTO MOTORI IN CODA ALLA DOMANDA %1").arg(comando));
        }
        return false;
    }
    return fermaMotoriSulFilo(indirizzo);
}

void TconnectScheda::inviaFermataInCoda()
{
    if (!m_fermataInCoda || m_fermataInInvio)
        return;
    m_fermataInCoda = false;
    const QString interrotta = comando;
    m_fermataInInvio = true;
    fermaMotoriSulFilo(m_indirizzoFermata);
    m_fermataInInvio = false;
    // The interrupted request has no reply: its caller reports it failed, and a reply of
    // its that comes late is decoded by its own letter.
    comando = interrotta;
    rispostaCompleta = false;
    rispostaRicevuta = false;
    elaborazioneDati = false;
    m_domandaFallita = true;
}

bool TconnectScheda::fermaMotoriSulFilo(const QString& indirizzo)
{
    if (!flagGestioneFrenoElettrico) {
        statoCorrenteUscite = 0;
        const bool ok = inviaUscite(indirizzo);
        Attendi(kPausaDopoUsciteMs);
        return ok;
    }
    // The motors stop with the brake output still set; it is cleared a second later.
    statoCorrenteUscite = statoCorrenteUscite != 0 ? basso(FRENO_ELETTRICO_ATTIVO) : 0;
    if (!inviaUsciteRipetendo(indirizzo, true))
        return false;
    Attendi(kRitardoFrenoElettricoMs);
    statoCorrenteUscite = 0;
    return inviaUsciteRipetendo(indirizzo, true);
}

bool TconnectScheda::fermaMotore(const QString& indirizzo, const QString& lato)
{
    if (lato == QLatin1String("S"))
        statoCorrenteUscite &= kSenzaMotoreSX;
    else if (lato == QLatin1String("D"))
        statoCorrenteUscite &= kSenzaMotoreDX;
    else
        return false;
    return inviaUsciteRipetendo(indirizzo, false);
}

namespace {
void commuta(quint8& stato, quint8 maschera)
{
    if ((stato & maschera) == maschera)
        stato &= static_cast<quint8>(~maschera);
    else
        stato |= maschera;
}
} // namespace

bool TconnectScheda::morsaAnteriore(const QString& indirizzo)
{
    // On benches with clamps the right-motor lines drive them.
    commuta(statoCorrenteUscite, basso(PARTENZA_RULLO_DX_AVANTI));
    return inviaUscite(indirizzo);
}

bool TconnectScheda::morsaPosteriore(const QString& indirizzo)
{
    commuta(statoCorrenteUscite, basso(PARTENZA_RULLO_DX_INDIETRO));
    return inviaUscite(indirizzo);
}

bool TconnectScheda::espulsoreSU(const QString& indirizzo)
{
    // The whole byte is overwritten: the motors stop, as with fermaMotori.
    ++m_fermate;
    statoCorrenteUscite = kEspulsoreSU;
    return inviaUscite(indirizzo);
}

bool TconnectScheda::espulsoreGIU(const QString& indirizzo)
{
    ++m_fermate;
    statoCorrenteUscite = 0;
    return inviaUscite(indirizzo);
}

bool TconnectScheda::impostaDoppiaVelocita(const QString& indirizzo)
{
    Q_UNUSED(indirizzo)
    flagDoppiaVelocita = true;
    return true;
}

bool TconnectScheda::impostaVelocitaNormale(const QString& indirizzo)
{
    Q_UNUSED(indirizzo)
    flagDoppiaVelocita = false;
    return true;
}

// ---- streamed records ----

void TconnectScheda::memorizzaValori()
{
    const bool forza = TIPOCANALE == QLatin1Char('F');
    const bool peso = TIPOCANALE == QLatin1Char('P');
    for (const bool sinistro : {true, false}) {
        int& lettura = sinistro ? valoreLetturaSX : valoreLetturaDX;
        const int s = letturaConSegno(lettura);
        lettura = s;
        impostaTensioneIngresso(s);
        const int v = correggiADC(s, gain);
        if (!forza && !peso)
            continue;
        const int canale = forza ? (sinistro ? 3 : 4) : (sinistro ? 1 : 2);
        double kg = forza
                        ? std::abs(conversioneADC_Chili(v, zeriCorretti[canale], QStringLiteral("FORZA")) * moltiplicatoreFreno)
                        : conversioneADC_Chili(v, zeriCorretti[canale], QStringLiteral("PESO"));
        if (!taraturaFlag)
            kg = correzzioneChiliByCanale(kg, canale);
        double& campo = forza ? (sinistro ? frenoSX : frenoDX) : (sinistro ? pesoSX : pesoDX);
        campo = kg * kG;
    }
    // The streamed total is the left weight alone, not the sum of the sides.
    pesoTOT = pesoSX;

    velRullinoDx = kmhRullini(f1);
    velRullinoSx = kmhRullini(f2);
    velRulloDx = kmhRulli(f3);
    velRulloSx = kmhRulli(f4);
}
