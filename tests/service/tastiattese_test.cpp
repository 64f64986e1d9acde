// The keys of the service forms in each of their waits, pressed as the keyboard gives them
// (the program's function keys installed, the focus where the form's opening leaves it),
// against the simulated bench under the manual clock: F1 to F4, Esc, Enter and the digits
// the form listens to, each pressed between two board requests of the wait and while one
// of them waits for its reply. Only the keys of the form's key table act, and as the table
// says, at either moment; a key that leaves a running motor sends its stop, and no motor
// starts after it.

#include "bancoservizi.h"

#include "service/formcalibrazionepiastre.h"
#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"
#include "service/formtaratura.h"
#include "service/servizitaratura.h"

#include "benchsim/piastrecanali.h"
#include "benchsim/schedepiastre.h"
#include "instruments/connectpiastre.h"
#include "celleunitarie.h"
#include "platform/dialogs.h"
#include "platform/functionkeys.h"

#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

class ServiziTasti : public TSERVIZITARATURA {
public:
    void writeEntryValue(const QString&, const QString&, const QString&) override {}
};

// A roller bench of boards 1 (motors, left) and 2 (right) on line COM5, the service
// forms' program state, debug mode on (its trace lines in the logs, the motor panel of the
// diagnostics shown).
struct Banco {
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
    TconnectScheda scheda;
    TPROGRAMMA programma;
    ServiziTasti servizi;
    QString cartella = testutil::freshDir(QStringLiteral("tastiattese"));
    platform::DialogScript dialoghi;

    Banco()
    {
        for (benchsim::ControllerBoard* b : {&board1, &board2})
            celleEsempio(*b);
        bancoServizi(scheda, programma, servizi, cartella);
    }
    // Plates 1 to 4 on the inputs 1 to 8 of board 1.
    void piastre()
    {
        board1.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(board1, 1, 8, testutil::cellaUnitaria(), testutil::cellaUnitaria());
        for (int ch = 1; ch <= 40; ++ch) {
            scheda.canaliINDIRIZZO[ch] = ch <= 8 ? 1 : -1;
            scheda.canaliHARDWARE[ch] = ch <= 8 ? ch : -1;
        }
        programma.NUMPIASTRETOT = 4;
        programma.INDIRIZZOVUVIVED = QStringLiteral("1");
    }
    // A vehicle whose axles of `kg` a wheel come onto the rollers `arrivoMs` from now.
    void veicoloSuiRulli(std::vector<benchsim::AsseSim> assi, qint64 arrivoMs)
    {
        benchsim::VeicoloConfig c;
        c.assi = std::move(assi);
        c.arrivoMs = -1;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + arrivoMs);
    }
    QString log() const { return QString::fromLatin1(testutil::readFile(cartella + "/error.log")); }
};

// The waits of the table.
enum class Attesa {
    LetturaRulli,         // calibration, roller bench: the channel's reading (F4)
    LetturaDeriva,        // calibration, roller bench: the drift plate's reading (START)
    LetturaPiattaforma,   // calibration, platform: the plate channel's reading (F4)
    LetturaSchedePiastre, // calibration, older plate boards: a plate's reading (F4)
    ControlloFermo,       // controls, adhesion: no run, "Premere START per iniziare"
    ControlloSalita,      // controls, adhesion: the run waits for the axle to drive on
    ControlloMisura,      // controls, adhesion: both motors run, the driver may brake
    DiagnosiMenu,         // roller diagnostics: the menu page's reading cycles
    DiagnosiMotori,       // roller diagnostics: the signals page, the left motor running
    VistaPiastre,         // live plate view: its reading loop
};

const char* nome(Attesa a)
{
    switch (a) {
    case Attesa::LetturaRulli: return "calibration roller reading";
    case Attesa::LetturaDeriva: return "calibration drift reading";
    case Attesa::LetturaPiattaforma: return "calibration platform reading";
    case Attesa::LetturaSchedePiastre: return "calibration plate-board reading";
    case Attesa::ControlloFermo: return "controls idle";
    case Attesa::ControlloSalita: return "controls drive-on wait";
    case Attesa::ControlloMisura: return "controls measuring, motors on";
    case Attesa::DiagnosiMenu: return "diagnostics menu";
    case Attesa::DiagnosiMotori: return "diagnostics signals, motor on";
    case Attesa::VistaPiastre: return "live plate view";
    }
    return "";
}

