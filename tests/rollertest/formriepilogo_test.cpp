// The summaries as the roller test form paints them: the live imbalance label, the partial
// summary of a step and the final summaries of a car and of a truck, fed with summary
// records and read back from the widgets (texts, visibility, colours).

#include "rollertest/formprovarullibase.h"
#include "provacomune/riepilogo.h"

#include "riepilogofixture.h"
#include "testutil.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QColor colore(const QLabel* l, const char* regola)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1:\\s*(#[0-9a-fA-F]{6})").arg(QLatin1String(regola)));
    const QRegularExpressionMatch m = re.match(l->styleSheet());
    return m.hasMatch() ? QColor(m.captured(1)) : QColor();
}
QColor sfondo(const QLabel* l) { return colore(l, "background-color"); }
QColor testo(const QLabel* l) { return colore(l, "color"); }

const QColor kVerde(0, 128, 0), kRosso(255, 0, 0), kGiallo(255, 255, 0), kBianco(Qt::white), kNero(Qt::black);

#define EXPECT_LOOK(label, fondo, carattere)                                                                           \
    do {                                                                                                               \
        EXPECT_EQ(sfondo(label), fondo) << #label;                                                                     \
        EXPECT_EQ(testo(label), carattere) << #label;                                                                  \
    } while (0)

// Translation that marks every text it was asked for.
struct ServiziTradotti : TSERVIZIPROVA {
    QString TRADUCI(const QString& t) override { return "<" + t + ">"; }
};

class FormRiepilogo : public ::testing::Test {
protected:
    DatiRiepilogo dati;
    TPROGRAMMA& programma = dati.programma;
    TRISULTATIASSETOTALE* R = dati.R.get();
    TSERVIZIPROVA servizi;
    QString cartella = testutil::freshDir(QStringLiteral("formriepilogo"));

    // The car of the summary tests, with a small imbalance and firm command forces.
    void SetUp() override
    {
        programma.DATA_DIR = cartella;
        for (int k = 1; k <= 3; ++k) {
            (*R)[k].FRENODISS = 4;
            (*R)[k].PED1 = (*R)[k].PED2 = 40;
        }
    }

    void immagine(const QString& nome)
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(QDir(cartella).filePath(nome), "BMP"));
    }

    TRIEPILOGOFINALE auto_() { return riepilogoFinaleAuto(*R, programma, 2); }

    // The truck of the summary tests: three axles, parking brake on axles 2 and 3.
    void autocarro(int assi, bool stazionamento)
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v.CATEGORIA = "AUTOCARRO";
        v.NUMASSI = assi;
        v.FRENOSTAZ = stazionamento ? "23" : "";
        v.FRENOSOCCORSO = "NESSUNO";
        v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
        programma.STAZIONAMENTO = stazionamento;
        for (int k = 1; k <= 5; ++k) {
            (*R)[k].PESODINSX = 20005;
            (*R)[k].PESODINDX = 19990;
            (*R)[k].FRENOSX = 15009;
            (*R)[k].FRENODISS = 4;
            (*R)[k].FORZAPARASSITAPERCSX = 5;
            (*R)[k].FORZAPARASSITAPERCDX = 4;
        }
    }
};

} // namespace

