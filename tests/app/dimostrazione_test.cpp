// The demonstration bench as a newcomer runs it, on the real clock, and every screen it
// shows looked at as it shows: scripts/demo.sh (what scripts/run.sh --demo runs once it has
// built) starts the built program, the bench simulator with its car on pseudo-terminals
// and, for the plate bench, the camera stand-in; for the base, the Serbian and the UK
// roller bench and for the four-plate car bench. The program shows on an X server of its
// own (Xvfb, no window manager) with a screen of a bench PC's size, 1024 x 768 or
// 1280 x 720.
//
// The remote operator (tools/operatore, an input plugin the program loads from the test's
// environment) reads the window on top and presses keys as an operator does: F1 for TEST
// FRENI, the car's plate, registration date and category, F3 to confirm, F3 at every prompt
// that offers it, F2 on each step's summary to see its charts and F2 again to leave them,
// F2 and F4 on the final summary, Return on a message; then, back on the main menu, the
// service forms: the service menu, DIAGNOSI with each of its pages, VERIFICA METROLOGICA
// and SETUP. Each run is a whole two-axle car test to its final summary and its archived
// file, with no time limit reached and no blocked wheel on the way; SIGTERM then ends the
// program, and the script, with status 0.
//
// Every window and panel is checked in the running program the first time it shows (the
// operator's "verifica", with the checks of tests/support): the window inside the screen
// and not below its design size, no text cut, too small or on another, no panel empty,
// no chart without its curves; the screen is saved as schermate/<bench>_<size>/NN_<window>.png
// in the build folder (kept by CI). On the screens that wait for the operator (the menus,
// the entry form, the summaries, the charts, the service forms) every button's function
// key is pressed with the focus on the window and on each of its controls in turn
// ("provatasti"): each press must press its button. The keys that drive the walk are
// pressed with the focus on a control that takes keys of its own where the window has
// one (a drop-down).
//
// A roller test of an edition takes two to three minutes of real time, almost all of it
// the waits the test prescribes (count-downs, parasitic forces, the ovality hold, the
// lock runs); the plate test under a minute. The machine is idle meanwhile, so the walks
// run beside each other and beside the other tests (label "camminata").

#include "demoremota.h"
#include "platform/inifile.h"

#include <QSet>
#include <QSize>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

namespace {

constexpr const char* kTarga = "DM123AB";
// How long a key's effect may take to show: a cycle of the diagnostics' board requests,
// on a machine that runs the sanitizer build of every walk at once, takes seconds. The
// waits end as soon as it shows.
constexpr qint64 kRisposta = 30000;

struct Banco {
    const char* nome;
    QStringList opzioni;      // of scripts/demo.sh
    const char* formProva;    // the test form's class, or its object name
    bool piastre;
    qint64 durataMassimaMs;   // the whole test, real time
};

struct Camminata {
    Banco banco;
    QSize schermo;
};

void PrintTo(const Camminata& c, std::ostream* os)
{
    *os << c.banco.nome << " " << c.schermo.width() << "x" << c.schermo.height();
}

const Banco kBase{"Base", {"--paese", "0"}, "TFORMPROVARULLIBASE", false, 600000};
const Banco kSerbia{"Serbia", {"--paese", "2"}, "TFORMPROVARULLISERBIA", false, 600000};
const Banco kUK{"UK", {"--paese", "1"}, "TFORMPROVARULLIUK", false, 600000};
const Banco kPiastre{"Piastre", {"--piastre"}, "FORMPROVAPIASTRE", true, 300000};
const QSize k1024x768{1024, 768};
const QSize k1280x720{1280, 720};

const Camminata kCamminate[] = {
    {kBase, k1024x768}, {kBase, k1280x720},       {kSerbia, k1024x768},
    {kSerbia, k1280x720}, {kUK, k1024x768},       {kUK, k1280x720},
    {kPiastre, k1024x768}, {kPiastre, k1280x720},
};

QString nomeCamminata(const Camminata& c)
{
    return QStringLiteral("%1_%2x%3").arg(QLatin1String(c.banco.nome)).arg(c.schermo.width()).arg(c.schermo.height());
}

// An X server of the walk's own, on a free display it picks itself (so walks run side by
// side), with one screen of the bench PC's size; no window manager.
class ServerX {
public:
    ~ServerX()
    {
        if (m_x.state() != QProcess::NotRunning) {
            m_x.terminate();
            if (!m_x.waitForFinished(10000))
                m_x.kill();
            m_x.waitForFinished(5000);
        }
    }

