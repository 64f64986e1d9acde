// The end-of-test note: what the operator types becomes one value of the result file.
#include "provacomune/formnota.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FormNota, TextBecomesOneLine)
{
    EXPECT_EQ(testoNota("  freno\r\nelettrico\tguasto  "), QStringLiteral("freno elettrico guasto"));
    EXPECT_EQ(testoNota(QString("a") + QChar(0x2028) + "b"), QStringLiteral("a b"));
    EXPECT_EQ(testoNota("\n\n"), QString());
}

TEST(FormNota, ConfirmTakesTheTypedNoteAndClosingKeepsTheOldOne)
{
    TFormnota f;
    f.tipoappa = "PFR";
    f.STAZIONAMENTO = true;
    f.MOTIVONOTA->setText("Inserire la motivazione per non aver eseguito la prova di stazionamento");
    f.nota = "";
    QTimer::singleShot(0, &f, [&f] {
        f.TESTONOTA->setPlainText("leva\nbloccata");
        f.conferma();
    });
    EXPECT_EQ(f.exec(), QDialog::Accepted);
    EXPECT_EQ(f.nota, QStringLiteral("leva bloccata"));

    f.nota = "prima";
    QTimer::singleShot(0, &f, [&f] {
        f.TESTONOTA->setPlainText("scartata");
        f.reject();
    });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
    EXPECT_EQ(f.nota, QStringLiteral("prima"));
}