TEST_F(FormRiepilogo, CarThatPasses)
{
    immagine("AUTOALTO.BMP");
    (*R)[1].PED1 = 8;   // a weak command force is marked, the verdict stays
    servizi.CONFIGURAZIONE.PROVASOSATTIVA = true;
    TFORMPROVARULLIBASE form(programma, servizi);
    form.mostraRiepilogoFinale(auto_(), cartella);
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);

    EXPECT_TRUE(form.RIEPILOGOAUTO->isVisibleTo(&form));
    EXPECT_FALSE(form.RIEPILOGOAUTOCARRO->isVisibleTo(&form));
    EXPECT_FALSE(form.lblImpostaFrenoSoccorso->isVisibleTo(&form));
    EXPECT_TRUE(form.PanelMISURE->isHidden());
    EXPECT_EQ(form.PESO_SX1->text(), "8000");
    EXPECT_EQ(form.PESOTOTALEN->text(), "14000");
    EXPECT_EQ(form.FRENO_DISS1->text(), "4");
    EXPECT_LOOK(form.FRENO_DISS1, kVerde, kBianco);
    EXPECT_EQ(form.ESITOEFFSERVIZIO->text(), "Regolare");
    EXPECT_LOOK(form.ESITOEFFSERVIZIO, kVerde, kBianco);
    EXPECT_EQ(form.ESITOFINALE->text(), "TEST POSITIVO");
    EXPECT_LOOK(form.ESITOFINALE, kVerde, kBianco);
    // Command forces: white, the weak one red with white text.
    EXPECT_TRUE(form.PED1->isVisibleTo(&form));
    EXPECT_EQ(form.PED1->text(), "8");
    EXPECT_LOOK(form.PED1, kRosso, kBianco);
    EXPECT_LOOK(form.PED2, kBianco, kNero);
    // The parking row of axle 2 and its total.
    EXPECT_TRUE(form.PANELSTAZ->isVisibleTo(&form));
    EXPECT_FALSE(form.PANELSTAZ2->isVisibleTo(&form));
    EXPECT_EQ(form.LABSTAZ->text(), "ASSE STAZ 2");
    EXPECT_EQ(form.FRENO_SXSTAZ->text(), "2500");
    EXPECT_TRUE(form.LABEFFTOTALESTAZ->isVisibleTo(&form));
    EXPECT_EQ(form.EFFTOTALESTAZ->text(), "20");
    EXPECT_EQ(form.ESITOEFFSTAZ->text(), "Regolare");
    EXPECT_FALSE(form.LABEFFTOTALESTAZCOMB->isVisibleTo(&form));
    EXPECT_FALSE(form.ESITOEFFSTAZCOMB->isVisibleTo(&form));
    EXPECT_FALSE(form.EFFTOTALESOCCORSO->isVisibleTo(&form));
    // The picture and the arrow of the stronger side.
    EXPECT_FALSE(form.AUTOALTO->pixmap().isNull());
    EXPECT_TRUE(form.FRECCIASX->isVisibleTo(&form));
    EXPECT_FALSE(form.FRECCIADX->isVisibleTo(&form));
    // The suspension summary is offered on a bench with the suspension test only.
    EXPECT_TRUE(form.sosLink->isVisibleTo(&form));
    EXPECT_FALSE(form.derLink->isVisibleTo(&form));
}

TEST_F(FormRiepilogo, CarFailedByImbalanceThenRepainted)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    (*R)[1].FRENODISS = 21;
    form.mostraRiepilogoFinale(auto_(), cartella);
    EXPECT_LOOK(form.FRENO_DISS1, kRosso, kGiallo);
    EXPECT_LOOK(form.FRENO_DISS2, kVerde, kBianco);
    EXPECT_EQ(form.ESITOEFFSERVIZIO->text(), "Regolare");
    EXPECT_EQ(form.ESITOFINALE->text(), "TEST NEGATIVO");
    EXPECT_LOOK(form.ESITOFINALE, kRosso, kGiallo);

    // The summary painted again (the secondary-brake dialog, a repeated test) keeps nothing
    // of the last one.
    (*R)[1].FRENODISS = 20;
    form.mostraRiepilogoFinale(auto_(), cartella);
    EXPECT_LOOK(form.FRENO_DISS1, kVerde, kBianco);
    EXPECT_EQ(form.ESITOFINALE->text(), "TEST POSITIVO");
    EXPECT_LOOK(form.ESITOFINALE, kVerde, kBianco);
}

TEST_F(FormRiepilogo, MissingOrUnreadablePictureShowsNothing)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    immagine("AUTOALTO.BMP");
    form.mostraRiepilogoFinale(auto_(), cartella);
    ASSERT_FALSE(form.AUTOALTO->pixmap().isNull());

    // A motorcycle whose picture is not in the data folder.
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 2;
    v.CATEGORIA = "MOTO";
    form.mostraRiepilogoFinale(auto_(), cartella);
    EXPECT_TRUE(form.AUTOALTO->pixmap().isNull());

    // A file of that name that is no picture.
    testutil::writeFile(QDir(cartella).filePath("MOTOALTO.BMP"), "BM not a bitmap");
    form.mostraRiepilogoFinale(auto_(), cartella);
    EXPECT_TRUE(form.AUTOALTO->pixmap().isNull());
    EXPECT_FALSE(form.ESITOFINALE->text().isEmpty());

    // No data folder at all.
    form.mostraRiepilogoFinale(auto_(), QDir(cartella).filePath("manca"));
    EXPECT_TRUE(form.AUTOALTO->pixmap().isNull());
}