    // The display (":N"), or empty with the reason in *errore.
    QString avvia(QSize schermo, QString* errore)
    {
        m_x.setProcessChannelMode(QProcess::SeparateChannels);
        m_x.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0",
                                             QStringLiteral("%1x%2x24").arg(schermo.width()).arg(schermo.height()),
                                             "-nolisten", "tcp", "-noreset"});
        if (!m_x.waitForStarted(10000)) {
            *errore = "Xvfb did not start: " + m_x.errorString();
            return {};
        }
        platform::RealClock orologio;
        orologio.wait(30000, [this] {
            m_uscita += m_x.readAllStandardOutput();
            return m_uscita.contains('\n') || m_x.state() == QProcess::NotRunning;
        });
        const QByteArray numero = m_uscita.trimmed();
        if (numero.isEmpty()) {
            *errore = "Xvfb named no display: " + QString::fromLocal8Bit(m_x.readAllStandardError());
            return {};
        }
        return ":" + QString::fromLatin1(numero);
    }

private:
    QProcess m_x;
    QByteArray m_uscita;
};

QStringList lista(const QJsonValue& v)
{
    QStringList t;
    for (const QJsonValue& x : v.toArray())
        t << x.toString();
    return t;
}

bool mostra(const QJsonObject& stato, const QString& pannello)
{
    return lista(stato["pannelli"]).contains(pannello);
}

