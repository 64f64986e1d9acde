// The value validators of the formal check, as tables of values and the message each
// must give; the clock is fixed at 31 March 2026 for the key registration dates.
#include "vehicle/validatori.h"

#include "platform/clock.h"
#include "stampa.h"

#include <gtest/gtest.h>

namespace {

// Shared by the code, temperature and side-slip tables. Length and decimals stand in the same
// order as in those calls, but versione comes last here and second in the call.
struct CasoTesto {
    const char* valore;
    int massimo;
    int decimali;
    bool lettere;
    bool cifre;
    bool meno;
    bool manuale;
    const char* versione;
    const char* messaggio;   // empty: the value passes
};

// 170 letters and two padding signs make 172 characters. The positions in the messages below
// depend on this length.
const QString kDigest = QString(170, 'A') + QStringLiteral("==");

// A Checksum value: digest, key id, registration date, link type, approval number.
QString checksum(const QString& collegamento, const QString& omologazione, const QString& data = "01012026")
{
    // With the digest at 0 to 171, the key id takes 172 to 176, the date 177 to 184 and the link
    // type 185; the approval number starts at 186. With "OM1" the value has 189 characters.
    return kDigest + "00001" + data + collegamento + omologazione;
}

// Gives each test the fixed time, so the results do not depend on the day the tests are run.
class Validatori : public ::testing::Test {
protected:
    // The order of the two members matters: the scope refers to the clock, so the clock must be
    // built first, and it is then destroyed last.
    platform::ManualClock orologio{QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0))};
    platform::ScopedClock scoped{orologio};
};

} // namespace

// Exercises one validator over numbers, letters and mixed codes; the flags of each row say which
// characters are allowed.
TEST_F(Validatori, Codice)
{
    // With one decimal, "12.5" passes, "12" has too few and "12.55" too many. The leading "#" of a
    // manual entry is left out of the length where manual entry is allowed, so "#12" fits in 2.
    // Where it is not allowed it counts: "#12" then fails on size, and "#1" with room for 5 gets
    // the manual-entry message. The minus sign does not hide a leading zero, so "-05" is refused.
    const CasoTesto casi[] = {
        {"12.5", 5, 1, false, true, false, false, "200", ""},
        {"12", 5, 1, false, true, false, false, "200", "Decimali mancanti"},
        {"12.55", 5, 1, false, true, false, false, "200", "Decimali non validi"},
        {"x2.5", 5, 1, false, true, false, false, "200", "Carattere non valido"},
        {"1x2.5", 5, 1, false, true, false, false, "200", "Valore numerico non valido"},
        {".5", 5, 1, false, true, false, false, "200", "Valore numero errato"},
        {"-05", 5, 0, false, true, true, false, "200", "Valore numerico errato"},
        {"-5", 5, 0, false, true, true, false, "200", ""},
        {"-5", 5, 0, false, true, false, false, "200", "Valore negativo non consentito"},
        {".5", 5, 0, false, true, false, false, "200", "Decimali non consentiti"},
        {"12.5", 5, 0, false, true, false, false, "200", "Valore numerico non valido"},
        {"#12", 2, 0, false, true, false, true, "200", ""},
        {"#12", 2, 0, false, true, false, false, "200", "Dimensione non valida"},
        {"#1", 5, 0, false, true, false, false, "200", "Inserimento manuale non consentito"},
        {"", 5, 1, false, true, false, false, "200", ""},
        {"AB12", 4, 0, true, true, false, false, "200", ""},
        {"AB-2", 4, 0, true, true, false, false, "200", ""},   // refused, the message stays empty
        {"ABC", 4, 0, true, false, false, false, "200", ""},
        {"AB1", 4, 0, true, false, false, false, "200", ""},   // refused, the message stays empty
        {"ABCDE", 4, 0, true, true, false, false, "200", "Dimensione non valida"},
    };
    // Matched to casi by index, so a row added to one must be added at the same place in the
    // other. The message cannot stand in for this list, because "AB-2" and "AB1" are refused with
    // an empty one.
    const bool rifiutati[] = {false, true, true, true, true, true, true, false, true, true, true,
                              false, true, true, false, false, true, false, true, true};
    for (size_t i = 0; i < std::size(casi); ++i) {
        const CasoTesto& c = casi[i];
        SCOPED_TRACE(c.valore);
        // Starts filled so that a message left over from an earlier check would be noticed, also
        // where the value passes or is refused without a text.
        QString msg = QStringLiteral("stale");
        EXPECT_EQ(VERIFICA_CODICE(c.valore, c.versione, c.massimo, c.decimali, c.lettere, c.cifre, c.meno, c.manuale, msg),
                  !rifiutati[i]);
        EXPECT_EQ(msg, QString::fromLatin1(c.messaggio));
    }
}

