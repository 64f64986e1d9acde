// The roller test form the vehicle entry opens for each edition.

#include "app/provapiastreapp.h"
#include "app/provarulliapp.h"

#include "rollertest/formprovarulliuk.h"
#include "provacomune/scrittorereferti.h"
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

// "Tipo" of the brake-test file each roller edition writes, as the program fills it from the
// models table of the configured country: the print name of the model's row, an empty one
// too; the model code only where the country has no row of it (a row of another country
// does not count). Read back with Python's configparser.
TEST(ProvaRulliApp, TheFilesTipoIsThePrintNameOfTheModelsRow)
{
    const QString cartella = testutil::freshDir("tipo_pfr");
    QStringList files, attesi;
    for (const int paese : {0, 1, 2}) {
        SCOPED_TRACE(paese);
        FormConDb f;
        f.config({{"PAESE", paese}, {"TIPOPFR", "K2353 RM"}});
        TDBTable& t = f.dm.TABELLA;
        // The print name of the model's row of `p`; a row is added when there is none.
        const auto nomeStampa = [&](int p, const QString& nome) {
            t.setFiltered(false);
            t.first();
            while (!t.eof()
                   && !(t.fieldByName("PAESE").asInteger() == p && t.fieldByName("MODELLO").asString() == "K2353 RM"))
                t.next();
            if (t.eof())
                f.db.modello("K2353 RM", p, 0, 1);
            ASSERT_TRUE(t.edit());
            t.fieldByName("MODELLOSTAMPA").setValue(nome);
            ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        };
        nomeStampa(paese + 1, "Altro paese");
        VEICOLO& v = f.form.VEICOLOINESAME;
        v.TARGA = QStringLiteral("AB123CD");
        v.NUMASSI = 2;
        v.NRUOTE = 4;
        v.CATEGORIA = QStringLiteral("AUTO");
        v.CATEGORIAINT = QStringLiteral("M1");
        v.TIPOVEICOLO = QStringLiteral("LEGGERO");
        // The file the edition's test writes, kept for the reading below.
        const auto scrivi = [&](const char* caso, const char* tipo) {
            const std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaRulli(f.form, false);
            const std::unique_ptr<TFORMPROVARULLIBASE> form = creaFormProvaRulli(f.form, *servizi, paese, false);
            TDATIREFERTO d;
            form->prova().datiReferto(d);
            const std::unique_ptr<TSCRITTOREREFERTI> scrittore = form->prova().creaScrittore(d);
            ASSERT_TRUE(scrittore->SALVA_FILE_PFR_200(f.home)) << scrittore->errore().toStdString();
            files << QString("%1/%2_%3.PFR").arg(cartella).arg(paese).arg(caso);
            ASSERT_TRUE(QFile::copy(f.home + "/REFERTO.PFR", files.last()));
            attesi << QString("%1 %2: [%3]").arg(paese).arg(caso, tipo);
        };
        scrivi("senzariga", "K2353 RM");
        nomeStampa(paese, "RB 4000 P");
        scrivi("nome", "RB 4000 P");
        nomeStampa(paese, "");
        scrivi("nomevuoto", "");
    }
    QByteArray letto;
    ASSERT_EQ(testutil::run("python3",
                            QStringList{"-c",
                                        "import configparser,os,sys\n"
                                        "for f in sys.argv[1:]:\n"
                                        "  c=configparser.RawConfigParser()\n  c.optionxform=str\n"
                                        "  c.read(f,encoding='cp1252')\n"
                                        "  n=os.path.basename(f)[:-4].split('_')\n"
                                        "  print(n[0]+' '+n[1]+': ['+c['ProvaFreni']['Tipo']+']')\n"}
                                + files,
                            &letto),
              0)
        << letto.toStdString();
    EXPECT_EQ(QString::fromUtf8(letto).trimmed().split('\n'), attesi);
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