// One form brought into one wait by its own keys and buttons, and what it shows there.
class Scena {
public:
    virtual ~Scena() = default;
    Banco b;
    virtual QDialog& form() = 0;
    // One step towards the wait (called every 50 ms until the wait runs; a step may press
    // a key whose handler returns only when the form closes).
    virtual void passo() {}
    virtual bool inAttesa() = 0;
    // How long into the wait the key is pressed, and how long its effect takes to settle.
    virtual qint64 dentroMs() const { return 500; }
    virtual qint64 assestamentoMs() const { return 4000; }
    // The open form's state, in the words of the table.
    virtual QStringList stato() = 0;
    // What the key set going besides the state (zeroings, a new connection, messages).
    virtual QStringList lati(qint64 /*tastoMs*/, const QString& /*logPrima*/) { return {}; }
    // When the line of the wait last received a request; the boards' replies made to take
    // `ms` (long enough for a key to come while a request waits for its reply).
    virtual qint64 ultimaRichiestaMs() const { return b.line.requests().isEmpty() ? -1 : b.line.requests().last().atMs; }
    virtual void risposteIn(int ms)
    {
        for (benchsim::ControllerBoard* s : {&b.board1, &b.board2})
            s->config().replyDelayMs = ms;
    }
    virtual int rispostaLentaMs() const { return 100; }
    virtual int rispostaSveltaMs() const { return 1; }
};

// The trace lines of a zeroing done (a roller group's, a brake pair's).
bool azzerato(const QString& log)
{
    static const QRegularExpression riga(QStringLiteral("Azzeramento cell[ae] [^\\r\\n]*eseguit"));
    return log.contains(riga);
}

