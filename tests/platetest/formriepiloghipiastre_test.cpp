// The plate test's summaries as the form paints them, for a car, a truck and a motorcycle,
// each with a regular and an irregular run: the step summary (captions, values, verdict
// colours, second efficiency, second control, entry speed, the truck's wheel forces, the
// out-of-limit lines) and the final summary (vehicle picture, arrows, cells, totals panel,
// verdict). Every summary shows its whole texts at 1024 x 720 and 1280 x 720; with
// $TARVISK_SCREENS set each one is also saved as a picture to look at.

#include "platetest/formprovapiastre.h"

#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "provacomune/grafico.h"

#include "provapiastrefixture.h"
#include "riepilogopiastrefixture.h"
#include "testitagliati.h"

#include <QDate>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QColor colore(const QLabel* l, const char* regola)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1:\\s*(#[0-9a-fA-F]{6})").arg(QLatin1String(regola)));
    const QRegularExpressionMatch m = re.match(l->styleSheet());
    return m.hasMatch() ? QColor(m.captured(1)) : QColor();
}

const QColor kVerde(0, 128, 0), kRosso(255, 0, 0), kGiallo(255, 255, 0), kBianco(Qt::white), kNero(Qt::black);

#define EXPECT_LOOK(label, fondo, carattere)                                                                           \
    do {                                                                                                               \
        EXPECT_EQ(colore(label, "background-color"), fondo) << (label)->objectName().toStdString();                     \
        EXPECT_EQ(colore(label, "color"), carattere) << (label)->objectName().toStdString();                            \
    } while (0)

// A top view of a vehicle for the summary's picture, as the data folder holds it.
void disegnaVeicolo(const QString& file, int ruote)
{
    QImage img(276, 440, QImage::Format_RGB32);
    img.fill(QColor(0, 30, 60));
    QPainter p(&img);
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(ruote == 2 ? QRect(113, 20, 50, 400) : QRect(48, 20, 180, 400), 30, 30);
    p.setBrush(Qt::black);
    const QList<QRect> gomme = ruote == 2   ? QList<QRect>{{118, 10, 40, 90}, {118, 340, 40, 90}}
                               : ruote == 3 ? QList<QRect>{{118, 10, 40, 90}, {28, 320, 40, 90}, {208, 320, 40, 90}}
                                            : QList<QRect>{{28, 50, 40, 90}, {208, 50, 40, 90}, {28, 300, 40, 90}, {208, 300, 40, 90}};
    for (const QRect& g : gomme)
        p.drawRect(g);
    p.end();
    ASSERT_TRUE(img.save(file, "BMP"));
}

enum class Veicolo { Auto, Autocarro, Moto };

struct Caso {
    const char* nome;
    Veicolo veicolo;
    bool regolare;
    // Step summary.
    const char* effServ;            // the service efficiency shown
    const char* labEffSocc;         // caption of the second efficiency ("" hidden)
    const char* labelPed2;          // caption of control 2 ("" hidden)
    bool velocita;                  // the entry speed line
    const char* fuoriLimite;        // the out-of-limit line ("" none)
    // Final summary.
    const char* immagine;           // the vehicle picture ("" none)
    const char* esito;
};

const Caso kCasi[] = {
    {"auto_regolare", Veicolo::Auto, true, "57", "Eff. Freno Soccorso", "", false, "", "AUTOALTO.BMP", "TEST POSITIVO"},
    {"auto_irregolare", Veicolo::Auto, false, "47", "Eff. Freno Soccorso", "", false,
     "Eff. Freno Servizio: 47(50)\nEff. Freno Soccorso: 23.0(25.0)", "AUTOALTO.BMP", "TEST NEGATIVO"},
    {"autocarro_regolare", Veicolo::Autocarro, true, "57", "", "", true, "", "", "TEST POSITIVO"},
    {"autocarro_irregolare", Veicolo::Autocarro, false, "47", "", "", true, "Eff. Freno Servizio: 47(50)", "",
     "TEST NEGATIVO"},
    {"moto_regolare", Veicolo::Moto, true, "57", "Eff. Asse Posteriore", "Sforzo pedale", false, "", "MOTOALTO.BMP",
     "TEST POSITIVO"},
    {"moto_irregolare", Veicolo::Moto, false, "45", "Eff. Asse Posteriore", "Sforzo pedale", false,
     "Eff. Freno Servizio: 45(50)", "MOTOALTO.BMP", "TEST NEGATIVO"},
};

