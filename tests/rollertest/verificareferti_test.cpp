// Round trip: a brake-test file written and signed for the booking of the formal-check
// fixtures passes the formal check with no finding. The rule rows of the test data name
// only part of the layout; the keys they leave out are added as optional text rows, so
// the check judges the formats, the content rules of the brake test and the signature.

#include "../vehicle/dativerifica.h"
#include "firmachiave.h"
#include "referti_fixture.h"

#include "platform/clock.h"
#include "rollertest/dissimetria.h"
#include "vehicle/firmafile.h"
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
const QString kNumero = QStringLiteral("P0000001");

TEST(VerificaReferti, SignedBrakeTestFilePassesTheFormalCheck)
{
    platform::ManualClock orologio(QDateTime(QDate(2026, 3, 31), QTime(9, 50, 0)));
    platform::ScopedClock usa(orologio);
    const QString cartella = testutil::freshDir("verificareferti");
    const QString ac2 = dativerifica::prenotazione(kDati, "auto.AC2", cartella, kNumero, [](const QByteArray& r) {
        return r.startsWith("AzionamentoFrenoStazionamento=") ? QByteArray("AzionamentoFrenoStazionamento=MANO") : r;
    });
    ASSERT_FALSE(ac2.isEmpty());

    referti::Prova prova;
    VEICOLO& v = prova.programma->VEICOLOINESAME;
    PRELIEVO_DATI_VEICOLO(ac2, v);
    ASSERT_EQ(v.TARGA, "AB123CD");
    v.NOMEFILE = kNumero;
    v.FRENOSTAZ = "2";
    v.TIPOFRENOSTAZ = "MANO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";   // the entry form fills it
    v.OPERATORE = "ROSSI";
    prova.dati.OMOLOGAZIONE = "OM0001";
    prova.dati.DATASCADENZA = QDate(2026, 12, 31);
    prova.dati.finemisura = QTime(9, 45, 0);
    for (int k = 1; k <= 3; ++k) {
        TRISULTATIASSE& r = (*prova.risultati)[k];
        r.FRENODISS = calcoloDissimetria(r.FRENOSX, r.FRENODX);
    }
    prova.programma->SOGLIAEFFFRENOSTAZ = 18;
    TSCRITTOREREFERTI scrittore(*prova.programma, *prova.risultati, prova.dati);
    const QString pfr = cartella + "/" + kNumero + ".PFR";
    ASSERT_TRUE(scrittore.SALVA_FILE_PFR_200(cartella));
    ASSERT_TRUE(QFile::rename(cartella + "/REFERTO.PFR", pfr));
    ASSERT_TRUE(FIRMA_FILE(pfr, firmatest::chiave().xml, "00001", "01012026", "3", "OM0001"));

    // Optional text rows for the keys the test rules do not name.
    const QStringList scritte = referti::comeLoader(pfr);
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [&](QList<QStringList>& regole, QList<QStringList>& valori) {
        valori << QStringList{"AZFS", "MANO"};   // a hand lever, whose force is "SforzoStaz"
        QSet<QString> note;
        for (const QStringList& r : regole)
            if (r.value(0) == "PFR")
                note << QString(r.value(1)).replace("_$N", "") + "/" + r.value(2);
        for (const QString& riga : scritte) {
            const QString sezione = riga.section('/', 0, 0), entry = riga.section('/', 1).section('=', 0, 0);
            QString base = sezione;
            base.remove(QRegularExpression("_\\d+$"));
            const QString nome = base + "/" + entry;
            if (entry == "Checksum" || note.contains(nome))
                continue;
            note << nome;
            regole << QStringList{"PFR", base == sezione ? sezione : base + "_$N", entry, "S", "60", "0", "0", "CLHM"};
        }
    }));
    CONTESTO_VERIFICA contesto;
    contesto.CARTELLALAVORO = cartella;
    QString errori;
    bool visuale = false;
    EXPECT_TRUE(VERIFICA_FILE(contesto, v, pfr, visuale, errori)) << errori.toStdString();
}

} // namespace