TEST_F(FormRiepilogo, TruckTableWithThreeAxlesThenTwo)
{
    autocarro(3, true);
    (*R)[5].FRENODISS = 31;   // the second parking axle
    TFORMPROVARULLIBASE form(programma, servizi);
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
    form.mostraRiepilogoFinale(riepilogoFinaleAutocarro(*R, programma), cartella);
    const auto cella = [&](const char* nome) {
        QLabel* l = form.cellaAutocarro(QString::fromLatin1(nome));
        EXPECT_NE(l, nullptr) << nome;
        return l;
    };
    const auto visibile = [&](const char* nome) { return cella(nome)->isVisibleTo(&form); };

    EXPECT_TRUE(form.RIEPILOGOAUTOCARRO->isVisibleTo(&form));
    EXPECT_FALSE(form.RIEPILOGOAUTO->isVisibleTo(&form));
    EXPECT_TRUE(form.lblImpostaFrenoSoccorso->isVisibleTo(&form));
    for (const char* nome : {"lblAsse1", "massaSxAsse2", "rrDX_Asse3", "dissAsseStaz1", "pedAsseStaz2"})
        EXPECT_TRUE(visibile(nome)) << nome;
    for (const char* nome : {"lblAsse4", "massaSxAsse9", "lblAsseStaz3", "dissAsseStaz5"})
        EXPECT_FALSE(visibile(nome)) << nome;
    EXPECT_EQ(cella("lblAsse3")->text(), "3");
    EXPECT_EQ(cella("massaSxAsse1")->text(), "2000");
    EXPECT_EQ(cella("massaTotAsse1")->text(), "3999");
    EXPECT_EQ(cella("pressAsse1")->text(), "-");
    EXPECT_EQ(cella("lblAsseStaz1")->text(), "ASSE STAZ 2");
    EXPECT_EQ(cella("lblAsseStaz2")->text(), "ASSE STAZ 3");
    EXPECT_LOOK(cella("dissAsse1"), kVerde, kBianco);
    EXPECT_LOOK(cella("dissAsseStaz2"), kRosso, kGiallo);
    // Rolling resistance: 5 % red, 4 % white.
    EXPECT_LOOK(cella("rrSX_Asse1"), kRosso, kGiallo);
    EXPECT_LOOK(cella("rrDX_Asse1"), kBianco, kNero);
    // Totals: no secondary brake, a parking total with its caption.
    EXPECT_FALSE(form.EFFTOTALESOCCORSOAUTOCARRO->isVisibleTo(&form));
    EXPECT_FALSE(form.LABEFFTOTALESOCCORSOAUTOCARRO->isVisibleTo(&form));
    EXPECT_TRUE(form.EFFTOTALESTAZAUTOCARRO->isVisibleTo(&form));
    EXPECT_TRUE(form.LABEFFTOTALESTAZAUTOCARRO->isVisibleTo(&form));
    EXPECT_FALSE(form.EFFTOTALESERVIZIOESTRAUTOCARRO->isVisibleTo(&form));
    EXPECT_EQ(form.ESITOFINALEAUTOCARRO->text(), "TEST NEGATIVO");
    EXPECT_LOOK(form.ESITOFINALEAUTOCARRO, kRosso, kGiallo);

    // A two-axle truck without parking test on the same form: no row of the last one stays.
    autocarro(2, false);
    form.mostraRiepilogoFinale(riepilogoFinaleAutocarro(*R, programma), cartella);
    EXPECT_TRUE(visibile("lblAsse2"));
    EXPECT_FALSE(visibile("lblAsse3"));
    EXPECT_FALSE(visibile("dissAsseStaz1"));
    EXPECT_FALSE(visibile("lblAsseStaz2"));
    EXPECT_FALSE(form.EFFTOTALESTAZAUTOCARRO->isVisibleTo(&form));
    EXPECT_EQ(form.ESITOFINALEAUTOCARRO->text(), "TEST POSITIVO");
    EXPECT_LOOK(form.ESITOFINALEAUTOCARRO, kVerde, kBianco);
}