// What a test form shows, for a picture's name: the panel on top of the others.
QString vistaProva(const QJsonObject& stato)
{
    for (const char* p : {"panelGrafico", "panelGraficiFinale", "PANELMESSAGGICONFERMA", "PANELIMMAGINETARGA", "RIEPILOGOFINALE",
                          "RIEPILOGO", "PanelOVALIZZAZIONE", "PanelMISURE", "PanelTESTI"})
        if (mostra(stato, QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return lista(stato["pannelli"]).value(0);
}

class Dimostrazione : public ::testing::TestWithParam<Camminata>, protected DemoRemota {
protected:
    QString schermate;
    ServerX serverX;
    // What the checks found, screen by screen; the windows and panels looked at.
    QStringList difetti;
    QSet<QString> viste;
    int numeroSchermata = 0;
    int pressioniProvate = 0;

    void SetUp() override
    {
        const Camminata& c = GetParam();
        schermate = TARVISK_BINARY_DIR "/schermate/" + nomeCamminata(c);
        QDir(schermate).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(schermate));
        QString errore;
        const QString display = serverX.avvia(c.schermo, &errore);
        ASSERT_FALSE(display.isEmpty()) << errore.toStdString();
        errore = avvia(QStringLiteral("dimostrazione_") + nomeCamminata(c), c.banco.opzioni, display);
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
    }

    void TearDown() override { ferma(); }

    QJsonObject attendiClasse(const QString& classe, qint64 ms = 30000)
    {
        return attendiFinestra(ms, [&](const QJsonObject& s) { return s["finestra"] == classe; });
    }

    // The window on top checked and its screen saved, once for what it shows: the window,
    // its panels, the names of its texts and its buttons' captions. `tasti`: its
    // buttons' function keys pressed with the focus on each of its controls too. The
    // number of charts it showed.
    int guarda(const QJsonObject& stato, const QString& nome, bool tasti)
    {
        QStringList pulsanti;
        for (const QJsonValue& v : stato["pulsanti"].toArray())
            if (v.toObject()["attivo"].toBool())
                pulsanti << v.toObject()["testo"].toString();
        const QString vista = QStringList{stato["finestra"].toString(), lista(stato["pannelli"]).join(','),
                                          QStringList(stato["etichette"].toObject().keys()).join(','), pulsanti.join(',')}
                                  .join('|');
        if (viste.contains(vista))
            return -1;
        viste.insert(vista);
        const QString etichetta = QStringLiteral("%1_%2").arg(++numeroSchermata, 2, 10, QLatin1Char('0')).arg(nome);
        const QJsonObject v = operatore->chiedi("verifica " + schermate + "/" + etichetta + ".png", 60000);
        if (v.isEmpty()) {
            difetti << etichetta + ": the program did not answer the check";
            return 0;
        }
        for (const QString& d : lista(v["difetti"]))
            difetti << etichetta + ": " + d;
        if (tasti) {
            const QJsonObject p = operatore->chiedi("provatasti", 60000);
            if (!p["ok"].toBool())
                difetti << etichetta + ": keys not tried: " + p["errore"].toString();
            pressioniProvate += p["prove"].toInt();
            for (const QString& d : lista(p["difetti"]))
                difetti << etichetta + ": " + d;
        }
        return v["grafici"].toInt();
    }

    // The main menu, checked (once); false when it did not come.
    bool menuPrincipale(const QString& nome)
    {
        const QJsonObject s = attendiFinestra(30000, [](const QJsonObject& s) {
            return s["finestra"] == "TFORMINIZIALE" && mostra(s, "Panel1");
        });
        if (s["finestra"] != "TFORMINIZIALE")
            return false;
        guarda(s, nome, true);
        return true;
    }

    void premi(const QString& tasto, const QString& controllo = {})
    {
        const QJsonObject r = operatore->chiedi("tasto " + tasto + (controllo.isEmpty() ? QString() : " " + controllo));
        EXPECT_TRUE(r["ok"].toBool()) << tasto.toStdString() << " " << controllo.toStdString() << ": "
                                      << r["errore"].toString().toStdString();
    }

    void formeDiServizio();
};

void Dimostrazione::formeDiServizio()
{
    // The service menu.
    premi("F3");
    QJsonObject s = attendiFinestra(kRisposta, [](const QJsonObject& s) { return mostra(s, "Panel2"); });
    ASSERT_TRUE(mostra(s, "Panel2")) << "no service menu";
    guarda(s, "menu_service", true);

    // DIAGNOSI: the menu page once the boards answered and the cells are zeroed, then
    // each page in turn (F8 the weights, F5 the next page), F3 out.
    premi("F2");
    s = attendiFinestra(60000, [](const QJsonObject& s) {
        return s["finestra"] == "TFORMDIAGNOSIRULLI" && !testoPulsante(s, "diagnosiPesoBtn").isEmpty();
    });
    ASSERT_EQ(s["finestra"].toString(), "TFORMDIAGNOSIRULLI") << "no roller diagnostics";
    guarda(s, "diagnosi_menu", true);
    premi("F8");
    for (const char* pagina : {"PANELPESO", "PANELFRENO", "PANELSEGNALIDIGITALI", "PANELSLITTAMENTO"}) {
        s = attendiFinestra(kRisposta, [&](const QJsonObject& s) { return mostra(s, pagina); });
        EXPECT_TRUE(mostra(s, pagina)) << "no page " << pagina << ": " << lista(s["pannelli"]).join(' ').toStdString();
        guarda(s, QStringLiteral("diagnosi_") + pagina, true);
        if (qstrcmp(pagina, "PANELSLITTAMENTO") != 0)
            premi("F5");
    }
    premi("F3");
    ASSERT_EQ(attendiClasse("TFORMINIZIALE")["finestra"].toString(), "TFORMINIZIALE") << "DIAGNOSI did not close";

    // VERIFICA METROLOGICA as soon as its reading button shows, its start-up zeroing
    // perhaps still running (a key pressed then acts once the start-up is over). F4 starts
    // and stops the reading with the focus on a drop-down (which takes F4 for its list when
    // it can); F12 closes it.
    premi("F3");
    s = attendiFinestra(60000, [](const QJsonObject& s) {
        return s["finestra"] == "TFORMTARATURAPIASTRE" && !testoPulsante(s, "letturaCanaleRulliBtn").isEmpty();
    });
    ASSERT_EQ(s["finestra"].toString(), "TFORMTARATURAPIASTRE") << "no VERIFICA METROLOGICA";
    guarda(s, "verifica_metrologica", true);
    const QString lettura = testoPulsante(s, "letturaCanaleRulliBtn");
    premi("F4", "radioGroupCanaliRulli");
    s = attendiFinestra(kRisposta, [&](const QJsonObject& s) { return testoPulsante(s, "letturaCanaleRulliBtn") != lettura; });
    EXPECT_EQ(s["finestra"].toString(), "TFORMTARATURAPIASTRE") << "F4 on the drop-down opened its list";
    EXPECT_NE(testoPulsante(s, "letturaCanaleRulliBtn"), lettura) << "F4 on the drop-down did not start the reading";
    guarda(s, "verifica_metrologica_lettura", false);
    premi("F4", "radioGroupCanaliRulli");
    s = attendiFinestra(kRisposta, [&](const QJsonObject& s) { return testoPulsante(s, "letturaCanaleRulliBtn") == lettura; });
    EXPECT_EQ(testoPulsante(s, "letturaCanaleRulliBtn"), lettura) << "F4 did not stop the reading";
    premi("F12", "rgUnitaMisura");
    ASSERT_EQ(attendiClasse("TFORMINIZIALE")["finestra"].toString(), "TFORMINIZIALE") << "F12 did not close VERIFICA METROLOGICA";

    // SETUP, left with Esc; INDIETRO back to the main menu.
    premi("F1");
    s = attendiClasse("TFORMCONFIGURAZIONE");
    ASSERT_EQ(s["finestra"].toString(), "TFORMCONFIGURAZIONE") << "no SETUP";
    guarda(s, "setup", true);
    premi("Esc");
    s = attendiFinestra(kRisposta, [](const QJsonObject& s) { return s["finestra"] == "TFORMINIZIALE" && mostra(s, "Panel2"); });
    ASSERT_EQ(s["finestra"].toString(), "TFORMINIZIALE") << "Esc did not close SETUP";
    premi("F4");
    ASSERT_TRUE(menuPrincipale("menu_principale_fine"));
}

} // namespace

