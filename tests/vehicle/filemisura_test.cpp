// The exchange-file loader: order, duplicates, line numbers and marks, read from small
// files written into the test's own folder; the look-ups, the formal-error line and the
// version detection on loaded models; the limits of 20 sections and 4100 entries.
#include "vehicle/filemisura.h"

#include "stampa.h"
#include "testutil.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One line per item: "S name @line" or "E key=value @line", then " !" and the cause
// when the item is marked.
QStringList dump(const TFILEMISURA& m)
{
    QStringList out;
    for (int i = 0; i < m.SEZIONICOUNT; ++i) {
        const TSEZIONE& s = m.SEZIONI[static_cast<size_t>(i)];
        out << QStringLiteral("S %1 @%2").arg(s.NOMESEZIONE).arg(s.NUMRIGA)
                   + (s.ERRATA ? QStringLiteral(" !") + s.TIPOERRORE : QString());
        EXPECT_EQ(s.ENTRYCOUNT, s.ENTRY.size());
        for (const TENTRY& e : s.ENTRY)
            out << QStringLiteral("E %1=%2 @%3").arg(e.NOMEENTRY, e.VALOREENTRY, e.NUMRIGA)
                       + (e.ERRATO ? QStringLiteral(" !") : QString());
    }
    return out;
}

QString scrivi(const QString& name, const QByteArray& bytes)
{
    const QString path = testutil::home() + "/loader/" + name;
    testutil::writeFile(path, bytes);
    return path;
}

TFILEMISURA carica(const QString& name, const QByteArray& bytes)
{
    TFILEMISURA m;
    EXPECT_TRUE(CARICA_FILEMISURA(scrivi(name, bytes), "12345678", m)) << name.toStdString();
    return m;
}

} // namespace