TEST_F(Validatori, TemperaturaEDeriva)
{
    // Size is checked before the leading zero: "0123" with room for 2 reports the size. Under
    // "200" the "012" is refused and under "100" accepted. A zero before the point is fine, as in
    // "0.5". "-0" is refused but "-05" passes, unlike in VERIFICA_CODICE.
    const CasoTesto temperature[] = {
        {"0123", 2, 0, false, true, true, true, "200", "Dimensione non valida"},
        {"012", 4, 0, false, true, true, true, "200", "Valore numerico errato"},
        {"012", 4, 0, false, true, true, true, "100", ""},
        {"0.5", 4, 1, false, true, true, true, "200", ""},
        {"-0", 4, 0, false, true, true, true, "200", "Valore numerico errato"},
        {"-05", 4, 0, false, true, true, true, "200", ""},
        {"#21", 2, 0, false, true, true, true, "200", ""},
        {"21.5", 4, 1, false, true, true, true, "200", ""},
    };
    for (const CasoTesto& c : temperature) {
        SCOPED_TRACE(c.valore);
        QString msg;
        // Here an empty message and a passing value go together, so the result is derived from the
        // message column.
        EXPECT_EQ(VERIFICA_TEMPERATURA(c.valore, c.versione, c.massimo, c.decimali, c.lettere, c.cifre, c.meno,
                                       c.manuale, msg),
                  QString::fromLatin1(c.messaggio).isEmpty());
        EXPECT_EQ(msg, QString::fromLatin1(c.messaggio));
    }
    // "100.5" is refused under "200" and accepted under "100". The point needs a digit before it,
    // with or without the minus, so ".5" and "-.5" both fail, and a zero with a minus sign is
    // refused as well.
    const CasoTesto derive[] = {
        {"100.5", 6, 1, false, true, true, false, "200", "Valore numerico non consentito"},
        {"100.5", 6, 1, false, true, true, false, "100", ""},
        {"-0.0", 6, 1, false, true, true, false, "200", "Valore numerico errato"},
        {"-1.5", 6, 1, false, true, true, false, "200", ""},
        {"-.5", 6, 1, false, true, true, false, "200", "Valore numerico errato"},
        {".5", 6, 1, false, true, true, false, "200", "Valore numerico errato"},
        {"#1.5", 6, 1, false, true, true, false, "200", "Inserimento manuale non consentito"},
        {"1.5", 6, 0, false, true, true, false, "200", ""},   // a "." is always a side-slip character
    };
    for (const CasoTesto& c : derive) {
        SCOPED_TRACE(c.valore);
        QString msg;
        EXPECT_EQ(VERIFICA_DERIVA(c.valore, c.versione, c.massimo, c.decimali, c.lettere, c.cifre, c.meno, c.manuale,
                                  msg),
                  QString::fromLatin1(c.messaggio).isEmpty());
        EXPECT_EQ(msg, QString::fromLatin1(c.messaggio));
    }
}

TEST_F(Validatori, Numero)
{
    // Decimals come before the length here, the reverse of CasoTesto, following the order of the
    // VERIFICA_NUMERO parameters. Both are int, so a swap would compile.
    struct Caso {
        const char* valore;
        int decimali;
        int massimo;
        bool meno;
        bool manuale;
        const char* versione;
        const char* messaggio;
    };
    // Under "200" two leading zeros are refused, "007", but one passes, "07". A minus that is
    // allowed still does not admit "-1", while "-2" passes. "#123" fits in 3 when manual entry is
    // allowed, since the sign is not counted; a lone "#" is refused because no number follows. The
    // exponent form "1e3" is no number here. The figure in the decimals messages is the number of
    // decimals asked for.
    const Caso casi[] = {
        {"007", 0, 5, false, false, "200", "Valore numerico errato"},
        {"007", 0, 5, false, false, "100", ""},
        {"07", 0, 5, false, false, "200", ""},
        {"0.7", 1, 5, false, false, "200", ""},
        {"-1", 0, 5, true, false, "200", "Valore numerico errato"},
        {"-2", 0, 5, true, false, "200", ""},
        {"-2", 0, 5, false, false, "200", "Valore negativo non consentito"},
        {"#123", 0, 3, false, true, "200", ""},
        {"#123", 0, 3, false, false, "200", "Dimensione non valida"},
        {"#12", 0, 3, false, false, "200", "Inserimento manuale non consentito"},
        {"#", 0, 3, false, true, "200", "Valore numerico errato"},
        {"12,5", 1, 5, false, false, "200", "Carattere non consentito"},
        {"12.55", 1, 5, false, false, "200", "Decimali errati (1)"},
        {"12", 2, 5, false, false, "200", "Decimali mancanti (2)"},
        {"12.5", 0, 5, false, false, "200", "Decimali non consentiti"},
        {"12.", 0, 5, false, false, "200", "Formato valore errato"},
        {"1e3", 0, 5, false, false, "200", "Valore numerico errato"},
        {"", 0, 5, false, false, "200", ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valore);
        QString msg;
        EXPECT_EQ(VERIFICA_NUMERO(c.valore, c.decimali, c.massimo, c.meno, c.manuale, c.versione, msg),
                  QString::fromLatin1(c.messaggio).isEmpty());
        EXPECT_EQ(msg, QString::fromLatin1(c.messaggio));
    }
}

