// The steps in which the Serbian and UK roller tests part from the base test, each against
// the simulated bench under the manual clock and side by side with the editions that do
// otherwise: the slip limit of a simultaneous start, the retry of a failed start, the motor
// board's electric brake, the step summary's efficiencies with a declared mass, the
// resolution of the chart pictures, an unmeasured ovality, the drift test left with F4 and
// the command force of a four-wheel-drive axle's merged runs.

#include "rollertest/provarulliserbia.h"
#include "rollertest/provarulliuk.h"

#include "provafixtures.h"
#include "provaukfixture.h"

#include "firmachiave.h"

#include "benchsim/pedalmeter.h"
#include "instruments/connectped.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

enum class Edizione { Base, Serbia, UK };

const char* nome(Edizione e)
{
    switch (e) {
    case Edizione::Base: return "base";
    case Edizione::Serbia: return "Serbian";
    case Edizione::UK: return "UK";
    }
    return "";
}

// Pixels per metre of a BMP file's header (horizontal, vertical); {-1, -1} when unreadable.
std::pair<qint64, qint64> pixelPerMetro(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {-1, -1};
    const QByteArray t = f.read(54);
    if (t.size() < 54 || !t.startsWith("BM"))
        return {-1, -1};
    const auto le32 = [&](int i) {
        qint64 v = 0;
        for (int k = 3; k >= 0; --k)
            v = v * 256 + static_cast<quint8>(t[i + k]);
        return v;
    };
    return {le32(38), le32(42)};
}

} // namespace

class PassiEdizioni : public ProvaRulli {
protected:
    // A new run of the edition in place of the fixture's (with other services when given).
    void nuova(Edizione e, TSERVIZIPROVA* altri = nullptr)
    {
        TSERVIZIPROVA& s = altri ? *altri : servizi;
        switch (e) {
        case Edizione::Base: prova = std::make_unique<TPROVARULLIBASE>(programma, s, operatore); break;
        case Edizione::Serbia: prova = std::make_unique<TPROVARULLISERBIA>(programma, s, operatore); break;
        case Edizione::UK: prova = std::make_unique<TPROVARULLIUK>(programma, s, operatore); break;
        }
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // The S requests that reached the bench board, by their percentage.
    QList<QByteArray> slittamentiInviati() const
    {
        QList<QByteArray> s;
        for (const benchsim::ReceivedRequest& q : line.requests())
            if (q.letter == 'S' && q.address == 1)
                s << q.data.left(2);
        return s;
    }
    // A Serbian free single-axle test of the two-axle car arriving after 5 s, ready to run:
    // the driver holds 133 kg (inside the ovality band of the lock forces) and then brakes
    // to 400 kg on each wheel; the axle leaves the rollers when told to.
    void liberaSerbia()
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 400));
        nuova(Edizione::Serbia);
        prova->FLAG_TEST_LIBERO_ASSE = true;
        esceQuandoChiesto();
    }
    // The left motor's start commands that reached the board from output event `da` on (the
    // output byte gaining bit 1).
    int avviiSinistri(qsizetype da) const
    {
        int n = 0;
        const auto& storia = board1.storiaUscite();
        quint8 prima = da > 0 && da <= storia.size() ? storia[da - 1].byte : 0;
        for (qsizetype i = std::max<qsizetype>(da, 0); i < storia.size(); ++i) {
            n += (storia[i].byte & 1) && !(prima & 1) ? 1 : 0;
            prima = storia[i].byte;
        }
        return n;
    }

    // ---- a start that fails ----

    // A run of the edition with the two-axle car on the rollers 2 s on, whose sensing roll
    // `rullino` (1 left, 2 right) stands still: its start fails. The right motor starts
    // 1.3 s after the left.
    void partenzaCheFallisce(Edizione e, int rullino)
    {
        nuova(e);
        collega();
        auto2Assi();
        clk.advance(2000);
        prova->ritardoMotoreDestro = 1300;
        veicolo->bloccaRullino(rullino, 0);
    }
    // The operator presses F3 at each go-ahead, `risposta` at the first failure and F4 at
    // the next ones, each 200 ms later; `fallimenti` counts the failures.
    void rispondeAiFallimenti(int risposta)
    {
        operatore.tasti.clear();
        operatore.avantiDaSolo = false;
        fallimenti = 0;
        operatore.suPulsanti = [this, risposta](const std::array<QString, 4>& d) {
            int tasto = 0;
            if (d[2] == QLatin1String("F3 - AVANTI"))
                tasto = 3;
            else if (d[0] == QLatin1String("F1 - RIPETI") && d[3] == QLatin1String("F4 - USCITA"))
                tasto = ++fallimenti == 1 ? risposta : 4;
            if (tasto)
                operatore.premiTra(200, tasto);
            return true;
        };
    }
    int fallimenti = 0;
    // A Serbian run, active, whose start fails at `rullino` (both motors at once when
    // `entrambi`, a four-wheel-drive car); the operator repeats at the first failure.
    void partenzaSerbaCheFallisce(bool entrambi, int rullino)
    {
        programma.VEICOLOINESAME.VEICOLO4WD = entrambi;
        partenzaCheFallisce(Edizione::Serbia, rullino);
        prova->SettaggioTESTI();
        prova->PROVAATTIVA = true;
        rispondeAiFallimenti(1);
    }
    // After a case: the operator goes ahead by himself again, the car is gone, 1 s passes.
    void dopoIlCaso()
    {
        operatore.suPulsanti = {};
        operatore.avantiDaSolo = true;
        veicolo.reset();
        clk.advance(1000);
    }
};

// ---- the slip limit after the start of both motors ----