TEST(FileMisura, TabellaDelCaricatore)
{
    struct Caso {
        const char* descrizione;
        const char* nome;
        QByteArray testo;
        QStringList atteso;
    };
    const Caso casi[] = {
        {"entries numbered after the header, value may hold =, no = gives an empty value",
         "a.PFR", "[Sec]\r\nA=1\r\nB=x=y\r\nC\r\n",
         {"S Sec @1", "E A=1 @2", "E B=x=y @3", "E C= @4"}},
        {"blank lines are not counted",
         "b.PFR", "[Sec]\r\n\r\nA=1\r\n\r\n\r\nB=2\r\n",
         {"S Sec @1", "E A=1 @2", "E B=2 @3"}},
        {"CR, LF and CR LF all end a line; the last line needs no end and keeps the number before it",
         "c.PFR", "[Sec]\rA=1\nB=2\r\nC=3",
         {"S Sec @1", "E A=1 @2", "E B=2 @3", "E C=3 @3"}},
        {"blanks stay in keys and values; a line before any header is dropped but counted",
         "d.PFR", "junk\r\n[Sec]\r\n K = v \r\n",
         {"S Sec @2", "E  K = v  @3"}},
        {"a bracket inside a value; a late [ opens a marked section with no cause; "
         "an unclosed one drops the entries up to the next good header",
         "e.PFR", "[Sec]\r\nKey=a[b]\r\nabc[def]\r\nX=1\r\nab[cd\r\nY=2\r\n[Ok]\r\nZ=3\r\n",
         {"S Sec @1", "E Key=a[b] @2", "S def @3 !", "E X=1 @4", "S Ok @7", "E Z=3 @8"}},
        {"a blank in a header is allowed in version 100",
         "f.PFR", "[Sec One]\r\nA=1\r\n",
         {"S Sec One @1", "E A=1 @2"}},
        {"a blank in a header is marked in version 200",
         "g.AC2", "[Sec One]\r\nA=1\r\n",
         {"S Sec One @1 !Presenza spazio", "E A=1 @2"}},
        {"NumVersioneProtocollo 210 switches to version 200 for the lines after it",
         "h.PFR", "[ProvaFreni]\r\nNumVersioneProtocollo=210\r\n[Sec One]\r\n",
         {"S ProvaFreni @1", "E NumVersioneProtocollo=210 @2", "S Sec One @3 !Presenza spazio"}},
        {"a TAB is dropped and marks its line; a TAB-only line leaves no item, counts, and marks the next",
         "i.PFR", "[Sec]\r\nA=1\t2\r\n\t\r\nB=3\r\nC=4\r\n\t\r\n[Two]\r\n",
         {"S Sec @1", "E A=12 @2 !", "E B=3 @4 !", "E C=4 @5", "S Two @7 !Carattere non valido"}},
        {"a stray ] marks the line",
         "j.PFR", "[Sec]\r\nab]c\r\nd=e]\r\n",
         {"S Sec @1", "E ab]c= @2 !", "E d=e] @3"}},
        {"a later [ replaces an earlier one (marked, no cause); the last ] closes the header",
         "m.PFR", "[a[b]\r\nX=1\r\n[c]d]\r\nY=2\r\n",
         {"S b @1 !", "E X=1 @2", "S c]d @3", "E Y=2 @4"}},
        {"version 200: a blank after the header is marked too; a dropped control character "
         "names the cause before the blank does",
         "n.AC2", "[Sec] \r\nA=1\r\n[T\x01 U]\r\n",
         {"S Sec @1 !Presenza spazio", "E A=1 @2", "S T U @3 !Carattere non valido"}},
        {"duplicate sections and entries are kept in file order",
         "k.PFR", "[S]\r\nA=1\r\nA=2\r\n[S]\r\nB=3\r\n",
         {"S S @1", "E A=1 @2", "E A=2 @3", "S S @4", "E B=3 @5"}},
        {"Windows-1252 bytes",
         "l.PFR", "[Sec]\r\nCitta=FORL\xCC\r\nEuro=\x80\r\n",
         {"S Sec @1", QString::fromUtf8("E Citta=FORLÌ @2"), QString::fromUtf8("E Euro=€ @3")}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(dump(carica(c.nome, c.testo)), c.atteso) << c.descrizione;
}

TEST(FileMisura, CrLfAlConfineDiUnBlocco)
{
    // The CR as the last byte of a block (and, for the other reading of "byte 8191", one
    // earlier): CR LF is one line end; the value running over the block boundary is whole.
    for (const int posizioneCr : {8190, 8191}) {
        QByteArray testo = "[Sec]\r\nA=";
        const int riempimento = posizioneCr - testo.size();
        testo += QByteArray(riempimento, 'x');
        testo += "\r\nB=2\r\n";
        ASSERT_EQ(testo[posizioneCr], '\r');
        ASSERT_EQ(testo[posizioneCr + 1], '\n');
        const TFILEMISURA m = carica(QStringLiteral("blocco%1.PFR").arg(posizioneCr), testo);
        ASSERT_EQ(m.SEZIONICOUNT, 1);
        ASSERT_EQ(m.SEZIONI[0].ENTRYCOUNT, 2);
        EXPECT_EQ(m.SEZIONI[0].ENTRY[0].VALOREENTRY, QString(riempimento, 'x'));
        EXPECT_FALSE(m.SEZIONI[0].ENTRY[0].ERRATO);
        EXPECT_EQ(m.SEZIONI[0].ENTRY[1].NUMRIGA, "3");
    }
    // A line that runs over several blocks keeps its bytes.
    const QByteArray lungo(3 * BLOCCOLETTURA + 17, 'v');
    const TFILEMISURA m = carica("lungo.PFR", "[Sec]\nK=" + lungo + "\nL=1\n");
    QString v;
    ASSERT_TRUE(LEGGI_VALORE_ENTRY(m, "Sec", "K", v));
    EXPECT_EQ(v.toLatin1(), lungo);
}

TEST(FileMisura, IntestazioneDelModello)
{
    const TFILEMISURA pfr = carica("intesta.pfr", "[ProvaFreni]\r\nNumVersioneProtocollo=200\r\n");
    EXPECT_EQ(pfr.TIPOSTRUMENTO, "PFR");
    EXPECT_EQ(pfr.VERSIONE, "200");
    EXPECT_EQ(pfr.PROTOCOLLO, "12345678");
    EXPECT_GT(pfr.DATAFILE, 40000);
    EXPECT_EQ(carica("v.PFR", "[ProvaFreni]\r\nNumVersioneProtocollo=100\r\n").VERSIONE, "100");
    for (const char* ext : {"ac2", "PR2", "fot", "IMM", "DEC", "Gom"})
        EXPECT_EQ(carica(QStringLiteral("v.%1").arg(ext), "[A]\r\n").VERSIONE, "200") << ext;
    EXPECT_EQ(carica("v.ACC", "[A]\r\n").VERSIONE, "100");
}

TEST(FileMisura, FileMancanteERicaricamento)
{
    TFILEMISURA m;
    QByteArray venti;
    for (int i = 1; i <= 20; ++i)
        venti += QStringLiteral("[S%1]\r\nK%1=%1\r\n").arg(i).toLatin1();
    ASSERT_TRUE(CARICA_FILEMISURA(scrivi("venti.PFR", venti), "", m));
    EXPECT_EQ(m.SEZIONICOUNT, 20);
    SEGNA_ENTRY_ERRATA(m, "S20", "K20", "segno");

    ASSERT_TRUE(CARICA_FILEMISURA(scrivi("uno.AC2", "[Uno]\r\nA=1\r\n"), "", m));
    EXPECT_EQ(dump(m), QStringList({"S Uno @1", "E A=1 @2"}));
    for (const TSEZIONE& s : m.SEZIONI) {
        if (&s == &m.SEZIONI[0])
            continue;
        EXPECT_TRUE(s.NOMESEZIONE.isEmpty());
        EXPECT_TRUE(s.ENTRY.isEmpty());
        EXPECT_FALSE(s.ERRATA);
    }

    EXPECT_FALSE(CARICA_FILEMISURA(testutil::home() + "/loader/assente.PFR", "1", m));
    EXPECT_EQ(m.SEZIONICOUNT, 0);
    EXPECT_TRUE(m.TIPOSTRUMENTO.isEmpty());
    EXPECT_TRUE(m.PROTOCOLLO.isEmpty());
    EXPECT_FALSE(ESISTE_SEZIONE(m, "Uno"));
}

TEST(FileMisura, NomeTrovatoQualunqueSiaLaCapitalizzazione)
{
    scrivi("ab12cd34.ac2", "[DatiLibrettoVeicolo]\r\nTarga=AB123CD\r\n");
    TFILEMISURA m;
    ASSERT_TRUE(CARICA_FILEMISURA(testutil::home() + "/loader/AB12CD34.AC2", "", m));
    EXPECT_EQ(m.TIPOSTRUMENTO, "AC2");
    EXPECT_EQ(m.VERSIONE, "200");
    EXPECT_TRUE(m.FILEPATH.endsWith("ab12cd34.ac2"));
}

// A 21st section and a 4101st entry have no room: they are not stored, the section that
// could not take them is marked, and nothing is written past the limits (run under
// AddressSanitizer in the sanitizer build).
TEST(FileMisura, LimitiDiSezioniEEntry)
{
    QByteArray ventuno;
    for (int i = 1; i <= 21; ++i)
        ventuno += QStringLiteral("[S%1]\r\nK%1=%1\r\n").arg(i).toLatin1();
    ventuno += "[S22]\r\nK22=22\r\n";
    const TFILEMISURA a = carica("ventuno.PFR", ventuno);
    ASSERT_EQ(a.SEZIONICOUNT, MAXSEZIONI);
    QString v;
    EXPECT_TRUE(LEGGI_VALORE_ENTRY(a, "S20", "K20", v));
    EXPECT_EQ(v, "20");
    EXPECT_FALSE(ESISTE_SEZIONE(a, "S21"));
    EXPECT_FALSE(ESISTE_SEZIONE(a, "S22"));
    EXPECT_EQ(a.SEZIONI[19].ENTRYCOUNT, 1);   // K21 and K22 did not land in S20
    EXPECT_TRUE(a.SEZIONI[19].ERRATA);
    EXPECT_EQ(a.SEZIONI[19].TIPOERRORE, "Numero massimo di sezioni superato (riga 41)");
    EXPECT_FALSE(a.SEZIONI[18].ERRATA);

    QByteArray tante = "[Grande]\r\n";
    for (int i = 1; i <= MAXENTRY + 1; ++i)
        tante += QStringLiteral("E%1=%1\r\n").arg(i).toLatin1();
    tante += "[Dopo]\r\nX=1\r\n";
    const TFILEMISURA b = carica("tante.PFR", tante);
    ASSERT_EQ(b.SEZIONICOUNT, 2);
    EXPECT_EQ(b.SEZIONI[0].ENTRYCOUNT, MAXENTRY);
    EXPECT_EQ(b.SEZIONI[0].ENTRY.size(), MAXENTRY);
    EXPECT_EQ(b.SEZIONI[0].ENTRY.last().NOMEENTRY, "E4100");
    EXPECT_FALSE(LEGGI_VALORE_ENTRY(b, "Grande", "E4101", v));
    EXPECT_TRUE(b.SEZIONI[0].ERRATA);
    EXPECT_EQ(b.SEZIONI[0].TIPOERRORE, "Numero massimo di entry superato (riga 4102)");
    EXPECT_TRUE(LEGGI_VALORE_ENTRY(b, "Dopo", "X", v));
    EXPECT_EQ(b.SEZIONI[1].NUMRIGA, 4103);
}

TEST(FileMisura, RicercheESegni)
{
    TFILEMISURA m = carica("cerca.PFR", "[A]\r\nX=1\r\n[B]\r\nY=2\r\n[A]\r\nZ=3\r\nX=9\r\n");
    QString v = "prima";
    EXPECT_TRUE(LEGGI_VALORE_ENTRY(m, "A", "Z", v));   // found in the second section A
    EXPECT_EQ(v, "3");
    EXPECT_TRUE(LEGGI_VALORE_ENTRY(m, "A", "X", v));   // the first match wins
    EXPECT_EQ(v, "1");
    v = "prima";
    EXPECT_FALSE(LEGGI_VALORE_ENTRY(m, "A", "x", v));   // names compare exactly
    EXPECT_FALSE(LEGGI_VALORE_ENTRY(m, "", "X", v));
    EXPECT_EQ(v, "prima");
    EXPECT_TRUE(ESISTE_SEZIONE(m, "B"));
    EXPECT_FALSE(ESISTE_SEZIONE(m, "b"));
    EXPECT_FALSE(ESISTE_SEZIONE(m, ""));

    TENTRY e;
    e.TIPOERRORE = "vecchio";
    LEGGI_ENTRY(m, "B", "Y", e);
    EXPECT_EQ(e.NOMEENTRY, "Y");
    EXPECT_EQ(e.NUMRIGA, "4");
    EXPECT_FALSE(e.ERRATO);
    e.TIPOERRORE = "vecchio";
    LEGGI_ENTRY(m, "B", "Nessuna", e);
    EXPECT_TRUE(e.ERRATO);
    EXPECT_TRUE(e.NOMEENTRY.isEmpty());
    EXPECT_TRUE(e.VALOREENTRY.isEmpty());
    EXPECT_TRUE(e.NUMRIGA.isEmpty());
    EXPECT_EQ(e.TIPOERRORE, "vecchio");

    EXPECT_TRUE(SEGNA_ENTRY_ERRATA(m, "A", "Z", "causa"));
    EXPECT_TRUE(m.SEZIONI[2].ENTRY[0].ERRATO);
    EXPECT_EQ(m.SEZIONI[2].ENTRY[0].TIPOERRORE, "causa");
    EXPECT_FALSE(SEGNA_ENTRY_ERRATA(m, "", "Z", "causa"));
    EXPECT_TRUE(SEGNA_SEZIONE_ERRATA(m, "A", "sezione"));
    EXPECT_TRUE(m.SEZIONI[0].ERRATA);
    EXPECT_FALSE(m.SEZIONI[2].ERRATA);
    EXPECT_FALSE(SEGNA_SEZIONE_ERRATA(m, "", "x"));
}

TEST(FileMisura, ComponiErrore)
{
    struct Caso {
        const char* tipoSezione;
        const char* entry;
        const char* valore;
        quint8 tipo;
        const char* riga;
        bool entrySegnata;
        bool sezioneSegnata;
    };
    const char* dettaglio = "Valore non valido;5;";
    const Caso casi[] = {
        {"PFR;ProvaFreni", "Esito", "a;b", 9, "PFR;ProvaFreni;Esito;//a;b;Valore non valido;5;;9\r\n", true, false},
        {"PFR;ProvaFreni", "Es;ito", "ab", 9, "PFR;ProvaFreni;//Es;ito;ab;Valore non valido;5;;9\r\n", true, false},
        {"PFR;ProvaFreni", "Es;ito", "a;b", 3, "PFR;ProvaFreni;Es;ito;//a;b;Valore non valido;5;;3\r\n", false, false},
        {"PFR;ProvaFreni", "Esito", "R", 3, "PFR;ProvaFreni;Esito;R;Valore non valido;5;;3\r\n", false, false},
        {"PFR;ProvaFreni", "", "", 0, "PFR;ProvaFreni;;;Valore non valido;5;;0\r\n", false, true},
        {"ProvaFreni", "", "", 1, "ProvaFreni;;;Valore non valido;5;;1\r\n", false, true},
    };
    for (const Caso& c : casi) {
        TFILEMISURA verifica = carica("verifica.PFR", "[ProvaFreni]\r\nEsito=a;b\r\nEs;ito=ab\r\n");
        EXPECT_EQ(COMPONI_ERRORE(verifica, c.tipoSezione, c.entry, c.valore, dettaglio, c.tipo), c.riga);
        const TSEZIONE& s = verifica.SEZIONI[0];
        EXPECT_EQ(s.ERRATA, c.sezioneSegnata) << c.riga;
        EXPECT_EQ(s.TIPOERRORE, c.sezioneSegnata ? dettaglio : "") << c.riga;
        const TENTRY& e = s.ENTRY[c.entry == QLatin1String("Es;ito") ? 1 : 0];
        EXPECT_EQ(e.ERRATO, c.entrySegnata) << c.riga;
        EXPECT_EQ(e.TIPOERRORE, c.entrySegnata ? dettaglio : "") << c.riga;
    }
}

TEST(FileMisura, SezionePrincipaleEVersione)
{
    QString s = "invariata";
    SEZIONE_DA_TIPO("PES", s);
    EXPECT_TRUE(s.isEmpty());
    SEZIONE_DA_TIPO("OBD", s);
    EXPECT_EQ(s, "Analisi_EOBD");
    SEZIONE_DA_TIPO("ACC", s);
    EXPECT_EQ(s, "Analisi_EOBD");

    struct Caso {
        const char* nome;
        const char* testo;
        const char* versione;
    };
    const Caso casi[] = {
        {"r1.PFR", "[ProvaFreni]\r\nNumVersioneProtocollo=210\r\n", "200"},
        {"r2.PFR", "[ProvaFreni]\r\nNumVersioneProtocollo=300\r\n", "300"},
        {"r3.PFR", "[ProvaFreni]\r\nNumVersioneProtocollo=\r\n", ""},
        {"r4.PFR", "[ProvaFreni]\r\nAltro=1\r\n", "100"},
        {"r5.PFR", "[Altra]\r\nNumVersioneProtocollo=200\r\n", "100"},
        {"r6.PES", "[X]\r\nNumVersioneProtocollo=200\r\n", "100"},
        {"r7.gom", "[Pneumatici]\r\nNumVersioneProtocollo=100\r\n", "200"},
        {"r8.SOS", "[Sospensioni]\r\nNumVersioneProtocollo=200\r\n", "200"},
    };
    for (const Caso& c : casi) {
        TFILEMISURA verifica = carica(c.nome, c.testo);
        QString versione = "x";
        RILEVA_TIPO_FILE(verifica, verifica.FILEPATH, versione);
        EXPECT_EQ(versione, c.versione) << c.nome;
    }
}
