// The pending bookings, the loading of a chosen booking, the placement of formal-error
// lines, and the archive listing with its filter and report lookup, over real files.
#include "vehicle/elenchi.h"

#include "testutil.h"

#include <gtest/gtest.h>

namespace {

QByteArray prenotazione(const char* targa, const char* tipoVeicolo, const char* categoria, const char* fabbrica = "FIAT",
                        const char* tipo = "PANDA")
{
    return QByteArray("[Prenotazione]\r\nCognomeDenominazione=Rossi\r\n[DatiLibrettoVeicolo]\r\nTarga=") + targa
           + "\r\nTelaio=ZFA" + targa + "\r\nTipoVeicolo=" + tipoVeicolo + "\r\nCategoriaInternazionale=" + categoria
           + "\r\nDescrizioneVeicolo=AUTOVETTURA\r\nFabbrica=" + fabbrica + "\r\nTipo=" + tipo + "\r\n";
}

} // namespace

TEST(Elenchi, PendingBookingsOfBothFolders)
{
    const QString auto_ = testutil::freshDir("pa_auto");
    const QString moto = testutil::freshDir("pa_moto");
    testutil::writeFile(auto_ + "/B0000001.AC2", prenotazione("AB123CD", "LEGGERO", "M1"));
    testutil::writeFile(auto_ + "/B0000002.ac2", prenotazione("XY999ZZ", "PESANTE", "N3", "IVECO", "STRALIS"));
    testutil::writeFile(auto_ + "/B0000003.AC2", prenotazione("MO123", "LEGGERO", "L3e"));
    testutil::writeFile(auto_ + "/AB.AC2", prenotazione("CORTO", "LEGGERO", "M1"));
    testutil::writeFile(auto_ + "/B0000009.ACC", prenotazione("VECCHIO", "LEGGERO", "M1"));
    // The same booking in the motorcycle folder is listed once, as the car folder has it.
    testutil::writeFile(moto + "/B0000002.AC2", prenotazione("ALTRA", "LEGGERO", "L3e"));
    testutil::writeFile(moto + "/B0000004.AC2", prenotazione("MOTO4", "LEGGERO", "L1e", "APRILIA", "RS"));
    testutil::writeFile(moto + "/B0000003.AC2", prenotazione("ALTRA3", "LEGGERO", "L3e"));

    const QList<RIGAPRENOTAZIONE> righe = ELENCO_PRENOTAZIONI(auto_, moto, 200);
    QStringList visto;
    for (const RIGAPRENOTAZIONE& r : righe)
        visto << r.TIPO + "|" + r.TARGA + "|" + r.PROTOCOLLO + "|" + r.MARCAMODELLO;
    EXPECT_EQ(visto, QStringList({"A|CORTO|AB.AC2|FIAT PANDA", "A|AB123CD|B0000001|FIAT PANDA",
                                  "AC|XY999ZZ|B0000002|IVECO STRALIS", "M|MO123|B0000003|FIAT PANDA",
                                  "M|MOTO4|B0000004|APRILIA RS"}));
    EXPECT_EQ(righe.at(2).FILE, auto_ + "/B0000002.ac2");
    EXPECT_EQ(ELENCO_PRENOTAZIONI(auto_, {}, 100).size(), 1);

    // A motorcycle booking listed from the car folder loads the vehicle the row shows, not
    // the motorcycle folder's file of the same number.
    VEICOLO v;
    const VERIFICAPRENOTAZIONE pulita = [](const VEICOLO&, const QString&, QString&) { return true; };
    EXPECT_TRUE(CARICA_PRENOTAZIONE(righe.at(3), 200, pulita, v).accettata);
    EXPECT_EQ(v.TARGA, "MO123");
}

