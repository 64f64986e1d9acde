// The end-of-test note: what the operator types becomes one value of the result file.
#include "provacomune/formnota.h"

#include "platform/dialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FormNota, TextBecomesOneLine)
{
    // Control characters become spaces and the text is trimmed; the blanks typed inside
    // it stay.
    EXPECT_EQ(testoNota("  freno\r\nelettrico\tguasto  "), QStringLiteral("freno  elettrico guasto"));
    EXPECT_EQ(testoNota(QString("a") + QChar(0x2028) + "b"), QStringLiteral("a b"));
    EXPECT_EQ(testoNota("leva  di  stazionamento"), QStringLiteral("leva  di  stazionamento"));
    EXPECT_EQ(testoNota("\n\n"), QString());
}

// What OK makes of the typed lines: joined with "-", a final line break adding no empty
// line, the blanks inside kept; the 10 characters counted on the joined lines.
TEST(FormNota, ConfirmJoinsTheTypedLines)
{
    platform::DialogScript dialoghi;
    const struct {
        const char* scritto;
        bool chiude;
        const char* nota;
    } casi[] = {
        {"leva\nbloccata\n", true, "leva-bloccata"},
        {"leva\nbloccata\n\n", true, "leva-bloccata-"},
        {"freno  a  mano\n", true, "freno  a  mano"},
        {"a  b  c  d", true, "a  b  c  d"},        // 10 characters typed
        {"abcdefghi\n", false, ""},                // 9: the line break adds nothing
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scritto);
        dialoghi.clear();
        TFormnota f;
        bool chiuso = false;
        QTimer::singleShot(0, &f, [&] {
            f.TESTONOTA->setPlainText(QString::fromUtf8(c.scritto));
            chiuso = f.conferma();
            if (!chiuso)
                f.reject();
        });
        f.exec();
        EXPECT_EQ(chiuso, c.chiude);
        EXPECT_EQ(dialoghi.texts().contains("Inserire una nota di almeno 10 caratteri"), !c.chiude);
        EXPECT_EQ(f.nota, QString::fromUtf8(c.nota));
    }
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
    EXPECT_EQ(f.nota, QStringLiteral("leva-bloccata"));

    f.nota = "prima";
    QTimer::singleShot(0, &f, [&f] {
        f.TESTONOTA->setPlainText("scartata");
        f.reject();
    });
    EXPECT_EQ(f.exec(), QDialog::Rejected);
    EXPECT_EQ(f.nota, QStringLiteral("prima"));
}

// OK with fewer than 10 characters added to the note given is refused with its message and
// the dialog stays open; the parking-brake picture shows only for a parking-brake note.
TEST(FormNota, ShortNoteIsRefusedAndTheParkingPictureFollowsItsFlag)
{
    platform::DialogScript dialoghi;
    TFormnota f;
    f.STAZIONAMENTO = true;
    f.nota = "freno";
    const struct {
        const char* scritto;
        bool chiude;
    } casi[] = {
        {"freno", false},              // nothing added
        {"freno a mano", false},       // 7 added
        {"freno a mano rotto", true},  // 13 added
    };
    bool immagine = false;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scritto);
        dialoghi.clear();
        bool chiuso = true;
        QTimer::singleShot(0, &f, [&] {
            immagine = f.IMMAGINESTAZIONAMENTO->isVisible();
            f.TESTONOTA->setPlainText(QString::fromUtf8(c.scritto));
            chiuso = f.conferma();
            if (!chiuso)
                f.reject();
        });
        f.exec();
        EXPECT_TRUE(immagine);
        EXPECT_EQ(chiuso, c.chiude);
        EXPECT_EQ(dialoghi.texts().contains("Inserire una nota di almeno 10 caratteri"), !c.chiude);
        EXPECT_EQ(f.nota, QString::fromUtf8(c.chiude ? c.scritto : "freno"));
    }
    f.STAZIONAMENTO = false;
    f.nota.clear();
    QTimer::singleShot(0, &f, [&] {
        immagine = f.IMMAGINESTAZIONAMENTO->isVisible();
        f.reject();
    });
    f.exec();
    EXPECT_FALSE(immagine);
}