TEST_F(FormRiepilogo, PartialSummaryLooks)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
    TRIEPILOGOPASSO r;
    r.aggiornato = true;
    r.RIEPILOGO_EFFICIENZA.visibile = r.EFFICIENZA_SERV.visibile = true;
    r.EFFICIENZA_SERV.testo = "58(50)";
    r.EFFICIENZA_SERV.aspetto = TASPETTO::Superato;
    r.RIEPILOGO_DISSIMMETRIA.visibile = r.DISSIMMETRIA_ASSE.visibile = true;
    r.DISSIMMETRIA_ASSE.testo = "25(20)";
    r.DISSIMMETRIA_ASSE.aspetto = TASPETTO::NonSuperato;
    r.SFORZO1LABEL.visibile = r.SFORZO1.visibile = r.SFORZO2LABEL.visibile = r.SFORZO2.visibile = true;
    r.SFORZO1LABEL.testo = "LEVA";
    r.SFORZO2LABEL.testo = "PEDALE";
    r.SFORZO1.testo = "9";
    r.SFORZO1.aspetto = TASPETTO::NonSuperato;
    r.SFORZO2.testo = "";
    r.SFORZO2.aspetto = TASPETTO::NonGiudicato;
    r.RIEPILOGO_SOCCORSO.visibile = r.EFFICIENZA_SOCCORSO.visibile = false;
    form.mostraRiepilogoPasso(r);

    EXPECT_TRUE(form.EFFICIENZA_SERV->isVisibleTo(&form));
    EXPECT_EQ(form.EFFICIENZA_SERV->text(), "58(50)");
    EXPECT_LOOK(form.EFFICIENZA_SERV, kVerde, kBianco);
    EXPECT_EQ(form.DISSIMMETRIA_ASSE->text(), "25(20)");
    EXPECT_LOOK(form.DISSIMMETRIA_ASSE, QColor(234, 0, 0), kGiallo);
    EXPECT_EQ(form.SFORZO1LABEL->text(), "LEVA");
    EXPECT_LOOK(form.SFORZO1, QColor(234, 0, 0), kGiallo);
    EXPECT_EQ(form.SFORZO2->text(), "");
    EXPECT_LOOK(form.SFORZO2, QColor(0, 88, 176), kBianco);
    // Each look lights its colour with its own light colour.
    for (const auto& [l, luce] : {std::pair{form.EFFICIENZA_SERV, QColor(0, 185, 0)},
                                  std::pair{form.DISSIMMETRIA_ASSE, QColor(255, 62, 62)},
                                  std::pair{form.SFORZO2, QColor(21, 138, 255)},
                                  std::pair{form.EFFICIENZA_STAZ, QColor(21, 138, 255)}}) {
        EXPECT_EQ(l->property("coloreLuce").value<QColor>(), luce) << qPrintable(l->objectName());
        EXPECT_TRUE(l->styleSheet().contains("stop: 0 " + luce.name())) << qPrintable(l->styleSheet());
    }
    EXPECT_FALSE(form.EFFICIENZA_SOCCORSO->isVisibleTo(&form));
    EXPECT_FALSE(form.EFFICIENZA_STAZ->isVisibleTo(&form));

    // Before the last axle the service value keeps its look; unset fields change nothing.
    TRIEPILOGOPASSO dopo;
    dopo.aggiornato = true;
    dopo.EFFICIENZA_SERV.testo = "40(50)";
    form.mostraRiepilogoPasso(dopo);
    EXPECT_EQ(form.EFFICIENZA_SERV->text(), "40(50)");
    EXPECT_LOOK(form.EFFICIENZA_SERV, kVerde, kBianco);
    EXPECT_TRUE(form.DISSIMMETRIA_ASSE->isVisibleTo(&form));

    // A step with a test still to run leaves the panel as it is.
    TRIEPILOGOPASSO incompleto;
    incompleto.EFFICIENZA_SERV.visibile = false;
    incompleto.EFFICIENZA_SERV.testo = "0(50)";
    form.mostraRiepilogoPasso(incompleto);
    EXPECT_EQ(form.EFFICIENZA_SERV->text(), "40(50)");
    EXPECT_TRUE(form.EFFICIENZA_SERV->isVisibleTo(&form));
}

TEST_F(FormRiepilogo, LiveImbalanceLabel)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    const QColor argento(192, 192, 192);
    // A new step: "-" in silver, which a reading below 200 N on a side leaves as it is.
    form.azzeraIndicatori();
    EXPECT_EQ(form.lblDissimetria->text(), "-");
    EXPECT_LOOK(form.lblDissimetria, argento, kNero);
    form.mostraDissimetria("-", false);
    EXPECT_LOOK(form.lblDissimetria, argento, kNero);
    // A value takes the colour of the limit.
    form.mostraDissimetria("12%", true);
    EXPECT_EQ(form.lblDissimetria->text(), "12%");
    EXPECT_LOOK(form.lblDissimetria, kVerde, kBianco);
    form.mostraDissimetria("25%", false);
    EXPECT_EQ(form.lblDissimetria->text(), "25%");
    EXPECT_LOOK(form.lblDissimetria, kRosso, kGiallo);
    form.mostraDissimetria("-", true);
    EXPECT_EQ(form.lblDissimetria->text(), "-");
    EXPECT_LOOK(form.lblDissimetria, kVerde, kBianco);
}