class ScenaTaratura : public Scena {
public:
    explicit ScenaTaratura(Attesa a) : m_attesa(a)
    {
        b.programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        b.programma.TIPOSCHEDA = 1;
        if (a == Attesa::LetturaPiattaforma) {
            b.programma.TIPOPFR = 0;
            b.piastre();
        } else if (a == Attesa::LetturaSchedePiastre) {
            // Four plate boards of their own on line COM7.
            b.programma.TIPOPFR = 0;
            b.programma.TIPOSCHEDA = 0;
            b.programma.NUMPIASTRETOT = 4;
            m_schede = std::make_unique<benchsim::PlateBoards>();
            m_lineaSchede = std::make_unique<benchsim::InProcessLine>(QStringLiteral("COM7"), *m_schede);
            m_connessione = std::make_unique<TConnectPIASTRE>();
            m_connessione->logFolder = b.cartella;
            b.programma.ConnectPiatsre = m_connessione.get();
            b.servizi.CONFIGURAZIONE.PORTA = QStringLiteral("COM7");
            for (int k = 1; k <= 4; ++k)
                m_schede->setValues(k, 4000, 1000);
        } else {
            b.programma.TIPOPFR = 1;
        }
        b.servizi.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2340 LD");
        m_form = std::make_unique<TFORMTARATURAPIASTRE>(b.programma, b.servizi);
        // As the service menu opens it.
        m_form->tecnicoAbilitatoOrvane = true;
    }
    QDialog& form() override { return *m_form; }
    qint64 assestamentoMs() const override { return 8000; }
    void passo() override
    {
        TFORMTARATURAPIASTRE& f = *m_form;
        // Once the activation's zeroing is done.
        if (b.clk.nowMs() < 10000 || m_avviata)
            return;
        m_avviata = true;
        if (m_attesa == Attesa::LetturaDeriva) {
            f.btnDeriva->click();   // no key of its own
            f.startDeriva->click();
        } else {
            QTest::keyClick(f.windowHandle(), Qt::Key_F4);
        }
    }
    bool inAttesa() override
    {
        if (m_attesa == Attesa::LetturaDeriva)
            return m_form->startDeriva->text() == QLatin1String("STOP");
        return m_form->LETTURAPESO && m_form->cicloContinuo;
    }
    ~ScenaTaratura() override { m_form.reset(); }
    qint64 ultimaRichiestaMs() const override
    {
        if (!m_schede)
            return Scena::ultimaRichiestaMs();
        return m_schede->requests().isEmpty() ? -1 : m_schede->requests().last().atMs;
    }
    void risposteIn(int ms) override
    {
        if (m_schede)
            m_schede->setReplyDelay(ms);
        else
            Scena::risposteIn(ms);
    }
    // Within the plate client's silence time.
    int rispostaLentaMs() const override { return m_schede ? 20 : Scena::rispostaLentaMs(); }
    int rispostaSveltaMs() const override { return m_schede ? 1 : Scena::rispostaSveltaMs(); }
    void tasto()
    {
        if (m_schede)
            m_zeri = m_schede->requestsFor(1, "Z1") + m_schede->requestsFor(1, "Z2");
    }
    QStringList stato() override
    {
        TFORMTARATURAPIASTRE& f = *m_form;
        QStringList s;
        const bool lettura = f.LETTURAPESO && f.cicloContinuo;
        if (m_attesa == Attesa::LetturaDeriva) {
            s << (f.startDeriva->text() == QLatin1String("STOP") ? "deriva" : "deriva ferma");
            if (lettura)
                s << "lettura";
        } else {
            s << (lettura ? "lettura" : "ferma");
        }
        if (m_attesa == Attesa::LetturaPiattaforma) {
            if (f.modalitaPesoBtn->styleSheet().contains(QLatin1String("green")))
                s << "peso";
            if (f.modalitaFrenoBtn->styleSheet().contains(QLatin1String("green")))
                s << "freno";
        }
        return s;
    }
    QStringList lati(qint64, const QString& logPrima) override
    {
        QStringList l;
        if (azzerato(b.log().mid(logPrima.size())))
            l << "azzeramento";
        // Plate 1's weight and brake zeroed.
        if (m_schede && m_schede->requestsFor(1, "Z1") + m_schede->requestsFor(1, "Z2") >= m_zeri + 2)
            l << "azzeramento";
        for (const QString& t : b.dialoghi.texts())
            l << "messaggio " + t;
        return l;
    }

private:
    Attesa m_attesa;
    bool m_avviata = false;
    int m_zeri = 0;
    std::unique_ptr<benchsim::PlateBoards> m_schede;
    std::unique_ptr<benchsim::InProcessLine> m_lineaSchede;
    std::unique_ptr<TConnectPIASTRE> m_connessione;
    std::unique_ptr<TFORMTARATURAPIASTRE> m_form;
};

class ScenaControlli : public Scena {
public:
    explicit ScenaControlli(Attesa a) : m_attesa(a)
    {
        b.programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        b.programma.TIPOSCHEDA = 1;
        // Drives on 15 s into the run and stands there: nobody brakes, so the measuring
        // goes on until a key ends it.
        if (a == Attesa::ControlloMisura)
            b.veicoloSuiRulli({{2000, 2000}}, 15000);
        m_form = std::make_unique<TFORMCONTROLLI>(b.programma, b.servizi, b.scheda, TCONTROLLI::Aderenza);
        m_messaggio = m_form->findChild<QLabel*>(QStringLiteral("MESSAGGIOOPERATORE"));
    }
    QDialog& form() override { return *m_form; }
    qint64 dentroMs() const override { return m_attesa == Attesa::ControlloMisura ? 2000 : 500; }
    void passo() override
    {
        if (m_messaggio->text() == QLatin1String("AZZERAMENTO SENSORI NON SALIRE SUI RULLI"))
            m_azzerato = true;
        if (m_attesa == Attesa::ControlloFermo || m_avviata)
            return;
        m_avviata = true;
        QTest::keyClick(m_form->windowHandle(), Qt::Key_F3);   // returns when the run ends
    }
    bool inAttesa() override
    {
        switch (m_attesa) {
        case Attesa::ControlloFermo: return b.clk.nowMs() >= 100;
        case Attesa::ControlloSalita:
            return m_azzerato && m_messaggio->text() == QLatin1String("SALIRE SUI RULLI");
        default: return (b.board1.uscite() & 0x05) == 0x05;
        }
    }
    QStringList stato() override { return {m_form->controlli().INIZIOPROVA ? "in prova" : "ferma"}; }

private:
    Attesa m_attesa;
    bool m_avviata = false, m_azzerato = false;
    std::unique_ptr<TFORMCONTROLLI> m_form;
    QLabel* m_messaggio = nullptr;
};

