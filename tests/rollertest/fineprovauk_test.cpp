// The end of a UK roller test against the simulated bench under the manual clock: the final
// summary and the charts by curve vector, the signed brake-test file of F2, the reports of
// F3, the final chart views and the live force labels of the form.

#include "provaukfixture.h"

#include "firmachiave.h"
#include "provacomune/consegna.h"
#include "provacomune/scrittorereferti.h"
#include "rollertest/formprovarulliuk.h"

#include <QDial>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

namespace {

// A report that records what it was asked for.
class RefertoRegistrato : public IREFERTOPROVA {
public:
    bool esportaPdf(const TPROVAREFERTO&, const QString& pdf) override
    {
        ordine << "pdf " + pdf;
        return true;
    }
    bool stampa(const TPROVAREFERTO&) override
    {
        ordine << QStringLiteral("freni");
        return true;
    }
    bool stampaSospensioni(const TPROVAREFERTO&) override
    {
        ordine << QStringLiteral("sospensioni");
        return true;
    }
    QStringList ordine;
};

} // namespace

class FineProvaUK : public ProvaUK {
protected:
    ServiziConChiave serviziChiave;
    RefertoRegistrato referto;

    // A UK run of the car with `frenostaz` whose end-of-test keys sign and deliver (its
    // booking number asks for no plate photo).
    void provaCompleta(const QString& frenostaz)
    {
        autoUK(frenostaz);
        VEICOLO& v = programma.VEICOLOINESAME;
        v.TARGA = QStringLiteral("AB123CD");
        v.NOMEFILE = QStringLiteral("PR100123");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("MECCANICO");
        programma.PROTOCOLLO = QStringLiteral("PR100123");
        programma.VERSIONE_FIRMWARE = 200;
        programma.PROVAUFFICIALE = true;
        programma.PRIVATEKEY = firmatest::chiave().xml;
        programma.MCTC_DIR_OUT_PFR = testutil::freshDir(QStringLiteral("uscita"));
        programma.MCTC_DIR_IN_PFR = testutil::freshDir(QStringLiteral("ingresso"));
        testutil::writeFile(programma.MCTC_DIR_IN_PFR + "/PR100123.AC2", "[DatiVeicolo]\r\n");
        serviziChiave.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        serviziChiave.CARTELLALAVORO = servizi.CARTELLALAVORO;
        serviziChiave.REFERTO = &referto;
        auto p = std::make_unique<TPROVARULLIUK>(programma, serviziChiave, operatore);
        uk = p.get();
        prova = std::move(p);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        esceQuandoChiesto();
        prova->esegui();
        ASSERT_TRUE(prova->PROVATERMINATA);
    }
    int punti(int slot) const { return prova->indicielencodatigrafico[static_cast<std::size_t>(slot - 1)][0]; }
};