TEST_F(Validatori, DateOreEBase64)
{
    // The columns are the text, whether it is a full date and whether it is acceptable as a
    // partial one. A partial date may have day 00, or day and month 00, but not a day without a
    // month, so "15002010" fails. 29 February passes in 2024 and fails in 2023 for both, so a
    // complete day is still checked against the calendar.
    for (const auto& [valore, data, parziale] : std::vector<std::tuple<const char*, bool, bool>>{
             {"29022024", true, true},
             {"29022023", false, false},
             {"00002010", false, true},
             {"00012010", false, true},
             {"15002010", false, false},
             {"32012010", false, false},
             {"01132010", false, false},
             {"0101201", false, false},
             {"", false, false},
         }) {
        SCOPED_TRACE(valore);
        EXPECT_EQ(VERIFICA_DATA(valore), data);
        EXPECT_EQ(VERIFICA_DATA_PARZIALE(valore), parziale);
    }
    // The last second of the day passes; hour 24, minute 60 and text that is not six digits fail.
    EXPECT_TRUE(VERIFICA_ORA("235959"));
    EXPECT_FALSE(VERIFICA_ORA("240000"));
    EXPECT_FALSE(VERIFICA_ORA("236000"));
    EXPECT_FALSE(VERIFICA_ORA("23:59"));

    QString msg;
    // Nine characters is no multiple of four, yet it passes: the check looks at the characters and
    // not at the length.
    EXPECT_TRUE(VERIFICA_BASE64("AZaz09+/=", msg));
    EXPECT_FALSE(VERIFICA_BASE64("AB C", msg));
    // Positions in the messages count from 1, so the space at index 2 is reported as 3.
    EXPECT_EQ(msg, "Presenza carattere spazio (3)");
    EXPECT_FALSE(VERIFICA_BASE64("AB*", msg));
    EXPECT_EQ(msg, "Carattere non valido (* nella posizione 3)");
}

TEST_F(Validatori, ListeDiOmologazioni)
{
    QString msg;
    // An empty list is valid; "-" separates the numbers, and a space after it is refused.
    EXPECT_TRUE(VERIFICA_LISTA_OMOLOGAZIONI("", msg));
    EXPECT_TRUE(VERIFICA_LISTA_OMOLOGAZIONI("OM1-OM2", msg));
    EXPECT_FALSE(VERIFICA_LISTA_OMOLOGAZIONI("OM1- OM2", msg));
    EXPECT_EQ(msg, "Presenza spazio");
    EXPECT_FALSE(VERIFICA_LISTA_OMOLOGAZIONI(QStringLiteral("OM1-O") + QChar(1), msg));
    // The position is counted inside the single approval number: the control character is sixth in
    // the list but second in its own entry.
    EXPECT_EQ(msg, "Carattere non valido (2)");
}

