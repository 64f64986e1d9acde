// The demonstration bench as a newcomer runs it, on the real clock: scripts/demo.sh (what
// scripts/run.sh --demo runs once it has built) starts the built program offscreen, the
// bench simulator with its car on pseudo-terminals and the camera stand-in; for the
// Serbian and the UK roller bench (the plate benches: banchipiastre_test.cpp). The
// remote operator (tools/operatore, an input plugin the program loads from the test's
// environment) reads the window on top and presses keys as an operator does: F1 for TEST
// FRENI, the car's plate, registration date and category, F3 to confirm, F3 at every
// prompt that offers it, F2 and F4 on the final summary, Return on a message. Each run is
// a whole two-axle car test to its final summary and its archived file, with no time
// limit reached and no blocked wheel on the way; SIGTERM then ends the program, and the
// script, with status 0.
//
// A roller test of an edition takes two to three minutes of real time, almost all of it
// the waits the test prescribes (count-downs, parasitic forces, the ovality hold, the
// lock runs). The machine is idle meanwhile.

#include "demoremota.h"
#include "platform/inifile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>

namespace {

constexpr const char* kTarga = "DM123AB";

struct Banco {
    const char* nome;
    QStringList opzioni;      // of scripts/demo.sh
    const char* formProva;    // the test form's class, or its object name
    bool piastre;
    qint64 durataMassimaMs;   // the whole test, real time
};

void PrintTo(const Banco& b, std::ostream* os)
{
    *os << b.nome;
}

const Banco kBanchi[] = {
    {"Serbia", {"--paese", "2"}, "TFORMPROVARULLISERBIA", false, 600000},
    {"UK", {"--paese", "1"}, "TFORMPROVARULLIUK", false, 600000},
};

class Dimostrazione : public ::testing::TestWithParam<Banco>, protected DemoRemota {
protected:
    void SetUp() override
    {
        const QString errore = avvia(QStringLiteral("dimostrazione_") + GetParam().nome, GetParam().opzioni);
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
    }

    void TearDown() override { ferma(); }
};

} // namespace

TEST_P(Dimostrazione, WholeTwoAxleCarTestToItsFinalSummary)
{
    const Banco& banco = GetParam();
    // The vehicle entry: the plate, the date of first registration and the category typed
    // or picked, everything else as the form proposes it; F3 confirms.
    const QString inserito = inserisciVeicolo(kTarga, "M1");
    ASSERT_TRUE(inserito.isEmpty()) << inserito.toStdString() << "\n" << diagnosi();

    // The test: F3 wherever the form offers it, F2 then F4 on the final summary, Return on
    // a message; until the form has closed and the main menu is back.
    const Corsa c = conduciProva(banco.formProva, banco.durataMassimaMs,
                                 {"TEMPO MASSIMO", "BLOCCATA", "NON AVVIAT", "INTERROTTA", "NON CONNESSO"}, false);
    const std::string ultima = QJsonDocument(c.ultimo).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_TRUE(c.formVista) << diagnosi();
    EXPECT_FALSE(c.finale.isEmpty()) << "no final summary after " << c.secondi << " s; keys "
                                     << c.tasti.join(" ").toStdString() << "\nlast window " << ultima << "\n" << diagnosi();
    EXPECT_TRUE(c.chiusa) << c.tasti.join(" ").toStdString() << "\nlast window " << ultima << "\n" << diagnosi();
    EXPECT_TRUE(c.allarmi.isEmpty()) << c.allarmi.join("\n").toStdString();
    std::cout << "[ demo     ] " << banco.nome << ": " << c.secondi << " s, keys " << c.tasti.join(" ").toStdString() << "\n";

    // F2 archived the test.
    const QString pfr = home + "/ARCHIVIO/" + kTarga + ".PFR";
    EXPECT_TRUE(QFile::exists(pfr)) << QDir(home + "/ARCHIVIO").entryList().join(" ").toStdString() << "\n"
                                    << c.messaggi.join("\n").toStdString();
    EXPECT_TRUE(testutil::readFile(pfr).contains(QByteArray("Targa=") + kTarga));
    if (banco.piastre) {
        EXPECT_TRUE(testutil::readFile(pfr).contains("TipoProvaFreni=PIASTRE"));
    } else {
        // A roller test's F2 also delivers the signed file.
        EXPECT_EQ(QDir(home + "/OUT/DIR_PFR").entryList({"*.PFR"}, QDir::Files).size(), 1) << c.messaggi.join("\n").toStdString();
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

    // SIGTERM ends the program as closing its windows does, and the script with it.
    const QString fine = terminaConSegnale();
    EXPECT_TRUE(fine.isEmpty()) << fine.toStdString() << "\n" << diagnosi();
}

INSTANTIATE_TEST_SUITE_P(Banchi, Dimostrazione, ::testing::ValuesIn(kBanchi),
                         [](const ::testing::TestParamInfo<Banco>& i) { return std::string(i.param.nome); });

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