TEST_F(PassiEdizioni, SimultaneousStartSendsTheSlipLimitOnlyWithContinuousReadingInTheEditions)
{
    // A four-wheel-drive car and a quadricycle start both motors at once. The base test
    // sends the slip limit then whatever the work folder holds, 5 % more on a two-sided axle;
    // the Serbian test sends it only with COMANDOCONTINUO.TXT (with the 5 %); the UK test
    // without the 5 %, for a quadricycle only with the marker, for a four-wheel-drive axle
    // always.
    struct Caso {
        Edizione edizione;
        bool quattro;   // else a quadricycle
        bool continuo;
        QList<QByteArray> inviati;
    };
    const QList<QByteArray> nessuno;
    const Caso casi[] = {
        {Edizione::Base, true, false, {"20"}},     {Edizione::Base, false, true, {"20"}},
        {Edizione::Serbia, true, false, nessuno},  {Edizione::Serbia, true, true, {"20"}},
        {Edizione::Serbia, false, false, nessuno}, {Edizione::Serbia, false, true, {"20"}},
        {Edizione::UK, true, false, {"15"}},       {Edizione::UK, true, true, {"15"}},
        {Edizione::UK, false, false, nessuno},     {Edizione::UK, false, true, {"15"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(nome(c.edizione)) + (c.quattro ? " four-wheel drive" : " quadricycle")
                     + (c.continuo ? " with the marker" : " without it"));
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.VEICOLO4WD = c.quattro;
        v.DESCRIZIONEVEICOLO = c.quattro ? QString() : QStringLiteral("QUAD");
        QFile::remove(cartella + "/COMANDOCONTINUO.TXT");
        if (c.continuo)
            testutil::writeFile(cartella + "/COMANDOCONTINUO.TXT", "");
        nuova(c.edizione);
        collega();
        auto2Assi();
        clk.advance(2000);
        prova->SettaggioTESTI();
        prova->latoDX = true;
        prova->slittamento = 15;
        prova->ritardoMotoreDestro = c.quattro ? 1300 : 10;
        line.clearRequests();
        EXPECT_TRUE(prova->partenzaMotori(1));
        EXPECT_EQ(slittamentiInviati(), c.inviati);
        EXPECT_EQ(prova->impostaPercentualeSlittamento, !c.inviati.isEmpty());
        scheda->fermaMotori("1");
        veicolo.reset();
        v = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

// ---- a failed motor start ----

TEST_F(PassiEdizioni, FailedStartIsTriedAgainFromTheGoAheadOnAnyKeyButF4InTheSerbianTest)
{
    // The left sensing roll stands still: every start fails ("RUOTA SX BLOCCATA"). The
    // Serbian test asks again from the go-ahead on F1, F2 or F3 and leaves only on F4; the
    // base test tries again from its countdown on F1 alone and ends the run on any other key.
    struct Caso {
        Edizione edizione;
        int tasto;          // the answer to the first failure; F4 answers the second
        int consensi;       // go-ahead prompts shown
        int avvii;          // start commands of the left motor on the wire
    };
    const Caso casi[] = {
        {Edizione::Serbia, 1, 2, 2}, {Edizione::Serbia, 2, 2, 2}, {Edizione::Serbia, 3, 2, 2},
        {Edizione::Serbia, 4, 1, 1}, {Edizione::Base, 1, 1, 2},   {Edizione::Base, 2, 1, 1},
        {Edizione::Base, 3, 1, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(nome(c.edizione)) + " F" + std::to_string(c.tasto));
        partenzaCheFallisce(c.edizione, 1);
        // F3 goes ahead; the answer to the failure; then F3 at a new go-ahead, F4 at the
        // next failure.
        rispondeAiFallimenti(c.tasto);
        operatore.testi.clear();
        const qsizetype usciteIniziali = board1.storiaUscite().size();
        EXPECT_FALSE(prova->partenzaMotori(1));
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(operatore.conta(QStringLiteral("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE")), c.consensi);
        EXPECT_EQ(avviiSinistri(usciteIniziali), c.avvii);
        EXPECT_GT(board1.storiaUscite().size(), usciteIniziali);
        EXPECT_EQ(ultimaUscita(), 0);   // the failed start left the motors stopped
        dopoIlCaso();
    }
}

// A start that fails is logged with its attempt: the base test logs every failed start as
// its first attempt, the Serbian test counts each side's failures over the step. A sensing
// roll stands still; F1 (the Serbian test: F1, then F3 at its new go-ahead) tries again and
// F4 leaves at the second failure.
TEST_F(PassiEdizioni, FailedStartLogsTheAttemptAsTheEditionCountsIt)
{
    struct Caso {
        const char* nome;
        Edizione edizione;
        bool entrambi;     // four-wheel drive: both motors at once
        int rullino;       // the sensing roll that stands still: 1 left, 2 right
        const char* riga;  // the trace line before its number
        int primi, secondi;   // lines numbered 1 and 2
    };
    const Caso casi[] = {
        {"base, left motor", Edizione::Base, false, 1, "motore sinistro non partito tentativo ", 2, 0},
        {"base, right motor", Edizione::Base, false, 2, "motore destro non partito tentativo ", 2, 0},
        {"base, both motors", Edizione::Base, true, 1, "motori non partiti - tentativo ", 2, 0},
        {"Serbian, left motor", Edizione::Serbia, false, 1, "motore sinistro non partito tentativo ", 1, 1},
        {"Serbian, right motor", Edizione::Serbia, false, 2, "motore destro non partito tentativo ", 1, 1},
        {"Serbian, both motors", Edizione::Serbia, true, 1, "motori non partiti - tentativo ", 1, 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.VEICOLOINESAME.VEICOLO4WD = c.entrambi;
        partenzaCheFallisce(c.edizione, c.rullino);
        prova->SettaggioTESTI();
        prova->PROVAATTIVA = true;
        rispondeAiFallimenti(1);
        QFile::remove(cartella + "/error.log");
        EXPECT_FALSE(prova->partenzaMotori(1));
        EXPECT_EQ(fallimenti, 2);
        const QString riga = QString::fromLatin1(c.riga);
        EXPECT_EQ(righe("error.log", riga + "1"), c.primi) << log("error.log").toStdString();
        EXPECT_EQ(righe("error.log", riga + "2"), c.secondi);
        EXPECT_EQ(ultimaUscita(), 0);   // the failed starts left the motors stopped
        dopoIlCaso();
    }
    programma.VEICOLOINESAME.VEICOLO4WD = false;
}

// A Serbian start that fails (the left motor, the right one, or both together) stops the
// motors and the run as its message is shown, so the bench check that follows finds the run
// stopped: a vehicle that leaves the rollers meanwhile has its prompt shown with nothing
// waited on, and no connection alarm could wait there either. The run is then made active
// again for F1 or F4 alone: F1 starts the motors again from the go-ahead, F4 at the next
// failure ends the start with the motors stopped.
namespace {

// The Serbian starts that fail: which motor, and the message that says so.
struct PartenzaSerbaFallita {
    const char* nome;
    bool entrambi;        // four-wheel drive: both motors at once
    int rullino;          // the sensing roll that stands still: 1 left, 2 right
    const char* messaggio;
    qint64 assenzaMs;     // how long the vehicle is off the rollers from the message on
};
// The check after a single motor's failure reads the bench at once; after both motors'
// it follows the message's 1.5 s.
const PartenzaSerbaFallita kPartenzeSerbeFallite[] = {
    {"left motor", false, 1, "RUOTA SX BLOCCATA", 150},
    {"right motor", false, 2, "RUOTA DX BLOCCATA", 150},
    {"both motors", true, 1, "MOTORI NON AVVIATI", 1700},
};

} // namespace

TEST_F(PassiEdizioni, SerbianFailedStartStopsTheRunUntilItsRetryQuestion)
{
    for (const PartenzaSerbaFallita& c : kPartenzeSerbeFallite) {
        SCOPED_TRACE(c.nome);
        partenzaSerbaCheFallisce(c.entrambi, c.rullino);
        operatore.testi.clear();
        const auto risposte = operatore.suPulsanti;
        bool dopoIlMessaggio = false;   // between the first failure's message and its question
        int richiesteAttive = 0;        // prompts met there with the run active
        std::vector<quint8> usciteAllaDomanda;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (b != QLatin1String(c.messaggio) || fallimenti > 0)
                return;
            dopoIlMessaggio = true;
            veicolo->caloPresenza(1, clk.nowMs(), clk.nowMs() + c.assenzaMs);
            veicolo->caloPresenza(2, clk.nowMs(), clk.nowMs() + c.assenzaMs);
        };
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d[0] == QLatin1String("F1 - RIPETI")) {
                dopoIlMessaggio = false;
                usciteAllaDomanda.push_back(ultimaUscita());
            } else if (dopoIlMessaggio && prova->PROVAPFRATTIVA) {
                // A wait there: F3 lets it go on, to be counted.
                ++richiesteAttive;
                operatore.premiTra(200, 3);
                return true;
            }
            return risposte(d);
        };
        const qsizetype usciteIniziali = board1.storiaUscite().size();
        EXPECT_FALSE(prova->partenzaMotori(1));
        operatore.suTesto = nullptr;
        EXPECT_EQ(operatore.conta(QStringLiteral("VEICOLO USCITO DAI RULLI")), 1);
        EXPECT_EQ(richiesteAttive, 0);
        EXPECT_EQ(fallimenti, 2);
        EXPECT_EQ(operatore.conta(QStringLiteral("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE")), 2);
        EXPECT_EQ(avviiSinistri(usciteIniziali), 2);   // F1 started the motors again
        EXPECT_EQ(usciteAllaDomanda, (std::vector<quint8>{0, 0}));   // stopped at each question
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(ultimaUscita(), 0);
        dopoIlCaso();
    }
    programma.VEICOLOINESAME.VEICOLO4WD = false;
}

// Esc while a Serbian failed start shows its message ends the start there: the run stopped
// at the failure is not made active again, no F1/F4 question is asked and the motors stay
// stopped.
TEST_F(PassiEdizioni, SerbianFailedStartLeftWithEscAsksNothing)
{
    for (const PartenzaSerbaFallita& c : kPartenzeSerbeFallite) {
        SCOPED_TRACE(c.nome);
        partenzaSerbaCheFallisce(c.entrambi, c.rullino);
        operatore.escPremuto = false;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (b == QLatin1String(c.messaggio))
                operatore.premi(27);
        };
        EXPECT_FALSE(prova->partenzaMotori(1));
        operatore.suTesto = nullptr;
        EXPECT_EQ(fallimenti, 0);   // no F1/F4 question
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.escPremuto = false;
        dopoIlCaso();
    }
    programma.VEICOLOINESAME.VEICOLO4WD = false;
}

