// The whole road of a new user, black-box, on the real windows offscreen, for every
// edition of the roller bench and for the four-plate car bench: a program folder prepared
// by the demonstration tool (tools/demo, with the edition's country, or --piastre), the
// main form started on it, TEST FRENI with every drop-down of the vehicle entry opened, a
// whole car test against the simulated bench (the simulator's car drives on and off by
// itself, as on the demonstration bench, or crosses the plates whenever the program
// synchronises the plate boards), F2 on the final summary, F4, and ARCHIVIO. The files are checked with their own readers:
// the PDF with pdftotext and pdfinfo, the signature with openssl against the public half
// of the demonstration key, the database with sqlite3.
//
// The bench runs on the manual clock: a two-axle test takes a few seconds.

#include "app/formarchivioveicoli.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "benchsim/autodimostrativa.h"
#include "benchsim/autopiastre.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platetest/formprovapiastre.h"
#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "store/dm.h"
#include "testutil.h"
#include "apertura.h"
#include "modali.h"
#include "testitagliati.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

constexpr const char* kTarga = "DM123AB";

// One edition of the roller bench, or the plate bench, and what its F2 on the final
// summary leaves behind.
struct Edizione {
    const char* nome;
    int paese;                                  // the configuration's country
    bool (*formEdizione)(const QWidget*);       // the test form the vehicle entry opens
    std::optional<bool> pdf;                    // F2 exports the report into ARCHIVIO; empty: not checked
    const char* marca;                          // "Marca" of the brake-test file; empty: not checked
    bool piastre = false;                       // the four-plate car bench (--piastre)
    const char* dataOra = "";                   // the report's date line ("Date/Time:", "Datum/Vreme:")
    // The car's first registration, and the service-brake efficiency limit it is judged by
    // (the limits of the installation's own table).
    const char* dataPrimaImm = "15/03/2014";
    int sogliaServizio = 50;
};

// The edition's name in the test's messages.
void PrintTo(const Edizione& e, std::ostream* os)
{
    *os << e.nome;
}

template <typename F, typename... Non>
bool soloForm(const QWidget* w)
{
    return dynamic_cast<const F*>(w) && !(dynamic_cast<const Non*>(w) || ...);
}

const Edizione kEdizioni[] = {
    {"Base", 0, soloForm<TFORMPROVARULLIBASE, TFORMPROVARULLISERBIA>, true, "", false, "Date/Time:"},
    // A car first registered from 2017: the Serbian limits of the newer cars.
    {"Serbia", 2, soloForm<TFORMPROVARULLISERBIA, TFORMPROVARULLIUK>, true, "Brenvik s.r.l.", false, "Datum/Vreme:",
     "15/03/2018", 58},
    // The UK F2 archives and delivers without a report.
    {"UK", 1, soloForm<TFORMPROVARULLIUK>, false, "Brenvik s.r.l."},
    // The plate test's F2 archives the test with its report, the plate-test report (the
    // Serbian edition's form) in the base edition too.
    {"Piastre", 0, soloForm<TFORMPROVAPIASTRE>, true, "", true, "Datum/Vreme:"},
};

// The value of `chiave` in an INI text (the first one).
QByteArray valoreIni(const QByteArray& testo, const QByteArray& chiave)
{
    for (const QByteArray& riga : testo.split('\n'))
        if (riga.startsWith(chiave + "="))
            return riga.mid(chiave.size() + 1).trimmed();
    return {};
}

