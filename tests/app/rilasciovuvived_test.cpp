// The plate library's engine in the main form's plate-library state: the live plate view
// (DIAGNOSI) and the plate calibration (VERIFICA METROLOGICA, on either board path) of a
// plate bench release an engine they find before they take the plate line, through the
// wrappers the main form's start gives that state.

#include "formdb.h"
#include "modali.h"

#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"

#include "engine/pstrfrenikvr.h"
#include "platform/clock.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(RilascioMotoreVuvived, ThePlateServiceFormsReleaseAnEngineTheyFind)
{
    struct Caso {
        const char* nome;
        bool verifica;    // VERIFICA METROLOGICA, else DIAGNOSI
        int TIPOSCHEDA;   // 1: plates on the controller boards, 0: the plate boards' own line
        const char* forma;
    };
    const Caso casi[] = {
        {"live plate view", false, 0, "TFORMCALIBRAZIONEPIASTRE"},
        {"calibration over the plate boards", true, 0, "TFORMTARATURAPIASTRE"},
        {"calibration over the controller board", true, 1, "TFORMTARATURAPIASTRE"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The forms' waits for boards that do not answer take no time.
        platform::ManualClock clk;
        platform::ScopedClock usa(clk);
        FormConDb f;
        f.datiCompleti();
        f.form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
        ASSERT_TRUE(f.form.ConnectPiatsre);
        // A plate bench.
        f.form.TIPOPFR = 0;
        f.form.TIPOSCHEDA = c.TIPOSCHEDA;
        TconnectScheda scheda;
        if (!f.form.cypress)
            f.form.cypress = &scheda;
        // An engine of the plate library left open, as a plate test makes one.
        VuvivedDll*& motore = f.form.ConnectPiatsre->vuvived.handleVuvived;
        ASSERT_TRUE(_Allocate_PstrFreniKvr(&motore));
        ASSERT_NE(motore, nullptr);
        ChiudiModali modali;
        (c.verifica ? f.form.VERIFICAPERIODICA : f.form.CALIBRAZIONE)->click();
        EXPECT_TRUE(modali.classi.contains(QString::fromLatin1(c.forma))) << modali.classi.join(",").toStdString();
        EXPECT_EQ(motore, nullptr) << "the engine was left open";
        if (motore)
            _Delete_PstrFreniKvr(&motore);
        if (f.form.cypress == &scheda)
            f.form.cypress = nullptr;
        f.form.hide();
    }
}
