// Every plate bench model as a newcomer runs it, on the real clock: scripts/demo.sh starts
// the built program offscreen with the bench simulator and its vehicle on pseudo-terminals,
// and the remote operator (demoremota.h) does what an operator does. The vehicle is typed
// into the entry form and confirmed with F3, so the plate clients get what the program's
// own confirmation gives them; F3 at every prompt that offers it, Return on a message; on
// the final summary its values are read, F2 archives the test and F4 leaves. The values of
// the summary and of the archived brake-test file (read with Python's configparser) are
// those the simulated vehicle put on the plates, within 2 %.
//
// - K2240 LD: the four-plate car bench (the demonstration bench of the README): the car of
//   450 kg and 350 kg a wheel braking with 300 kg and 200 kg a wheel. Its runs are valid
//   only with the speed its plates measured (12 km/h): the one its braking alone gives is
//   below the limit.
// - K3258: the multi-plate truck bench with a three-axle truck, its parking brake on the
//   tandem.
// - Old plate boards: a single-axle test of that car, one axle at a time on the front
//   plates.
//
// Each run takes under a minute, most of it the waits of the test and of the vehicle.

#include "demoremota.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <ostream>

namespace {

constexpr const char* kTarga = "DM123AB";
constexpr double kG = 9.81;

// What the run gave: the final summary's named labels, the step summaries' speeds, the
// archived brake-test file section by section.
struct Esito {
    QJsonObject finale;
    QStringList velocita;
    QJsonObject pfr;
};

struct BancoPiastre {
    const char* nome;
    QStringList opzioni;                       // of scripts/demo.sh
    QStringList inserimento;                   // operator requests after plate, date and category
    const char* categoria;
    std::function<void(const Esito&)> verifica;
};

void PrintTo(const BancoPiastre& b, std::ostream* os)
{
    *os << b.nome;
}

// A number shown or written, 0 when there is none.
double numero(const QJsonValue& v)
{
    return v.toString().section(' ', 0, 0).toDouble();
}

double valore(const Esito& e, const char* sezione, const char* chiave)
{
    return e.pfr[sezione].toObject()[chiave].toString().toDouble();
}

// Within 2 % of what the vehicle put on the plates.
::testing::AssertionResult vicino(double letto, double atteso, const char* cosa)
{
    if (std::abs(letto - atteso) <= 0.02 * std::abs(atteso))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << cosa << ": " << letto << " against " << atteso;
}

void verificaAuto(const Esito& e)
{
    // The car: 450 kg and 350 kg a wheel, braking 300 kg and 200 kg a wheel (the parking
    // brake 200 kg a rear wheel).
    const QJsonObject& f = e.finale;
    for (const char* l : {"PESO_SX1"})
        EXPECT_TRUE(vicino(numero(f[l]), 450 * kG, l));
    EXPECT_TRUE(vicino(numero(f["PESO_SX2"]), 350 * kG, "PESO_SX2"));
    for (const char* l : {"FRENO_SX1", "FRENO_DX1"})
        EXPECT_TRUE(vicino(numero(f[l]), 300 * kG, l));
    for (const char* l : {"FRENO_SX2", "FRENO_DX2", "FRENO_SXSTAZ", "FRENO_DXSTAZ"})
        EXPECT_TRUE(vicino(numero(f[l]), 200 * kG, l));
    // 1000 kg of brake on 1600 kg of car; the parking brake 400 kg.
    EXPECT_NEAR(numero(f["EFFTOTALESERVIZIO"]), 62.5, 1.0);
    EXPECT_NEAR(numero(f["EFFTOTALESTAZ"]), 25, 0.5);
    EXPECT_EQ(f["ESITOFINALE"].toString(), "TEST POSITIVO");
    // The archived file: the loads (no load moves on this car's plates) and forces of each
    // axle, the parking axle's forces.
    for (const char* k : {"PesoStaticoSx", "PesoStaticoDx"}) {
        EXPECT_TRUE(vicino(valore(e, "DettagliFreniAsse_1", k), 450 * kG, k));
        EXPECT_TRUE(vicino(valore(e, "DettagliFreniAsse_2", k), 350 * kG, k));
    }
    for (const char* k : {"ForzaFrenanteSx", "ForzaFrenanteDx"}) {
        EXPECT_TRUE(vicino(valore(e, "DettagliFreniAsse_1", k), 300 * kG, k));
        EXPECT_TRUE(vicino(valore(e, "DettagliFreniAsse_2", k), 200 * kG, k));
        EXPECT_TRUE(vicino(valore(e, "DettagliFrenoStazionamentoAsse_2", k), 200 * kG, k));
    }
    EXPECT_NEAR(valore(e, "ProvaFreni", "EffFrenoServizio"), 62.5, 1.0);
    EXPECT_NEAR(valore(e, "ProvaFreni", "EffFrenoStazionamento"), 25, 0.5);
    EXPECT_EQ(e.pfr["ProvaFreni"].toObject()["TipoProvaFreni"].toString(), "PIASTRE");
}

void verificaAutocarro(const Esito& e)
{
    // The truck: 3500 kg a wheel on the front axle braking 2100 kg (left), 4500 kg a wheel
    // on the tandem braking 2700 kg, each right wheel 0.95 of its left one; the tandem's
    // parking brake 1500 kg. At the peak the front wheels carry 15 % more, 525 kg each,
    // taken from the tandem's wheels (262.5 kg each). The loads the summary and the file
    // give are those at the peak; the summary in daN.
    struct Asse {
        double carico, freno, picco;
    };
    const Asse assi[] = {{3500, 2100, 3500 * 1.15}, {4500, 2700, 4500 - 262.5}, {4500, 2700, 4500 - 262.5}};
    const QJsonObject& f = e.finale;
    for (int a = 1; a <= 3; ++a) {
        const Asse& x = assi[a - 1];
        SCOPED_TRACE(a);
        const QString n = QString::number(a);
        EXPECT_TRUE(vicino(numero(f["massaSxAsse" + n]), x.picco * kG / 10, "massaSx"));
        EXPECT_TRUE(vicino(numero(f["massaDxAsse" + n]), x.picco * kG / 10, "massaDx"));
        EXPECT_TRUE(vicino(numero(f["frenoSxAsse" + n]), x.freno * kG / 10, "frenoSx"));
        EXPECT_TRUE(vicino(numero(f["frenoDxAsse" + n]), x.freno * 0.95 * kG / 10, "frenoDx"));
        const QByteArray sezione = "DettagliFreniAsse_" + n.toLatin1();
        EXPECT_TRUE(vicino(valore(e, sezione, "PesoStaticoSx"), x.picco * kG, "PesoStaticoSx"));
        EXPECT_TRUE(vicino(valore(e, sezione, "PesoStaticoDx"), x.picco * kG, "PesoStaticoDx"));
        EXPECT_TRUE(vicino(valore(e, sezione, "ForzaFrenanteSx"), x.freno * kG, "ForzaFrenanteSx"));
        EXPECT_TRUE(vicino(valore(e, sezione, "ForzaFrenanteDx"), x.freno * 0.95 * kG, "ForzaFrenanteDx"));
    }
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(vicino(numero(f["frenoSxAsseStaz" + QString::number(k)]), 1500 * kG / 10, "frenoSxStaz"));
        EXPECT_TRUE(vicino(numero(f["frenoDxAsseStaz" + QString::number(k)]), 1500 * 0.95 * kG / 10, "frenoDxStaz"));
    }
    // 14625 kg of brake on 25000 kg; the parking brake 5850 kg.
    EXPECT_NEAR(numero(f["EFFTOTALESERVIZIOAUTOCARRO"]), 58.5, 1.2);
    EXPECT_NEAR(numero(f["EFFTOTALESTAZAUTOCARRO"]), 23.4, 0.5);
    EXPECT_EQ(f["ESITOFINALEAUTOCARRO"].toString(), "TEST POSITIVO");
    // The entry speed the entry row's plates measured: 6 km/h.
    ASSERT_FALSE(e.velocita.isEmpty());
    for (const QString& v : e.velocita)
        EXPECT_TRUE(vicino(v.section(' ', 0, 0).toDouble(), 6.0, "speed")) << v.toStdString();
}