// ---- a motor delay of 10 ms or less ----

// The motor delay stored at 0 or 10 ms: a car's sequential start judges each of its motors
// all the same, 1.3 s after the motor's start command, in the base and the Serbian test
// (the prompt of the start names both motors). Both turning, the run goes on to its
// measurement, and Esc there stops them. A motor that does not turn is reported: both
// motors get their stop on the wire before the operator is asked to repeat (F1) or leave
// (F4), and F4 ends the test. Esc while the left motor is awaited stops it.
TEST_F(PassiEdizioni, AMotorDelayOfTenMillisecondsOrLessJudgesEachMotorAfterTheDefaultDelay)
{
    class ServiziRitardo final : public TSERVIZIPROVA {
    public:
        QString ritardo;
        QString readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault) override
        {
            if (entry == QLatin1String("ritardoMotori"))
                return ritardo;
            return TSERVIZIPROVA::readEntryValue(sezione, entry, valoreDefault);
        }
    };
    enum class Motori { Partiti, SinistroFermo, DestroBloccato, EscInAttesa };
    struct Caso {
        const char* nome;
        Motori motori;
        const char* avviso;   // the failure shown ("" when none)
    };
    const Caso casi[] = {
        {"both motors turn", Motori::Partiti, ""},
        {"the left motor does not start", Motori::SinistroFermo, "ATTENZIONE|MOTORE SX NON AVVIATO|"},
        {"the right wheel does not turn", Motori::DestroBloccato, "ATTENZIONE|RUOTA DX BLOCCATA|"},
        {"Esc while the left motor is awaited", Motori::EscInAttesa, ""},
    };
    for (const Edizione edizione : {Edizione::Base, Edizione::Serbia}) {
        for (const char* ritardo : {"0", "10"}) {
            for (const Caso& c : casi) {
                SCOPED_TRACE(std::string(nome(edizione)) + ", " + ritardo + " ms, " + c.nome);
                ServiziRitardo s;
                s.ritardo = QString::fromLatin1(ritardo);
                s.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
                s.CARTELLALAVORO = servizi.CARTELLALAVORO;
                board1.config().velocitaRulliKmh = c.motori == Motori::SinistroFermo ? 0 : 5;
                auto2Assi(5000);
                if (c.motori == Motori::DestroBloccato)
                    veicolo->bloccaRullino(2, 0);
                nuova(edizione, &s);
                operatore.testi.clear();
                const qsizetype usciteIniziali = board1.storiaUscite().size();
                // When the measurement started, when Esc was pressed, when the operator was
                // first asked and the board's outputs then.
                qint64 misura = -1, esc = -1, domanda = -1;
                int usciteAllaDomanda = -1;
                const auto premiEsc = [&] {
                    clk.scheduleIn(300, [&] {
                        esc = clk.nowMs();
                        operatore.premi(27);
                    });
                };
                operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
                    if (a == QLatin1String("ATTENDERE") && b == QLatin1String("AVVIO MISURA") && misura < 0) {
                        misura = clk.nowMs();
                        premiEsc();
                    } else if (b == QLatin1String("VERIFICA MOTORE SX") && c.motori == Motori::EscInAttesa
                               && esc < 0) {
                        esc = 0;
                        premiEsc();
                    }
                };
                operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
                    if (d != std::array<QString, 4>{"F1 - RIPETI", "", "", "F4 - USCITA"})
                        return false;
                    if (domanda < 0) {
                        domanda = clk.nowMs();
                        usciteAllaDomanda = ultimaUscita();
                    }
                    operatore.premiTra(200, 4);
                    return true;
                };
                prova->esegui();
                operatore.suTesto = {};
                operatore.suPulsanti = {};
                EXPECT_EQ(prova->ritardoMotoreDestro, s.ritardo.toInt());
                EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PARTENZA MOTORI|"));
                EXPECT_FALSE(operatore.mostrato("ATTENZIONE|PARTENZA MOTORE SINISTRO|"));
                // The start commands of the left and the right motor, and the first stop after
                // them.
                qint64 sinistro = -1, destro = -1, arresto = -1;
                const auto& uscite = board1.storiaUscite();
                for (qsizetype i = usciteIniziali; i < uscite.size() && arresto < 0; ++i) {
                    if (sinistro < 0 && (uscite[i].byte & 1))
                        sinistro = uscite[i].atMs;
                    if (destro < 0 && (uscite[i].byte & 4))
                        destro = uscite[i].atMs;
                    if (sinistro >= 0 && uscite[i].byte == 0)
                        arresto = uscite[i].atMs;
                }
                ASSERT_GE(sinistro, 0);
                ASSERT_GE(arresto, 0);
                EXPECT_EQ(ultimaUscita(), 0);
                EXPECT_FALSE(prova->PROVAPFRATTIVA);
                EXPECT_FALSE(prova->PROVATERMINATA);
                switch (c.motori) {
                case Motori::Partiti:
                    // The left motor judged, then the right one started 150 ms on and judged.
                    ASSERT_GE(destro, 0);
                    EXPECT_GE(destro - sinistro, 1300 + 150);
                    EXPECT_LT(destro - sinistro, 1300 + 150 + 400);
                    ASSERT_GE(misura, 0);
                    EXPECT_GE(misura - destro, 1300);
                    EXPECT_LT(misura - destro, 1300 + 300);
                    EXPECT_GE(arresto, esc);
                    // Only the step Esc interrupted asks (the base test).
                    EXPECT_TRUE(domanda < 0 || domanda > esc);
                    break;
                case Motori::SinistroFermo:
                    EXPECT_LT(destro, 0);
                    EXPECT_GE(arresto - sinistro, 1300);
                    EXPECT_LT(arresto - sinistro, 1300 + 300);
                    break;
                case Motori::DestroBloccato:
                    ASSERT_GE(destro, 0);
                    EXPECT_GE(destro - sinistro, 1300 + 150);
                    EXPECT_GE(arresto - destro, 1300);
                    EXPECT_LT(arresto - destro, 1300 + 300);
                    break;
                case Motori::EscInAttesa:
                    EXPECT_LT(destro, 0);
                    EXPECT_GT(esc, sinistro);
                    EXPECT_GE(arresto, esc);
                    EXPECT_LT(arresto - sinistro, 1300);
                    // Only the step Esc interrupted asks (the base test).
                    EXPECT_TRUE(domanda < 0 || domanda > esc);
                    break;
                }
                if (*c.avviso) {
                    EXPECT_TRUE(operatore.mostrato(QString::fromLatin1(c.avviso)));
                    ASSERT_GE(domanda, 0) << "the operator was not asked";
                    EXPECT_LE(arresto, domanda);
                    EXPECT_EQ(usciteAllaDomanda, 0);
                }
                EXPECT_EQ(operatore.mostrato("ATTENZIONE|MOTORE SX NON AVVIATO|"), c.motori == Motori::SinistroFermo);
                prova.reset();
                operatore.prova = nullptr;
                veicolo.reset();
                clk.advance(1000);
            }
        }
    }
}