TEST(Elenchi, LoadingAChosenBooking)
{
    const QString cartella = testutil::freshDir("carica");
    testutil::writeFile(cartella + "/B0000001.AC2", prenotazione("AB123CD", "LEGGERO", "M1"));
    // A short name: the row keeps its own file, so it can never confirm another vehicle.
    testutil::writeFile(cartella + "/AB.AC2", prenotazione("CORTO", "LEGGERO", "M1"));
    testutil::writeFile(cartella + "/AB.AC2.ac2", prenotazione("ALTRO", "LEGGERO", "M1"));
    const QList<RIGAPRENOTAZIONE> righe = ELENCO_PRENOTAZIONI(cartella, {}, 200);
    ASSERT_EQ(righe.size(), 3);

    QStringList verificati;
    const VERIFICAPRENOTAZIONE pulita = [&](const VEICOLO& v, const QString& path, QString&) {
        verificati << v.TARGA + "@" + path;
        return true;
    };
    VEICOLO v;
    v.OPERATORE = "precedente";
    ESITOPRENOTAZIONE e = CARICA_PRENOTAZIONE(righe.at(0), 200, pulita, v);
    EXPECT_TRUE(e.accettata);
    EXPECT_EQ(v.TARGA, "CORTO");
    EXPECT_TRUE(v.OPERATORE.isEmpty());   // nothing of the previous vehicle
    EXPECT_EQ(verificati, QStringList{"CORTO@" + cartella + "/AB.AC2"});

    const VERIFICAPRENOTAZIONE errata = [](const VEICOLO&, const QString&, QString& errori) {
        errori = "AC2;DatiLibrettoVeicolo;Targa;X;Valore non valido;3;;9\r\n";
        return false;
    };
    e = CARICA_PRENOTAZIONE(righe.at(2), 200, errata, v);
    EXPECT_FALSE(e.accettata);
    EXPECT_TRUE(e.messaggio.isEmpty());
    EXPECT_TRUE(e.errori.startsWith("AC2;"));

    // Refusals with a message: a missing file of any kind, no formal check at hand, a name
    // that could not be a file name.
    RIGAPRENOTAZIONE mancante{"A", "X", "B0000099", "", cartella + "/B0000099.AC2"};
    e = CARICA_PRENOTAZIONE(mancante, 100, pulita, v);
    EXPECT_FALSE(e.accettata);
    EXPECT_FALSE(e.messaggio.isEmpty());
    EXPECT_TRUE(v.TARGA.isEmpty());
    mancante.TIPO = "M";
    EXPECT_FALSE(CARICA_PRENOTAZIONE(mancante, 200, pulita, v).accettata);
    EXPECT_FALSE(CARICA_PRENOTAZIONE(righe.at(1), 200, {}, v).accettata);
    RIGAPRENOTAZIONE cattiva = righe.at(1);
    cattiva.PROTOCOLLO = "../B0001";
    EXPECT_FALSE(CARICA_PRENOTAZIONE(cattiva, 200, pulita, v).messaggio.isEmpty());
    // Protocol 100 runs no formal check.
    EXPECT_TRUE(CARICA_PRENOTAZIONE(righe.at(1), 100, {}, v).accettata);
}