// The program state and the records of a two-axle vehicle after its service run (the
// plan is the form's run's, built for the vehicle of the case).
struct Banco : ProvaRiepilogo {
    ServiziPiastre servizi;
    QString dati = testutil::freshDir(QStringLiteral("riepiloghipiastre"));

    explicit Banco(const Caso& c) : ProvaRiepilogo(c.veicolo == Veicolo::Autocarro ? "AUTOCARRO"
                                                   : c.veicolo == Veicolo::Moto    ? "MOTO"
                                                                                   : "AUTO",
                                                   c.veicolo == Veicolo::Auto)
    {
        VEICOLO& v = p->VEICOLOINESAME;
        // The pictures are in the data folder, not in the program folder.
        p->DATA_DIR = dati;
        p->EXE_DIR = testutil::freshDir(QStringLiteral("riepiloghipiastre_programma"));
        p->SOGLIAFORZALEVA = 300;
        switch (c.veicolo) {
        case Veicolo::Auto:
            v.FRENOSOCCORSO = "XX";
            break;
        case Veicolo::Autocarro:
            p->TIPOIMPIANTO = "AUTOCARRO";
            break;
        case Veicolo::Moto:
            v.NRUOTE = 2;
            v.FRENOSERVIZIO = "LEVA1_PEDALE1";
            v.IMPIANTOFRENOMOTO = "IC";
            break;
        }
        // 57 % (8000 N over 14000 N), or 47 % for an irregular car or truck.
        if (c.veicolo == Veicolo::Moto) {
            // The wheels on the left plates; the right ones carry nothing.
            asse(1, 1500, 0, c.regolare ? 900 : 700, 0, 180);
            asse(2, 1300, 0, c.regolare ? 700 : 560, 0, 210);
        } else {
            asse(1, 4000, 4000, c.regolare ? 2350 : 1950, c.regolare ? 2250 : 1880, 320);
            asse(2, 3000, 3000, c.regolare ? 1750 : 1450, c.regolare ? 1650 : 1300, 320);
        }
        asse(3, 3000, 3000, 1400, 1300, 250);
        (*r)[3].STAZIONAMENTO = true;
        disegnaVeicolo(QDir(dati).filePath("AUTOALTO.BMP"), 4);
        disegnaVeicolo(QDir(dati).filePath("MOTOALTO.BMP"), 2);
    }
};

class FormRiepiloghiPiastre : public ::testing::TestWithParam<Caso> {};

} // namespace