// ---- the motor board's electric brake ----

TEST_F(PassiEdizioni, MotorBoardRevisionsThatManageTheElectricBrake)
{
    // At the start-up of a truck bench the motor board's revision sets the electric-brake
    // flag of the board client; the UK test's list has no "TRU rev5c2".
    struct Caso {
        Edizione edizione;
        const char* versione;
        bool frenoElettrico;
    };
    const Caso casi[] = {
        {Edizione::Serbia, "TRU rev5c2#12", true}, {Edizione::UK, "TRU rev5c2#12", false},
        {Edizione::Serbia, "QM rev5", true},       {Edizione::UK, "QM rev5", true},
        {Edizione::UK, "QM rev6", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(nome(c.edizione)) + " " + c.versione);
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        board1.config().versione = QString::fromLatin1(c.versione);
        nuova(c.edizione);
        scheda->flagGestioneFrenoElettrico = false;
        EXPECT_TRUE(prova->avvioProva());
        EXPECT_EQ(scheda->flagGestioneFrenoElettrico, c.frenoElettrico);
        scheda->disconnettiSeriale();
    }
    EXPECT_TRUE(gestioneFrenoElettricoDaVersione("TRU rev5c2"));
    EXPECT_FALSE(gestioneFrenoElettricoDaVersioneUK("TRU rev5c2"));
    EXPECT_TRUE(gestioneFrenoElettricoDaVersioneUK("QM rev5.3"));
}

// ---- the step summary with a declared mass ----

TEST_F(PassiEdizioni, StepSummaryShowsTheEfficienciesOfADeclaredMassOnlyInTheSerbianTest)
{
    // A vehicle with a declared mass (PORTCOMP): the base and UK step summaries leave the
    // efficiency labels as they were, the Serbian one shows them, service and parking alike,
    // since it judges them.
    struct Caso {
        Edizione edizione;
        bool parcheggio;
        std::optional<bool> visibile;
    };
    const Caso casi[] = {
        {Edizione::Base, false, std::nullopt},   {Edizione::UK, false, std::nullopt},
        {Edizione::Serbia, false, true},         {Edizione::Base, true, std::nullopt},
        {Edizione::UK, true, std::nullopt},      {Edizione::Serbia, true, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(nome(c.edizione)) + (c.parcheggio ? " parking" : " service"));
        autoIdraulicaConSoglie();
        VEICOLO& v = programma.VEICOLOINESAME;
        v.PORTCOMP = 1400;
        v.NUMASSI = 1;
        v.FRENOSTAZ = QStringLiteral("1");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        programma.STAZIONAMENTO = true;
        nuova(c.edizione);
        prova->SettaggioTESTI();
        prova->PROVAINCORSO = c.parcheggio ? 2 : 1;
        prova->PROVAPERASSE = 1;
        prova->latoDX = true;
        TRISULTATIASSE& R = prova->RISULTATIVEICOLO[std::size_t(prova->elementoCorrente())];
        R.FRENOSX = R.FRENODX = 1000;
        R.PESOSX = R.PESODX = R.PESODINSX = R.PESODINDX = 4000;
        TAVANZAMENTO a;
        a.latoDX = true;
        const TRIEPILOGOPASSO r = prova->esitoPassoCorrente(a);
        ASSERT_TRUE(r.aggiornato);
        const TETICHETTA& didascalia = c.parcheggio ? r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO : r.RIEPILOGO_EFFICIENZA;
        const TETICHETTA& valore = c.parcheggio ? r.EFFICIENZA_STAZ : r.EFFICIENZA_SERV;
        EXPECT_EQ(didascalia.visibile, c.visibile);
        EXPECT_EQ(valore.visibile, c.visibile);
        // Computed and judged in every edition.
        EXPECT_TRUE(valore.testo.has_value());
        EXPECT_NE(valore.aspetto, TASPETTO::Invariato);
        v = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

// A Serbian free single-axle test of a car with a declared mass, through the whole run: the
// step summary shows the service efficiency it judges, and the step charts' pictures say
// 500 dpi.
TEST_F(PassiEdizioni, SerbianRunWithADeclaredMassShowsItsEfficiencyAndWrites500DpiCharts)
{
    liberaSerbia();
    programma.VEICOLOINESAME.PORTCOMP = 1400;
    // A free test goes on axle after axle: F3 on the first axle's summary (its charts are
    // drawn as the test moves on), F4 on the second's.
    // The pictures are read while the second summary shows: the end of the test clears them.
    int riepiloghi = 0;
    QList<std::pair<qint64, qint64>> risoluzioni;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] != QLatin1String("F2 - GRAFICO") || ++riepiloghi < 2)
            return false;
        for (const char* immagine : {"grafico1_1_asse.bmp", "grafico2_1_asse.bmp"})
            risoluzioni << pixelPerMetro(cartella + "/" + immagine);
        operatore.premiTra(200, 4);
        return true;
    };
    prova->esegui();
    operatore.suPulsanti = {};
    ASSERT_EQ(riepiloghi, 2);
    const TRIEPILOGOPASSO& r = prova->riepilogoPasso;
    EXPECT_EQ(r.RIEPILOGO_EFFICIENZA.visibile, std::optional<bool>(true));
    EXPECT_EQ(r.EFFICIENZA_SERV.visibile, std::optional<bool>(true));
    EXPECT_TRUE(r.EFFICIENZA_SERV.testo.value_or(QString()).endsWith("(50)"));
    // 500 dpi: 19685 pixels a metre.
    ASSERT_EQ(risoluzioni.size(), 2);
    for (const auto& r : risoluzioni)
        EXPECT_EQ(r, std::make_pair(qint64(19685), qint64(19685)));
    operatore.suTesto = {};
}

TEST_F(PassiEdizioni, ChartPicturesCarryTheirEditionsResolution)
{
    // The Serbian and UK step charts are written at 500 dpi; the base test's at 96.
    struct Caso {
        Edizione edizione;
        qint64 pixelPerMetro;
    };
    for (const Caso& c : {Caso{Edizione::Base, 3780}, Caso{Edizione::Serbia, 19685}, Caso{Edizione::UK, 19685}}) {
        SCOPED_TRACE(nome(c.edizione));
        QFile::remove(cartella + "/grafico2_1_asse.bmp");
        nuova(c.edizione);
        prova->SettaggioTESTI();
        prova->CREA_GRAFICO(TGRAFICOPASSO::graficoFreno2, 2, 1, true, false);
        EXPECT_EQ(pixelPerMetro(cartella + "/grafico2_1_asse.bmp"), std::make_pair(c.pixelPerMetro, c.pixelPerMetro));
    }
}