class ScenaDiagnosi : public Scena {
public:
    explicit ScenaDiagnosi(Attesa a) : m_attesa(a)
    {
        b.programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        b.servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        b.servizi.CONFIGURAZIONE.SLITTAMENTO = 25;
        b.veicoloSuiRulli({{400, 400}, {300, 300}}, 0);
        m_form = std::make_unique<TFORMDIAGNOSIRULLI>(b.programma, b.servizi, b.scheda);
    }
    QDialog& form() override { return *m_form; }
    void passo() override
    {
        TDIAGNOSIRULLI& d = m_form->diagnosi();
        if (m_attesa != Attesa::DiagnosiMotori || !d.menuAbilitato)
            return;
        if (d.pagina() == TDIAGNOSIRULLI::Pagina::Menu)
            QTest::keyClick(m_form->windowHandle(), Qt::Key_F10);   // the signals page
        else if (d.pagina() == TDIAGNOSIRULLI::Pagina::Segnali)
            QTest::keyClick(m_form->windowHandle(), Qt::Key_F6);   // left motor forward
    }
    bool inAttesa() override
    {
        const TDIAGNOSIRULLI& d = m_form->diagnosi();
        if (m_attesa == Attesa::DiagnosiMenu)
            return d.menuAbilitato && d.LETTURACONTINUA;
        return d.pagina() == TDIAGNOSIRULLI::Pagina::Segnali && (b.board1.uscite() & 0x01);
    }
    QStringList stato() override
    {
        const TDIAGNOSIRULLI& d = m_form->diagnosi();
        static const char* pagine[] = {"menu", "peso", "freno", "segnali", "slittamento"};
        QStringList s{pagine[static_cast<int>(d.pagina())]};
        if (d.LETTURACONTINUA)
            s << "lettura";
        return s;
    }
    QStringList lati(qint64, const QString& logPrima) override
    {
        return azzerato(b.log().mid(logPrima.size())) ? QStringList{"azzeramento"} : QStringList{};
    }

private:
    Attesa m_attesa;
    std::unique_ptr<TFORMDIAGNOSIRULLI> m_form;
};

class ScenaVistaPiastre : public Scena {
public:
    ScenaVistaPiastre()
    {
        b.programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        b.programma.TIPOSCHEDA = 1;
        b.piastre();
        b.servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        m_form = std::make_unique<TFORMCALIBRAZIONEPIASTRE>(b.programma, b.servizi);
    }
    QDialog& form() override { return *m_form; }
    bool inAttesa() override { return m_form->giri() > 3; }
    // A new connection zeroes every plate channel, a few readings each.
    qint64 assestamentoMs() const override { return 15000; }
    QStringList stato() override
    {
        QStringList s;
        if (m_form->AVVIACALIBRAZIONE && m_form->giri() > m_giri)
            s << "lettura";
        if (m_form->PANELVERIFICAPERIODICA->isVisibleTo(m_form.get()))
            s << "verifica";
        m_giri = m_form->giri();
        return s;
    }
    QStringList lati(qint64 tastoMs, const QString&) override
    {
        for (const benchsim::ReceivedRequest& r : b.line.requests())
            if (r.atMs >= tastoMs && r.letter == 'V')
                return {"riconnessione"};
        return {};
    }
    void tasto() { m_giri = m_form->giri(); }

private:
    std::unique_ptr<TFORMCALIBRAZIONEPIASTRE> m_form;
    quint64 m_giri = 0;
};

std::unique_ptr<Scena> scena(Attesa a)
{
    switch (a) {
    case Attesa::LetturaRulli:
    case Attesa::LetturaDeriva:
    case Attesa::LetturaPiattaforma:
    case Attesa::LetturaSchedePiastre: return std::make_unique<ScenaTaratura>(a);
    case Attesa::ControlloFermo:
    case Attesa::ControlloSalita:
    case Attesa::ControlloMisura: return std::make_unique<ScenaControlli>(a);
    case Attesa::DiagnosiMenu:
    case Attesa::DiagnosiMotori: return std::make_unique<ScenaDiagnosi>(a);
    case Attesa::VistaPiastre: return std::make_unique<ScenaVistaPiastre>();
    }
    return nullptr;
}