TEST_P(Dimostrazione, WholeTestAndEveryScreen)
{
    const Banco& banco = GetParam().banco;
    ASSERT_TRUE(operatore->attendiCollegamento(120000)) << "the program did not start\n" << diagnosi();

    // The main menu; F1 is TEST FRENI.
    QJsonObject stato = attendiClasse("TFORMINIZIALE", 60000);
    ASSERT_EQ(stato["finestra"].toString(), "TFORMINIZIALE") << diagnosi();
    pidProgramma = stato["pid"].toInteger();
    ASSERT_TRUE(menuPrincipale("menu_principale"));
    premi("F1");

    // The vehicle entry: the plate, the date of first registration and the category typed
    // or picked, everything else as the form proposes it; F3 confirms, with the focus on
    // the category's drop-down.
    stato = attendiClasse("TFORMINSERIMENTO");
    ASSERT_EQ(stato["finestra"].toString(), "TFORMINSERIMENTO") << diagnosi();
    guarda(stato, "inserimento", true);
    EXPECT_EQ(operatore->chiedi(QStringLiteral("scrivi EDTARGA ") + kTarga)["testo"].toString(), kTarga);
    EXPECT_EQ(operatore->chiedi("scrivi EDDATAPRIMAIMM 15/03/2014")["testo"].toString(), "15/03/2014");
    EXPECT_TRUE(operatore->chiedi("scegli CBCATEGORIA M1")["ok"].toBool());
    premi("F3", "CBCATEGORIA");

    // The test: F3 wherever the form offers it, F2 on a step's summary to see its charts
    // and F2 again to leave them, F2 then F4 on the final summary, Return on a message;
    // until the form has closed and the main menu is back. Each new screen is checked.
    QStringList tasti, messaggi, allarmi;
    QString schermoAlTasto;
    QElapsedTimer ultimoTasto, durata;
    ultimoTasto.start();
    durata.start();
    bool formVista = false, finale = false, archiviato = false, chiusa = false;
    int riepiloghiPasso = 0, graficiVisti = 0;
    const auto premiTasto = [&](const char* tasto, const QString& schermo) {
        schermoAlTasto = schermo;
        ultimoTasto.restart();
        tasti << tasto;
        premi(tasto);
    };
    while (!chiusa && durata.elapsed() < banco.durataMassimaMs) {
        stato = operatore->chiedi("stato");
        const QString finestra = stato["finestra"].toString();
        if (stato.isEmpty())
            break;   // the program is gone
        if (finestra == "QMessageBox") {
            guarda(stato, "messaggio", false);
            messaggi << testi(stato).join(" ");
            premiTasto("Return", QStringLiteral("QMessageBox"));
        } else if (finestra == banco.formProva || stato["nome"].toString() == banco.formProva) {
            formVista = true;
            for (const QString& t : testi(stato))
                if (!allarmi.contains(t) && (t.contains("TEMPO MASSIMO") || t.contains("BLOCCATA") || t.contains("NON AVVIAT")
                                             || t.contains("INTERROTTA") || t.contains("NON CONNESSO")))
                    allarmi << t;
            const QString f2 = testoPulsante(stato, "PULSANTE2");
            const QString f3 = testoPulsante(stato, "PULSANTE3");
            const QString f4 = testoPulsante(stato, "PULSANTE4");
            const QString riga = f2 + "|" + f3 + "|" + f4;
            const bool sommario = f3 == "F3 - AVANTI" && f2.startsWith("F2 - GRAF");
            const bool conclusione = f2.startsWith("F2") && f3 == "F3 - STAMPA" && f4 == "F4 - USCITA";
            const bool grafici = mostra(stato, "panelGrafico");
            // Looked at as it shows; a screen that waits for the operator has its keys tried.
            const int graficiMostrati = guarda(stato, QString(banco.formProva) + "_" + vistaProva(stato),
                                               sommario || conclusione || grafici);
            if (grafici && graficiMostrati >= 0) {
                ++graficiVisti;
                EXPECT_GT(graficiMostrati, 0) << "F2 on a step's summary showed no chart";
            }
            // As an operator does, the next key waits until the screen has answered the
            // last one (its panels or its key row changed); a screen that stays the same
            // has the key pressed again only after a few seconds, as a busy program may
            // take that long to act on it.
            const QString schermo = lista(stato["pannelli"]).join(',') + "|" + riga;
            if (schermo != schermoAlTasto || ultimoTasto.elapsed() > 4000) {
                if (conclusione) {
                    finale = true;
                    premiTasto(archiviato ? "F4" : "F2", schermo);
                    archiviato = true;
                } else if (sommario && !grafici && graficiMostrati >= 0 && !banco.piastre) {
                    // A new step's summary: its charts first.
                    ++riepiloghiPasso;
                    premiTasto("F2", schermo);
                } else if (grafici && !banco.piastre) {
                    premiTasto("F2", schermo);
                } else if (f3 == "F3 - AVANTI") {
                    premiTasto("F3", schermo);
                }
            }
        } else if (formVista && finestra == "TFORMINIZIALE") {
            chiusa = true;
        }
        orologio.wait(250);
    }
    EXPECT_TRUE(formVista) << diagnosi();
    EXPECT_TRUE(finale) << "no final summary after " << durata.elapsed() / 1000 << " s; keys "
                        << tasti.join(" ").toStdString() << "\nlast window "
                        << QJsonDocument(stato).toJson(QJsonDocument::Compact).toStdString() << "\n"
                        << diagnosi();
    EXPECT_TRUE(chiusa) << tasti.join(" ").toStdString() << "\nlast window "
                        << QJsonDocument(stato).toJson(QJsonDocument::Compact).toStdString() << "\n" << diagnosi();
    EXPECT_TRUE(allarmi.isEmpty()) << allarmi.join("\n").toStdString();
    if (!banco.piastre) {
        EXPECT_GT(riepiloghiPasso, 0) << "no step's summary was seen";
        EXPECT_GT(graficiVisti, 0) << "no step's charts were seen";
    }
    std::cout << "[ demo     ] " << nomeCamminata(GetParam()).toStdString() << ": test " << durata.elapsed() / 1000
              << " s, keys " << tasti.join(" ").toStdString() << "\n";

    // F2 archived the test.
    const QString pfr = home + "/ARCHIVIO/" + kTarga + ".PFR";
    EXPECT_TRUE(QFile::exists(pfr)) << QDir(home + "/ARCHIVIO").entryList().join(" ").toStdString() << "\n"
                                    << messaggi.join("\n").toStdString();
    EXPECT_TRUE(testutil::readFile(pfr).contains(QByteArray("Targa=") + kTarga));
    if (banco.piastre) {
        EXPECT_TRUE(testutil::readFile(pfr).contains("TipoProvaFreni=PIASTRE"));
    } else {
        // A roller test's F2 also delivers the signed file.
        EXPECT_EQ(QDir(home + "/OUT/DIR_PFR").entryList({"*.PFR"}, QDir::Files).size(), 1) << messaggi.join("\n").toStdString();
    }

    // The test start opened each port at a rate the port takes, and none for the pedal
    // meter this bench does not have.
    EXPECT_TRUE(erroriPorte().isEmpty()) << erroriPorte().join("\n").toStdString();
    if (QByteArray(banco.nome) == "UK") {
        // Each gradual braking measured its rates of increase and decrease (a rate that is
        // not computed leaves its reason in error.log); the parking brake of axle 2 held no
        // more than its wheels' grip (the car's tyres grip at 0.8 of their load).
        EXPECT_FALSE(testutil::readFile(home + "/error.log").contains("non calcolato"))
            << testutil::readFile(home + "/error.log").toStdString();
        platform::IniFile referto(pfr);
        const double carico = referto.readString("DettagliFreniAsse_2", "PesoStaticoSx").toDouble();
        EXPECT_GT(carico, 2000);
        for (const char* lato : {"ForzaFrenanteSx", "ForzaFrenanteDx"}) {
            const QString forza = referto.readString("DettagliFrenoStazionamentoAsse_2", lato);
            EXPECT_FALSE(forza.isEmpty()) << lato;
            EXPECT_LE(forza.toDouble(), 0.8 * carico) << lato;
        }
    }

    // The main menu again, then the service forms of a roller bench.
    if (chiusa && !banco.piastre) {
        ASSERT_TRUE(menuPrincipale("menu_principale_dopo"));
        formeDiServizio();
    }
    std::cout << "[ demo     ] " << nomeCamminata(GetParam()).toStdString() << ": " << numeroSchermata << " screens checked, "
              << pressioniProvate << " key presses tried, pictures in " << schermate.toStdString() << "\n";
    EXPECT_TRUE(difetti.isEmpty()) << difetti.size() << " findings:\n" << difetti.join("\n").toStdString();

    // SIGTERM ends the program as closing its windows does, and the script with it.
    const QString fine = terminaConSegnale();
    EXPECT_TRUE(fine.isEmpty()) << fine.toStdString() << "\n" << diagnosi();
}