// The same recording charted by the base and the Serbian test. A two-wheel service step: a
// plateau of 1500/1200 N (20 %), a spike, then 3000/2600 N (13 %, a larger difference in
// newton) and a last right sample past the left peak. The base imbalance chart keeps the
// recorded pairs and marks the first pair of the largest difference in newton; the Serbian
// one smooths both curves twice (the result forces kept) and marks the first pair of the
// largest imbalance in percent. The base force chart's time axis spans every curve drawn
// (the right curve peaks at 8 s), the Serbian one's the left curve alone (peak at 6 s).
// The base test also stores the imbalance chart's diagonal and limit lines (500 points
// each); the Serbian one draws them only.
TEST_F(PassiEdizioni, StepChartsOfTheBaseAndTheSerbianTestOnTheSameRecording)
{
    struct Caso {
        Edizione edizione;
        QPointF spike, ultimo, marcatore;
        double finoA;        // the time axis' end
        int puntiLinee;      // stored points of each reference line
    };
    const Caso casi[] = {
        // Raw pairs; the largest difference is 400 N, first at the spike.
        {Edizione::Base, {2000, 2400}, {2650, 3000}, {2000, 2400}, 10, 500},
        // The spike after two passes: (1200 + 1600) / 2, (1500 + 1950) / 2; 2650 becomes
        // (2600 + 2625) / 2; the plateau's 20 % is the largest imbalance.
        {Edizione::Serbia, {1400, 1725}, {2612, 3000}, {1200, 1500}, 8, 0},
        {Edizione::UK, {1400, 1725}, {2612, 3000}, {1200, 1500}, 8, 0},
    };
    const double sx[] = {1500, 1500, 1500, 1500, 2400, 3000, 3000, 3000};
    const double dx[] = {1200, 1200, 1200, 1200, 2000, 2600, 2600, 2650};
    programma.SOGLIADISSSERVIZIO = 30;
    for (const Caso& c : casi) {
        SCOPED_TRACE(nome(c.edizione));
        nuova(c.edizione);
        prova->SettaggioTESTI();
        prova->PROVAINCORSO = prova->PROVAPERASSE = 1;
        ASSERT_FALSE(programma.VEICOLOINESAME.VEICOLO4WD);
        for (int m = 1; m <= 8; ++m)
            prova->lettureFreno.aggiungi(1, sx[m - 1], dx[m - 1], 100.0 * m, 0, 1000.0 * m);
        TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
        r.FRENOSX = 3000;
        r.FRENODX = 2600;
        r.PED1 = 900;
        prova->CREA_GRAFICO(TGRAFICOPASSO::graficoFreno2, 2, 1, true, false);

        const tdatigrafico& g2 = (*prova->datigraficofreno)[1];
        const auto& n2 = prova->indicielencodatigrafico[1];
        const auto punto = [&](int canale, int i) {
            return QPointF(g2[static_cast<std::size_t>(canale)][static_cast<std::size_t>(i)].x,
                           g2[static_cast<std::size_t>(canale)][static_cast<std::size_t>(i)].y);
        };
        // Point 0 the opening third of the result forces, then the eight pairs (right, left).
        EXPECT_EQ(n2[0], 8);
        EXPECT_EQ(punto(0, 0), QPointF(866, 1000));
        EXPECT_EQ(punto(0, 1), QPointF(1200, 1500));
        EXPECT_EQ(punto(0, 5), c.spike);
        EXPECT_EQ(punto(0, 8), c.ultimo);
        const TCURVEGRAFICO& grafico2 = prova->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFreno2)];
        ASSERT_EQ(grafico2.serie[0].punti.size(), 9u);
        EXPECT_EQ(grafico2.serie[0].punti[5], c.spike);
        // The marker.
        EXPECT_EQ(n2[4], 1);
        EXPECT_EQ(punto(4, 0), c.marcatore);
        EXPECT_EQ(grafico2.serie[4].punti, std::vector<QPointF>{c.marcatore});
        // The reference lines: drawn in every edition, stored where the edition says.
        for (int linea = 1; linea <= 3; ++linea) {
            EXPECT_EQ(grafico2.serie[static_cast<std::size_t>(linea)].punti.size(), 500u);
            EXPECT_EQ(n2[static_cast<std::size_t>(linea)], c.puntiLinee) << "line " << linea;
        }

        // Force against time: each curve to its peak (left 6 s, right 8 s).
        prova->CREA_GRAFICO(TGRAFICOPASSO::graficoFreno1, 1, 1, true, false);
        const TCURVEGRAFICO& g1 = prova->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFreno1)];
        EXPECT_EQ(prova->indicielencodatigrafico[0][0], 6);
        EXPECT_EQ(prova->indicielencodatigrafico[0][1], 8);
        EXPECT_EQ(g1.basso.massimo, c.finoA);
    }
}

// ---- ovality of a side that was not measured ----

TEST_F(PassiEdizioni, OvalityOfAnUnmeasuredSideIsReportedAsFailed)
{
    // The left hold recorded a steady 1500 N with a swing of 120 N; the right one has no
    // positive sample in its window. The right wheel's ovality is 99 % (its spread counts
    // as the largest), which the step summary judges as failed; a measured side keeps its
    // own figure.
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    programma.SOGLIAOVALIZZAZIONE = 20;
    nuova(Edizione::Serbia);
    auto* serbia = static_cast<TPROVARULLISERBIA*>(prova.get());
    prova->SettaggioTESTI();
    prova->PROVAINCORSO = prova->PROVAPERASSE = 1;
    prova->latoDX = true;
    prova->maxFrenoSX = prova->maxFrenoDX = 3000;
    for (int i = 1; i <= 20; ++i)
        prova->lettureFreno.aggiungi(1, i % 2 ? 1440 : 1560, 0, 0, 0, i * 100.0);
    serbia->iovasx = serbia->iovadx = 5;
    serbia->iovasx_f = serbia->iovadx_f = 15;
    serbia->ovalizzazionePasso();
    const TRISULTATIASSE& R = prova->RISULTATIVEICOLO[std::size_t(prova->elementoCorrente())];
    EXPECT_LT(R.OVALIZZAZIONESX, 20);
    EXPECT_EQ(R.OVALIZZAZIONEDX, 99);
    TAVANZAMENTO a;
    a.latoDX = true;
    const TRIEPILOGOPASSO r = prova->esitoPassoCorrente(a);
    EXPECT_EQ(r.OVALIZZAZIONE_DX.testo, std::optional<QString>(QStringLiteral("99")));
    EXPECT_EQ(r.OVALIZZAZIONE_DX.aspetto, TASPETTO::NonSuperato);
    EXPECT_EQ(r.OVALIZZAZIONE_SX.aspetto, TASPETTO::Superato);
    EXPECT_FALSE(r.esito);
}

// ---- F4 during the drift reading ----