class GiroCompleto : public ::testing::TestWithParam<Edizione> {
protected:
    platform::ManualClock clk;
    platform::ScopedClock usaOrologio{clk};
    platform::DialogScript dialoghi;
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
    // The roller bench's one board at 1; the plate bench's boards at their factory
    // addresses 2 and 8, both added before either is looked up (adding may move them).
    benchsim::ControllerBoard& scheda = GetParam().piastre ? (linea.addBoard(2), linea.addBoard(8), *linea.board(2))
                                                           : linea.addBoard(1);
    std::unique_ptr<benchsim::AutoDimostrativa> automobile;
    std::unique_ptr<benchsim::AutoSullePiastre> autoPiastre;
    QString home;
    const QByteArray m_home = qgetenv("TARVISK_HOME");
    const QString m_corrente = QDir::currentPath();
    std::unique_ptr<TFORMINIZIALE> form;
    std::unique_ptr<TDM> dm;
    QStringList tastiPremuti;
    bool archiviato = false;
    // The key row last answered, and when (bench time and real time): a row still shown
    // after its key is answered again only once the program has had time to act on it.
    QString ultimaRiga;
    qint64 ultimoBanco = -1;
    QElapsedTimer ultimoReale;
    QTimer operatoreReale;
    QElapsedTimer durata;
    // The plate form's centre and summary texts seen, once each, in order.
    QStringList testiPiastre;
    // Messages of a run that went wrong (a time limit, a blocked wheel, a motor that did
    // not start, an interrupted step), once each: the car must drive as the test asks.
    QStringList allarmi;
    bool formGiusta = false;
    QString formVista;
    // The service efficiency of the step summary as last shown, with its limit ("77(58)").
    QString efficienzaServizio;
    // The final summary as the operator saw it: the vehicle's picture shown, and, on the
    // plate form, what its window showed wrong (opening, cut or hidden texts).
    bool riepilogoVisto = false, immagineVeicolo = false;
    QStringList difettiPiastre;
    // The roller form's photo button was pressed on the final summary, and the plate photo
    // then stood alone with the exit key.
    bool fotoVista = false;
    bool fotoSoloUscita = false;
    // The operator repeats with F1: the first step once on its summary (`ripetiPasso`),
    // and the whole test once on its final summary (`ripetiProva`).
    bool ripetiPasso = false, ripetiProva = false;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The demonstration key is registered today: the bench's day is today.
        clk.setWallTime(QDateTime::currentDateTime());
        home = testutil::freshDir("girocompleto");
        QDir(home).removeRecursively();
        QProcess prep;
        QStringList argomenti{"--paese", QString::number(GetParam().paese), home};
        if (GetParam().piastre)
            argomenti.prepend("--piastre");
        prep.start(QStringLiteral(TARVISK_BINARY_DIR "/tools/demo/preparademo"), argomenti);
        ASSERT_TRUE(prep.waitForFinished(60000));
        ASSERT_EQ(prep.exitCode(), 0) << prep.readAllStandardError().toStdString();
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        QDir::setCurrent(home);
        if (GetParam().piastre)
            autoPiastre = std::make_unique<benchsim::AutoSullePiastre>(linea);
        else
            automobile = std::make_unique<benchsim::AutoDimostrativa>(linea, scheda,
                                                                      benchsim::edizioneDaPaese(GetParam().paese));
    }

    void TearDown() override
    {
        operatoreReale.stop();
        form.reset();
        dm.reset();
        automobile.reset();
        autoPiastre.reset();
        QDir::setCurrent(m_corrente);
        qputenv("TARVISK_HOME", m_home);
    }

    // The operator at the roller test: F3 to go on whenever offered, F2 then F4 on the
    // final summary; every key it presses is recorded. It looks at the form while the
    // bench runs (bench clock) and while the form only waits for a key (real timer).
    void avviaOperatore()
    {
        ultimoReale.start();
        durata.start();
        QObject::connect(&operatoreReale, &QTimer::timeout, [this] { guarda(); });
        operatoreReale.start(20);
        operatore();
    }
    void operatore()
    {
        guarda();
        clk.scheduleIn(GetParam().piastre ? 50 : 300, [this] { operatore(); });
    }
    // The test form on top and its four keys.
    std::pair<QWidget*, std::array<QPushButton*, 4>> formProva() const
    {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* r = dynamic_cast<TFORMPROVARULLIBASE*>(w))
            return {r, r->PULSANTE};
        if (auto* p = dynamic_cast<TFORMPROVAPIASTRE*>(w))
            return {p, p->PULSANTE};
        return {nullptr, {}};
    }
    void guarda()
    {
        // A test that hangs (an hour of bench time, two minutes of real time) is ended with
        // Esc on every window up to the main form.
        if (clk.nowMs() > 3600000 || durata.elapsed() > 120000) {
            if (QWidget* w = QApplication::activeModalWidget())
                QTest::keyClick(w, Qt::Key_Escape);
            return;
        }
        const auto trovata = formProva();
        QWidget* const f = trovata.first;
        const std::array<QPushButton*, 4> pulsanti = trovata.second;
        if (!f || !f->isVisible())
            return;
        for (const QLabel* l : f->findChildren<QLabel*>()) {
            const QString t = l->text().trimmed();
            if (l->isVisibleTo(f) && !allarmi.contains(t)
                && (t.contains("TEMPO MASSIMO") || t.contains("BLOCCATA") || t.contains("NON AVVIAT")
                    || t.contains("INTERROTTA")))
                allarmi << t;
        }
        if (GetParam().piastre)
            for (const QLabel* l : f->findChildren<QLabel*>()) {
                const QString t = l->text().trimmed();
                if (l->isVisibleTo(f) && !t.isEmpty() && t.size() < 80 && !testiPiastre.contains(t)
                    && (t.contains("PROVA") || t.contains("Frenata") || t.contains("Velocit")))
                    testiPiastre << t;
            }
        if (formVista.isEmpty()) {
            formVista = QString::fromLatin1(f->metaObject()->className());
            formGiusta = GetParam().formEdizione(f);
        }
        const auto tasto = [&](int i) {
            QPushButton* b = pulsanti[static_cast<std::size_t>(i)];
            return b->isVisibleTo(f) && b->isEnabled() ? b->text().trimmed() : QString();
        };
        const QString riga = tasto(0) + "|" + tasto(1) + "|" + tasto(2) + "|" + tasto(3);
        if (riga == ultimaRiga && clk.nowMs() - ultimoBanco < 2000 && ultimoReale.elapsed() < 1000)
            return;
        const auto premi = [&](Qt::Key k, const char* nome) {
            ultimaRiga = riga;
            ultimoBanco = clk.nowMs();
            ultimoReale.restart();
            tastiPremuti << nome;
            QTest::keyClick(f, k);
        };
        {
            auto* rulli = dynamic_cast<TFORMPROVARULLIBASE*>(f);
            if (rulli && rulli->EFFICIENZA_SERV->isVisibleTo(f) && !rulli->EFFICIENZA_SERV->text().isEmpty())
                efficienzaServizio = rulli->EFFICIENZA_SERV->text();
            // A step's summary: F1 repeats the step, once.
            if (ripetiPasso && riga == "F1 - RIPETI|F2 - GRAFICO|F3 - AVANTI|F4 - USCITA") {
                ripetiPasso = false;
                premi(Qt::Key_F1, "F1 (passo)");
                return;
            }
            // The final summary: F1 repeats the whole test, once.
            if (tasto(1).startsWith("F2") && tasto(2) == "F3 - STAMPA" && tasto(3) == "F4 - USCITA" && ripetiProva) {
                ripetiProva = false;
                premi(Qt::Key_F1, "F1 (prova)");
                return;
            }
            // The final summary: F2 saves, F3 prints, the photo button shows the plate photo
            // (F4 goes back to the summary), F4 leaves.
            if (tasto(1).startsWith("F2") && tasto(2) == "F3 - STAMPA" && tasto(3) == "F4 - USCITA") {
                if (!riepilogoVisto) {
                    riepilogoVisto = true;
                    const auto* pannelli = dynamic_cast<const TPANNELLIRIEPILOGOFINALE*>(f);
                    immagineVeicolo = pannelli && pannelli->AUTOALTO->isVisibleTo(f) && !pannelli->AUTOALTO->pixmap().isNull();
                    if (auto* piastre = dynamic_cast<TFORMPROVAPIASTRE*>(f))
                        difettiPiastre = testutil::difettiApertura(*piastre, TFORMPROVAPIASTRE::kProgetto)
                                         + testutil::testiTagliati(piastre) + testutil::testiCoperti(piastre);
                }
                if (!archiviato) {
                    archiviato = true;
                    premi(Qt::Key_F2, "F2");
                } else if (rulli && rulli->fotoButton->isVisible() && !fotoVista) {
                    fotoVista = true;
                    ultimaRiga = riga;
                    ultimoBanco = clk.nowMs();
                    ultimoReale.restart();
                    tastiPremuti << "FOTO";
                    QTest::mouseClick(rulli->fotoButton, Qt::LeftButton);
                } else {
                    premi(Qt::Key_F4, "F4");
                }
            } else if (rulli && riga == "|||F4 - USCITA" && fotoVista && rulli->PANELIMMAGINETARGA->isVisible()) {
                fotoSoloUscita = rulli->RIEPILOGOFINALE->isHidden();
                premi(Qt::Key_F4, "F4 (foto)");
            } else if (tasto(2) == "F3 - AVANTI") {
                premi(Qt::Key_F3, "F3");
            }
        }
    }

    QString leggi(const QString& path) const { return QString::fromLatin1(testutil::readFile(path)); }
};

} // namespace