// The focus where a form's opening leaves it: on the first control that takes it.
void fuocoIniziale(QWidget& form)
{
    for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain()) {
        if (w->isVisibleTo(&form) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// When the key comes in the wait: between two board requests, or while one of them waits
// for its reply (the key's handler then runs inside that wait).
enum class Momento { TraLeRichieste, InRichiesta };

// The form opened, brought into its wait, the key pressed there at `momento`; what the
// form shows once the key's effect has settled, the motors' fate when they ran at the key,
// and what the key set going.
QString esito(Attesa a, int tasto, Momento momento)
{
    std::unique_ptr<Scena> s = scena(a);
    Banco& b = s->b;
    QDialog& form = s->form();
    form.show();
    fuocoIniziale(form);
    QString esito;
    bool finito = false;
    qint64 tastoMs = -1;
    bool motori = false;
    QString logPrima;
    const auto osserva = [&] {
        QStringList fatti;
        if (form.isVisible())
            fatti << s->stato();
        else
            fatti << "chiusa";
        fatti << s->lati(tastoMs, logPrima);
        if (motori) {
            const std::optional<qint64> fermata = fermataSulFilo(b.line, tastoMs);
            fatti << (fermata ? "fermata" : "motori");
            if (fermata && avvioSulFilo(b.line, *fermata))
                fatti << "riavvio";
        }
        return fatti.join(", ");
    };
    const auto fine = [&](const QString& e) {
        esito = e;
        finito = true;
        form.reject();
    };
    int risposta = 0;
    std::function<void()> premi;
    std::function<void()> guarda = [&] {
        if (finito || tastoMs >= 0)
            return;
        if (!s->inAttesa()) {
            b.clk.scheduleIn(50, guarda);
            s->passo();
            return;
        }
        tastoMs = 0;
        // The replies made slow, so that a key can come while a request waits; the key
        // then waits for the moment it is meant for.
        risposta = momento == Momento::InRichiesta ? s->rispostaLentaMs() : s->rispostaSveltaMs();
        s->risposteIn(risposta);
        premi = [&] {
            // The last request waits for its reply; between two of them, its reply came.
            const qint64 ultima = s->ultimaRichiestaMs(), ora = b.clk.nowMs();
            const bool pronto = momento == Momento::InRichiesta ? ultima >= 0 && ora > ultima && ora < ultima + risposta - 2
                                                                : ultima < 0 || ora > ultima + risposta;
            if (!pronto) {
                b.clk.scheduleIn(1, premi);
                return;
            }
            tastoMs = b.clk.nowMs();
            motori = (b.board1.uscite() & kBitMotori) != 0;
            logPrima = b.log();
            b.dialoghi.clear();
            if (auto* v = dynamic_cast<ScenaVistaPiastre*>(s.get()))
                v->tasto();
            if (auto* t = dynamic_cast<ScenaTaratura*>(s.get()))
                t->tasto();
            // Settled before the key's handler returns: it may run a wait of its own.
            b.clk.scheduleIn(s->assestamentoMs(), [&] { fine(osserva()); });
            QTest::keyClick(form.windowHandle(), static_cast<Qt::Key>(tasto));
        };
        b.clk.scheduleIn(s->dentroMs(), premi);
    };
    b.clk.scheduleIn(50, guarda);
    b.clk.scheduleIn(120000, [&] {
        if (!finito)
            fine(QStringLiteral("the wait never came"));
    });
    b.clk.wait(200000, [&] { return finito; });
    // The form's loops and runs unwind once it is closed.
    b.clk.wait(20000, [&] { return !form.isVisible(); });
    EXPECT_FALSE(form.isVisible()) << "the form stayed open";
    return esito;
}

struct Riga {
    Attesa attesa;
    int tasto;
    const char* effetto;
};

TEST(TastiNelleAttese, OnlyTheKeysOfTheFormsTableActAsItSays)
{
    platform::FunctionKeys::install();
    using A = Attesa;
    const Riga righe[] = {
        // Calibration (VERIFICA METROLOGICA), roller bench: F2 and F4 start and stop the
        // channel's reading, F3 zeroes the channel's group (the reading goes on), Esc closes.
        {A::LetturaRulli, Qt::Key_F1, "lettura"},
        {A::LetturaRulli, Qt::Key_F2, "ferma"},
        {A::LetturaRulli, Qt::Key_F3, "lettura, azzeramento"},
        {A::LetturaRulli, Qt::Key_F4, "ferma"},
        {A::LetturaRulli, Qt::Key_Escape, "chiusa"},
        {A::LetturaRulli, Qt::Key_Return, "lettura"},
        // The drift plate's reading has no key: the keys act on the roller panel's buttons
        // behind it, the drift reading goes on.
        {A::LetturaDeriva, Qt::Key_F1, "deriva"},
        {A::LetturaDeriva, Qt::Key_F2, "deriva, lettura"},
        {A::LetturaDeriva, Qt::Key_F3, "deriva, azzeramento"},
        {A::LetturaDeriva, Qt::Key_F4, "deriva, lettura"},
        {A::LetturaDeriva, Qt::Key_Escape, "chiusa"},
        {A::LetturaDeriva, Qt::Key_Return, "deriva"},
        // Platform: F1 weight, F2 brake, F3 zeroes the channel, F4 starts and stops.
        {A::LetturaPiattaforma, Qt::Key_F1, "lettura, peso"},
        {A::LetturaPiattaforma, Qt::Key_F2, "lettura, freno"},
        {A::LetturaPiattaforma, Qt::Key_F3, "lettura, messaggio Azzeramento eseguito"},
        {A::LetturaPiattaforma, Qt::Key_F4, "ferma"},
        {A::LetturaPiattaforma, Qt::Key_Escape, "chiusa"},
        {A::LetturaPiattaforma, Qt::Key_Return, "lettura"},
        // Older plate boards: F3 zeroes the plate's weight and brake, F4 starts and stops.
        {A::LetturaSchedePiastre, Qt::Key_F1, "lettura"},
        {A::LetturaSchedePiastre, Qt::Key_F2, "lettura"},
        {A::LetturaSchedePiastre, Qt::Key_F3, "lettura, azzeramento"},
        {A::LetturaSchedePiastre, Qt::Key_F4, "ferma"},
        {A::LetturaSchedePiastre, Qt::Key_Escape, "chiusa"},
        {A::LetturaSchedePiastre, Qt::Key_Return, "lettura"},
        // Controls: F2 (2) stops, F3 (3) starts or stops, F4 (4) stops and closes, Esc
        // stops the motors and closes; F1 (1) has no action.
        {A::ControlloFermo, Qt::Key_F1, "ferma"},
        {A::ControlloFermo, Qt::Key_F2, "ferma"},
        {A::ControlloFermo, Qt::Key_F3, "in prova"},
        {A::ControlloFermo, Qt::Key_F4, "chiusa"},
        {A::ControlloFermo, Qt::Key_Escape, "chiusa"},
        {A::ControlloFermo, Qt::Key_Return, "ferma"},
        {A::ControlloFermo, Qt::Key_1, "ferma"},
        {A::ControlloFermo, Qt::Key_2, "ferma"},
        {A::ControlloFermo, Qt::Key_3, "in prova"},
        {A::ControlloFermo, Qt::Key_4, "chiusa"},
        {A::ControlloSalita, Qt::Key_F1, "in prova"},
        {A::ControlloSalita, Qt::Key_F2, "ferma"},
        {A::ControlloSalita, Qt::Key_F3, "ferma"},
        {A::ControlloSalita, Qt::Key_F4, "chiusa"},
        {A::ControlloSalita, Qt::Key_Escape, "chiusa"},
        {A::ControlloSalita, Qt::Key_Return, "in prova"},
        {A::ControlloSalita, Qt::Key_1, "in prova"},
        {A::ControlloSalita, Qt::Key_2, "ferma"},
        {A::ControlloSalita, Qt::Key_3, "ferma"},
        {A::ControlloSalita, Qt::Key_4, "chiusa"},
        {A::ControlloMisura, Qt::Key_F1, "in prova, motori"},
        {A::ControlloMisura, Qt::Key_F2, "ferma, fermata"},
        {A::ControlloMisura, Qt::Key_F3, "ferma, fermata"},
        {A::ControlloMisura, Qt::Key_F4, "chiusa, fermata"},
        {A::ControlloMisura, Qt::Key_Escape, "chiusa, fermata"},
        {A::ControlloMisura, Qt::Key_Return, "in prova, motori"},
        {A::ControlloMisura, Qt::Key_1, "in prova, motori"},
        {A::ControlloMisura, Qt::Key_2, "ferma, fermata"},
        {A::ControlloMisura, Qt::Key_3, "ferma, fermata"},
        {A::ControlloMisura, Qt::Key_4, "chiusa, fermata"},
        // Roller diagnostics: F1 (1) zeroes, F2 (4) pauses the reading, F3 (2) leaves, F4
        // (3) the previous page, Esc closes; leaving the motor pages stops the motors.
        {A::DiagnosiMenu, Qt::Key_F1, "menu, lettura, azzeramento"},
        {A::DiagnosiMenu, Qt::Key_F2, "menu"},
        {A::DiagnosiMenu, Qt::Key_F3, "chiusa"},
        {A::DiagnosiMenu, Qt::Key_F4, "menu, lettura"},
        {A::DiagnosiMenu, Qt::Key_Escape, "chiusa"},
        {A::DiagnosiMenu, Qt::Key_Return, "menu, lettura"},
        {A::DiagnosiMenu, Qt::Key_1, "menu, lettura, azzeramento"},
        {A::DiagnosiMenu, Qt::Key_2, "chiusa"},
        {A::DiagnosiMenu, Qt::Key_3, "menu, lettura"},
        {A::DiagnosiMenu, Qt::Key_4, "menu"},
        {A::DiagnosiMotori, Qt::Key_F1, "segnali, lettura, azzeramento, motori"},
        {A::DiagnosiMotori, Qt::Key_F2, "segnali, fermata"},
        {A::DiagnosiMotori, Qt::Key_F3, "chiusa, fermata"},
        {A::DiagnosiMotori, Qt::Key_F4, "freno, lettura, fermata"},
        {A::DiagnosiMotori, Qt::Key_Escape, "chiusa, fermata"},
        {A::DiagnosiMotori, Qt::Key_Return, "segnali, lettura, motori"},
        {A::DiagnosiMotori, Qt::Key_1, "segnali, lettura, azzeramento, motori"},
        {A::DiagnosiMotori, Qt::Key_2, "chiusa, fermata"},
        {A::DiagnosiMotori, Qt::Key_3, "freno, lettura, fermata"},
        {A::DiagnosiMotori, Qt::Key_4, "segnali, fermata"},
        // Live plate view: F1 (1) zeroes and connects again, F2 the periodic verification,
        // F4 (4) and Esc close; F3 has no action.
        {A::VistaPiastre, Qt::Key_F1, "lettura, riconnessione"},
        {A::VistaPiastre, Qt::Key_F2, "lettura, verifica"},
        {A::VistaPiastre, Qt::Key_F3, "lettura"},
        {A::VistaPiastre, Qt::Key_F4, "chiusa"},
        {A::VistaPiastre, Qt::Key_Escape, "chiusa"},
        {A::VistaPiastre, Qt::Key_Return, "lettura"},
        {A::VistaPiastre, Qt::Key_1, "lettura, riconnessione"},
        {A::VistaPiastre, Qt::Key_4, "chiusa"},
    };
    for (const Riga& r : righe) {
        for (const Momento m : {Momento::TraLeRichieste, Momento::InRichiesta}) {
            // No request is made while the controls wait for their start.
            if (m == Momento::InRichiesta && r.attesa == A::ControlloFermo)
                continue;
            const std::string caso = std::string(nome(r.attesa)) + ", " + QKeySequence(r.tasto).toString().toStdString()
                                     + (m == Momento::InRichiesta ? ", while a request waits" : "");
            SCOPED_TRACE(caso);
            EXPECT_EQ(esito(r.attesa, r.tasto, m).toStdString(), r.effetto) << caso;
        }
    }
}

} // namespace