TEST_F(PassiEdizioni, F4DuringTheDriftReadingLeavesOnlyTheDriftTest)
{
    // A Serbian free single-axle test with the drift plate: F4 while the front axle's drift
    // is read abandons the drift test ("PROVA INTERROTTA"), and the brake test goes on to
    // its final summary.
    liberaSerbia();
    programma.rapportoMillivoltMillimetri = 2;
    servizi.CONFIGURAZIONE.PROVADERATTIVA = true;
    int letture = 0;
    int riepiloghi = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - AZZERA")) {
            ++letture;
            operatore.premiTra(500, 4);
            return true;
        }
        // The free test ends with F4 on the axle's braking summary.
        if (d[1] == QLatin1String("F2 - GRAFICO")) {
            ++riepiloghi;
            operatore.premiTra(200, 4);
            return true;
        }
        // The drift summary of an abandoned test goes on by itself.
        return d[0].isEmpty() && d[2] == QLatin1String("F3 - AVANTI") && d[3].isEmpty();
    };
    prova->esegui();
    EXPECT_EQ(letture, 1);
    EXPECT_TRUE(operatore.mostrato("PROVA INTERROTTA||"));
    EXPECT_FALSE(operatore.mostrato(QStringLiteral("0 mm ( 0 m/Km)|CONFERMI RISULTATO?|")));
    // The brake test went on to the axle's summary.
    EXPECT_EQ(riepiloghi, 1);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_EQ(ultimaUscita(), 0);
    operatore.suPulsanti = {};
    operatore.suTesto = {};
}

// ---- the step's weight channels and the repeat of an invalid braking ----

TEST_F(PassiEdizioni, NewServiceStepSwitchesToTheWeightsSevenTimesAtMost)
{
    // A board that never takes the weight channels: the preparation of a new service step
    // tries 7 times, each after 50 ms, and leaves the channels as they were.
    for (const Edizione e : {Edizione::Base, Edizione::Serbia}) {
        SCOPED_TRACE(nome(e));
        autoIdraulicaConSoglie();
        nuova(e);
        collega();
        auto2Assi();
        clk.advance(2000);
        prova->SettaggioTESTI();
        QFile::remove(cartella + "/error.log");
        board1.setFault('C', benchsim::BoardFault::silentFrom(clk.nowMs()));
        const qint64 t0 = clk.nowMs();
        prova->preparazionePesatura();
        board1.setFault('C', benchsim::BoardFault{});
        EXPECT_EQ(righe("error.log", QStringLiteral("Tentativo commutazione canale PESO")), 7);
        EXPECT_GE(clk.nowMs() - t0, 7 * 50);
        EXPECT_EQ(prova->commutazione, QStringLiteral("NESSUNA"));
        veicolo.reset();
    }
}

TEST_F(PassiEdizioni, InvalidBrakingIsRepeatedAsAStepOfItsOwnInTheEditions)
{
    // F1 on an invalid braking repeats the step as the step it was, prepared anew: the step
    // counter is left as the braking found it in every edition (the step loop skips the
    // weighing of a repeat by its request flag). The Serbian form is kept in front while it
    // waits for the key.
    struct Caso {
        Edizione edizione;
        int provaSucc;
        bool inPrimoPiano;
    };
    for (const Caso& c : {Caso{Edizione::Base, 1, false}, Caso{Edizione::Serbia, 1, true}, Caso{Edizione::UK, 1, false}}) {
        SCOPED_TRACE(nome(c.edizione));
        nuova(c.edizione);
        collega();
        prova->provaSucc = 1;
        operatore.tasti = {1};
        operatore.primiPiani.clear();
        operatore.testi.clear();
        prova->frenataNonValida(0);
        // Brought to the front before "RIPETIZIONE PROVA": in the wait for the key.
        EXPECT_EQ(operatore.primiPiani.contains(QString()), c.inPrimoPiano)
            << operatore.primiPiani.join(", ").toStdString();
        EXPECT_TRUE(prova->FLAG_RIPETI_PROVA);
        EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("30% PRESSIONE MASSIMA NON RAGGIUNTA")));
        EXPECT_TRUE(operatore.mostrato(QStringLiteral("RIPETIZIONE PROVA||")));
        EXPECT_EQ(prova->provaSucc, c.provaSucc);
    }
}

// ---- a start-up stopped before the zeroing ----

TEST_F(PassiEdizioni, StartUpStoppedBeforeTheZeroingRunsNoLaterPhase)
{
    // Esc while the drift of the front axle is read, F4 on its "CONFERMI RISULTATO?", or Esc
    // while the vehicle is told to leave the rollers at the start: the test ends there, the
    // motors get their stop, the form is asked to close and the line is let go; no zeroing
    // (no channel switch reaches a board), no weighing, no motor start, no file.
    struct Caso {
        const char* nome;
        Edizione edizione;
        bool veicoloSuiRulli;   // the car stands on the rollers when the test starts
        QList<int> tasti;       // on the drift's key rows: the reading's, then the question's
    };
    const Caso casi[] = {
        {"Esc during the drift reading", Edizione::Serbia, false, {27}},
        {"F4 on the drift result", Edizione::Serbia, false, {3, 4}},
        {"Esc during the start-up roll-out", Edizione::Serbia, true, {}},
        {"Esc during the drift reading, UK", Edizione::UK, false, {27}},
        {"Esc during the start-up roll-out, base", Edizione::Base, true, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.rapportoMillivoltMillimetri = 2;
        servizi.CONFIGURAZIONE.PROVADERATTIVA = !c.veicoloSuiRulli;
        auto2Assi(c.veicoloSuiRulli ? 0 : 5000);
        nuova(c.edizione);
        operatore.testi.clear();
        operatore.chiusure = 0;
        line.clearRequests();
        QList<int> tasti = c.tasti;
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            const bool lettura = d[0] == QLatin1String("F1 - AZZERA");
            const bool domanda = d[0] == QLatin1String("F1 - RIPETI") && d[2] == QLatin1String("F3 - AVANTI");
            if ((lettura || domanda) && !tasti.isEmpty()) {
                operatore.premiTra(500, tasti.takeFirst());
                return true;
            }
            return false;
        };
        bool esc = false;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            if (c.veicoloSuiRulli && !esc && a == QLatin1String("VEICOLO SUI RULLI") && b == QLatin1String("USCIRE DAI RULLI")) {
                esc = true;
                operatore.premiTra(30, 27);
            }
        };
        prova->esegui();
        operatore.suPulsanti = {};
        operatore.suTesto = {};
        EXPECT_TRUE(tasti.isEmpty());
        EXPECT_EQ(c.veicoloSuiRulli, esc);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_EQ(operatore.conta(QStringLiteral("AZZERAMENTO SENSORI")), 0);
        EXPECT_EQ(operatore.conta(QStringLiteral("SALIRE SUI RULLI")), 0);
        EXPECT_EQ(operatore.conta(QStringLiteral("PARTENZA MOTORI")), 0);
        for (const benchsim::ReceivedRequest& q : line.requests())
            EXPECT_NE(q.letter, 'C') << "a channel switch at " << q.atMs;
        EXPECT_GE(operatore.chiusure, 1);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        EXPECT_TRUE(QDir(cartella).entryList({"REFERTO*", "*.PFR"}, QDir::Files).isEmpty());
        veicolo.reset();
    }
}