const BancoPiastre kBanchi[] = {
    {"K2240LD", {"--piastre"}, {}, "M1", verificaAuto},
    {"K3258",
     {"--multipiastre"},
     {"scrivi EDTOTASSI 3", "spunta ASSE2 1", "spunta ASSE3 1"},
     "N3",
     verificaAutocarro},
    {"VecchieMonoasse",
     {"--vecchiepiastre", "--monoasse"},
     {"spunta UTILIZZOMONOASSE 1", "scegli SELZINEPIASTRE Piastre anteriore"},
     "M1",
     verificaAuto},
};

// The archived file's sections as Python's configparser reads them.
QJsonObject leggiIni(const QString& file)
{
    QByteArray json;
    const int rc = testutil::run("python3",
                                 {"-c",
                                  "import configparser, json, sys\n"
                                  "c = configparser.ConfigParser(interpolation=None)\n"
                                  "c.optionxform = str\n"
                                  "c.read(sys.argv[1], encoding='cp1252')\n"
                                  "print(json.dumps({s: dict(c[s]) for s in c.sections()}))",
                                  file},
                                 &json);
    return rc == 0 ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

class BancoPiastreRemoto : public ::testing::TestWithParam<BancoPiastre>, protected DemoRemota {
protected:
    void SetUp() override
    {
        const QString errore = avvia(QStringLiteral("banchipiastre_") + GetParam().nome, GetParam().opzioni);
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
    }

    void TearDown() override { ferma(); }
};

} // namespace