INSTANTIATE_TEST_SUITE_P(Banchi, Dimostrazione, ::testing::ValuesIn(kCamminate),
                         [](const ::testing::TestParamInfo<Camminata>& i) { return nomeCamminata(i.param).toStdString(); });

// A demonstration folder is prepared once for its bench: preparing it again for the same
// bench leaves it as it is (its key included), for another bench (another edition, the
// plate bench) is refused with the reason, so the script never starts a bench on a folder
// set up for another.
TEST(PreparaDemo, KeepsAFolderOfTheSameBenchAndRefusesAnother)
{
    const QString cartella = testutil::freshDir("preparademo") + "/home";
    const auto prepara = [&](QStringList opzioni, QByteArray* errore = nullptr) {
        QProcess p;
        p.start(TARVISK_BINARY_DIR "/tools/demo/preparademo", opzioni << cartella);
        if (!p.waitForFinished(60000))
            return -1;
        if (errore)
            *errore = p.readAllStandardError();
        return p.exitCode();
    };
    ASSERT_EQ(prepara({"--paese", "2"}), 0);
    const QByteArray chiave = testutil::readFile(cartella + "/DATABASX/chiave-dimostrazione.xml");
    ASSERT_FALSE(chiave.isEmpty());
    EXPECT_EQ(prepara({"--paese", "2"}), 0);
    for (const QStringList& altro : {QStringList{}, QStringList{"--paese", "1"}, QStringList{"--piastre", "--paese", "2"}}) {
        QByteArray errore;
        EXPECT_NE(prepara(altro, &errore), 0) << altro.join(" ").toStdString();
        EXPECT_TRUE(errore.contains("prepared for another bench")) << errore.toStdString();
    }
    EXPECT_EQ(testutil::readFile(cartella + "/DATABASX/chiave-dimostrazione.xml"), chiave);
    QByteArray paese;
    ASSERT_EQ(testutil::run("sqlite3", {cartella + "/DATABASX/tarvisk.db", "SELECT PAESE, TIPOPFR FROM CONFIGURAZIONE"}, &paese), 0);
    EXPECT_EQ(paese.trimmed(), "2|K2353 RM");
}