// The car stands on the rollers when the test starts and is told to leave them; it drives off
// 8 s later. Meanwhile the bench board leaves requests for its inputs without a reply, or
// answers them damaged (three in a row: a read that fails, not one the client retries). The wait goes on until the car has left: the zeroing (which takes the
// cells' reading for their zero) comes after it, never with the car still standing there.
TEST_F(PassiEdizioni, AReadOfTheInputsThatFailsDoesNotEndTheStartUpRollOut)
{
    struct Caso {
        const char* nome;
        Edizione edizione;
        benchsim::BoardFault guasto;
    };
    const Caso casi[] = {
        {"one request unanswered", Edizione::Serbia, benchsim::BoardFault::silence().volte(1)},
        {"three requests unanswered", Edizione::Serbia, benchsim::BoardFault::silence().volte(3)},
        {"three replies damaged", Edizione::Serbia, benchsim::BoardFault::damagedChecksum().volte(3)},
        {"three requests unanswered, base", Edizione::Base, benchsim::BoardFault::silence().volte(3)},
        {"three replies damaged, UK", Edizione::UK, benchsim::BoardFault::damagedChecksum().volte(3)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        servizi.CONFIGURAZIONE.PROVADERATTIVA = false;
        auto2Assi(0);
        nuova(c.edizione);
        qint64 uscita = -1;
        qint64 azzeramento = -1;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            if (uscita < 0 && a == QLatin1String("VEICOLO SUI RULLI") && b == QLatin1String("USCIRE DAI RULLI")) {
                uscita = clk.nowMs() + 8000;
                board1.setFault('I', c.guasto);
                clk.scheduleIn(8000, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
            } else if (azzeramento < 0 && a == QLatin1String("AZZERAMENTO SENSORI")) {
                azzeramento = clk.nowMs();
                operatore.premiTra(30, 27);
            }
        };
        prova->esegui();
        operatore.suTesto = {};
        board1.clearFaults();
        ASSERT_GE(uscita, 0);
        ASSERT_GE(azzeramento, 0);
        EXPECT_GE(azzeramento, uscita);
        EXPECT_EQ(veicolo->assiUsciti(), 1);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

// ---- the command force of a four-wheel-drive axle ----

TEST_F(PassiEdizioni, FourWheelDriveMergeKeepsTheEditionsCommandForce)
{
    // The right run (pedal up to 300 N, its force peaking at sample 4 with 280 N on the
    // pedal) reached a lower pedal force than the left run (400 N): the two runs are cut at
    // 300 N. The Serbian test keeps the pedal force at the right curve's peak, the base and
    // UK tests the right run's highest. The Serbian end of the right run merges them before
    // it shows the step's forces, so its display holds the cut left maximum (3000 N); the
    // base and UK tests merge them in the step computations, after the display.
    struct Caso {
        Edizione edizione;
        int PED1;
        int mostratoSX;   // the left force label at the end of the right run
    };
    for (const Caso& c : {Caso{Edizione::Base, 300, 4000}, Caso{Edizione::Serbia, 280, 3000},
                          Caso{Edizione::UK, 300, 4000}}) {
        SCOPED_TRACE(nome(c.edizione));
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.VEICOLOINESAME.VEICOLO4WD = true;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
        nuova(c.edizione);
        collega();
        auto2Assi();
        clk.advance(2000);
        prova->SettaggioTESTI();
        prova->PROVAINCORSO = 1;
        prova->PROVAPERASSE = 2;
        prova->latoDX = true;
        const int curva = prova->elementoCorrente();
        const double sinistra[][2] = {{1000, 100}, {2000, 200}, {3000, 300}, {3500, 350}, {4000, 400}};
        const double destra[][2] = {{900, 75}, {1800, 150}, {2700, 225}, {3600, 280}, {3000, 300}};
        for (int i = 0; i < 5; ++i) {
            prova->lettureFreno.aggiungi4wd(curva, true, sinistra[i][0], sinistra[i][1], i * 20.0);
            prova->lettureFreno.aggiungi4wd(curva, false, destra[i][0], destra[i][1], i * 20.0);
        }
        TRISULTATIASSE& R = prova->RISULTATIVEICOLO[std::size_t(prova->elementoCorrente())];
        R.PESOSX = R.PESODX = R.PESODINSX = R.PESODINDX = 5000;
        // What the left run left, and the right run's maxima.
        prova->maxFrenoSXPrec = 4000;
        prova->corsa.ped4wd = 400;
        prova->corsa.maxPed = 300;
        prova->maxFrenoDX = 3600;
        prova->calcoliFineProva();
        EXPECT_EQ(operatore.etichettaSX, testoForza(c.mostratoSX));
        prova->calcoliPassoCorrente();
        EXPECT_EQ(R.FRENOSX, 3000);   // the left run cut at its first sample above 300 N
        EXPECT_EQ(R.PED1, c.PED1);
        EXPECT_EQ(R.PED2, c.PED1);
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

// ---- the UK gradual braking that slips twice ----

TEST_F(ProvaUK, GradualBrakingThatSlipsTwiceKeepsThePedalPeakOfItsLastRun)
{
    // The pedal meter reads the driver's pedal on its own line; the tyres creep (5 % of slip
    // at 72 % of their grip, growing from nothing with the force below it). The first two
    // gradual brakings pull to the left until the left wheel locks: each slip stop stops
    // the motors, starts them again and repeats the braking. Before the third one the driver
    // rests his foot on the pedal while the parasitic forces are measured, which raises the
    // start threshold of the braking above the force at which the released wheels roll
    // freely again (slip below 1 %). The third braking reaches its 75 % point and is
    // released: the step's command force is the pedal force of its peak, as its recorded
    // pedal samples show it, not 0.
    autoIdraulicaConSoglie();
    servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
    servizi.CONFIGURAZIONE.NUMPORTAPED = 6;
    programma.STAZIONAMENTO = false;
    benchsim::VeicoloConfig config;
    config.assi = {{400, 400}, {300, 300}};
    config.inizioSlittamento = 0.72;
    config.slittamentoAllInizio = 0.05;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, config);
    veicolo->arriva();
    const QList<benchsim::PedaleSim> corse = corseUK(400, false);
    benchsim::PedaleSim storta = corse.first();
    storta.destro = 0;
    benchsim::PedaleSim ultima;
    ultima.pedaleN = benchsim::Curve{{0, 0},     {3600, 0},     {3700, 100},   {6500, 100}, {7000, 0},
                                     {9000, 0},  {12000, 212},  {12500, 212},  {15500, 0}};
    veicolo->pedale(1, {corse.first(), storta, storta, ultima});

    PedalometroCom6 pedalometro(line.scenario());
    TconnectPed& pedale = pedalometro.client;
    ASSERT_TRUE(pedale.FCommPortDriverPed->isOpen());

    nuovaUK();
    prova->pedalometroClient = &pedale;
    collega();
    clk.advance(3000);
    uk->SettaggioTESTI();
    uk->preparazionePasso();
    uk->cicloPasso();
    pedalometro.meter.stopReadings();
    ASSERT_TRUE(prova->step7);
    // The lock run's right wheel, then the two gradual brakings that slipped; four brakings
    // in all (the lock run and three gradual ones).
    EXPECT_EQ(operatore.avvisi.count(QStringLiteral("RAGGIUNTO SLITTAMENTO")), 3);
    EXPECT_EQ(operatore.avvisi.count(QStringLiteral("FRENARE GRADUALMENTE")), 4);
    EXPECT_EQ(operatore.avvisi.count(QStringLiteral("FINE TEST")), 1);

    // The last braking's recorded pedal.
    const int curva = uk->elementoCorrente();
    const TLETTUREFRENO& l = uk->lettureFreno;
    double piccoPedale = 0;
    for (int i = 1; i < l.indiciLetture(curva); ++i)
        piccoPedale = std::max(piccoPedale, l.valore(curva, 3, i));
    ASSERT_GT(piccoPedale, 150);
    // The release fell below the start threshold of the braking before both wheels rolled
    // freely: its last cycle counted as no braking at all.
    const int ultimo = l.indiciLetture(curva) - 1;
    EXPECT_LT(l.valore(curva, 1, ultimo), 1.5 * uk->forzaParassitaSx + 10);
    EXPECT_LT(l.valore(curva, 2, ultimo), 1.5 * uk->forzaParassitaDx + 10);
    uk->calcoliPassoCorrente();
    const TRISULTATIASSE& R = uk->RISULTATIVEICOLO[std::size_t(curva)];
    EXPECT_GE(R.PED1, 0.9 * piccoPedale);
    EXPECT_LE(R.PED1, piccoPedale);
    EXPECT_EQ(R.PED2, R.PED1);
    EXPECT_EQ(ultimaUscita(), 0);
    prova->pedalometroClient = nullptr;
}

// ---- the slip limit of an axle without a right wheel ----

TEST_F(PassiEdizioni, SingleTrackAxleGetsTheSlipLimitAndTheContinuousReading)
{
    // A motorcycle on the left rollers with COMANDOCONTINUO.TXT: once its left motor is
    // confirmed every edition sends the slip limit for the left roller alone ("M"), and its
    // braking takes the board's continuous readings instead of asking for them (Esc 700 ms
    // into its first braking, before the wheel locks and the board ends its stream). Only
    // the base test writes the motor start's lines in the program log.
    for (const Edizione e : {Edizione::Base, Edizione::Serbia, Edizione::UK}) {
        SCOPED_TRACE(nome(e));
        autoIdraulicaConSoglie();
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NRUOTE = 2;
        v.TIPOVEICOLO = QStringLiteral("MOTOVEICOLO");
        motoSuiRulli();
        testutil::writeFile(cartella + "/COMANDOCONTINUO.TXT", "");
        QFile::remove(cartella + "/TARVISK.LOG");
        nuova(e);
        line.clearRequests();
        qint64 chiamata = -1, esc = -1;
        operatore.suAvviso = [&](const QString& t) {
            if (t != QLatin1String("FRENARE GRADUALMENTE") || chiamata >= 0)
                return;
            chiamata = clk.nowMs();
            clk.scheduleIn(700, [&] {
                esc = clk.nowMs();
                operatore.premi(27);
            });
        };
        prova->esegui();
        operatore.suAvviso = {};
        ASSERT_GE(esc, 0);
        EXPECT_FALSE(prova->latoDX);
        QList<QByteArray> slittamenti;
        int richiesteInFrenata = 0;
        for (const benchsim::ReceivedRequest& q : line.requests()) {
            if (q.letter == 'S' && q.address == 1 && !q.data.isEmpty())
                slittamenti << q.data;
            if (q.letter == 'X' && q.address == 1 && q.atMs > chiamata + 200 && q.atMs < esc)
                ++richiesteInFrenata;
        }
        ASSERT_FALSE(slittamenti.isEmpty());
        for (const QByteArray& d : slittamenti) {
            EXPECT_TRUE(d.startsWith("30")) << d.toStdString();
            EXPECT_TRUE(d.endsWith("M")) << d.toStdString();
        }
        EXPECT_TRUE(prova->impostaPercentualeSlittamento);
        EXPECT_EQ(richiesteInFrenata, 0);
        EXPECT_EQ(righe("TARVISK.LOG", "Esecuzione Partenza Motori") > 0, e == Edizione::Base);
        EXPECT_EQ(righe("TARVISK.LOG", "Fine Esecuzione Partenza Motori") > 0, e == Edizione::Base);
        EXPECT_EQ(ultimaUscita(), 0);
        QFile::remove(cartella + "/COMANDOCONTINUO.TXT");
        veicolo.reset();
        v = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

// ---- a second key while the test is delivered ----

TEST_F(PassiEdizioni, ASecondKeyWhileTheTestIsDeliveredDoesNothing)
{
    // The final summary of an official test in protocol 200, in each edition: F2 and F4
    // pause 500 ms once the brake-test file is written, the keys live. Any key pressed 100 ms
    // into them does nothing: no key line in the trace, one report (the UK archive makes
    // none), one delivery, no print, no new run (the test stays finished), and the form is
    // asked to close by F4 alone.
    struct Referto : IREFERTOPROVA {
        int pdf = 0, stampe = 0;
        bool esportaPdf(const TPROVAREFERTO&, const QString& percorso) override
        {
            ++pdf;
            testutil::writeFile(percorso, "%PDF-1.4\n");
            return true;
        }
        bool stampa(const TPROVAREFERTO&) override
        {
            ++stampe;
            return true;
        }
    };
    for (const Edizione e : {Edizione::Base, Edizione::Serbia, Edizione::UK}) {
        for (const auto& tasti : {std::pair{2, 2}, std::pair{2, 4}, std::pair{4, 4}, std::pair{4, 2}, std::pair{2, 1},
                                  std::pair{4, 1}, std::pair{2, 3}, std::pair{4, 3}}) {
            const int primo = tasti.first, secondo = tasti.second;
            SCOPED_TRACE(testing::Message() << nome(e) << " F" << secondo << " during F" << primo);
            Referto referto;
            ServiziConChiave conChiave;
            conChiave.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
            conChiave.CARTELLALAVORO = cartella;
            conChiave.REFERTO = &referto;
            VEICOLO& v = programma.VEICOLOINESAME;
            v.TARGA = QStringLiteral("AB123CD");
            v.NOMEFILE = QStringLiteral("PR000123");
            programma.PROTOCOLLO = QStringLiteral("PR000123");
            programma.VERSIONE_FIRMWARE = 200;
            programma.PROVAUFFICIALE = true;
            programma.PRIVATEKEY = firmatest::chiave().xml;
            programma.MCTC_DIR_OUT_PFR = testutil::freshDir(QStringLiteral("uscita"));
            programma.MCTC_DIR_IN_PFR = testutil::freshDir(QStringLiteral("ingresso"));
            QDir(cartella + "/ARCHIVIO").removeRecursively();
            QDir().mkpath(cartella + "/ARCHIVIO");
            nuova(e, &conChiave);
            prova->PROVATERMINATA = true;
            prova->FLAG_STAMPA = true;
            operatore.chiusure = 0;
            QFile::remove(cartella + "/error.log");
            int secondi = 0;
            clk.scheduleIn(100, [&] {
                ++secondi;
                operatore.premi(secondo);
            });
            operatore.premi(primo);
            EXPECT_EQ(secondi, 1) << "the second key came while the test was delivered";
            const QString tasto = QStringLiteral("PREMUTO TASTO F");
            EXPECT_EQ(righe("error.log", tasto + QString::number(primo)), 1);
            EXPECT_EQ(righe("error.log", tasto + QString::number(secondo)), primo == secondo ? 1 : 0);
            EXPECT_EQ(referto.pdf, primo == 2 && e != Edizione::UK ? 1 : 0);
            EXPECT_EQ(referto.stampe, 0);
            EXPECT_TRUE(prova->PROVATERMINATA);
            EXPECT_EQ(QDir(programma.MCTC_DIR_OUT_PFR).entryList(QDir::Files), QStringList{"PR000123.PFR"})
                << operatore.messaggi.join("|").toStdString();
            EXPECT_EQ(operatore.chiusure, primo == 4 ? 1 : 0);
            prova.reset();
            operatore.prova = nullptr;
        }
    }
}