TEST_P(FormRiepiloghiPiastre, StepAndFinalSummaryPanels)
{
    const Caso& c = GetParam();
    Banco b(c);
    TPROGRAMMA& p = *b.p;
    TFORMPROVAPIASTRE form(p, b.servizi);
    TPROVAPIASTRE& prova = form.prova();
    prova.PROVATERMINATA = true;   // shown without running a test
    ASSERT_TRUE(costruisciPianoPiastre(prova.piano, p).valido);
    prova.RISULTATIVEICOLO = *b.r;
    prova.TOTPROVEPERASSE = p.VEICOLOINESAME.NUMASSI + int(p.VEICOLOINESAME.FRENOSTAZ.size());
    // The curves of its service and parking runs, as the runs recorded them.
    curveDelleCorse(prova.DATIGRAFICIASSE, 2);

    // ---- the step summary of the service run ----
    riepilogoPassoServizio(prova.riepilogoPasso, prova.piano, prova.RISULTATIVEICOLO, prova.TOTPROVEPERASSE, p);
    const TRIEPILOGOPASSOPIASTRE& passo = prova.riepilogoPasso;
    ASSERT_TRUE(passo.PROVAVALIDA);
    EXPECT_EQ(passo.PROVAREGOLARE, c.regolare);
    form.show();
    prova.VISUALIZZA_TITOLO("ESECUZIONE PROVA");
    form.mostraRiepilogoPasso(passo, true);
    prova.VISUALIZZA_GRAFICO(1);
    prova.VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");

    EXPECT_FALSE(form.RIEPILOGO->isHidden());
    EXPECT_TRUE(form.AVVIOPROVA->isHidden());
    EXPECT_TRUE(form.RIEPILOGOFINALE->isHidden());
    EXPECT_EQ(form.TITOLO_RIEPILOGO->text(), "Esito Completo");
    EXPECT_EQ(form.LABEFFSERV->text(), "Eff. Freno Servizio");
    EXPECT_EQ(form.EFFSERV->text(), c.effServ);
    if (c.regolare)
        EXPECT_LOOK(form.EFFSERV, kVerde, kBianco);
    else
        EXPECT_LOOK(form.EFFSERV, kRosso, kGiallo);
    // The second efficiency: the secondary brake of a car, the rear axle of a motorcycle.
    EXPECT_EQ(!form.EFFSOCC->isHidden(), *c.labEffSocc != '\0');
    EXPECT_EQ(!form.LABEFFSOCC->isHidden(), *c.labEffSocc != '\0');
    if (*c.labEffSocc) {
        EXPECT_EQ(form.LABEFFSOCC->text(), c.labEffSocc);
        EXPECT_FALSE(form.EFFSOCC->text().isEmpty());
    }
    // The second control of a motorcycle with two commands.
    EXPECT_EQ(!form.PED2PARZIALE->isHidden(), *c.labelPed2 != '\0');
    if (*c.labelPed2) {
        EXPECT_EQ(form.LABELPED2->text(), c.labelPed2);
        EXPECT_EQ(form.PED2PARZIALE->text(), "180");   // the first axle's lever
        EXPECT_LOOK(form.PED2PARZIALE, kBianco, kNero);
    }
    EXPECT_FALSE(form.PED1PARZIALE->isHidden());
    // A truck shows its entry speed and, on its bench, the run's wheel forces as they are.
    EXPECT_EQ(!form.VELOCITA->isHidden(), c.velocita);
    EXPECT_EQ(!form.LABVELOCITA->isHidden(), c.velocita);
    EXPECT_EQ(form.VELOCITA->text(), "12.50 km/h");
    const bool autocarro = c.veicolo == Veicolo::Autocarro;
    EXPECT_EQ(!form.panelForzeRuoteAutocarro->isHidden(), autocarro);
    if (autocarro) {
        EXPECT_EQ(form.forzaFrenoSXAutocarro->text(), c.regolare ? "2350" : "1950");
        EXPECT_FALSE(colore(form.PED1PARZIALE, "background-color").isValid()) << "not coloured on a truck bench";
    } else {
        EXPECT_LOOK(form.PED1PARZIALE, kBianco, kNero);
    }
    // The imbalance lines of a four-wheeled vehicle, judged within their limit.
    EXPECT_EQ(!form.DISSANT->isHidden(), c.veicolo != Veicolo::Moto);
    if (c.regolare && c.veicolo != Veicolo::Moto)
        EXPECT_LOOK(form.DISSANT, kVerde, kBianco);
    // The lines shown stack from the efficiency down.
    if (c.veicolo == Veicolo::Moto)
        EXPECT_LT(form.EFFSOCC->y(), form.DISSPOS->y());
    else
        EXPECT_LT(form.DISSANT->y(), form.EFFSOCC->isHidden() ? form.DISSPOS->y() : form.EFFSOCC->y());
    // The out-of-limit lines at the bottom of the panel.
    EXPECT_EQ(!form.MESSVELOCITA->isHidden(), !c.regolare);
    if (!c.regolare) {
        EXPECT_EQ(form.MESSVELOCITA->text().toStdString(), c.fuoriLimite);
        EXPECT_LE(form.MESSVELOCITA->geometry().bottom(), form.RIEPILOGO->height() - 10);
    }
    // The channel labels carry their channels' colours.
    EXPECT_EQ(colore(form.etichetteCanali[0], "background-color"), form.Grafico1->Canali[2].Color);

    for (const QSize s : {QSize(1024, 720), QSize(1280, 720)}) {
        ASSERT_TRUE(testutil::portaA(form, s));
        SCOPED_TRACE(s.width());
        EXPECT_EQ(testutil::testiTagliati(&form), QStringList{});
        EXPECT_GE(form.RIEPILOGO->height(), 400);
        testutil::salvaSchermata(&form, QStringLiteral("piastre_passo_%1_%2").arg(c.nome).arg(s.width()));
    }

    // ---- the final summary ----
    prova.VISUALIZZA_TITOLO("RIEPILOGO FINALE");
    prova.mostraRiepilogoFinaleProva();
    EXPECT_TRUE(form.RIEPILOGO->isHidden());
    EXPECT_FALSE(form.RIEPILOGOFINALE->isHidden());
    EXPECT_FALSE(form.Image1->isHidden());
    if (autocarro) {
        EXPECT_FALSE(form.RIEPILOGOAUTOCARRO->isHidden());
        EXPECT_TRUE(form.RIEPILOGOAUTO->isHidden());
        EXPECT_TRUE(form.PANEL_VEICOLO->isHidden());
        EXPECT_TRUE(form.PANELESITOEFFTOTALIAUTOCARRO->isVisibleTo(&form));
        EXPECT_TRUE(form.cellaAutocarro("lblAsse2")->isVisibleTo(&form));
        EXPECT_FALSE(form.cellaAutocarro("lblAsse3")->isVisibleTo(&form));
        EXPECT_EQ(form.cellaAutocarro("massaSxAsse1")->text(), "400");   // daN
        EXPECT_LOOK(form.cellaAutocarro("dissAsse1"), kVerde, kBianco);
        // No rolling resistance on a plate bench: neither cells nor header.
        EXPECT_FALSE(form.cellaAutocarro("rrSX_Asse1")->isVisibleTo(&form));
        EXPECT_FALSE(form.PANEL_AUTOCARRO->findChild<QLabel*>("LABrrSX_Asse")->isVisibleTo(&form));
        EXPECT_TRUE(form.PANEL_AUTOCARRO->findChild<QLabel*>("LABpressAsse")->isVisibleTo(&form));
        EXPECT_EQ(form.ESITOFINALEAUTOCARRO->text(), c.esito);
        EXPECT_LOOK(form.EFFTOTALESERVIZIOAUTOCARRO, c.regolare ? kVerde : kRosso, c.regolare ? kBianco : kGiallo);
        if (c.regolare)
            EXPECT_LOOK(form.ESITOFINALEAUTOCARRO, kVerde, kBianco);
        else
            EXPECT_LOOK(form.ESITOFINALEAUTOCARRO, kRosso, kGiallo);
    } else {
        EXPECT_FALSE(form.RIEPILOGOAUTO->isHidden());
        EXPECT_FALSE(form.PANEL_VEICOLO->isHidden());
        EXPECT_TRUE(form.RIEPILOGOAUTOCARRO->isHidden());
        EXPECT_TRUE(form.PANELESITOEFFTOTALI->isVisibleTo(&form));
        // The picture of the vehicle's class, from the data folder.
        EXPECT_FALSE(form.AUTOALTO->pixmap().isNull()) << c.immagine;
        EXPECT_EQ(form.AUTOALTO->pixmap().toImage().pixelColor(138, 220), QColor(200, 200, 210));
        EXPECT_EQ(form.ESITOFINALE->text(), c.esito);
        if (c.regolare)
            EXPECT_LOOK(form.ESITOFINALE, kVerde, kBianco);
        else
            EXPECT_LOOK(form.ESITOFINALE, kRosso, kGiallo);
        EXPECT_EQ(form.ESITOEFFSERVIZIO->text(), c.regolare ? "Regolare" : "Irregolare");
        EXPECT_LOOK(form.EFFTOTALESERVIZIO, c.regolare ? kVerde : kRosso, c.regolare ? kBianco : kGiallo);
        // Command forces: white as read.
        EXPECT_LOOK(form.PED1, kBianco, kNero);
        if (c.veicolo == Veicolo::Auto) {
            // The left brakes are the stronger: the arrow on the left.
            EXPECT_TRUE(form.FRECCIASX->isVisibleTo(&form));
            EXPECT_FALSE(form.FRECCIADX->isVisibleTo(&form));
            EXPECT_TRUE(form.LABEFFTOTALESOCCORSO->isVisibleTo(&form));
            EXPECT_EQ(form.LABEFFTOTALESOCCORSO->text(), "Eff. Freno Soccorso");
            // The parking row with its command force.
            EXPECT_TRUE(form.PANELSTAZ->isVisibleTo(&form));
            EXPECT_EQ(form.LABSTAZ->text(), "ASSE STAZ 2");
            EXPECT_EQ(form.FRENO_SXSTAZ->text(), "1400");
            EXPECT_TRUE(form.PEDSTAZ->isVisibleTo(&form));
            EXPECT_EQ(form.TipoPedStaz->text(), "MANO");
            EXPECT_EQ(form.PEDSTAZ->text(), "250");
            EXPECT_LOOK(form.PEDSTAZ, kBianco, kNero);
            EXPECT_TRUE(form.EFFTOTALESTAZ->isVisibleTo(&form));
        } else {
            // A motorcycle: the right column empty, no arrow, the rear axle's line.
            EXPECT_EQ(form.FRENO_DX1->text(), "");
            EXPECT_FALSE(form.FRECCIASX->isVisibleTo(&form));
            EXPECT_FALSE(form.FRECCIADX->isVisibleTo(&form));
            EXPECT_EQ(form.LABEFFTOTALESOCCORSO->text(), "Eff. Asse Posteriore");
            EXPECT_FALSE(form.PANELSTAZ->isVisibleTo(&form));
            EXPECT_FALSE(form.PEDSTAZ->isVisibleTo(&form));
        }
    }
    for (const QSize s : {QSize(1024, 720), QSize(1280, 720)}) {
        ASSERT_TRUE(testutil::portaA(form, s));
        SCOPED_TRACE(s.width());
        EXPECT_EQ(testutil::testiTagliati(&form), QStringList{});
        testutil::salvaSchermata(&form, QStringLiteral("piastre_finale_%1_%2").arg(c.nome).arg(s.width()));
    }
    form.hide();
}