TEST_F(FineProvaUK, ParkingOnTheSecondAxleSummaryChartsAndSignedFile)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    provaCompleta(QStringLiteral("2"));
    const auto& R = prova->RISULTATIVEICOLO;
    // Plan: service axle 1 (vector 1), parking axle 2 (vector 4), service axle 2 (vector 3).
    ASSERT_GT(R[3].FRENOSX, 0);
    ASSERT_GT(R[4].FRENOSX, 0);
    EXPECT_EQ(R[2].FRENOSX, 0);
    // The final summary: the rear row from vector 3, the parking row from vector 4; the
    // totals over the service vectors' weights.
    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    EXPECT_EQ(f.FRENO_SX2.testo, QString::number(R[3].FRENOSX));
    EXPECT_EQ(f.FRENO_SXSTAZ.testo, QString::number(R[4].FRENOSX));
    const double W = R[1].PESODINSX + R[1].PESODINDX + R[3].PESODINSX + R[3].PESODINDX;
    EXPECT_NEAR(programma.EFFTOTSTAZIONAMENTO, (R[4].FRENOSX + R[4].FRENODX) / W * 100, 1);
    EXPECT_NEAR(programma.EFFTOTSERVIZIO,
                std::min(99.0, (R[1].FRENOSX + R[1].FRENODX + R[3].FRENOSX + R[3].FRENODX) / W * 100), 1);
    // Charts by vector: vector 1 fills slots 1 and 2, vector 3 slots 7 and 8; the parking
    // vector 4 draws neither the forces nor the imbalance (slots 10, 11).
    EXPECT_GT(punti(1), 0);
    EXPECT_GT(punti(2), 0);
    EXPECT_GT(punti(7), 0);
    EXPECT_GT(punti(8), 0);
    EXPECT_EQ(punti(4), 0);
    EXPECT_EQ(punti(10), 0);
    EXPECT_EQ(punti(11), 0);
    EXPECT_TRUE(QFile::exists(cartella + "/grafico1_2_asse.bmp"));
    EXPECT_FALSE(QFile::exists(cartella + "/grafico1_2_asse_staz.bmp"));

    // F2 archives and delivers without a report.
    prova->PULSANTE2Click();
    EXPECT_TRUE(referto.ordine.isEmpty()) << referto.ordine.join("|").toStdString();
    const QByteArray bytes = testutil::readFile(programma.MCTC_DIR_OUT_PFR + "/PR100123.PFR");
    const QString sezione = QStringLiteral("[DettagliFrenoStazionamentoAsse_2]\r\nForzaFrenanteSx=%1\r\n").arg(R[4].FRENOSX);
    EXPECT_TRUE(bytes.contains(sezione.toLatin1()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("[DettagliFreniAsse_2]\r\nForzaParrSx=%1\r\n")
                                   .arg(R[3].FORZAPARASSITASX).toLatin1()));
    EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString()) << operatore.messaggi.join("|").toStdString();
    EXPECT_FALSE(QFile::exists(programma.MCTC_DIR_IN_PFR + "/PR100123.AC2"));
    EXPECT_FALSE(QDir(cartella + "/ARCHIVIO").entryList(QDir::Files).contains(QStringLiteral("AB123CD.PDF")));

    // F3 prints the brake report, then the suspension report when that test is on.
    serviziChiave.CONFIGURAZIONE.PROVASOSATTIVA = true;
    prova->PULSANTE3Click();
    EXPECT_EQ(referto.ordine, (QStringList{QStringLiteral("freni"), QStringLiteral("sospensioni")}));
}

TEST_F(FineProvaUK, FinalChartViewsReachEveryVector)
{
    provaCompleta(QStringLiteral("1"));
    // The view of the first axle shows vector 1, of the second axle vector 3; the parking
    // view (vector 2) changes only the titles. (The form draws a view the keys chose.)
    prova->pulsanteGraficoFinaleClick();
    prova->graficoFinale(1);
    EXPECT_EQ(uk->elementoCorrente(), 1);
    const auto forze = [this] { return prova->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFrenoFinale1)]; };
    const TCURVEGRAFICO primo = forze();
    prova->PULSANTE2Click();
    prova->graficoFinale(2);
    EXPECT_EQ(uk->elementoCorrente(), 3);
    const TCURVEGRAFICO secondo = forze();
    EXPECT_NE(primo.serie[0].punti, secondo.serie[0].punti);
    prova->PULSANTE3Click();
    prova->graficoFinale(3);
    EXPECT_EQ(uk->elementoCorrente(), 2);
    EXPECT_EQ(forze().serie[0].punti, secondo.serie[0].punti);
    EXPECT_NE(forze().titolo, secondo.titolo);
}

TEST_F(FineProvaUK, DeclaredMassGreysTheLiveForceLabels)
{
    TFORMPROVARULLIUK form(programma, servizi);
    form.sogliaRossaGraficoSX = 100;
    form.sogliaGiallaGraficoSX = 200;
    form.PROGRESSFRENOSX->setMaximum(7000);
    form.PROGRESSFRENOSX->setValue(300);
    for (const double portcomp : {0.0, 1200.0}) {
        programma.VEICOLOINESAME.PORTCOMP = portcomp;
        form.LabelFrenoSXChange();
        EXPECT_EQ(form.LabelFrenoSX->styleSheet().contains(QColor(192, 192, 192).name()), portcomp != 0)
            << qPrintable(form.LabelFrenoSX->styleSheet());
    }
}

