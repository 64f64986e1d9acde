// Every text the program shows passes through the translation. The program is started on
// a bench of the demonstration tool, in another language, and walked through: the menus, the
// configuration with its connection test, equipment dates, company data and firmware
// update, the vehicle entry with its technicians and limits, the whole test of the bench
// (each phase of the roller test form, or of the plate test form) with the messages of its
// end, the pending bookings with the formal errors of a booking that fails its check, the
// archive, the diagnostics, the metrological verification and the controls.
//
// The walk is made twice. The first one finds the texts: every caption shown, and each
// named control of each form. Then the installation's tables are completed as a language
// would be: LANGUAGE lists every named control of every form (the designed captions, as
// the forms' own rows would), and MESSAGETEXT gives every Italian text the translation
// "«text»" (the interface is in Spanish, whose column holds the marks). In the second walk
// a text that passed through the translation is marked; a text with a letter outside the
// marks reached the screen some other way. Each such text is listed by form and phase
// (the function keys offered); the table kValori holds the texts that are values, not
// texts (a plate, a model code, a port), and the texts the program shows as they are
// written by design, each with its reason. The test expects no other.
//
// The plate library's windows and dialogs are not walked here: the library's texts are
// Italian by its own design and it has no translation of its own. The windows a walk of a
// demonstration bench does not open (the manual axle mass of a truck bench, the note of a
// test without the parking brake, the company data over a wrong VAT number, the wait form
// of the update check) and a truck roller bench's final summary are looked at the same
// way in formetradotte_test.cpp.
#include "../vehicle/dativerifica.h"
#include "app/configurazione.h"
#include "app/formdirveicoli.h"
#include "app/formerroriformali.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "benchsim/autodimostrativa.h"
#include "benchsim/autopiastre.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platetest/formprovapiastre.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "rollertest/formprovarullibase.h"
#include "store/dm.h"
#include "store/multilanguage.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

namespace {

constexpr const char* kTarga = "DM123AB";

// ---- texts ----

// The text without its marks.
QString senzaSegni(QString t)
{
    t.remove(QChar(0x00AB));
    t.remove(QChar(0x00BB));
    return t;
}

// A text with a letter outside the marks, once numbers and units are left out: it reached
// the screen without the translation.
bool nonSegnatoNeiTesti(const QString& testo)
{
    static const QRegularExpression segnati(QStringLiteral("\u00AB[^\u00BB]*\u00BB"));
    static const QRegularExpression unita(
        QStringLiteral("(?<![\\p{L}])(kg|Kg|KG|daN|DaN|N|km/h|Km/h|KM/H|mm|kPa|KPa|bar|Bar|s|ms|mV|V|Hz|rpm|RPM|°C|"
                       "Kg/cm2|N/kg|N/Kg)(?![\\p{L}])"));
    QString resto = testo;
    resto.remove(segnati);
    // A marked text shortened to its room ("«PROVAFRE…").
    static const QRegularExpression accorciato(QStringLiteral("\u00AB[^\u00BB]*\u2026$"));
    resto.remove(accorciato);
    resto.remove(unita);
    return resto.contains(QRegularExpression(QStringLiteral("\\p{L}")));
}

// A text of a label as it reads: rich text without its tags.
QString testoEtichetta(const QLabel* l)
{
    if (!Qt::mightBeRichText(l->text()))
        return l->text();
    QTextDocument d;
    d.setHtml(l->text());
    return d.toPlainText();
}

// The form's name in the translation table.
QString nomeForm(const QWidget* form)
{
    return lingue::nomeForm(form);
}

// One text on the screen: the control that shows it and the text.
struct Testo {
    QString controllo;
    QString testo;
    QString voce;   // the control a row of LANGUAGE names to reach it; empty: none can
};

// The texts `w` shows: captions of labels, buttons, check boxes and group boxes, the items
// of its drop-downs and lists, its tabs and its table headings. Values typed in boxes and
// the cells of tables are the data, not texts of the program.
QList<Testo> testiMostrati(QWidget* w)
{
    QList<Testo> testi;
    const auto aggiungi = [&](const QWidget* c, const QString& t, bool conVoce = true) {
        if (t.trimmed().isEmpty())
            return;
        QString voce = c->objectName();
        // A caption label without a name of its own is reached through its control.
        if (const auto* l = qobject_cast<const QLabel*>(c); l && voce.isEmpty() && l->buddy())
            voce = l->buddy()->objectName();
        testi.push_back({c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName(),
                         t.trimmed(), conVoce ? voce : QString()});
    };
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w) || c->window() != w)
            continue;
        if (auto* l = qobject_cast<QLabel*>(c))
            aggiungi(l, testoEtichetta(l));
        else if (auto* b = qobject_cast<QAbstractButton*>(c))
            aggiungi(b, b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(c))
            aggiungi(g, g->title());
        else if (auto* cb = qobject_cast<QComboBox*>(c)) {
            for (int i = 0; i < cb->count(); ++i)
                aggiungi(cb, cb->itemText(i));
        } else if (auto* t = qobject_cast<QTabWidget*>(c)) {
            for (int i = 0; i < t->count(); ++i)
                aggiungi(t, t->tabText(i), false);
        } else if (auto* h = qobject_cast<QHeaderView*>(c)) {
            // Headings are translated where they are set: no row of LANGUAGE reaches them.
            if (h->orientation() == Qt::Horizontal && h->model())
                for (int i = 0; i < h->count(); ++i)
                    if (!h->isSectionHidden(i))
                        aggiungi(h->parentWidget(), h->model()->headerData(i, Qt::Horizontal).toString(), false);
        }
    }
    return testi;
}