// Checks the whole value first, then the splitting into parts, which must agree on the same
// positions.
TEST_F(Validatori, Checksum)
{
    struct Caso {
        const char* tipo;
        QString valore;
        QString lista;
        QString messaggio;
    };
    // PFR takes link type "3" and refuses "1"; GAS takes "1", and AC2 refuses "3". A list, when
    // given, must contain the approval number, in whatever place. Index 174 lies in the key id,
    // after the 172 of the digest, and is reported as 175; its wording changes with an empty or a
    // filled list. 01/04/2026 is one day after the fixed clock and so lies in the future, while
    // 31022026 fails as no real day.
    const Caso casi[] = {
        {"PFR", checksum("1", "OM1"), "", "Tipo collegamento non valido"},
        {"GAS", checksum("1", "OM1"), "", ""},
        {"AC2", checksum("3", "OM1"), "", "Tipo collegamento non valido"},
        {"PFR", checksum("3", "OM1"), "OM1", ""},
        {"PFR", checksum("3", "OM1"), "OM2-OM1", ""},
        {"PFR", checksum("3", "OM1"), "OM2", "Omologazione non trovata (OM1)"},
        {"PFR", checksum("3", " OM1"), "OM1", "Presenza spazio"},
        {"PFR", "", "", "Dato obbligatorio mancante"},
        {"PFR", checksum("3", "").left(100), "", "Dimensione non valida (100)"},
        {"PFR", checksum("3", "OM1", "01042026"), "", "Data registrazione successiva alla data odierna"},
        {"PFR", checksum("3", "OM1", "31022026"), "", "Data registrazione non valida"},
        {"PFR", QString(checksum("3", "OM1")).replace(174, 1, "X"), "", "ID CHIAVE Carattere non valido (175)"},
        {"PFR", QString(checksum("3", "OM1")).replace(174, 1, "X"), "OM1", "IDCHIAVE Carattere non valido (X nella posizione 175)"},
        {"PFR", QString(checksum("3", "OM1")).replace(9, 1, "*"), "", "Carattere non valido (* nella posizione 10)"},
        // An approval number that also stands inside the digest: positions before the
        // first character are clamped, never negative.
        {"PFR", checksum("3", "AAAA"), "AAAA", "Tipo collegamento non valido"},
        {"PFR", QStringLiteral("AB") + checksum("3", "OM1").mid(2), "AB", "Tipo collegamento non valido"},
    };
    for (const Caso& c : casi) {
        // The list is traced too, as the same value appears with several lists and different
        // outcomes.
        SCOPED_TRACE(c.valore.toStdString() + " / " + c.lista.toStdString());
        QString msg;
        EXPECT_EQ(VERIFICA_CHECKSUM(c.tipo, c.valore, c.lista, msg), c.messaggio.isEmpty());
        EXPECT_EQ(msg, c.messaggio);
    }

    PARTI_CHECKSUM parti;
    // Asserted, because the parts compared below mean nothing if the split fails.
    ASSERT_TRUE(SCOMPONI_CHECKSUM("PFR", checksum("3", "OM1"), parti));
    EXPECT_EQ(parti.digest, kDigest);
    EXPECT_EQ(parti.idChiave, "00001");
    EXPECT_EQ(parti.dataRegistrazione, "01012026");
    EXPECT_EQ(parti.tipoCollegamento, "3");
    EXPECT_EQ(parti.omologazione, "OM1");
    // The same parti is used again with a link type PFR refuses: the date remains available, but
    // the "3" of the earlier call must be gone.
    EXPECT_FALSE(SCOMPONI_CHECKSUM("PFR", checksum("1", "OM1"), parti));
    EXPECT_EQ(parti.dataRegistrazione, "01012026");
    EXPECT_EQ(parti.tipoCollegamento, QString());
}

TEST_F(Validatori, ChecksumDiStrumentoSuLineaSeriale)
{
    // A short digest of 28 characters, then key id, date and link type: 42 in total, with the link
    // type at index 41 and the approval number from 42 on.
    const QString corto = QString(27, 'A') + "=" + "00001" + "01012026" + "1";
    QString msg;
    EXPECT_TRUE(VERIFICA_CHECKSUM_RS(corto + "OM1", "OM1", msg)) << msg.toStdString();
    // An empty list refuses the value here, whereas VERIFICA_CHECKSUM passes a GAS value with no
    // list.
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(corto + "OM1", "", msg));
    EXPECT_EQ(msg, "Omologazione non trovata (OM1)");
    // With nothing after the link type the number looked up is empty, hence the empty brackets.
    // "AB" below gives the same message, so this lookup comes before the length check.
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(corto, "OM1", msg));
    EXPECT_EQ(msg, "Omologazione non trovata ()");
    // Index 41 is the link type, which must be "1" on this path.
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(QString(corto).replace(41, 1, "3") + "OM1", "OM1", msg));
    EXPECT_EQ(msg, "Tipo collegamento non valido");
    // Index 30 falls in the key id, which covers 28 to 32, and is reported as 31.
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(QString(corto).replace(30, 1, "x") + "OM1", "OM1", msg));
    EXPECT_EQ(msg, "Carattere non valido (31)");
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS("AB", "OM1", msg));
    EXPECT_EQ(msg, "Omologazione non trovata ()");
    // 43 characters are too few even with a listed approval number (the network's spelling).
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(corto + "X", "OM1-X", msg));
    // 42 characters and the "X" make 43. "X" is in the list, so the lookup succeeds and the length
    // check is reached.
    EXPECT_EQ(msg, "Dimesione non valida (43)");
    // A space in the digest is reported like other invalid characters, without the separate text
    // VERIFICA_BASE64 has for it.
    EXPECT_FALSE(VERIFICA_CHECKSUM_RS(QString(corto).replace(3, 1, " ") + "OM1", "OM1", msg));
    EXPECT_EQ(msg, "Carattere non valido (4)");
}