TEST_P(GiroCompleto, VehicleEntryTestArchiveAndSignedFiles)
{
    const Edizione& ed = GetParam();
    dm = std::make_unique<TDM>();
    form = std::make_unique<TFORMINIZIALE>();
    form->show();
    ASSERT_TRUE(form->startupDone());
    // The reference data and the demonstration bench's set-up reached the program.
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTO");
    if (ed.piastre) {
        EXPECT_EQ(form->NUMPIASTRETOT, 4);
        EXPECT_EQ(form->INDIRIZZOVUVIVED, "2");
    } else {
        EXPECT_EQ(form->TIPOPFR, 1);
        EXPECT_EQ(form->INDIRIZZOMOTORI, "1");
    }
    EXPECT_FALSE(form->PRIVATEKEY.isEmpty());
    EXPECT_TRUE(QFile::exists(home + "/MCTC.INI"));

    // Vehicle entry: every drop-down opened and closed, the car typed, confirmed.
    QStringList tendine;
    QStringList categorie;
    quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
        for (QComboBox* c : e->findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(e) || !c->isEnabled() || c->count() == 0)
                continue;
            c->showPopup();
            QApplication::processEvents();
            tendine << c->objectName() + (c->view()->isVisible() ? "" : " (not shown)");
            c->hidePopup();
        }
        for (int i = 0; i < e->CBCATEGORIA->count(); ++i)
            categorie << e->CBCATEGORIA->itemText(i);
        e->EDTARGA->setText(kTarga);
        e->EDDATAPRIMAIMM->setText(QString::fromLatin1(ed.dataPrimaImm));
        e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
        e->CBAZSTAZ->setCurrentIndex(0);
        avviaOperatore();
        e->OKBTNClick();
    });
    form->TESTFRENIClick();
    operatoreReale.stop();
    EXPECT_GE(tendine.size(), 5) << tendine.join(", ").toStdString();
    // The car was judged against its category's limit on screen.
    const QString soglia = QString::number(ed.sogliaServizio);
    if (automobile) {
        EXPECT_TRUE(efficienzaServizio.endsWith("(" + soglia + ")")) << efficienzaServizio.toStdString();
    }
    EXPECT_FALSE(tendine.join(",").contains("not shown")) << tendine.join(", ").toStdString();
    EXPECT_TRUE(categorie.contains("M1")) << categorie.join(", ").toStdString();

    // The edition's own test form ran the test, modal over the vehicle entry (the operator
    // finds it as the active modal window only).
    EXPECT_TRUE(formGiusta) << formVista.toStdString();
    // The final summary showed the car's picture, which the program's start put into the
    // data folder; the plate form's window was whole.
    EXPECT_TRUE(riepilogoVisto);
    EXPECT_TRUE(QFile::exists(home + "/DATABASX/AUTOALTO.BMP"));
    EXPECT_TRUE(immagineVeicolo);
    EXPECT_EQ(difettiPiastre.join("\n").toStdString(), "");
    // Every run went as the test asks: no time limit, no blocked wheel.
    EXPECT_TRUE(allarmi.isEmpty()) << allarmi.join("\n").toStdString();

    // The whole test ran: both axles came and went, F2 archived, F4 closed.
    if (automobile) {
        EXPECT_EQ(automobile->arrivi(), 2);
        EXPECT_EQ(automobile->uscite(), 2);
        EXPECT_EQ(scheda.uscite() & 0x0F, 0) << "motors left running";
    } else {
        // One passage a run: the service brake and the parking brake, each valid at once.
        EXPECT_EQ(autoPiastre->passaggi(), 2) << tastiPremuti.join(" ").toStdString() << "\n"
                                        << testiPiastre.join("\n").toStdString();
    }
    EXPECT_TRUE(tastiPremuti.contains("F2")) << tastiPremuti.join(" ").toStdString() << "\n"
                                             << dialoghi.texts().join("\n").toStdString();
    // On the roller bench (network protocol 200) the photo button showed the plate photo
    // with only F4, and F4 brought the summary back before the last F4 left.
    if (automobile) {
        const QString tasti = tastiPremuti.join(" ");
        EXPECT_TRUE(tasti.endsWith("F2 FOTO F4 (foto) F4")) << tasti.toStdString();
        EXPECT_TRUE(fotoSoloUscita);
    }

    // A free test has no booking number: its files are named after the plate.
    EXPECT_FALSE(dialoghi.texts().contains("Nome non valido: vuoto"));

    // Every file of the test, named after the plate.
    const QString archivio = home + "/ARCHIVIO";
    const QString elenco = QDir(archivio).entryList(QDir::Files).join(" ") + "\n" + dialoghi.texts().join("\n");
    for (const char* est : {".PFR", ".AC2"})
        EXPECT_TRUE(QFile::exists(archivio + "/" + kTarga + est)) << est << ": " << elenco.toStdString();
    // The plate test's F2 also writes the revision archive.
    if (ed.piastre) {
        EXPECT_TRUE(QFile::exists(archivio + "/" + kTarga + ".bkt")) << elenco.toStdString();
    }
    const QString pdf = archivio + "/" + kTarga + ".PDF";
    if (ed.pdf) {
        EXPECT_EQ(QFile::exists(pdf), *ed.pdf) << elenco.toStdString();
    }
    // The report is a PDF that says whose test it was.
    if (ed.pdf.value_or(false)) {
        QByteArray testo;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &testo), 0);
        EXPECT_TRUE(testo.contains(kTarga)) << testo.left(400).toStdString();
        // The edition's report (the plate test's is the plate-test report).
        EXPECT_TRUE(testo.contains(ed.dataOra)) << ed.dataOra << "\n" << testo.left(600).toStdString();
        // The service efficiency judged against its limit.
        EXPECT_TRUE(testo.contains(">=" + soglia.toLatin1())) << testo.toStdString();
        QByteArray info;
        ASSERT_EQ(testutil::run("pdfinfo", {pdf}, &info), 0) << info.toStdString();
        EXPECT_TRUE(info.contains("Pages:")) << info.toStdString();
    }

    // Delivered to the network's output folder of the direct mode, signed with the
    // demonstration key. The plate test's F2 archives without delivering, and its F4 on a
    // free test writes nothing more: its file is read from the archive.
    const QStringList consegnati = QDir(home + "/OUT/DIR_PFR").entryList({"*.PFR"}, QDir::Files);
    QByteArray pfr;
    QString filePfr;
    if (ed.piastre) {
        EXPECT_TRUE(consegnati.isEmpty()) << consegnati.join(" ").toStdString();
        filePfr = archivio + "/" + kTarga + ".PFR";
        pfr = testutil::readFile(filePfr);
        EXPECT_TRUE(dialoghi.texts().contains("Referto provafreni archiviato con successo."))
            << dialoghi.texts().join("\n").toStdString();
    } else {
        ASSERT_EQ(consegnati.size(), 1) << consegnati.join(" ").toStdString() << "\n"
                                        << dialoghi.texts().join("\n").toStdString();
        // Once delivered, the work folder keeps no brake-test file of its own.
        EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
        filePfr = home + "/OUT/DIR_PFR/" + consegnati[0];
        pfr = testutil::readFile(filePfr);
        const qsizetype riga = pfr.lastIndexOf("Checksum=");
        ASSERT_GE(riga, 0);
        const QByteArray firmato = pfr.left(riga);
        const QByteArray checksum = pfr.mid(riga + 9).trimmed();
        EXPECT_TRUE(checksum.endsWith("00000" + clk.now().date().toString("ddMMyyyy").toLatin1() + "3DIMOSTRAZIONE"))
            << checksum.toStdString();
        const QString dati = testutil::freshDir("girocompleto_firma");
        testutil::writeFile(dati + "/dati", firmato);
        testutil::writeFile(dati + "/firma", QByteArray::fromBase64(checksum.left(172)));
        QByteArray esito;
        EXPECT_EQ(testutil::run("openssl", {"dgst", "-sha256", "-verify", home + "/DATABASX/chiave-dimostrazione.pem",
                                            "-signature", dati + "/firma", dati + "/dati"},
                                &esito),
                  0)
            << esito.toStdString();
    }
    EXPECT_EQ(valoreIni(pfr, "Targa"), kTarga) << pfr.left(600).toStdString();
    // The file's limit, read with Python's configparser.
    QByteArray letto;
    ASSERT_EQ(testutil::run("python3",
                            {"-c",
                             "import configparser,sys\n"
                             "c=configparser.RawConfigParser()\nc.optionxform=str\n"
                             "c.read(sys.argv[1],encoding='cp1252')\n"
                             "print(c['ProvaFreni']['Soglia%EffServizio'])\n",
                             filePfr},
                            &letto),
              0)
        << letto.toStdString();
    EXPECT_EQ(letto.trimmed(), soglia.toLatin1());
    if (ed.piastre) {
        EXPECT_EQ(valoreIni(pfr, "TipoProvaFreni"), "PIASTRE");
    }
    if (*ed.marca) {
        EXPECT_EQ(valoreIni(pfr, "Marca"), ed.marca);
    }

    // The database, read by sqlite3: the bench is the edition's, and the model printed in
    // the file is that of the edition's row of the model table.
    const QString db = home + "/DATABASX/tarvisk.db";
    QByteArray paese;
    ASSERT_EQ(testutil::run("sqlite3", {db, "SELECT PAESE FROM CONFIGURAZIONE"}, &paese), 0) << paese.toStdString();
    EXPECT_EQ(paese.trimmed(), QByteArray::number(ed.paese));
    QByteArray modello;
    ASSERT_EQ(testutil::run("sqlite3", {db, QString("SELECT MODELLOSTAMPA FROM Tabella WHERE PAESE = %1 AND "
                                                    "MODELLO = (SELECT TIPOPFR FROM CONFIGURAZIONE)")
                                                .arg(ed.paese)},
                            &modello),
              0)
        << modello.toStdString();
    EXPECT_FALSE(modello.trimmed().isEmpty());
    EXPECT_EQ(valoreIni(pfr, "Tipo"), modello.trimmed());

    // A finished test leaves the main form as any command does: its next activation (the
    // one after ARCHIVIO) refreshes the title and the model's board set-up again.
    form->TITOLO->setText(QString());
    const QString modelloConfigurato = dm->CONFIGURAZIONE.fieldByName("TIPOPFR").asString();
    ASSERT_FALSE(modelloConfigurato.isEmpty());

    // ARCHIVIO lists the test.
    bool elencato = false;
    quandoModale<TFORMARCHIVIOVEICOLI>([&](TFORMARCHIVIOVEICOLI* a) {
        for (QTableWidget* t : a->findChildren<QTableWidget*>())
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    elencato = elencato || (t->item(r, c) && t->item(r, c)->text() == kTarga);
        a->reject();
    });
    form->BTNARCHIVIOClick();
    EXPECT_TRUE(elencato);
    EXPECT_EQ(form->TITOLO->text(), modelloConfigurato);

    // One program log in the program folder, whatever the case of its name: the main form's
    // activation lines and the roller run's phase lines (the base edition's step and braking
    // lines, the UK edition's braking lines; the Serbian edition writes none) in one file.
    QStringList logProgramma;
    for (const QString& nome : QDir(home).entryList(QDir::Files))
        if (nome.compare("TARVISK.LOG", Qt::CaseInsensitive) == 0)
            logProgramma << nome;
    EXPECT_EQ(logProgramma, QStringList{"TARVISK.LOG"});
    const QString log = QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG"));
    EXPECT_TRUE(log.contains("; FORMACTIVE.")) << log.toStdString();
    const QStringList righeRun = ed.piastre ? QStringList{}
                               : ed.paese == 0 ? QStringList{"; Inizio prova asse", "; Esecuzione Frenata", "; Fine prova asse"}
                               : ed.paese == 1 ? QStringList{"; Esecuzione Frenata"}
                                               : QStringList{};
    for (const QString& r : righeRun)
        EXPECT_TRUE(log.contains(r)) << r.toStdString() << "\n" << log.toStdString();
}