// ---- what the walk saw ----

struct Rilievo {
    // form / phase -> "control: text", each once, in order.
    QMap<QString, QStringList> testi;
    QStringList fasi;   // in the order first seen
    // The rows of LANGUAGE a language would give: form and control.
    QSet<QString> voci;

    void annota(const QString& fase, const QString& riga)
    {
        if (!testi.contains(fase))
            fasi << fase;
        QStringList& l = testi[fase];
        if (!l.contains(riga))
            l << riga;
    }
};

// The phase of a window: its class and the function keys it offers.
QString fase(QWidget* w)
{
    QStringList tasti;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        const QString t = senzaSegni(b->text()).trimmed();
        if (b->isVisibleTo(w) && b->isEnabled() && QRegularExpression(QStringLiteral("^F\\d")).match(t).hasMatch())
            tasti << t;
    }
    tasti.sort();
    const QString classe = QString::fromLatin1(w->metaObject()->className());
    return tasti.isEmpty() ? classe : classe + " [" + tasti.join(" | ") + "]";
}

// ---- values and texts shown as written ----

// A text that is a value, or that the program shows as written: the form (class), the
// control, a pattern of the text, and why.
struct Valore {
    const char* form;        // class name; "" any
    const char* controllo;   // object name; "" any
    const char* testo;       // a regular expression the whole text matches
    const char* perche;
};

const Valore kValori[] = {
    // Data: the bench's and the vehicle's identity, codes of the tables.
    {"", "", "DM123AB", "the vehicle's plate"},
    {"", "", "[JK]\\d{2,4}K?(-[\\d.]+)?( [A-Z0-9/]+)?", "a model code"},
    {"", "", "COM\\d+", "a serial port"},
    {"TFORMINSERIMENTO", "CBCATEGORIA", "[MNOL]\\d[e]?", "the categories of the limits table"},
    {"TformBootloader", "marcaLbl|modelloLbl|numSerieLbl|firmwareLbl|marca3Lbl|modello3Lbl|firmware3Lbl|numSerie3Lbl", ".*",
     "the instrument's identity as the board and the configuration give it"},
    {"TFORMDIAGNOSIRULLI", "statusLabel|statusLabel2", "\u00AB[^\u00BB]*\u00BB.*", "a board's caption and the version it answered"},
    // Texts the program shows as they are written.
    {"TFORMINSERIMENTO", "CBTIPOSOCCORSO", "XX|TT|LL|HH|HT",
     "the secondary-brake layouts, listed untranslated before the two translated items"},
    {"TSoccorso", "CBTIPOSOCCORSO", "XX|TT|LL|HH|HT|STAZIONAMENTO|NESSUNO",
     "the secondary-brake layout codes, the dialog's items set after its translation"},
    {"TFORMCONTROLLI", "PULSANTE\\d", "F\\d - .*",
     "the controls form's keys, set after its translation, as its run-time texts are, as written"},
    {"TFORMARCHIVIOVEICOLI", "", ".*",
     "the archive changes its language only for Italian, English, French, Portuguese and Serbian; "
     "in the walk's Spanish it keeps its designed captions"},
    {"prova", "message", "Referto provafreni archiviato con successo\\.",
     "the plate test's F2 message, shown as written (its run-time texts are translated only where said)"},
};