// The force dial paints its section between the two forces in the colour of the
// imbalance judgement, and nothing of it outside the two forces, at 0 .. 0 (a new run) or
// made transparent (the parasitic-force phase).
TEST_F(FormRiepilogo, ForceDialPaintsTheSectionBetweenTheForces)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.impostaFondoScala(1000);
    TQUADRANTEFORZA* q = form.NewCompass;
    enum class Tinta { Nessuna, Verde, Rossa };
    const auto tinta = [q](double valore) {
        const QColor c = q->grab().toImage().pixelColor(q->puntoSezione(valore).toPoint());
        if (c.green() > c.red() + 40 && c.green() > c.blue() + 40)
            return Tinta::Verde;
        if (c.red() > c.green() + 80 && c.red() > c.blue() + 80)
            return Tinta::Rossa;
        return Tinta::Nessuna;
    };
    struct Caso {
        const char* passo;
        std::function<void()> esegui;
        Tinta a100, a400, a800;
    };
    const Caso casi[] = {
        {"new run", [&] { form.azzeraIndicatori(); }, Tinta::Nessuna, Tinta::Nessuna, Tinta::Nessuna},
        {"within the limit",
         [&] {
             form.sezioneQuadrante(600, 200);
             form.mostraDissimetria("12%", true);
         },
         Tinta::Nessuna, Tinta::Verde, Tinta::Nessuna},
        {"beyond the limit", [&] { form.mostraDissimetria("25%", false); }, Tinta::Nessuna, Tinta::Rossa,
         Tinta::Nessuna},
        {"label only", [&] { form.mostraDissimetria("-", std::nullopt); }, Tinta::Nessuna, Tinta::Rossa,
         Tinta::Nessuna},
        {"transparent", [&] { form.trasparenzaQuadrante(); }, Tinta::Nessuna, Tinta::Nessuna, Tinta::Nessuna},
        {"new run after", [&] {
             form.mostraDissimetria("12%", true);
             form.azzeraIndicatori();
         },
         Tinta::Nessuna, Tinta::Nessuna, Tinta::Nessuna},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.passo);
        c.esegui();
        EXPECT_EQ(tinta(100), c.a100);
        EXPECT_EQ(tinta(400), c.a400);
        EXPECT_EQ(tinta(800), c.a800);
    }
}

TEST_F(FormRiepilogo, CloseAtTheEndGoesThroughTheExitKey)
{
    servizi.CONFIGURAZIONE.CHIUDIFINEPROVA = true;
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().RISULTATIVEICOLO = *R;
    form.prova().PROVAPFRATTIVA = true;
    form.VISUALIZZA_RIEPILOGO_FINALE();
    // The summary stays on screen until the closing timer presses F4.
    EXPECT_TRUE(form.Timerchiudi->isActive());
    EXPECT_TRUE(form.prova().PROVAPFRATTIVA);
    form.Timerchiudi->stop();
    form.TimerchiudiTimer();
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
}

TEST_F(FormRiepilogo, TextsGoThroughTheFormsLanguage)
{
    ServiziTradotti tradotti;
    programma.VEICOLOINESAME.FRENOSTAZ = "12";   // two parking axles: steps 2 and 4
    TFORMPROVARULLIBASE form(programma, tradotti);
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
    form.prova().RISULTATIVEICOLO = *R;
    // The secondary-brake dialog's way: the run builds the summary, the form paints it.
    form.VISUALIZZA_RIEPILOGO_FINALE();
    EXPECT_EQ(form.ESITOFINALE->text(), "<TEST POSITIVO>");
    EXPECT_EQ(form.ESITOEFFSERVIZIO->text(), "<Regolare>");
    EXPECT_EQ(form.LABSTAZ->text(), "<ASSE STAZ >1");
    EXPECT_EQ(form.LbStaticText26->text(), "2");

    // The parking-axle number switches to the other axle and back.
    QTest::mouseClick(form.LbStaticText26, Qt::LeftButton);
    EXPECT_TRUE(form.PANELSTAZ2->isVisibleTo(&form));
    EXPECT_EQ(form.LbStaticText26->text(), "1");
    EXPECT_EQ(form.LABSTAZ->text(), "<ASSE STAZ> 2");
    form.LbStaticText26Click();
    EXPECT_FALSE(form.PANELSTAZ2->isVisibleTo(&form));
    EXPECT_EQ(form.LbStaticText26->text(), "2");
    EXPECT_EQ(form.LABSTAZ->text(), "<ASSE STAZ> 1");
}