// The keys of the summaries tried as a new user would on the demonstration bench: F1 on the
// first step's summary repeats that step, F1 on the final summary runs the whole test again;
// the simulator's car comes back whenever the program waits for it and brakes each run as
// its step asks, so both tests end on their final summary with no run gone wrong.
TEST_P(GiroCompleto, F1RepeatsAStepAndTheWholeTest)
{
    const Edizione& ed = GetParam();
    if (ed.piastre)
        GTEST_SKIP() << "roller benches only";
    // The UK step summary's F1 is left out here: the UK test's own repeat of a step is
    // tried by its own tests.
    ripetiPasso = ed.paese != 1;
    ripetiProva = true;
    dm = std::make_unique<TDM>();
    form = std::make_unique<TFORMINIZIALE>();
    form->show();
    ASSERT_TRUE(form->startupDone());
    quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
        e->EDTARGA->setText(kTarga);
        e->EDDATAPRIMAIMM->setText("15/03/2014");
        e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
        e->CBAZSTAZ->setCurrentIndex(0);
        avviaOperatore();
        e->OKBTNClick();
    });
    form->TESTFRENIClick();
    operatoreReale.stop();
    const QString tasti = tastiPremuti.join(" ");
    EXPECT_EQ(tasti.contains("F1 (passo)"), ed.paese != 1) << tasti.toStdString();
    EXPECT_TRUE(tasti.contains("F1 (prova)")) << tasti.toStdString();
    EXPECT_TRUE(tasti.endsWith("F4")) << tasti.toStdString();
    EXPECT_TRUE(allarmi.isEmpty()) << allarmi.join("\n").toStdString();
    // Both tests ran to their end: each axle came and went twice.
    EXPECT_EQ(automobile->arrivi(), 4);
    EXPECT_EQ(automobile->uscite(), 4);
    EXPECT_EQ(scheda.uscite() & 0x0F, 0) << "motors left running";
    EXPECT_EQ(QDir(home + "/OUT/DIR_PFR").entryList({"*.PFR"}, QDir::Files).size(), 1)
        << dialoghi.texts().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Edizioni, GiroCompleto, ::testing::ValuesIn(kEdizioni),
                         [](const ::testing::TestParamInfo<Edizione>& i) { return std::string(i.param.nome); });