bool eValore(const QString& form, const QString& controllo, const QString& testo)
{
    for (const Valore& v : kValori) {
        if (*v.form && form != QLatin1String(v.form))
            continue;
        if (*v.controllo
            && !QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromLatin1(v.controllo))).match(controllo).hasMatch())
            continue;
        const QRegularExpression r(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(v.testo)));
        if (r.match(testo).hasMatch() || r.match(senzaSegni(testo)).hasMatch())
            return true;
    }
    return false;
}

// Whether the application is at rest: since its event loop last waited for events, only
// the walk's own observers have run. Their look then comes from the loop itself, not from
// inside a form's work that lets events run.
class Quiete : public QObject {
public:
    Quiete()
    {
        QApplication::instance()->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { aRiposo = true; });
    }
    ~Quiete() override { QApplication::instance()->removeEventFilter(this); }
    Quiete(const Quiete&) = delete;
    Quiete& operator=(const Quiete&) = delete;

    bool aRiposo = false;
    QSet<QObject*> osservatori;

protected:
    bool eventFilter(QObject* watched, QEvent*) override
    {
        if (!osservatori.contains(watched))
            aRiposo = false;
        return false;
    }
};

// ---- the walk ----

struct BancoTradotto {
    const char* nome;
    int paese;
    bool piastre;
};

void PrintTo(const BancoTradotto& b, std::ostream* os)
{
    *os << b.nome;
}

const BancoTradotto kBanchi[] = {
    {"Base", 0, false},
    {"UK", 1, false},
    {"Serbia", 2, false},
    {"Piastre", 0, true},
};

class TestiTradotti : public ::testing::TestWithParam<BancoTradotto> {
protected:
    platform::ManualClock clk;
    platform::ScopedClock usaOrologio{clk};
    platform::DialogScript dialoghi;
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
    benchsim::ControllerBoard& scheda = GetParam().piastre ? (linea.addBoard(2), linea.addBoard(8), *linea.board(2))
                                                           : linea.addBoard(1);
    std::unique_ptr<benchsim::AutoDimostrativa> automobile;
    std::unique_ptr<benchsim::AutoSullePiastre> autoPiastre;
    QString home;
    const QByteArray m_home = qgetenv("TARVISK_HOME");
    const QString m_corrente = QDir::currentPath();

