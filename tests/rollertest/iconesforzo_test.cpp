// The command icons of the measuring panel: the rule by step kind, service command,
// combined brake and edition, and each edition's form showing them as its run moves
// through the plan of a two-lever vehicle against the simulated bench.

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "rollertest/iconesforzo.h"

#include "provafixtures.h"
#include "provaukfixture.h"

#include <QLabel>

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
    platform::ManualClock& clk;
    benchsim::VeicoloSuiRulli* veicolo;
    QStringList passi;   // "step: icons shown" at each step head, repeats left out
    QStringList messaggi;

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
    void mostraTesti(const QString& a, const QString& b, const QString& c) override
    {
        FORM::mostraTesti(a, b, c);
        if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
            clk.scheduleIn(500, [this] { veicolo->lascia(); });
    }
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        FORM::mostraPulsanti(d);
        if (d[2] == QLatin1String("F3 - AVANTI"))
            clk.scheduleIn(200, [this] { this->prova().BTNPULSANT3Execute(); });
    }
    int consenso_proseguire(const QString&, const QString&) override { return 1; }
    void messaggio(const QString& t) override { messaggi << t; }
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
    }
    // Runs the whole test in `form` and returns its step heads.
    template <class FORM>
    QStringList esegui(FORM& form)
    {
        form.prova().pedalometroClient = nullptr;
        clk.scheduleIn(3600 * 1000, [&form] { form.prova().ESC(); });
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
    // Each icon stands above its side's command-force caption, centred on it.
    for (const auto& [icone, didascalia] :
         {std::pair{std::array{form.iconaSforzoLevaSX, form.iconaSforzoPedaleSX, form.iconaSforzoLevaStazSX},
                    form.sforzoComandoSX},
          std::pair{std::array{form.iconaSforzoLevaDX, form.iconaSforzoPedaleDX, form.iconaSforzoLevaStazDX},
                    form.sforzoComandoDX}})
        for (const QLabel* l : icone) {
            EXPECT_EQ(l->geometry().center().x(), didascalia->geometry().center().x()) << l->objectName().toStdString();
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
}

} // namespace
