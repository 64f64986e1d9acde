// The vehicle entry form as TEST FRENI opens it, on each kind of bench and in each layout
// language, and the pending bookings list as TEST UFFICIALE opens it: over the whole
// screen, every control on the screen and inside the form, every text whole. Run on
// screens of 800 x 600, 1024 x 768, 1024 x 720 and 1280 x 720, offscreen and under Xvfb
// with no window manager (tests/CMakeLists.txt); on any other screen it checks that one.
#include "app/formdirveicoli.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "apertura.h"
#include "formdb.h"
#include "modali.h"
#include "store/datiriferimento.h"
#include "testitagliati.h"
#include "testutil.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Controls that lie outside the form or off the screen, and texts cut: "name: what".
QStringList fuoriSchermo(QWidget& form)
{
    QStringList difetti;
    const QRect schermo = form.screen()->geometry();
    const QRect finestra = form.frameGeometry();
    if (!schermo.contains(finestra))
        difetti << QStringLiteral("window %1 beyond the screen %2")
                       .arg(testutil::testoRettangolo(finestra), testutil::testoRettangolo(schermo));
    const QRect cliente(form.mapToGlobal(QPoint(0, 0)), form.size());
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form) || w->isWindow())
            continue;
        if (!qobject_cast<QComboBox*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w)
            && !qobject_cast<QLabel*>(w))
            continue;
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!cliente.contains(r) || !schermo.contains(r))
            difetti << QStringLiteral("%1 at %2 outside the form %3")
                           .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                          : w->objectName(),
                                testutil::testoRettangolo(r), testutil::testoRettangolo(cliente));
    }
    return difetti + testutil::testiTagliati(&form);
}

} // namespace

TEST(InserimentoSchermo, OpensOverTheScreenOfEachBench)
{
    struct Banco {
        const char* nome;
        int tipoPfr;
        const char* impianto;
        bool multiVuvived;
        int lingua;
    };
    const Banco banchi[] = {
        {"car rollers", 1, "AUTO", false, 1040},
        {"truck rollers", 1, "AUTOCARRO", false, 1040},
        {"truck rollers, English", 1, "AUTOCARRO", false, 2057},
        {"truck rollers, Serbian", 1, "AUTOCARRO", false, 2074},
        {"car plates", 0, "AUTO", false, 1040},
        {"truck plates in rows", 0, "AUTOCARRO", true, 1040},
        {"motorcycle plates", 0, "MOTO", false, 1040},
    };
    for (const Banco& b : banchi) {
        SCOPED_TRACE(b.nome);
        FormConDb f;
        // The reference data of a new installation: models, limits and lists.
        // (written without waiting for the disk: a test folder, thrown away)
        QSqlQuery(f.dm.database()).exec("PRAGMA synchronous = OFF");
        QString errore;
        ASSERT_TRUE(datiriferimento::riempiTabelle(f.dm.database(), &errore)) << errore.toStdString();
        ASSERT_TRUE(datiriferimento::scriviListeSeMancanti(f.home));
        f.config({{"LINGUA", b.lingua}, {"PAESE", 0}, {"PROVA_SOSPENSIONI_PRESENTE", true},
                  {"PROVA_DERIVA_PRESENTE", true}});
        f.form.TIPOPFR = static_cast<quint8>(b.tipoPfr);
        f.form.TIPOIMPIANTO = b.impianto;
        f.form.impiantoMultivuvived = b.multiVuvived;
        f.form.NUMPIASTRETOT = b.multiVuvived ? 6 : 4;
        QStringList difetti;
        QPointer<QWidget> visto;
        ChiudiModali modali([&](QWidget* w) {
            if (visto == w)
                return;
            visto = w;
            QApplication::processEvents();
            auto* form = qobject_cast<TFORMINSERIMENTO*>(w);
            if (!form)
                return;
            difetti << testutil::difettiApertura(*form, form->screen()->availableSize()) + fuoriSchermo(*form);
            testutil::salvaSchermata(form, QStringLiteral("inserimento_%1").arg(QString::fromLatin1(b.nome).replace(' ', '_')));
        });
        f.form.TESTFRENI->click();
        EXPECT_EQ(modali.classi, QStringList{"TFORMINSERIMENTO"});
        EXPECT_EQ(difetti.join("\n").toStdString(), "");
    }
}

// The pending bookings list as TEST UFFICIALE opens it: modal, borderless and maximised over
// the whole screen, every control and text of its rows whole on it.
TEST(InserimentoSchermo, PendingBookingsListCoversTheScreen)
{
    for (const int lingua : {1040, 2057}) {
        SCOPED_TRACE(lingua);
        FormConDb f;
        f.datiCompleti();
        f.config({{"LINGUA", lingua}, {"VERSIONEMCTC", "200"}});
        f.form.MCTC_DIR_IN_PFR = f.home + "/in";
        QDir().mkpath(f.form.MCTC_DIR_IN_PFR);
        testutil::writeFile(f.form.MCTC_DIR_IN_PFR + "/B0000001.AC2",
                            "[DatiLibrettoVeicolo]\r\nTarga=AB123CD\r\nFabbrica=FIAT\r\nTipo=PANDA\r\n"
                            "TipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n");
        QStringList difetti;
        bool visto = false;
        ChiudiModali modali([&](QWidget* w) {
            auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w);
            if (!elenco || visto)
                return;
            visto = true;
            QApplication::processEvents();
            EXPECT_TRUE(elenco->isModal());
            EXPECT_TRUE(elenco->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_EQ(elenco->TABACC->rowCount(), 1);
            difetti << testutil::difettiApertura(*elenco, TFORMDIRVEICOLI::kProgetto) + fuoriSchermo(*elenco);
            if (elenco->screen()->availableSize().expandedTo(TFORMDIRVEICOLI::kProgetto)
                == elenco->screen()->availableSize()) {
                EXPECT_TRUE(elenco->windowState().testFlag(Qt::WindowMaximized));
            }
            testutil::salvaSchermata(elenco, QStringLiteral("veicoli_in_attesa_%1").arg(lingua));
        });
        f.form.TESTUFFICIALE->click();
        EXPECT_TRUE(visto) << modali.classi.join(",").toStdString();
        EXPECT_EQ(difetti.join("\n").toStdString(), "");
    }
}
