// The plate test form as the program opens it: shown by itself over the screen's free area
// (maximised, whether or not a window manager maximises it), never below the size it was
// designed for, with every text whole and none hidden behind another, in each phase of a
// car's and a truck's test: the start panel, the step summary with its graph, the final
// summary (the car's with both wheels of each axle, the parking row and the vehicle's
// picture; the truck's with every total) and the graph view; the values a driver reads from
// the seat with digits, in a picture of the screen, at least 40 % of their boxes' height
// (the pedal meters, the step summary's figures) or a third of it (the car's final
// summary's numbers, whose narrow columns and low rows keep their font smaller). Run
// offscreen and, on screens of 1024 x 720, 1024 x 768 and 1280 x 720, under Xvfb and
// offscreen (the platetest.schermo tests of tests/CMakeLists.txt).

#include "platetest/formprovapiastre.h"

#include "instruments/connectpiastre.h"
#include "platform/dialogs.h"

#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "provacomune/immaginiclasse.h"

#include "provapiastrefixture.h"
#include "curvegrafico.h"
#include "operatoreform.h"
#include "riepilogopiastrefixture.h"
#include "altezzacifre.h"
#include "apertura.h"
#include "testitagliati.h"

#include <QApplication>

#include <algorithm>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the form shows wrong in the phase `fase`.
QStringList difetti(TFORMPROVAPIASTRE& form, const QString& fase)
{
    QApplication::processEvents();
    QStringList d;
    for (const QString& t : testutil::difettiApertura(form, TFORMPROVAPIASTRE::kProgetto) + testutil::testiTagliati(&form)
                                + testutil::testiCoperti(&form))
        d << fase + ": " + t;
    testutil::salvaSchermata(&form, QStringLiteral("apertura_piastre_") + fase);
    return d;
}

// The values of `valori` whose digits stand less than `minimo` of their boxes' height in
// the picture of the screen; every figure printed ("digits: ...") for the record.
QStringList cifrePiccole(TFORMPROVAPIASTRE& form, const QString& fase, const std::vector<const QLabel*>& valori,
                         double minimo = 0.4)
{
    QApplication::processEvents();
    return testutil::cifrePiccole(testutil::schermata(form), form, QStringLiteral("plate ") + fase, valori, minimo);
}

} // namespace

TEST(AperturaPiastre, EveryPhaseOfACarAndATruckTest)
{
    for (const char* categoria : {"AUTO", "AUTOCARRO"}) {
        SCOPED_TRACE(categoria);
        const bool autocarro = QLatin1String(categoria) == QLatin1String("AUTOCARRO");
        ProvaRiepilogo b(categoria, true);
        TPROGRAMMA& p = *b.p;
        VEICOLO& v = p.VEICOLOINESAME;
        // Every total line of the final summary: secondary brake, parking, combined parking.
        v.FRENOSOCCORSO = "XX";
        v.AUTORIZZATOALTRAINO = true;
        p.SOGLIAEFFFRENOSTAZCOMB = 12;
        if (autocarro)
            p.TIPOIMPIANTO = "AUTOCARRO";
        p.EXE_DIR = testutil::freshDir(QStringLiteral("aperturapiastre"));
        p.DATA_DIR = p.EXE_DIR;
        ASSERT_TRUE(installaImmaginiClasse(p.DATA_DIR));   // as the program's start does
        b.asse(3, 3000, 3000, 1400, 1300, 250);
        (*b.r)[3].STAZIONAMENTO = true;
        ServiziPiastre servizi;
        TFORMPROVAPIASTRE form(p, servizi);
        TPROVAPIASTRE& prova = form.prova();
        prova.PROVATERMINATA = true;   // the phases are painted here, not run
        ASSERT_TRUE(costruisciPianoPiastre(prova.piano, p).valido);
        prova.RISULTATIVEICOLO = *b.r;
        prova.TOTPROVEPERASSE = v.NUMASSI + int(v.FRENOSTAZ.size());
        // The curves of its service and parking runs, as the runs recorded them.
        curveDelleCorse(prova.DATIGRAFICIASSE, 2);
        const QString nome = QString::fromLatin1(categoria).toLower() + QLatin1Char('_')
                             + QString::number(QApplication::primaryScreen()->availableGeometry().width()) + QLatin1Char('x')
                             + QString::number(QApplication::primaryScreen()->availableGeometry().height());
        QStringList trovati;

        // Shown as exec() shows it.
        form.show();
        (void)QTest::qWaitForWindowExposed(&form);
        prova.VISUALIZZA_TITOLO("K2240 LD");
        prova.VISUALIZZA_AVVIOPROVA("CONNESSIONE AL PROVAFRENI", "ATTENDERE PREGO", " ");
        form.mostraPiattaforma(true, 4);
        form.mostraPedometri(true);
        form.valoriPedometri(123, 456);
        prova.VISUALIZZA_PULSANTI(" ", " ", "F3 - SALTA VERIFICA", "F4 - USCITA");
        trovati << difetti(form, nome + "_avvio");
        if (!autocarro)
            trovati << cifrePiccole(form, nome + "_avvio", {form.PEDSX, form.PEDDX});
        prova.VISUALIZZA_AVVIOPROVA("AVVIO PROVA", "FRENARE SULLE PIATTAFORME", "PASSARE CON ENTRAMBI GLI ASSI");
        trovati << difetti(form, nome + "_frenata");

        // The step summary of the service run, with its graph.
        riepilogoPassoServizio(prova.riepilogoPasso, prova.piano, prova.RISULTATIVEICOLO, prova.TOTPROVEPERASSE, p);
        prova.VISUALIZZA_TITOLO("ESECUZIONE PROVA");
        form.mostraRiepilogoPasso(prova.riepilogoPasso, true);
        prova.VISUALIZZA_GRAFICO(1);
        prova.VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
        EXPECT_FALSE(form.RIEPILOGO->isHidden());
        trovati << difetti(form, nome + "_passo");
        if (!autocarro)
            trovati << cifrePiccole(form, nome + "_passo", {form.EFFSERV, form.DISSANT, form.PED1PARZIALE});

        // The final summary, then the graph view and back.
        prova.VISUALIZZA_TITOLO("RIEPILOGO FINALE");
        prova.mostraRiepilogoFinaleProva();
        ASSERT_FALSE(form.RIEPILOGOFINALE->isHidden());
        EXPECT_EQ(form.RIEPILOGOAUTOCARRO->isVisibleTo(&form), autocarro);
        if (autocarro) {
            for (QLabel* l : {form.EFFTOTALESOCCORSOAUTOCARRO, form.EFFTOTALESTAZAUTOCARRO, form.EFFTOTALESTAZCOMBAUTOCARRO})
                EXPECT_TRUE(l->isVisibleTo(&form)) << l->objectName().toStdString();
        } else {
            for (QLabel* l : {form.PESO_DX1, form.PESO_DX2, form.EFFTOTALESOCCORSO, form.EFFTOTALESTAZ, form.EFFTOTALESTAZCOMB})
                EXPECT_TRUE(l->isVisibleTo(&form)) << l->objectName().toStdString();
            EXPECT_FALSE(form.AUTOALTO->pixmap().isNull());
        }
        EXPECT_TRUE(form.lblImpostaFrenoSoccorso->isVisibleTo(&form));
        trovati << difetti(form, nome + "_finale");
        if (!autocarro)
            trovati << cifrePiccole(form, nome + "_finale",
                                    {form.PESO_SX1, form.FRENO_SX1, form.FRENO_DX1, form.FRENO_DISS1, form.PESOTOTALEN,
                                     form.EFFTOTALESERVIZIO},
                                    1 / 3.0);
        prova.Image1Click();
        EXPECT_TRUE(form.RIEPILOGOFINALE->isHidden());
        trovati << difetti(form, nome + "_grafico");
        prova.PULSANTE4Click();
        EXPECT_FALSE(form.RIEPILOGOFINALE->isHidden());
        trovati << difetti(form, nome + "_finale_ritorno");
        EXPECT_EQ(trovati.join("\n").toStdString(), "");
        form.hide();
    }
}