TEST_F(FineProvaUK, LiveChartsOfAParkingEntryKeepWhatTheyShowed)
{
    provaCompleta(QStringLiteral("1"));
    // F2 during the first axle's parking entry (vector 2): the force and imbalance charts
    // take the parking titles and keep the service curves they showed.
    prova->PROVAINCORSO = 1;
    prova->NUMASSEINCORSO = 1;
    prova->graficiPassoF2();
    const auto grafico = [this](TGRAFICOPASSO g) { return prova->grafici[static_cast<std::size_t>(g)]; };
    const TCURVEGRAFICO forze = grafico(TGRAFICOPASSO::graficoFreno1);
    const TCURVEGRAFICO diss = grafico(TGRAFICOPASSO::graficoFreno2);
    ASSERT_FALSE(forze.serie[0].punti.empty());
    prova->PROVAINCORSO = 2;
    prova->graficiPassoF2();
    EXPECT_EQ(grafico(TGRAFICOPASSO::graficoFreno1).serie[0].punti, forze.serie[0].punti);
    EXPECT_EQ(grafico(TGRAFICOPASSO::graficoFreno2).serie[0].punti, diss.serie[0].punti);
    EXPECT_EQ(grafico(TGRAFICOPASSO::graficoFreno1).titolo, QStringLiteral("Grafico freni stazionamento asse 1"));
    EXPECT_NE(grafico(TGRAFICOPASSO::graficoFreno2).titolo, diss.titolo);
}

TEST_F(FineProvaUK, F4DeliversTheFirstAxlesParkingFromItsVector)
{
    provaCompleta(QStringLiteral("1"));
    const auto& R = prova->RISULTATIVEICOLO;
    ASSERT_GT(R[2].FRENOSX, 0);
    prova->PULSANTE4Click();
    const QByteArray bytes = testutil::readFile(programma.MCTC_DIR_OUT_PFR + "/PR100123.PFR");
    EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString()) << operatore.messaggi.join("|").toStdString();
    EXPECT_TRUE(bytes.contains(QStringLiteral("[DettagliFrenoStazionamentoAsse_1]\r\nForzaFrenanteSx=%1\r\n")
                                   .arg(R[2].FRENOSX).toLatin1()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("[DettagliFreniAsse_2]\r\nForzaParrSx=%1\r\n")
                                   .arg(R[3].FORZAPARASSITASX).toLatin1()));
    EXPECT_FALSE(bytes.contains("[DettagliFrenoStazionamentoAsse_2]"));
    EXPECT_FALSE(QFile::exists(programma.MCTC_DIR_IN_PFR + "/PR100123.AC2"));
    EXPECT_GE(operatore.chiusure, 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

TEST_F(FineProvaUK, ScalingCentresOnlyTheForceBarsAndTheDial)
{
    // Controls moved off their references before a scaling pass: every form centres the
    // force bars and the dial; the UK form leaves the side captions and command bars where
    // the scaling put them. Showing the form shows the dial's scale.
    const auto centrato = [](const QWidget* w, const QWidget* sopra) {
        return w->x() == sopra->x() + sopra->width() / 2 - w->width() / 2;
    };
    struct Caso {
        const char* nome;
        bool uk;
    };
    for (const Caso c : {Caso{"Serbian", false}, Caso{"UK", true}}) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<TFORMPROVARULLISERBIA> form =
            c.uk ? std::make_unique<TFORMPROVARULLIUK>(programma, servizi)
                 : std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi);
        EXPECT_FALSE(form->NewCompass->notchesVisible());
        form->FormShow();
        EXPECT_TRUE(form->NewCompass->notchesVisible());
        for (QWidget* w : std::initializer_list<QWidget*>{form->PROGRESSFRENOSX, form->NewCompass, form->labelSinistra,
                                                          form->SFORZOCOMANDO_BAR_DX})
            w->move(w->x() + 37, w->y());
        form->FormCanResize(TFORMPROVARULLIBASE::kProgetto.width(), TFORMPROVARULLIBASE::kProgetto.height());
        form->FormCanResize(1280, 900);
        EXPECT_TRUE(centrato(form->PROGRESSFRENOSX, form->LabelFrenoSX));
        EXPECT_TRUE(centrato(form->PROGRESSFRENODX, form->LabelFrenoDX));
        EXPECT_TRUE(centrato(form->NewCompass, form->lblDissimetria));
        EXPECT_EQ(centrato(form->labelSinistra, form->PROGRESSFRENOSX), !c.uk);
        EXPECT_EQ(centrato(form->SFORZOCOMANDO_BAR_DX, form->sforzoComandoDX), !c.uk);
    }
}