TEST(Elenchi, FormalErrorPlacement)
{
    const QString testo = "PFR;ProvaFreni;Targa;AB;Dimensione non valida;12;Targa corta;9\r\n"
                          "DatiLibrettoVeicolo;Km;;Dato obbligatorio mancante;4\r\n"
                          "AC2X;sez;ent\r\n"
                          "AB;a;b;c;d;e;f;g;h;i;j\r\n"
                          "AC2;a\x01;b;c;d;e;f;g;h;i;j\r\n";
    const QList<RIGAERRORE> righe = RIGHE_ERRORI(testo);
    ASSERT_EQ(righe.size(), 5);
    EXPECT_EQ(righe[0], (RIGAERRORE{"PFR", "ProvaFreni", "Targa", "AB", "Dimensione non valida", "12", "Targa corta", "9"}));
    EXPECT_EQ(righe[1], (RIGAERRORE{"", "DatiLibrettoVeicolo", "Km", "", "Dato obbligatorio mancante", "4", "", ""}));
    EXPECT_EQ(righe[2], (RIGAERRORE{"", "AC2X", "sez", "ent", "", "", "", ""}));
    EXPECT_EQ(righe[3], (RIGAERRORE{"", "AB", "a", "b", "c", "d", "", ""}));
    EXPECT_EQ(righe[4], (RIGAERRORE{"AC2", "a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_TRUE(RIGHE_ERRORI({}).isEmpty());
}

TEST(Elenchi, ArchiveListingAndFilter)
{
    const QString arch = testutil::freshDir("archivio");
    testutil::writeFile(arch + "/AB123CD.AC2", prenotazione("AB123CD", "LEGGERO", "M1"));
    testutil::writeFile(arch + "/AB123CD.PFR", "[ProvaFreni]\r\nDataMisura=05032024\r\n");
    testutil::writeFile(arch + "/ZFAestero.AC2", prenotazione("estero", "PESANTE", "N3"));
    testutil::writeFile(arch + "/MO1.ac2", prenotazione("MO1", "LEGGERO", "L3e"));
    testutil::writeFile(arch + "/MO1.pfr", "[ProvaFreni]\r\nDataMisura=0101202\r\n");
    testutil::writeFile(arch + "/FR1.ACC", prenotazione("FR1", "LEGGERO", "M1"));
    testutil::writeFile(arch + "/FR1.f", "[MESURES]\r\n0450=17062023143000\r\n");

    QList<RIGAARCHIVIO> righe = ELENCO_ARCHIVIO(arch, 3, "LEGGERO");
    QStringList visto;
    for (const RIGAARCHIVIO& r : righe)
        visto << r.TIPO + "|" + r.NOME + "|" + r.MARCAMODELLO + "|" + TESTO_DATA_ARCHIVIO(r.DATA);
    EXPECT_EQ(visto, QStringList({"A|AB123CD|FIAT PANDA|05/03/2024", "M|MO1|FIAT PANDA|30/12/1899",
                                  "AC|ZFAestero|FIAT PANDA|30/12/1899", "A|FR1|FIAT PANDA|17/06/2023"}));
    // Outside the French edition an ".ACC" entry takes its date from the result file.
    EXPECT_EQ(ELENCO_ARCHIVIO(arch, 0, "LEGGERO").last().DATA, QDate(1899, 12, 30));

    auto visibili = [&](const FILTROARCHIVIO& f) {
        QStringList nomi;
        for (const RIGAARCHIVIO& r : righe)
            if (RIGA_VISIBILE(r, f))
                nomi << r.NOME;
        return nomi;
    };
    EXPECT_EQ(visibili({"ab1", {}, {}}), QStringList{"AB123CD"});
    EXPECT_EQ(visibili({{}, QDate(2023, 6, 17), {}}), QStringList({"AB123CD", "FR1"}));
    EXPECT_EQ(visibili({{}, QDate(2023, 1, 1), QDate(2023, 12, 31)}), QStringList{"FR1"});
    EXPECT_EQ(visibili({}).size(), 4);

    testutil::writeFile(arch + "/AB123CD.PDF", "%PDF-1.4");
    EXPECT_EQ(PDF_REFERTO(arch, "AB123CD"), arch + "/AB123CD.PDF");
    EXPECT_TRUE(PDF_REFERTO(arch, "MO1").isEmpty());
    EXPECT_TRUE(PDF_REFERTO(arch, "../archivio/AB123CD").isEmpty());
    EXPECT_TRUE(HA_RISULTATO(arch, "AB123CD"));
    EXPECT_TRUE(HA_RISULTATO(arch, "MO1"));
    EXPECT_FALSE(HA_RISULTATO(arch, "ZFAestero"));
}

// A French-edition ".ACC" entry reads its date from key 0450 of its ".f" file by position
// alone: day, month, then up to four year digits, with no check of the text's length.
TEST(Elenchi, FrenchArchiveDateByPosition)
{
    struct Caso {
        const char* valore;
        const char* data;
    };
    const Caso casi[] = {
        {"17062023143000", "17/06/2023"}, // further characters after the date
        {"01012024", "01/01/2024"},
        {"0101202", "01/01/0202"},        // a short year is still a year
        {"0101", "30/12/1899"},           // no year at all
        {"", "30/12/1899"},
        {"31022023", "30/12/1899"},       // no such day
        {"AA012023", "30/12/1899"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valore);
        const QString arch = testutil::freshDir("archivio_fr");
        testutil::writeFile(arch + "/FR1.ACC", prenotazione("FR1", "LEGGERO", "M1"));
        testutil::writeFile(arch + "/FR1.f", QByteArray("[MESURES]\r\n0450=") + c.valore + "\r\n");
        const QList<RIGAARCHIVIO> righe = ELENCO_ARCHIVIO(arch, 3, "LEGGERO");
        ASSERT_EQ(righe.size(), 1);
        EXPECT_EQ(TESTO_DATA_ARCHIVIO(righe.at(0).DATA), c.data);
    }
}