// The multi-plate truck bench's whole test on the form as it opens on the screen: a truck
// of 2500 kg and 2000 kg a wheel brakes over the rows with the pedal pressed and both lines
// under pressure. The truck graph of its run, on the step summary and again in the graph
// view of the final summary, has every curve inside the graph's area, and the command
// channels the truck graph shows (pedal force, line pressures) stay shown.
TEST(AperturaPiastre, TheMultiPlateTruckGraphLiesInsideItsArea)
{
    BancoAutocarroMultipiastra banco("aperturapiastre_autocarro");
    platform::ManualClock& clk = banco.clk;
    banco.collegaComandi();
    platform::DialogScript dialoghi;
    TFORMPROVAPIASTRE form(banco.programma, banco.servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [&](qint64 t0) {
        passaggioAutocarro(banco.line.scenario(), t0, false);
        banco.premiComandi(t0);
    };
    QStringList fuori;
    int grafici = 0;
    QStringList comandiNascosti;
    const auto controllaGrafico = [&](const QString& dove) {
        ++grafici;
        for (const QString& f : curvegrafico::puntiFuori(*form.Grafico1))
            fuori << dove + ": " + f;
        for (std::size_t c = 11; c <= 13; ++c)
            if (!form.Grafico1->Canali[c].Visible)
                comandiNascosti << dove + QStringLiteral(": channel %1").arg(c);
    };
    operatore.guarda = [&] {
        if (form.RIEPILOGO->isVisibleTo(&form) && form.Grafico1->isVisibleTo(&form))
            controllaGrafico(QStringLiteral("step summary"));
    };
    const quint64 guardia = clk.scheduleIn(900000, [&] { form.prova().ESC(); });
    // Shown as exec() shows it: the test starts from the event loop.
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    for (int i = 0; i < 500 && !form.PROVATERMINATA() && form.prova().PROVAPFRATTIVA; ++i)
        QTest::qWait(10);
    clk.cancel(guardia);
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString() << " / "
                                       << form.TESTOCENTRALE[1]->text().toStdString();
    EXPECT_GE(grafici, 1) << "the step summary showed the truck graph";
    testutil::salvaSchermata(&form, QStringLiteral("apertura_piastre_multipiastra_finale"));

    // The graph view of the final summary: the truck graph of the run, over the whole width.
    form.Image1->click();
    QApplication::processEvents();
    ASSERT_TRUE(form.Grafico1->isVisibleTo(&form));
    const auto& carico = form.Grafico1->ValoriXOrig()[2].a;
    EXPECT_GT(*std::max_element(carico.begin(), carico.end()), 25000) << "axle 1's left load";
    controllaGrafico(QStringLiteral("graph view"));
    testutil::salvaSchermata(&form, QStringLiteral("apertura_piastre_multipiastra_grafico"));
    EXPECT_TRUE(fuori.isEmpty()) << fuori.join("\n").toStdString();
    EXPECT_TRUE(comandiNascosti.isEmpty()) << comandiNascosti.join("\n").toStdString();
    EXPECT_TRUE(dialoghi.calls().isEmpty()) << dialoghi.texts().join("\n").toStdString();
    form.prova().PULSANTE4Click();
    EXPECT_TRUE(form.RIEPILOGOFINALE->isVisibleTo(&form));
    form.hide();
}