    Quiete quiete;
    // The walk in progress.
    Rilievo* rilievo = nullptr;
    bool segnaVoci = false;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        clk.setWallTime(QDateTime::currentDateTime());
        home = testutil::freshDir("testitradotti");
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
        // The interface in a language of the table (Spanish: a language that sets no country
        // of its own on a bench of the base edition).
        TDM dm;
        dm.setDatabaseFolder(home + "/DATABASX");
        ASSERT_TRUE(dm.openDatabase());
        QSqlQuery q(dm.database());
        ASSERT_TRUE(q.exec("UPDATE CONFIGURAZIONE SET LINGUA = 1034"));
        dm.closeDatabase();
        ASSERT_TRUE(copiaCartella(home + "/DATABASX", home + "/DATABASX.installazione"));
    }

    static bool copiaCartella(const QString& da, const QString& a)
    {
        QDir(a).removeRecursively();
        if (!QDir().mkpath(a))
            return false;
        for (const QString& f : QDir(da).entryList(QDir::Files))
            if (!QFile::copy(da + "/" + f, a + "/" + f))
                return false;
        return true;
    }

    void TearDown() override
    {
        automobile.reset();
        autoPiastre.reset();
        QDir::setCurrent(m_corrente);
        qputenv("TARVISK_HOME", m_home);
    }

    // Records what `w` shows, under its phase.
    void guarda(QWidget* w, const QString& faseNome = {})
    {
        if (!w || !rilievo)
            return;
        const QString f = faseNome.isEmpty() ? fase(w) : faseNome;
        for (const Testo& t : testiMostrati(w)) {
            rilievo->annota(f, t.controllo + ": " + t.testo);
            if (segnaVoci && !t.voce.isEmpty())
                rilievo->voci.insert(nomeForm(w) + "\n" + t.voce);
        }
    }

    // The messages shown since the last call, under `faseNome`.
    void messaggi(const QString& faseNome)
    {
        for (const platform::DialogCall& c : dialoghi.calls()) {
            if (!c.caption.isEmpty())
                rilievo->annota(faseNome + " (messages)", "caption: " + c.caption);
            rilievo->annota(faseNome + " (messages)", c.kind + ": " + c.text);
        }
        dialoghi.clear();
    }

    // The voci of the first walk, for the second one.
    QSet<QString> vociNote;

    // Whether the designed captions of `w` have been translated: every text a row of
    // LANGUAGE reaches is marked (or a value). Until then a look would see the captions
    // of a form still being translated.
    bool tradotta(QWidget* w) const
    {
        const QString form = nomeForm(w);
        const QString classe = QString::fromLatin1(w->metaObject()->className());
        for (const Testo& t : testiMostrati(w))
            if (!t.voce.isEmpty() && vociNote.contains(form + "\n" + t.voce) && nonSegnatoNeiTesti(t.testo)
                && !eValore(classe, t.controllo, t.testo))
                return false;
        return true;
    }

    // Watches the next modal window (one opened after this call): its texts are recorded at
    // each look from its idle loop, from the moment it is translated, until they have stayed
    // the same for a while; then `azione` runs on it (to open what it opens) and it is
    // closed, unless `azione` closed it. A window whose captions are never all translated is
    // looked at after two seconds all the same.
    void quando(std::function<void(QDialog*)> azione)
    {
        struct Stato {
            QPointer<QWidget> prima;   // the modal window below it
            QPointer<QDialog> w;
            QElapsedTimer aperta;
            QStringList ultimo;
            int stabili = 0;
        };
        auto stato = std::make_shared<Stato>();
        stato->prima = QApplication::activeModalWidget();
        // The watcher lives no longer than the walk's fixture: one still waiting when a walk
        // ends (its window never came) goes with it, and never looks at the next one.
        auto* t = new QTimer(&quiete);
        t->setInterval(10);
        quiete.osservatori.insert(t);
        // Both ties end with the walk's watcher: a look-out still pending when the walk is
        // over (its timer deleted later) never reaches the walk that is gone.
        QObject::connect(t, &QTimer::destroyed, &quiete, [this, t] { quiete.osservatori.remove(t); });
        QObject::connect(t, &QTimer::timeout, &quiete, [this, t, stato, azione] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!stato->w) {
                if (!w || w == stato->prima || !w->isVisible())
                    return;
                stato->w = w;
                stato->aperta.start();
            }
            if (!stato->w || !stato->w->isVisible()) {
                t->stop();
                t->deleteLater();
                return;
            }
            // A window opened over it has the operator's eyes.
            if (w != stato->w)
                return;
            // A look from the window's own loop, idle: not from inside its work (its
            // translation lets events run between its rows, its waits let them run too). A
            // window whose work never rests (a reading loop) is looked at from inside it
            // after three seconds.
            if (!quiete.aRiposo && stato->aperta.elapsed() < 3000)
                return;
            if (!segnaVoci && !tradotta(w) && stato->aperta.elapsed() < 2000)
                return;
            QStringList testi;
            for (const Testo& x : testiMostrati(w))
                testi << x.controllo + x.testo;
            stato->stabili = testi == stato->ultimo ? stato->stabili + 1 : 0;
            stato->ultimo = testi;
            guarda(w);
            if (stato->stabili < 5 || stato->aperta.elapsed() < 200)
                return;
            t->stop();
            t->deleteLater();
            azione(w);
            if (w->isVisible()) {
                guarda(w);
                w->reject();
            }
        });
        t->start();
    }

    // The operator of the test forms: F3 whenever offered, F2 then F4 on the final summary;
    // every look is recorded.
    bool archiviato = false;
    bool soccorsoVisto = false;
    QString ultimaRiga;
    qint64 ultimoBanco = -1;
    QElapsedTimer ultimoReale;
    QTimer operatoreReale;
    QElapsedTimer durata;
    bool operatoreAttivo = false;

    void avviaOperatore()
    {
        archiviato = false;
        soccorsoVisto = false;
        ultimaRiga.clear();
        ultimoBanco = -1;
        ultimoReale.start();
        durata.start();
        operatoreAttivo = true;
        QObject::disconnect(&operatoreReale, nullptr, nullptr, nullptr);
        QObject::connect(&operatoreReale, &QTimer::timeout, [this] { operatore(); });
        operatoreReale.start(20);
        pianifica();
    }
    void fermaOperatore()
    {
        operatoreAttivo = false;
        operatoreReale.stop();
    }
    void pianifica()
    {
        if (!operatoreAttivo)
            return;
        operatore();
        clk.scheduleIn(GetParam().piastre ? 50 : 300, [this] { pianifica(); });
    }
    void operatore()
    {
        QWidget* f = QApplication::activeModalWidget();
        std::array<QPushButton*, 4> pulsanti{};
        if (auto* r = dynamic_cast<TFORMPROVARULLIBASE*>(f))
            pulsanti = r->PULSANTE;
        else if (auto* p = dynamic_cast<TFORMPROVAPIASTRE*>(f))
            pulsanti = p->PULSANTE;
        else
            return;
        if (!f->isVisible())
            return;
        guarda(f);
        if (clk.nowMs() > 3600000 || durata.elapsed() > 120000) {
            QTest::keyClick(f, Qt::Key_Escape);
            return;
        }
        const auto tasto = [&](int i) {
            QPushButton* b = pulsanti[static_cast<std::size_t>(i)];
            return b->isVisibleTo(f) && b->isEnabled() ? senzaSegni(b->text()).trimmed() : QString();
        };
        const QString riga = tasto(0) + "|" + tasto(1) + "|" + tasto(2) + "|" + tasto(3);
        if (riga == ultimaRiga && clk.nowMs() - ultimoBanco < 2000 && ultimoReale.elapsed() < 1000)
            return;
        const auto premi = [&](Qt::Key k) {
            ultimaRiga = riga;
            ultimoBanco = clk.nowMs();
            ultimoReale.restart();
            QTest::keyClick(f, k);
        };
        if (tasto(1).startsWith("F2") && tasto(2) == "F3 - STAMPA" && tasto(3) == "F4 - USCITA") {
            // The final summary's secondary-brake caption opens its dialog, once.
            QLabel* soccorso = f->findChild<QLabel*>(QStringLiteral("lblImpostaFrenoSoccorso"));
            if (!soccorsoVisto && soccorso && soccorso->isVisibleTo(f)) {
                soccorsoVisto = true;
                ultimaRiga = riga;
                ultimoBanco = clk.nowMs();
                ultimoReale.restart();
                quando([](QDialog*) {});
                QTest::mouseClick(soccorso, Qt::LeftButton);
                return;
            }
            if (!archiviato) {
                archiviato = true;
                premi(Qt::Key_F2);
            } else {
                premi(Qt::Key_F4);
            }
        } else if (tasto(2) == "F3 - AVANTI") {
            premi(Qt::Key_F3);
        }
    }

    // One walk through the program, recorded in `r`.
    void giro(Rilievo& r, bool voci)
    {
        rilievo = &r;
        segnaVoci = voci;
        TDM dm;
        TFORMINIZIALE form;
        form.show();
        ASSERT_TRUE(form.startupDone());
        QApplication::processEvents();

        // The three menus.
        guarda(&form, "TFORMINIZIALE main menu");
        QTest::keyClick(&form, Qt::Key_F3);
        guarda(&form, "TFORMINIZIALE service menu");
        form.BTNCONTROLLIClick();
        guarda(&form, "TFORMINIZIALE controls menu");
        QTest::keyClick(&form, Qt::Key_Escape);
        messaggi("TFORMINIZIALE");

        // TEST FRENI: the vehicle entry, its technicians and limits, then the test.
        quando([&](QDialog* d) {
            auto* e = qobject_cast<TFORMINSERIMENTO*>(d);
            if (!e)
                return;
            quando([](QDialog*) {});
            e->Image2Click();
            e->EDTARGA->setText(kTarga);
            e->EDDATAPRIMAIMM->setText("15/03/2014");
            const int m1 = e->CBCATEGORIA->findText("M1", Qt::MatchContains);
            e->CBCATEGORIA->setCurrentIndex(m1 >= 0 ? m1 : 0);
            quando([](QDialog*) {});
            e->limitiBtn->click();
            guarda(e, fase(e) + " filled");
            messaggi(fase(e));
            e->CBAZSTAZ->setCurrentIndex(0);
            avviaOperatore();
            e->OKBTNClick();
            fermaOperatore();
            messaggi("prova");
        });
        form.TESTFRENIClick();
        fermaOperatore();
        messaggi("TEST FRENI");

        // TEST UFFICIALE: the pending bookings, and the formal errors of one that fails (the
        // network's rules in the program folder, a booking whose mileage is no number).
        // (The rules come with their own list file, which the installation's takes back.)
        const QByteArray liste = testutil::readFile(form.EXE_DIR + "/MCTC.INI");
        ASSERT_TRUE(dativerifica::costruisci(form.EXE_DIR, QStringLiteral(TARVISK_TEST_DATA "/verifica")));
        testutil::writeFile(form.EXE_DIR + "/MCTC.INI", liste);
        ASSERT_FALSE(dativerifica::prenotazione(QStringLiteral(TARVISK_TEST_DATA "/verifica"), "auto.AC2",
                                                form.MCTC_DIR_IN_PFR, "B0000001",
                                                [](const QByteArray& riga) {
                                                    return riga.startsWith("Km=") ? QByteArray("Km=ABC") : riga;
                                                })
                         .isEmpty());
        quando([&](QDialog* d) {
            if (auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(d)) {
                quando([](QDialog*) {});
                elenco->TABACC->selectRow(0);
                elenco->OKBTN->click();
                messaggi(fase(elenco));
            }
        });
        form.TESTUFFICIALEClick();
        messaggi("TEST UFFICIALE");

        // ARCHIVIO.
        quando([](QDialog*) {});
        form.BTNARCHIVIOClick();
        messaggi("ARCHIVIO");

        // DIAGNOSI, VERIFICA METROLOGICA and the four controls.
        for (QPushButton* b : {form.CALIBRAZIONE, form.VERIFICAPERIODICA, form.LbButton3, form.LbButton2,
                               form.LbButton4, form.LbButton5}) {
            if (b != form.CALIBRAZIONE && b != form.VERIFICAPERIODICA && form.TIPOPFR != 1)
                continue;
            quando([this](QDialog* d) {
                // A look a little later too, once its first readings came.
                clk.advance(1500);
                QApplication::processEvents();
                guarda(d);
            });
            b->click();
            messaggi(b->objectName());
        }

        // SETUP, last (its connection test stores what the boards answered): the
        // configuration, its company data, equipment dates, connection test and firmware
        // update.
        quando([&](QDialog* c) {
            for (const char* nome : {"LbButton1", "testConnessioneBtn", "BTNDATIRISERVATI", "parametriButton"}) {
                auto* b = c->findChild<QPushButton*>(nome);
                if (!b)
                    continue;
                // The reserved data open with the day's access code.
                if (QByteArray(nome) == "BTNDATIRISERVATI")
                    dialoghi.answerText(configurazione::codiceAccesso(clk.now().date()));
                quando([](QDialog*) {});
                b->click();
                messaggi(fase(c) + " " + nome);
            }
        });
        form.SETUPClick();
        messaggi("SETUP");
        rilievo = nullptr;
    }

    // The installation's tables completed for the second walk (see the header): the second
    // walk starts from the installation as the first one did, with the texts the first one
    // added to the message table.
    void completaTabelle(const Rilievo& r)
    {
        QSet<QString> testi;
        {
            TDM dm;
            dm.setDatabaseFolder(home + "/DATABASX");
            ASSERT_TRUE(dm.openDatabase());
            QSqlQuery q(dm.database());
            ASSERT_TRUE(q.exec("SELECT ITA FROM MESSAGETEXT"));
            while (q.next())
                testi.insert(q.value(0).toString());
        }
        ASSERT_TRUE(copiaCartella(home + "/DATABASX.installazione", home + "/DATABASX"));
        for (const QStringList& l : r.testi)
            for (const QString& riga : l)
                testi.insert(riga.section(": ", 1).trimmed());
        TDM dm;
        dm.setDatabaseFolder(home + "/DATABASX");
        ASSERT_TRUE(dm.openDatabase());
        QSqlDatabase db = dm.database();
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        for (const QString& v : r.voci) {
            const QStringList parti = v.split('\n');
            for (const char* proprieta : {"Caption", "Items"}) {
                q.prepare("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES (?, ?, ?)");
                q.addBindValue(parti[0]);
                q.addBindValue(parti[1]);
                q.addBindValue(QString::fromLatin1(proprieta));
                ASSERT_TRUE(q.exec());
            }
        }
        for (const QString& t : testi) {
            q.prepare("SELECT COUNT(*) FROM MESSAGETEXT WHERE ITA = ?");
            q.addBindValue(t);
            if (q.exec() && q.next() && q.value(0).toInt() > 0)
                continue;
            q.prepare("INSERT INTO MESSAGETEXT (ITA) VALUES (?)");
            q.addBindValue(t);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(q.exec("UPDATE MESSAGETEXT SET ESP = '\u00AB' || ITA || '\u00BB'"));
        ASSERT_TRUE(db.commit());
    }
};

} // namespace

