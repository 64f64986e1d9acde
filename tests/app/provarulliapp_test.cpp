// The roller test form the vehicle entry opens for each edition.

#include "app/provapiastreapp.h"
#include "app/provarulliapp.h"

#include "rollertest/formprovarulliuk.h"
#include "platetest/scrittorepiastre.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"
#include "formdb.h"
#include "testutil.h"

#include "../rollertest/referti_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(ProvaRulliApp, TheEditionChoosesTheForm)
{
    struct Caso {
        int paese;
        bool libero;
        const char* nome;   // the form's object name
        bool uk;
    };
    auto programma = std::make_unique<TPROGRAMMA>();
    TSERVIZIPROVA servizi;
    for (const Caso& c : {Caso{1, false, "FORMPROVARULLI_UK", true}, Caso{2, false, "FORMPROVARULLI", false},
                          Caso{1, true, "FORMPROVARULLI", false}, Caso{0, false, nullptr, false}}) {
        SCOPED_TRACE(c.paese);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = creaFormProvaRulli(*programma, servizi, c.paese, c.libero);
        ASSERT_TRUE(form);
        EXPECT_EQ(dynamic_cast<TFORMPROVARULLIUK*>(form.get()) != nullptr, c.uk);
        if (c.nome)
            EXPECT_EQ(form->objectName(), QString::fromLatin1(c.nome));
        else
            EXPECT_EQ(dynamic_cast<TFORMPROVARULLISERBIA*>(form.get()), nullptr);
    }
}

// A test form asks the main form (through its services) for the plate photo of a camera answer: its keys "1",
// "2", ... of [FotoTarga] joined and decoded into the picture file; a damaged answer gives
// no picture.
TEST(ProvaRulliApp, ThePlatePhotoComesFromTheMainForm)
{
    FormConDb f;
    const std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaPiastre(f.form);
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a4649460001010000010001000000ffd9");
    const QByteArray codice = jpeg.toBase64();
    const QString risposta = f.home + "/200123.FOT";
    const QString foto = f.home + "/referto.jpg";
    testutil::writeFile(risposta, "[FotoTarga]\r\nTargaRiconosciuta=AB123CD\r\n1=" + codice.left(20) + "\r\n2="
                                      + codice.mid(20) + "\r\n");
    EXPECT_TRUE(servizi->CREA_FOTO_DAFILE(risposta, foto));
    EXPECT_EQ(testutil::readFile(foto), jpeg);
    // A character outside Base64 in the photo: no picture, and none of the earlier one left.
    testutil::writeFile(risposta, "[FotoTarga]\r\n1=" + codice.left(20) + "\r\n2=" + codice.mid(20, 3) + "*"
                                      + codice.mid(24) + "\r\n");
    EXPECT_FALSE(servizi->CREA_FOTO_DAFILE(risposta, foto));
    EXPECT_FALSE(QFile::exists(foto));
}

// The six-plate bench of two-wheelers and cars writes its older result files under the
// identity of the bench the vehicle used: a motorcycle's weighing file names the
// two-wheeler bench with its own serial number, the second one of the configuration row,
// and a car's the car bench with the first. What the plate test's files read of the row
// comes through the main form's services.
TEST(ProvaRulliApp, ThePlateFilesTakeBothSerialNumbersFromTheRow)
{
    FormConDb f;
    f.config({{"TIPOPFR", "K2261 RM"}, {"NUMSERIE", "55501"}, {"NUMSERIE2R", "55502"}, {"MODALITAMCTC", "DIR"}});
    const std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaPiastre(f.form);
    struct Caso {
        const char* categoria;
        int ruote;
        const char* tipo;
        const char* serie;
    };
    const QString d = testutil::freshDir("pes_serie");
    for (const Caso& c : {Caso{"MOTO", 2, "K1253 RM", "55502"}, Caso{"AUTO", 4, "K2253 RM", "55501"}}) {
        SCOPED_TRACE(c.categoria);
        referti::Prova t;
        t.dati = TDATIREFERTO{};
        servizi->datiReferto(t.dati);
        VEICOLO& v = t.programma->VEICOLOINESAME;
        v.CATEGORIA = c.categoria;
        v.NRUOTE = static_cast<quint8>(c.ruote);
        TSCRITTOREREFERTIPIASTRE s(*t.programma, *t.risultati, t.dati);
        ASSERT_TRUE(s.SALVA_FILE_PES(d)) << s.errore().toStdString();
        const QStringList pes = referti::comeLoader(d + "/REFERTO.PES");
        EXPECT_TRUE(pes.contains(QString("PesaVeicolo/Tipo=") + c.tipo)) << pes.join("\n").toStdString();
        EXPECT_TRUE(pes.contains(QString("PesaVeicolo/NumSerie=") + c.serie)) << pes.join("\n").toStdString();
    }
}