TEST_P(BancoPiastreRemoto, WholeTestThroughTheEntryFormToItsFinalSummary)
{
    const BancoPiastre& banco = GetParam();
    // The vehicle entry: the plate, the date of first registration, the category and what
    // the bench's vehicle needs; F3 confirms.
    const QString inserito = inserisciVeicolo(kTarga, banco.categoria, banco.inserimento);
    ASSERT_TRUE(inserito.isEmpty()) << inserito.toStdString() << "\n" << diagnosi();

    // The test: F3 wherever the form offers it, Return on a message; on the final summary
    // its values, then F2 and F4. A run gone wrong would only repeat: the test ends on it.
    Corsa c = conduciProva("FORMPROVAPIASTRE", 300000, {"INTERROTTA", "NON CONNESSO", "Errore", "non valida"}, true);
    const std::string ultima = QJsonDocument(c.ultimo).toJson(QJsonDocument::Compact).toStdString();
    ASSERT_TRUE(c.formVista) << "messages " << c.messaggi.join(" | ").toStdString() << "\nlast window " << ultima << "\n"
                             << diagnosi();
    // Every run was valid at the first passage of the vehicle.
    ASSERT_TRUE(c.allarmi.isEmpty()) << c.allarmi.join("\n").toStdString() << "\nkeys " << c.tasti.join(" ").toStdString();
    ASSERT_FALSE(c.finale.isEmpty()) << "no final summary after " << c.secondi << " s; keys "
                                     << c.tasti.join(" ").toStdString() << "\nlast window " << ultima << "\n" << diagnosi();
    EXPECT_TRUE(c.chiusa) << c.tasti.join(" ").toStdString() << "\nlast window " << ultima << "\n" << diagnosi();
    std::cout << "[ banco    ] " << banco.nome << ": " << c.secondi << " s, keys " << c.tasti.join(" ").toStdString() << "\n";

    // F2 archived the test.
    const QString pfr = home + "/ARCHIVIO/" + kTarga + ".PFR";
    ASSERT_TRUE(QFile::exists(pfr)) << QDir(home + "/ARCHIVIO").entryList().join(" ").toStdString() << "\n"
                                    << c.messaggi.join("\n").toStdString();
    Esito e{c.finale, c.velocita, leggiIni(pfr)};
    ASSERT_FALSE(e.pfr.isEmpty()) << testutil::readFile(pfr).toStdString();
    EXPECT_EQ(e.pfr["ProvaFreni"].toObject()["Targa"].toString(), kTarga);
    {
        SCOPED_TRACE(QJsonDocument(e.finale).toJson(QJsonDocument::Compact).toStdString() + "\n"
                     + testutil::readFile(pfr).toStdString());
        banco.verifica(e);
    }

    if (QByteArray(banco.nome) == "K2240LD") {
        // F2 archived the plate-test report, read back by pdftotext; and the program's start
        // put the pictures of the vehicle classes into the data folder.
        QByteArray testo;
        EXPECT_EQ(testutil::run("pdftotext", {home + "/ARCHIVIO/" + kTarga + ".PDF", "-"}, &testo), 0);
        for (const char* atteso : {kTarga, "Datum/Vreme:", "Verzija sotftwera:", "freni servizio asse 1"})
            EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.left(800).toStdString();
        for (const char* immagine : {"AUTOALTO.BMP", "APEALTO.BMP", "MOTOALTO.BMP", "QUADALTO.BMP"})
            EXPECT_TRUE(QFile::exists(home + "/DATABASX/" + immagine)) << immagine;
    }
    if (QByteArray(banco.nome) == "K3258") {
        // F2 archived the truck report: a row for each of the three axles and the mass of
        // the whole truck (25 t), not the two-axle layout of the car report.
        QByteArray testo;
        EXPECT_EQ(testutil::run("pdftotext", {"-layout", home + "/ARCHIVIO/" + kTarga + ".PDF", "-"}, &testo), 0);
        EXPECT_FALSE(testo.contains("Peso misurato")) << testo.toStdString();
        for (const char* riga : {"1° Asse", "2° Asse", "3° Asse", "TOTALE VEICOLO"})
            EXPECT_TRUE(testo.contains(riga)) << riga << "\n" << testo.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("Massa max veicolo isolato \\(Kg\\)\\s+(\\d+)")).match(QString::fromUtf8(testo));
        const double massa = m.hasMatch() ? m.captured(1).toDouble() : 0;
        EXPECT_TRUE(vicino(massa, 25000, "Massa max veicolo isolato")) << testo.toStdString();
    }
    // The test start opened each port at a rate the port takes, and the pedal meter only
    // where the bench has one.
    EXPECT_TRUE(erroriPorte().isEmpty()) << erroriPorte().join("\n").toStdString();

    // SIGTERM ends the program as closing its windows does, and the script with it.
    const QString fine = terminaConSegnale();
    EXPECT_TRUE(fine.isEmpty()) << fine.toStdString() << "\n" << diagnosi();
}

INSTANTIATE_TEST_SUITE_P(BanchiPiastre, BancoPiastreRemoto, ::testing::ValuesIn(kBanchi),
                         [](const ::testing::TestParamInfo<BancoPiastre>& i) { return std::string(i.param.nome); });
