// The suspension-test report: colours and scores of the values, status sentences, and the
// colours as they come out on the rendered page.

#include "pdfutil.h"

#include "reports/formati.h"
#include "reports/refertosospensioni.h"

#include <gtest/gtest.h>

using namespace referto;
using namespace reporttest;

// The adhesion rows sit on both sides of each band edge: 40 is still lime, 39 and 25 are yellow,
// 24 is red. Moving a threshold by one breaks a row.
TEST(RefertoSospensioni, BandsOfAdhesionAndDifference) {
    const std::pair<int, QColor> aderenze[] = {{40, kLime}, {100, kLime}, {39, kGiallo},
                                               {25, kGiallo}, {24, kRosso}, {0, kRosso}};
    for (const auto& [v, colore] : aderenze)
        EXPECT_EQ(punteggioAderenza(v).colore, colore) << v;
    EXPECT_EQ(punteggioDifferenza(14).colore, kLime);
    EXPECT_EQ(punteggioDifferenza(15).punti, 2);
}

TEST(RefertoSospensioni, StatusSentencesAndColoursOnThePage) {
    struct Caso {
        std::array<int, 4> eusama;
        std::array<int, 2> diff;
        const char* anteriore;
        const char* posteriore;
    };
    // In the first row the rear sides read 38 and 42, yellow beside lime, and that one yellow side
    // already gives NEED TO CHECK. The last row shows that a difference of 0 does not rescue an
    // axle whose adhesion is 0.
    const Caso casi[] = {
        {{45, 48, 38, 42}, {6, 10}, "Front shock absorbers status: GOOD", "Rear shock absorbers status: NEED TO CHECK"},
        {{20, 45, 30, 45}, {56, 33}, "Front shock absorbers status: BAD", "Rear shock absorbers status: NEED TO CHECK"},
        {{0, 0, 0, 0}, {0, 0}, "Front shock absorbers status: BAD", "Rear shock absorbers status: BAD"},
    };
    for (const Caso& c : casi) {
        TDATIREFERTOSOSPENSIONI d;
        d.centro.RAGIONESOCIALE = QStringLiteral("Centro Revisioni Nord");
        d.TARGA = QStringLiteral("AB123CD");
        d.valoriEusama = c.eusama;
        d.sbilanciamento = c.diff;
        // The start time is a fraction of a day, so 0.5 must print as 12:00:00. The print time is
        // five minutes later, which keeps the two from being confused.
        d.INIZIOMISURA = 0.5;
        d.stampato = QDateTime(QDate(2026, 12, 14), QTime(12, 5, 0));
        // The translator wraps its text in angle brackets, so a status sentence that passed
        // through it would no longer equal the expected one.
        d.traduci = [](const QString& t) { return QStringLiteral("<") + t + QStringLiteral(">"); };
        const Documento doc = RefertoSospensioni(d).crea();
        EXPECT_EQ(cella(doc, "resultAnteriore"), c.anteriore);   // never translated
        EXPECT_EQ(cella(doc, "resultPosteriore"), c.posteriore);
        EXPECT_EQ(cella(doc, "oraInizioMisura"), "12:00:00");
        EXPECT_EQ(cella(doc, "marcaProvafari"), "Brenvik s.r.l. ");

        // Sample each value's field on the rendered page, beside its centred text.
        const double dpi = 100, k = dpi / 25.4;
        const QImage img = immaginePagina(doc, 0, dpi);
        const char* forme[] = {"shapeAAS", "shapeAAD", "shapeDA", "shapeAPS", "shapeAPD", "shapeDP"};
        // Same order as forme, axle by axle: left, right, difference. The colour check relies on
        // it, since i % 3 == 2 picks the difference.
        const int valori[] = {c.eusama[0], c.eusama[1], c.diff[0], c.eusama[2], c.eusama[3], c.diff[1]};
        for (int i = 0; i < 6; ++i) {
            const Elemento* f = doc.elemento(QString::fromLatin1(forme[i]));
            ASSERT_NE(f, nullptr);
            const double xmm = kMargineMm + f->rect.x() + 2;
            // Field positions are relative to the area below the page header, so margin and header
            // height are added; 2 mm more moves the sample inside the field's corner.
            const double ymm = kMargineMm + doc.intestazionePagina.altezza + f->rect.y() + 2;
            const QColor atteso = (i % 3 == 2) ? punteggioDifferenza(valori[i]).colore : punteggioAderenza(valori[i]).colore;
            EXPECT_EQ(img.pixelColor(int(xmm * k), int(ymm * k)), atteso) << forme[i] << " " << valori[i];
        }
        const QString pdf = pdfDi(doc, QStringLiteral("sospensioni"));
        EXPECT_EQ(infoPdf(pdf).at(QStringLiteral("Page size")), "595.276 x 841.89 pts (A4)");
        EXPECT_TRUE(testoPdf(pdf).contains(QString::fromLatin1(c.anteriore)));
    }
}