TEST_P(TestiTradotti, EveryTextShownPassesThroughTheTranslation)
{
    Rilievo primo;
    giro(primo, true);
    completaTabelle(primo);
    vociNote = primo.voci;
    Rilievo secondo;
    giro(secondo, false);

    // With $TARVISK_TESTI set, every text of the second walk, for the record.
    if (qEnvironmentVariableIsSet("TARVISK_TESTI"))
        for (const QString& f : secondo.fasi)
            std::cout << "== " << f.toStdString() << "\n    " << secondo.testi.value(f).join("\n    ").toStdString()
                      << std::endl;

    // Form / phase -> the texts shown without the translation.
    QStringList trovati;
    for (const QString& f : secondo.fasi) {
        const QString classe = f.section(' ', 0, 0);
        QStringList nonTradotti;
        for (const QString& riga : secondo.testi.value(f)) {
            const QString controllo = riga.section(": ", 0, 0);
            const QString testo = riga.section(": ", 1);
            if (nonSegnatoNeiTesti(testo) && !eValore(classe, controllo, testo))
                nonTradotti << riga;
        }
        if (!nonTradotti.isEmpty())
            trovati << f + "\n    " + nonTradotti.join("\n    ");
    }
    EXPECT_EQ(trovati.join("\n").toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Banchi, TestiTradotti, ::testing::ValuesIn(kBanchi),
                         [](const ::testing::TestParamInfo<BancoTradotto>& i) { return std::string(i.param.nome); });
