// The command display of the measuring panel: the icons and the command-force (or line
// pressure) bars by step kind, service command, combined brake and edition, the controls of
// each run of a four-wheel-drive axle, and each edition's form showing them, with the bars'
// full scale, as its run moves through the plan against the simulated bench.

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "rollertest/iconesforzo.h"

#include "provafixtures.h"
#include "provaukfixture.h"

#include "benchsim/pressuresensor.h"

#include <QLabel>
#include <QProgressBar>

#include <functional>
#include <memory>
#include <utility>

namespace {

TEST(IconeSforzo, ByStepCommandCombinedBrakeAndEdition)
{
    constexpr auto SX = TLATOPRIMOASSE::Sinistro;
    constexpr auto DX = TLATOPRIMOASSE::Destro;
    struct Caso {
        const char* nome;
        const char* frenoServizio;
        const char* impiantoMoto;
        bool stazionamento, primo;
        int provaPerAsse;
        bool quattro;
        TLATOPRIMOASSE lato;
        QStringList attese;
    };
    const Caso casi[] = {
        {"pedal", "PEDALE", "", false, true, 1, false, SX, {"iconaSforzoPedaleSX"}},
        {"pedal, later axle, editions", "PEDALE", "", false, false, 1, false, DX, {"iconaSforzoPedaleSX"}},
        {"no service command reads as the pedal", "", "", false, true, 1, false, SX, {"iconaSforzoPedaleSX"}},
        {"pedal, left half of a 4wd axle", "PEDALE", "", false, true, 1, true, SX, {"iconaSforzoPedaleSX"}},
        {"pedal, right half of a 4wd axle", "PEDALE", "", false, false, 2, true, DX,
         {"iconaSforzoPedaleSX", "iconaSforzoPedaleDX"}},
        {"parking", "PEDALE", "", true, false, 1, false, SX, {"iconaSforzoLevaStazSX"}},
        {"parking of a two-lever vehicle", "LEVA1_LEVA2", "CC", true, true, 1, false, DX, {"iconaSforzoLevaStazSX"}},
        {"parking, right half of a 4wd axle", "PEDALE", "", true, false, 2, true, SX,
         {"iconaSforzoLevaStazSX", "iconaSforzoLevaStazDX"}},
        {"parking, left half of a 4wd axle", "PEDALE", "", true, false, 1, true, SX, {"iconaSforzoLevaStazSX"}},
        // Two levers: the first axle's on its edition's bar, the others on the other one.
        {"two levers, axle 1, base", "LEVA1_LEVA2", "", false, true, 1, false, SX, {"iconaSforzoLevaSX"}},
        {"two levers, axle 2, base", "LEVA1_LEVA2", "", false, false, 1, false, SX, {"iconaSforzoLevaDX"}},
        {"two levers, first entry, editions", "LEVA1_LEVA2", "", false, true, 1, false, DX, {"iconaSforzoLevaDX"}},
        {"two levers, later entry, editions", "LEVA1_LEVA2", "", false, false, 1, false, DX, {"iconaSforzoLevaSX"}},
        {"two levers, CC on a later axle: both", "LEVA1_LEVA2", "CC", false, false, 1, false, SX,
         {"iconaSforzoLevaSX", "iconaSforzoLevaDX"}},
        {"two levers, IC on the first axle: both", "LEVA1_LEVA2", "IC", false, true, 1, false, DX,
         {"iconaSforzoLevaSX", "iconaSforzoLevaDX"}},
        {"two levers, IC on a later axle: one", "LEVA1_LEVA2", "IC", false, false, 1, false, DX, {"iconaSforzoLevaSX"}},
        // Lever and pedal: the lever for the first axle, the pedal on the other bar after.
        {"lever and pedal, axle 1, base", "LEVA1_PEDALE1", "", false, true, 1, false, SX, {"iconaSforzoLevaSX"}},
        {"lever and pedal, axle 2, base", "LEVA1_PEDALE1", "II", false, false, 1, false, SX, {"iconaSforzoPedaleDX"}},
        {"lever and pedal, CC, base", "LEVA1_PEDALE1", "CC", false, false, 1, false, SX,
         {"iconaSforzoLevaSX", "iconaSforzoPedaleDX"}},
        {"lever and pedal, first entry, editions", "LEVA1_PEDALE1", "", false, true, 1, false, DX, {"iconaSforzoLevaDX"}},
        {"lever and pedal, later entry, editions", "LEVA1_PEDALE1", "", false, false, 1, false, DX,
         {"iconaSforzoPedaleSX"}},
        {"lever and pedal, IC on the first entry, editions", "LEVA1_PEDALE1", "IC", false, true, 1, false, DX,
         {"iconaSforzoLevaDX", "iconaSforzoPedaleSX"}},
        {"lever and pedal, IC on a later entry, editions", "LEVA1_PEDALE1", "IC", false, false, 1, false, DX,
         {"iconaSforzoPedaleSX"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TPASSOICONE passo;
        passo.stazionamento = c.stazionamento;
        passo.primo = c.primo;
        passo.PROVAPERASSE = c.provaPerAsse;
        passo.quattroRuoteMotrici = c.quattro;
        const TICONESFORZO i = iconeSforzo(QString::fromLatin1(c.frenoServizio), QString::fromLatin1(c.impiantoMoto),
                                           passo, c.lato);
        EXPECT_EQ(i.nomi(), c.attese);
    }
}

TEST(ComandoMisure, CommandBarsByStepCommandAndEdition)
{
    constexpr auto SX = TLATOPRIMOASSE::Sinistro;
    constexpr auto DX = TLATOPRIMOASSE::Destro;
    struct Caso {
        const char* nome;
        bool pressioni, stazionamento, moto;
        const char* frenoServizio;
        const char* impiantoMoto;
        bool quattro, primo;
        TLATOPRIMOASSE lato;
        QStringList attese;
    };
    const Caso casi[] = {
        {"air-braked truck service step: the pressures", true, false, false, "PEDALE", "", false, true, SX,
         {"-comandoSX", "-comandoDX", "+pressioni"}},
        {"car with a pedal", false, false, false, "PEDALE", "", false, true, SX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
        {"car with a pedal, parking step", false, true, false, "PEDALE", "", false, false, SX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
        {"motorcycle with a pedal", false, false, true, "PEDALE", "", false, true, SX,
         {"+comandoSX", "+comandoDX", "-pressioni"}},
        {"four-wheel drive", false, false, false, "PEDALE", "", true, true, DX, {"+comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, axle 1, base", false, false, false, "LEVA1_LEVA2", "", false, true, SX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
        {"two levers, axle 2, base", false, false, false, "LEVA1_LEVA2", "", false, false, SX,
         {"-comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, first entry, editions", false, false, false, "LEVA1_LEVA2", "", false, true, DX,
         {"-comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, later entry, editions", false, false, false, "LEVA1_LEVA2", "", false, false, DX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
        {"lever and pedal, later axle, base", false, false, true, "LEVA1_PEDALE1", "", false, false, SX,
         {"-comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, IC on the first axle: both", false, false, true, "LEVA1_LEVA2", "IC", false, true, DX,
         {"+comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, IC on a later axle: one", false, false, true, "LEVA1_LEVA2", "IC", false, false, SX,
         {"-comandoSX", "+comandoDX", "-pressioni"}},
        {"two levers, CC: both", false, false, true, "LEVA1_PEDALE1", "CC", false, false, DX,
         {"+comandoSX", "+comandoDX", "-pressioni"}},
        // The parking lever's icon and force stand on the left bar on every axle.
        {"two levers, parking of axle 2, base", false, true, false, "LEVA1_LEVA2", "", false, false, SX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
        {"two levers, parking of a later entry, editions", false, true, false, "LEVA1_LEVA2", "", false, false, DX,
         {"+comandoSX", "-comandoDX", "-pressioni"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TCOMANDOPASSO p;
        p.pressioni = c.pressioni;
        p.stazionamento = c.stazionamento;
        p.moto = c.moto;
        p.FRENOSERVIZIO = QString::fromLatin1(c.frenoServizio);
        p.IMPIANTOFRENOMOTO = QString::fromLatin1(c.impiantoMoto);
        p.quattroRuoteMotrici = c.quattro;
        p.primo = c.primo;
        p.lato = c.lato;
        EXPECT_EQ(controlliComando(p).nomi(), c.attese);
    }

    // The runs of a four-wheel-drive axle: each shows its wheel's force, the right one the
    // imbalance; both the right command-force bar.
    EXPECT_EQ(controlliCorsa4wd(1).nomi(), (QStringList{"+forzaSX", "-dissimetria", "+comandoDX"}));
    EXPECT_EQ(controlliCorsa4wd(2).nomi(), (QStringList{"+forzaDX", "+dissimetria", "+comandoDX"}));

    // The full scale of the command-force bars: parking, pedal, any other command.
    EXPECT_EQ(sogliaComando(true, "PEDALE", 450, 500, 300), 450);
    EXPECT_EQ(sogliaComando(false, "PEDALE", 450, 500, 300), 500);
    EXPECT_EQ(sogliaComando(false, "LEVA", 450, 500, 300), 300);
    EXPECT_EQ(sogliaComando(false, "", 450, 500, 300), 300);
}

// An edition's form running its own test: it is the run's view, and its operator presses
// F3 on every key row that offers it and leaves the rollers when told. It keeps, for each
// step head, the icons its widgets show.
template <class FORM>
class FormOperatore : public FORM {
public:
    FormOperatore(TPROGRAMMA& p, TSERVIZIPROVA& s, platform::ManualClock& c, benchsim::VeicoloSuiRulli* v)
        : FORM(p, s), clk(c), veicolo(v)
    {
    }
    ~FormOperatore() override { *m_vivo = false; }
    FormOperatore(const FormOperatore&) = delete;
    FormOperatore& operator=(const FormOperatore&) = delete;
    platform::ManualClock& clk;
    benchsim::VeicoloSuiRulli* veicolo;
    // Runs `f` `ms` from now on the clock, unless this form is gone by then (a test may run
    // one edition's form after another on the same clock).
    void dopo(qint64 ms, std::function<void()> f)
    {
        clk.scheduleIn(ms, [vivo = m_vivo, f = std::move(f)] {
            if (*vivo)
                f();
        });
    }
    QStringList passi;   // "step: icons shown" at each step head, repeats left out
    QStringList messaggi;
    // "step.run: controls shown" whenever a braking (or a lock run) asks the driver to
    // brake, repeats left out; the largest line pressure its bars showed.
    QStringList frenate;
    int pressioneMostrata = 0;
    std::function<void()> suFrenata;

    // The measuring panel's controls as shown: each group by name (with "!" when its
    // controls disagree), the command-force bars with their full scale.
    QString pannelloMisure() const
    {
        QStringList n;
        const auto gruppo = [&n](const QString& nome, std::initializer_list<const QWidget*> controlli) {
            const bool visibile = !(*controlli.begin())->isHidden();
            for (const QWidget* w : controlli)
                if (w->isHidden() == visibile)
                    n << "!" + nome;
            if (visibile)
                n << nome;
        };
        gruppo("forzaSX", {this->PROGRESSFRENOSX, this->labelSinistra, this->LabelFrenoSX});
        gruppo("forzaDX", {this->PROGRESSFRENODX, this->labelDestra, this->LabelFrenoDX});
        gruppo("dissimetria", {this->lblDissimetria});
        gruppo("comandoSX/" + QString::number(this->SFORZOCOMANDO_BAR_SX->maximum()),
               {this->SFORZOCOMANDO_BAR_SX, this->sforzoComandoSX});
        gruppo("comandoDX/" + QString::number(this->SFORZOCOMANDO_BAR_DX->maximum()),
               {this->SFORZOCOMANDO_BAR_DX, this->sforzoComandoDX});
        gruppo("pressioni", {this->GAUGEPRESSIONESX, this->GAUGEPRESSIONEDX});
        return n.join(' ');
    }
    void mostraAvviso(const QString& t) override
    {
        FORM::mostraAvviso(t);
        if (!t.startsWith(QLatin1String("FRENARE GRADUALMENTE")))
            return;
        const QString riga = QStringLiteral("%1.%2: ").arg(this->prova().PROVAINCORSO).arg(this->prova().PROVAPERASSE)
                             + pannelloMisure();
        if (frenate.isEmpty() || frenate.last() != riga)
            frenate << riga;
        if (suFrenata)
            suFrenata();
    }
    void valoriPressione(int sx, std::optional<int> dx) override
    {
        FORM::valoriPressione(sx, dx);
        pressioneMostrata = std::max(pressioneMostrata, this->GAUGEPRESSIONESX->value());
    }

    QStringList iconeMostrate() const
    {
        QStringList n;
        for (const QLabel* l : {this->iconaSforzoLevaSX, this->iconaSforzoLevaDX, this->iconaSforzoPedaleSX,
                                this->iconaSforzoPedaleDX, this->iconaSforzoLevaStazSX, this->iconaSforzoLevaStazDX})
            if (!l->isHidden())
                n << l->objectName();
        return n;
    }
    void mostraIconeSforzo(const TICONESFORZO& icone) override
    {
        FORM::mostraIconeSforzo(icone);
        const QString riga = QString::number(this->prova().PROVAINCORSO) + ": " + iconeMostrate().join(' ');
        if (passi.isEmpty() || passi.last() != riga)
            passi << riga;
    }
    std::function<void(const QString&, const QString&)> suTesto;
    void mostraTesti(const QString& a, const QString& b, const QString& c) override
    {
        FORM::mostraTesti(a, b, c);
        if (suTesto)
            suTesto(a, b);
        if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
            dopo(500, [this] { veicolo->lascia(); });
    }
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        FORM::mostraPulsanti(d);
        if (d[2] == QLatin1String("F3 - AVANTI"))
            dopo(200, [this] { this->prova().BTNPULSANT3Execute(); });
    }
    int consenso_proseguire(const QString&, const QString&) override { return 1; }
    void messaggio(const QString& t) override { messaggi << t; }

private:
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

class IconeProva : public ProvaUK {
protected:
    // The vehicle has two hand levers (a quadricycle): the first axle's brake on one, the
    // second axle's on the other; its parking brake is a lever.
    void dueLeve()
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v.FRENOSERVIZIO = QStringLiteral("LEVA1_LEVA2");
        v.IMPIANTOFRENOMOTO = QStringLiteral("II");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        programma.STAZIONAMENTO = true;
        programma.SOGLIAFORZALEVA = 300;
        programma.SOGLIAFORZASTAZ = 450;
        programma.SOGLIAFORZAPEDALE = 500;
    }
    // Runs the whole test in `form` and returns its step heads.
    template <class FORM>
    QStringList esegui(FORM& form)
    {
        form.prova().pedalometroClient = nullptr;
        form.dopo(3600 * 1000, [&form] { form.prova().ESC(); });
        form.FormActivate();
        EXPECT_TRUE(form.prova().PROVATERMINATA) << form.messaggi.join('|').toStdString();
        EXPECT_EQ(ultimaUscita(), 0);
        return form.passi;
    }
};

TEST_F(IconeProva, BaseFormLeftLeverForTheFirstAxle)
{
    dueLeve();
    programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    FormOperatore<TFORMPROVARULLIBASE> form(programma, servizi, clk, veicolo.get());
    // Service 1, service 2, parking 2.
    EXPECT_EQ(esegui(form), (QStringList{"1: iconaSforzoLevaSX", "2: iconaSforzoLevaDX", "3: iconaSforzoLevaStazSX"}));
    // The command-force bar of each command under its icon, up to the lever's or the parking
    // brake's limit; no line pressures.
    EXPECT_EQ(form.frenate, (QStringList{"1.1: forzaSX forzaDX dissimetria comandoSX/300",
                                         "2.1: forzaSX forzaDX dissimetria comandoDX/300",
                                         "3.1: forzaSX forzaDX dissimetria comandoSX/450"}));
    // Each icon stands above its side's command-force caption, centred on it (its left at
    // the caption's left, plus half the caption's width, less half its own).
    for (const auto& [icone, didascalia] :
         {std::pair{std::array{form.iconaSforzoLevaSX, form.iconaSforzoPedaleSX, form.iconaSforzoLevaStazSX},
                    form.sforzoComandoSX},
          std::pair{std::array{form.iconaSforzoLevaDX, form.iconaSforzoPedaleDX, form.iconaSforzoLevaStazDX},
                    form.sforzoComandoDX}})
        for (const QLabel* l : icone) {
            EXPECT_EQ(l->x(), didascalia->x() + didascalia->width() / 2 - l->width() / 2) << l->objectName().toStdString();
            EXPECT_LT(l->geometry().bottom(), didascalia->y()) << l->objectName().toStdString();
            EXPECT_FALSE(l->pixmap().isNull());
        }
}

TEST_F(IconeProva, SerbianFormRightLeverForTheFirstEntry)
{
    autoIdraulicaConSoglie();
    dueLeve();
    programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
    testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
    FormOperatore<TFORMPROVARULLISERBIA> form(programma, servizi, clk, veicolo.get());
    EXPECT_EQ(esegui(form), (QStringList{"1: iconaSforzoLevaDX", "2: iconaSforzoLevaSX", "3: iconaSforzoLevaStazSX"}));
    // Each service step's lock run and braking, then the parking braking.
    EXPECT_EQ(form.frenate, (QStringList{"1.1: forzaSX forzaDX dissimetria comandoDX/300",
                                         "2.1: forzaSX forzaDX dissimetria comandoSX/300",
                                         "3.1: forzaSX forzaDX dissimetria comandoSX/450"}));
    // A scaling pass keeps the icons centred on their captions.
    form.FormCanResize(1280, 900);
    for (const auto& [l, didascalia] : {std::pair{form.iconaSforzoLevaSX, form.sforzoComandoSX},
                                        std::pair{form.iconaSforzoLevaStazDX, form.sforzoComandoDX}})
        EXPECT_EQ(l->x(), didascalia->x() + didascalia->width() / 2 - l->width() / 2);
}

TEST_F(IconeProva, UKFormRightLeverForTheFirstEntry)
{
    autoUK(QStringLiteral("1"));
    dueLeve();
    FormOperatore<TFORMPROVARULLIUK> form(programma, servizi, clk, veicolo.get());
    // First axle service (vector 1), its parking (vector 2), second axle service (vector 3).
    EXPECT_EQ(esegui(form), (QStringList{"1: iconaSforzoLevaDX", "2: iconaSforzoLevaStazSX", "3: iconaSforzoLevaSX"}));
    EXPECT_EQ(form.frenate, (QStringList{"1.1: forzaSX forzaDX dissimetria comandoDX/300",
                                         "2.1: forzaSX forzaDX dissimetria comandoSX/450",
                                         "3.1: forzaSX forzaDX dissimetria comandoSX/300"}));
}

// A four-wheel-drive car braked with the pedal (full scale 500 N), through each edition's
// whole test: each run of an axle shows the force of the wheel it brakes, the right run the
// imbalance as well, and both runs both command-force bars (the left one the first run's
// pedal force, the right one the run's own).
TEST_F(IconeProva, FourWheelDriveRunsInEveryEdition)
{
    const QStringList attese{"1.1: forzaSX forzaDX comandoSX/500 comandoDX/500",
                             "1.2: forzaSX forzaDX dissimetria comandoSX/500 comandoDX/500",
                             "2.1: forzaSX forzaDX comandoSX/500 comandoDX/500",
                             "2.2: forzaSX forzaDX dissimetria comandoSX/500 comandoDX/500"};
    // The base run: the pedal rises to 400 kg a wheel and locks the wheels.
    {
        SCOPED_TRACE("base");
        autoIdraulicaConSoglie();
        auto4wdAPedale();
        FormOperatore<TFORMPROVARULLIBASE> form(programma, servizi, clk, veicolo.get());
        esegui(form);
        EXPECT_EQ(form.frenate, attese);
    }
    // The Serbian run: each wheel's lock run, then its hold in the ovality band and its
    // braking.
    {
        SCOPED_TRACE("serbia");
        veicolo.reset();
        autoIdraulicaConSoglie();
        programma.SOGLIAOVALIZZAZIONE = 20;
        auto2Assi(5000);
        for (const auto& [asse, tenutaKg] : {std::pair{1, 151.0}, std::pair{2, 110.0}}) {
            benchsim::PedaleSim bloccaggio, tenuta;
            bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {8000, 400}};
            tenuta.pedaleN = tenutaERampa(tenutaKg, 400);
            veicolo->pedale(asse, {bloccaggio, bloccaggio, tenuta, tenuta});
        }
        FormOperatore<TFORMPROVARULLISERBIA> form(programma, servizi, clk, veicolo.get());
        esegui(form);
        EXPECT_EQ(form.frenate, attese);
    }
    // The UK run: each half's lock run, then its gradual braking and release.
    {
        SCOPED_TRACE("uk");
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
        const benchsim::VeicoloConfig config = veicoloUK(false, true, 0.72);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        for (int asse : {1, 2}) {
            QList<benchsim::PedaleSim> corse = corseUK(config.assi[std::size_t(asse - 1)].caricoSX, false);
            veicolo->pedale(asse, corse << corse);
        }
        FormOperatore<TFORMPROVARULLIUK> form(programma, servizi, clk, veicolo.get());
        esegui(form);
        EXPECT_EQ(form.frenate, attese);
    }
}

// A two-axle truck on air brakes, on a truck bench with extrapolated forces: in each
// edition the first braking of a service step shows the line pressure bars, rising with the
// pedal, in place of the command-force bars and their captions.
TEST_F(IconeProva, AirBrakedTruckShowsTheLinePressuresInEveryEdition)
{
    benchsim::PressureSensor sensori;
    sensori.setScenario(&line.scenario());
    sensori.startReadings(20);
    benchsim::InProcessLine lineaSensori(QStringLiteral("COM7"), sensori);
    const auto autocarro = [&] {
        veicolo.reset();
        autoIdraulicaConSoglie();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.FLAG_FORZE_ESTRAPOLATE = true;
        programma.STAZIONAMENTO = false;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.CATEGORIA = QStringLiteral("AUTOCARRO");
        v.TIPOVEICOLO = QStringLiteral("PESANTE");
        v.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
        v.PRESSIONEDISTRIBUTORE = 600;
        servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
        benchsim::VeicoloConfig c;
        c.assi = {{3000, 3000}, {3000, 3000}};
        c.kPaPerN = 2;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        // The line pressure follows the pedal from 5 s after each start of the motors.
        benchsim::PedaleSim pedale;
        pedale.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {14000, 400}};
        pedale.kgPerKPa = 3.5;
        veicolo->pedale(1, {pedale});
    };
    // The driver presses the pedal to the floor for the start-up's largest pressure; the
    // test ends 6 s into its first braking.
    const auto guida = [&](auto& form) {
        bool premuto = false;
        form.suTesto = [&](const QString&, const QString& b) {
            if (b == QLatin1String("VERIFICA PRESSIONE MASSIMA") && !premuto) {
                premuto = true;
                veicolo->premePedale(clk.nowMs(), benchsim::Curve{{0, 0}, {500, 400}, {3000, 400}, {3500, 0}});
            }
        };
        bool fine = false;
        form.suFrenata = [&] {
            if (!std::exchange(fine, true))
                form.dopo(6000, [&form] { form.prova().ESC(); });
        };
        form.prova().pedalometroClient = nullptr;
        form.dopo(3600 * 1000, [&form] { form.prova().ESC(); });
        form.FormActivate();
        EXPECT_TRUE(premuto);
        ASSERT_FALSE(form.frenate.isEmpty());
        EXPECT_EQ(form.frenate.first(), "1.1: forzaSX forzaDX dissimetria pressioni");
        EXPECT_GT(form.pressioneMostrata, 100);
        EXPECT_EQ(ultimaUscita(), 0);
    };
    {
        SCOPED_TRACE("base");
        autocarro();
        FormOperatore<TFORMPROVARULLIBASE> form(programma, servizi, clk, veicolo.get());
        guida(form);
    }
    {
        SCOPED_TRACE("serbia");
        autocarro();
        FormOperatore<TFORMPROVARULLISERBIA> form(programma, servizi, clk, veicolo.get());
        guida(form);
    }
    {
        SCOPED_TRACE("uk");
        autocarro();
        FormOperatore<TFORMPROVARULLIUK> form(programma, servizi, clk, veicolo.get());
        guida(form);
    }
    sensori.stopReadings();
}

} // namespace