INSTANTIATE_TEST_SUITE_P(Casi, FormRiepiloghiPiastre, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// An invalid run leaves the summary hidden: the reason is on the start panel. The graph
// view shows the graph alone over the whole width, and leaving it restores the layout.
TEST(FormRiepiloghiPiastreVista, InvalidRunAndGraphView)
{
    Banco b(kCasi[0]);
    TFORMPROVAPIASTRE form(*b.p, b.servizi);
    TPROVAPIASTRE& prova = form.prova();
    prova.PROVATERMINATA = true;
    ASSERT_TRUE(costruisciPianoPiastre(prova.piano, *b.p).valido);
    prova.RISULTATIVEICOLO = *b.r;
    curveDelleCorse(prova.DATIGRAFICIASSE, 1);
    TCONTESTORIEPILOGO ctx;
    ctx.velocita = 8.0f;   // 8 + 2 is not above 10
    VISUALIZZA_RIEPILOGO(prova.riepilogoPasso, prova.piano, prova.RISULTATIVEICOLO, *b.p, ctx);
    ASSERT_FALSE(prova.riepilogoPasso.PROVAVALIDA);
    form.show();
    ASSERT_TRUE(testutil::portaA(form, QSize(1024, 720)));
    prova.VISUALIZZA_AVVIOPROVA(prova.riepilogoPasso.avvioTesto1, prova.riepilogoPasso.avvioTesto2, " ");
    form.mostraRiepilogoPasso(prova.riepilogoPasso, true);
    EXPECT_TRUE(form.RIEPILOGO->isHidden());
    EXPECT_FALSE(form.AVVIOPROVA->isHidden());
    EXPECT_EQ(form.TESTOCENTRALE[1]->text(), "Velocità inferiore a 10 Km/h");

    prova.Image1Click();
    QTest::qWait(20);
    EXPECT_FALSE(form.RIEPILOGO->isHidden());
    EXPECT_FALSE(form.Grafico1->isHidden());
    EXPECT_GT(form.Grafico1->width(), form.RIEPILOGO->width() * 9 / 10);
    for (QLabel* l : {form.TITOLO_RIEPILOGO, form.EFFSERV, form.LABEFFSERV, form.VELOCITA, form.PED1PARZIALE,
                      form.MESSVELOCITA})
        EXPECT_TRUE(l->isHidden()) << l->objectName().toStdString();
    EXPECT_EQ(testutil::testiTagliati(&form), QStringList{});
    prova.PULSANTE4Click();
    EXPECT_FALSE(prova.RIEPILOGOGRAFICO);
    EXPECT_TRUE(form.RIEPILOGO->isHidden());
    EXPECT_FALSE(form.RIEPILOGOFINALE->isHidden());
    // Back to the width of its row of channel labels, PANTSX to FPOSDX.
    EXPECT_EQ(rettangoloDisegno(form.Grafico1).width(),
              rettangoloDisegno(form.etichetteCanali[5]).right() - rettangoloDisegno(form.etichetteCanali[0]).left() + 1);
    form.hide();
}
