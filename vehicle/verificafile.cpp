/*
 * Checks one measurement file of a vehicle inspection and appends the findings, as text, to a
 * string of the caller. Control runs from the entry points at the end, through a wrapper that
 * turns exceptions into a finding, to an engine made for one file. The engine first loads the
 * parsed file, its related files, the rules and the raw lines into the shared context. It then
 * goes through the raw lines, looks for mandatory sections and entries, and checks the closing
 * Checksum. These steps must keep that order, since the later ones read what the earlier ones left
 * in the context and in the engine. Findings pass through a collector that limits how many are
 * kept and counts the rest.
 */
#include "vehicle/verificafile.h"

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fileutil.h"
#include "vehicle/controlloaccettazione.h"
#include "vehicle/controllorisultati.h"
#include "vehicle/conversioni.h"
#include "vehicle/regolecontenuto.h"
#include "vehicle/regolemctc.h"
#include "vehicle/sezionivisive.h"
#include "vehicle/validatori.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <stdexcept>

namespace {

constexpr uchar CR = '\r';
constexpr uchar LF = '\n';
const QString kDL = QStringLiteral("DatiLibrettoVeicolo");
// Ends with ';' because the line number, which has its own ';', is added straight after it.
const QString kVNC = QStringLiteral("Valore non consentito;");

// The result keeps the dot: "a.b.fot" gives ".FOT" and a name without a dot gives an empty string.
// The folder is dropped first, so a dot in a folder name does not count.
QString estensioneMaiuscola(const QString& path)
{
    const QString nome = QFileInfo(path).fileName();
    const qsizetype punto = nome.lastIndexOf('.');
    return punto < 0 ? QString() : nome.mid(punto).toUpper();
}

// Drops the dot and keeps the last three characters: "X.AC2" gives "AC2". A path without an
// extension gives an empty kind.
QString tipoDaPath(const QString& path) { return estensioneMaiuscola(path).mid(1).right(3); }

// Goes by the extension alone and serves the raw form of the file. The engine takes its own
// version from RILEVA_TIPO_FILE.
bool estensione200(const QString& path)
{
    static const QStringList k200 = {".AC2", ".PR2", ".FOT", ".IMM", ".DEC", ".GOM"};
    return k200.contains(estensioneMaiuscola(path));
}

QString n2s(qint64 n) { return QString::number(n); }

using regole::secondi;
using regole::tra;

QString leggi(const TFILEMISURA& f, const QString& sezione, const QString& entry)
{
    return regole::valore(f, sezione, entry);
}

// Lookup names in the rule data: a section name cut before its first digit other than 0
// and followed by "$N" (PesoAsse_10 -> PesoAsse_$N); "$N" for an entry named by digits.
QString nomeRicercaSezione(const QString& nome)
{
    // A 0 does not end the name: "Asse_0" comes back unchanged, while "Asse_2" becomes "Asse_$N".
    for (qsizetype i = 0; i < nome.size(); ++i)
        if (nome[i] >= '1' && nome[i] <= '9')
            return nome.left(i) + QStringLiteral("$N");
    return nome;
}

QString nomeRicercaEntry(const QString& nome)
{
    // Without this test an empty name would pass the loop below untouched and come out as "$N".
    if (nome.isEmpty())
        return nome;
    for (const QChar c : nome)
        if (c < '0' || c > '9')
            return nome;
    return QStringLiteral("$N");
}

// '[' has to be in this set, because riga() already tests the opening bracket itself as part of
// the header. A space is not in it and has its own message there.
bool carattereIntestazione(QChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '[' || c == ']'
           || c == '_';
}

// '%' is accepted from the second character on, so "CO%" is a valid name and "%CO" is not.
bool carattereNomeEntry(QChar c, bool primo)
{
    if (c == '%')
        return !primo;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// ASCII letters only. riga() uses it to recognise the end of an entry name that has run into the
// value before it.
bool lettera(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Key for the sets that find duplicates, so that "Note" and "NOTE" count as the same name.
QString chiaveNoCase(const QString& s) { return s.toCaseFolded(); }


// What identifies the rule tables of a folder: their paths, sizes and times of writing.
QString firmaRegole(const QString& cartella)
{
    QString firma = cartella;
    // An absent table is written with size and time -1. Adding, removing or replacing a table
    // therefore changes the string, and preparazione() reads the tables again.
    for (const char* nome : {"DataMctc.db", "ValueMctc.db"}) {
        const QFileInfo f(platform::findFileNoCase(cartella, QLatin1String(nome)));
        firma += QStringLiteral("|%1|%2|%3").arg(f.filePath()).arg(f.exists() ? f.size() : -1)
                     .arg(f.exists() ? f.lastModified().toMSecsSinceEpoch() : -1);
    }
    return firma;
}

// ---------------------------------------------------------------------------------------

class Motore {
public:
    Motore(CONTESTO_VERIFICA& c, const VEICOLO& v, const QString& path, ERRORI_FORMALI& err)
        : c(c), v(v), m_path(path), KIND(err.tipo()), err(err) {}

    void esegui();

private:
    bool preparazione();
    void passaRighe();
    void riga(int n);
    void sezioniNumerate(int n, const QString& entry, const QString& valore);
    // The result tells riga() whether the entry goes on to CONTROLLO_ENTRY_SPECIALI. It does not
    // mean that the entry had no findings.
    bool regoleEntry(const QString& S, const QString& E, const QString& V, int n, bool difettoso);
    bool valoreCodificato(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& V, int n);
    void valoreTipizzato(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& E1,
                         const QString& V, int n);
    void caratteri(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& V, int n);
    void fineRiga(const QString& E, const QString& V, int n);
    void obbligatorie();
    void checksum();

    void segnala(const QString& sezione, const QString& entry, const QString& valore, const QString& dettaglio,
                 quint8 tipo = 3)
    {
        err.aggiungi(sezione, entry, valore, dettaglio, tipo);
    }
    static QString alla(int n) { return n2s(n) + ';'; }

    CONTESTO_VERIFICA& c;
    const VEICOLO& v;
    QString m_path;
    // Upper-case kind from the extension, such as "GAS" or "AC2". It selects the rule file and
    // many of the rules below.
    QString KIND;
    ERRORI_FORMALI& err;
    QString m_versione;
    // Points into the tables held by the context's REGOLE and is not owned here. preparazione()
    // sets it in its last steps, so it is null until the rule tables are there.
    const REGOLE_MCTC* m_regole = nullptr;

    // state of the line pass
    QString m_sezione;              // current section
    // True after a header has been refused. It stops the lines under that header from being
    // reported as text before the first section, which an empty m_sezione would otherwise mean.
    bool m_sezioneRifiutata = false;
    // Set at the first printable character of the file, so that blank lines at the top can be told
    // from later ones.
    bool m_testoIniziato = false;
    QSet<QString> m_sezioniViste;   // case-folded
    QSet<QString> m_entryViste;     // case-folded
    QString m_ultimaEntry;          // the entry name of the last line (empty for a line that has none)
};

// The order is needed: the line pass uses the rules and raw lines loaded first, and checksum()
// names the section and entry that the last line left in m_sezione and m_ultimaEntry. When the
// preparation fails, its own finding is the result and nothing else runs.
void Motore::esegui()
{
    if (!preparazione())
        return;
    passaRighe();
    err.fineRighe();
    obbligatorie();
    checksum();
}

// Loads what the passes need and decides whether they can run. Each early exit adds a finding
// before it returns false, so a stopped check does not look like a file without faults.
bool Motore::preparazione()
{
    // A file that is not there gives a line: without one the check would end with no
    // finding, and a booking whose file is missing would pass as checked and clean. This
    // mends that fault (a failure reported as success).
    const QString trovato = TROVA_FILE(m_path);
    if (trovato.isEmpty()) {
        segnala(QString(), QString(), QFileInfo(m_path).fileName(), QStringLiteral("File non trovato;0;"), 0);
        return false;
    }
    // From here on the path is the one found on disk, and the related files are looked for in its
    // folder.
    m_path = trovato;
    const QString cartella = QFileInfo(m_path).absolutePath();
    // The cache of ALTRO_FILE holds for one check. Emptying it here keeps files read for an
    // earlier check from answering for this one, and ends the life of the pointers it gave out.
    c.ALTRIFILE.clear();

    // The related files come only from this booking: its own .AC2 and .ACC. The ".ACC"
    // is not the last one checked: that may be another booking's, whose acceptance data
    // (date, vehicle type, fuel, outcome) would then judge this file. This mends that plainly wrong result.
    const bool nomeSicuro = !v.NOMEFILE.isEmpty() && platform::isSafeOutsideName(v.NOMEFILE);
    // The booking's name becomes part of a path, so it must have passed isSafeOutsideName; the ||
    // skips the load when it has not. A refused name and a failed load end the same way, with the
    // context's .AC2 emptied, so the previous booking's data does not stay behind.
    if (!nomeSicuro || !CARICA_FILEMISURA(cartella + '/' + v.NOMEFILE + QStringLiteral(".AC2"), v.NOMEFILE, c.FILEAC2))
        CARICA_FILEMISURA(QString(), QString(), c.FILEAC2);   // emptied
    CARICA_FILEMISURA(m_path, v.NOMEFILE, c.FILECORRENTE);
    // When the file under check is itself an .ACC, it also serves as the acceptance data.
    // Otherwise the booking's own .ACC is loaded, under the same name test as the .AC2.
    if (KIND == QLatin1String("ACC"))
        CARICA_FILEMISURA(m_path, QString(), c.FILEACC);
    else if (!nomeSicuro || !CARICA_FILEMISURA(cartella + '/' + v.NOMEFILE + QStringLiteral(".ACC"), QString(), c.FILEACC))
        CARICA_FILEMISURA(QString(), QString(), c.FILEACC);

    // A result file of a booking without acceptance file is no finding of its own: its
    // content rules read the vehicle's fields as empty and decide on that, each as its
    // rule says.

    // Protocol version.
    RILEVA_TIPO_FILE(c.FILECORRENTE, m_path, m_versione);
    // Findings about the version are filed under the file's first section, or under an empty name
    // if it has none.
    const QString primaSezione = c.FILECORRENTE.SEZIONICOUNT > 0 ? c.FILECORRENTE.SEZIONI[0].NOMESEZIONE : QString();
    if (m_versione.isEmpty()) {
        segnala(primaSezione, QString(), QString(), QStringLiteral("Numero versione protocollo non presente;0;"), 0);
        return false;
    }
    // The comparison is on text, so just these two spellings pass. The value is used further down
    // to name the rule folder.
    if (m_versione != QLatin1String("100") && m_versione != QLatin1String("200")) {
        segnala(primaSezione, QString(), m_versione, QStringLiteral("Numero versione protocollo non valido;0;"), 0);
        return false;
    }

    // Vehicle class and rule name.
    const QString& tv = v.TIPOVEICOLO;
    // Must come before the class is chosen: a motorcycle gets class M below, but only with version
    // 200.
    if (tv == QLatin1String("MOTOVEICOLO") && m_versione == QLatin1String("100")) {
        segnala(kDL, QStringLiteral("TipoVeicolo"), tv,
                QStringLiteral("Prova in mctcnet1 non consentita per il veicolo in prova.;0;"), 0);
        return false;
    }
    QString classe;
    if (tv == QLatin1String("LEGGERO"))
        classe = QStringLiteral("L");
    else if (tv == QLatin1String("PESANTE"))
        classe = QStringLiteral("P");
    else if (tv == QLatin1String("MOTOVEICOLO"))
        classe = QStringLiteral("M");
    // Reached for a vehicle type that is none of the three names, an empty one included.
    // regoleEntry() counts on this exit.
    if (classe.isEmpty()) {
        segnala(kDL, QStringLiteral("TipoVeicolo"), tv, QStringLiteral("Valore non valido;0;"), 0);
        return false;
    }
    QString nomeRegole = KIND == QLatin1String("AC2")   ? QStringLiteral("ACC_")
                         : KIND == QLatin1String("PR2") ? QStringLiteral("PRE_")
                                                        : KIND + '_';
    // The name is built in parts. An AC2 file of a LEGGERO vehicle gives "ACC_L_VIS.CFG", a PR2
    // file of a PESANTE one gives "PRE_P.CFG", and a GAS file of a MOTOVEICOLO gives "GAS_M.CFG".
    nomeRegole += classe;
    if (KIND == QLatin1String("AC2") || KIND == QLatin1String("ACC")) {
        QString righe;
        CONTROLLO_SEZIONI_VISIVE(c.FILECORRENTE, m_path, righe, false);
        // The visual check returns its lines as one block. Passing them through the collector
        // makes them count towards the limits like other findings.
        err.aggiungiRighe(righe);
        nomeRegole += QStringLiteral("_VIS");
    }
    nomeRegole += QStringLiteral(".CFG");

    // Rule file and rule tables.
    const QString cartellaRegole = regole::cartella(c.CARTELLALAVORO, QStringLiteral("FILE_MCTC_") + m_versione);
    if (!CARICA_FILEMISURA(cartellaRegole + '/' + nomeRegole, QString(), c.FILEREGOLE)) {
        segnala(kDL, QStringLiteral("TipoVeicolo"), tv, QStringLiteral("File di verifica non trovati:") + nomeRegole + QStringLiteral(";0;"), 0);
        return false;
    }
    const QString chiave = firmaRegole(cartellaRegole);
    // Reading the tables is repeated only when there are none yet or when their paths, sizes or
    // times have changed, so checks in a row on the same folder share one copy.
    if (!c.REGOLE || c.REGOLECHIAVE != chiave) {
        // Old tables and old key go before the new ones are read. If the load fails, the context
        // holds neither, and the next check tries again instead of taking the old tables for
        // current.
        c.REGOLE.reset();
        c.REGOLECHIAVE.clear();
        auto regole = std::make_shared<REGOLE_MCTC>();
        QString motivo, oggetto;
        // Rule tables that are missing or cannot be read stop the check with a line, as a
        // missing rule file does. Skipping the line pass without a line would let the
        // booking pass with none of its lines, entries, mandatory sections or Checksum
        // checked. This mends that fault (a failure reported as success).
        if (!regole->carica(cartellaRegole, motivo, oggetto)) {
            segnala(QString(), QString(), oggetto, motivo + QStringLiteral(";0;"), 0);
            return false;
        }
        c.REGOLE = std::move(regole);
        c.REGOLECHIAVE = chiave;
    }
    // Taken after the cache is settled, because a reload replaces the object that the pointer
    // refers to.
    m_regole = c.REGOLE.get();

    // Raw lines. A file gone (or unreadable) since it was parsed gives a line, for the
    // same reason as a missing file above.
    if (!CARICA_FILEMISURABYTE(c, m_path)) {
        segnala(QString(), QString(), QFileInfo(m_path).fileName(), QStringLiteral("File non trovato;0;"), 0);
        return false;
    }
    // The loader stops at the limit, so the lines in memory are not the whole file. Checking them
    // would give wrong results for the end of the file, such as the missing line end and the
    // Checksum.
    if (c.FILEBYTE.TROPPERIGHE) {
        segnala(QString(), QString(), n2s(MAXRIGHE), QStringLiteral("Numero di righe superiore al massimo;0;"), 0);
        return false;
    }
    return true;
}

void Motore::passaRighe()
{
    // Lines are numbered from 1 because the number goes into the findings as it is. riga() takes
    // one off to index the array.
    for (int n = 1; n <= c.FILEBYTE.RIGHECOUNT; ++n) {
        // Must come before the line's first finding, because the collector limits findings per
        // line as well as per file.
        err.nuovaRiga();
        riga(n);
    }
}

// Checks one raw line in two stages. The loop over the bytes reports bad characters and line ends
// and notes where the brackets are. The part after it decides whether the line is a header, a
// broken header or an entry, and passes a usable entry to the rules. An empty m_sezione or entry
// switches off the steps that follow, and this is how a fault found early prevents further
// findings on the same text.
void Motore::riga(int n)
{
    const QByteArray& b = c.FILEBYTE.RIGHE[static_cast<size_t>(n - 1)].RIGA;
    const QString caratteri = platform::cp1252::decode(b);   // one character per byte
    const qsizetype len = b.size();
    // An '=' anywhere in the line changes how brackets are judged: "[Abc" is a broken header,
    // while "Nome=[" is an entry with a character that is not allowed.
    const bool conUguale = b.contains('=');
    const bool v200 = c.FILECORRENTE.VERSIONE == QLatin1String("200");

    qsizetype apertura = 0;   // 1-based positions, 0: none
    qsizetype chiusura = 0;
    qsizetype stampabili = 0; // printable characters so far (they are caratteri's, in order)
    QString stampabile;
    bool cattivo = false;

    for (qsizetype p = 1; p <= len; ++p) {
        const auto byte = static_cast<uchar>(b[p - 1]);
        // A control byte such as a tab is reported with its numeric value and left out of the
        // printable text. The flag adds a second finding later, under the name of the section or
        // entry it was found in.
        if (byte < 32 && byte != CR && byte != LF) {
            segnala(QStringLiteral("Verifica riga"), QString(), QString(),
                    QStringLiteral("Rilevato carattere non stampabile (") + n2s(byte) + QStringLiteral(");") + alla(n));
            cattivo = true;
        }
        if (byte >= 32) {
            stampabile.append(caratteri[p - 1]);
            ++stampabili;
        }
        if (byte == CR) {
            // p counts from 1, so b[p] is the byte after the current one. The test on len must
            // come first, or a CR at the very end would read past the data.
            if (p == len || static_cast<uchar>(b[p]) != LF)
                segnala(QStringLiteral("Fine riga"), QString(), QString(), QStringLiteral("Carattere LF mancante;") + alla(n));
            else
                ++p;   // the LF is taken together with its CR
        } else if (byte == LF) {
            segnala(QStringLiteral("Fine riga"), QString(), QString(), QStringLiteral("Carattere CR mancante;") + alla(n));
        }
        // Goes on only while each byte so far was printable, so positions in the line and in
        // stampabile agree. In "[A]" followed by CR LF the brackets are at 1 and 3, and the CR, at
        // 4 with three printable characters, stops here. After a control byte p stays ahead of the
        // count, so the steps below are skipped for the rest of the line.
        if (p > stampabili)
            continue;
        const QChar ch = caratteri[p - 1];

        if (ch == '[') {
            // When a line has several '[', the last one counts.
            apertura = p;
            if (p > 1) {
                if (!conUguale)
                    segnala(QStringLiteral("Sezione Errata"), QString(), QString(),
                            QStringLiteral("Trovato carattere prima della sezione;") + alla(n));
                else
                    segnala(QStringLiteral("Entry Errata"), QString(), QStringLiteral("["),
                            QStringLiteral("Trovato carattere non ammesso;") + alla(n));
            } else if (!conUguale) {
                // A header that starts in the first column opens a new attempt and ends the
                // silence after a refused one.
                m_sezioneRifiutata = false;
            }
        } else if (apertura == 0 && m_sezione.isEmpty() && !m_sezioneRifiutata) {
            // The value is the text so far: built only while the finding is kept.
            if (err.ammessa())
                segnala(QStringLiteral("Sezione Errata"), QString(), stampabile,
                        QStringLiteral("Trovato carattere prima della sezione;") + alla(n));
            else
                err.ometti();
        }
        // Reports blank lines before the first text. They hold nothing but a line end and do not
        // get past the test above, so the flag is still false at the first printable character of
        // a later line. One finding is made, at the number of that later line.
        if (n > 1 && !m_testoIniziato && v200)
            segnala(QStringLiteral("Sezione Errata"), QString(), QString(), QStringLiteral(" Trovata riga vuota;") + alla(n));
        m_testoIniziato = true;

        if (ch == ']') {
            chiusura = p;
            if (apertura == 0) {
                if (!conUguale)
                    segnala(QStringLiteral("Sezione Errata"), QString(), QString(),
                            QStringLiteral("Inizio sezione mancante;") + alla(n));
                else
                    segnala(QStringLiteral("Entry Errata"), QString(), QStringLiteral("]"),
                            QStringLiteral("Trovato carattere non ammesso;") + alla(n));
            }
        }
        // Tests the header's characters from '[' up to the one before ']', while no section is
        // open. A bad character marks the header as refused but does not stop the scan, so further
        // bad characters are reported too.
        if (apertura > 0 && chiusura == 0 && m_sezione.isEmpty()) {
            if (ch == ' ') {
                segnala(QStringLiteral("Sezione Errata"), QString(), QString(), QStringLiteral("Presenza Spazio;") + alla(n));
                m_sezioneRifiutata = true;
            } else if (!carattereIntestazione(ch)) {
                segnala(QStringLiteral("Sezione Errata"), QString(), QString(ch),
                        QStringLiteral("Presente carattere non ammesso;") + alla(n));
                m_sezioneRifiutata = true;
            }
        }
        if (apertura > 0 && chiusura > 0 && p != chiusura && !m_sezione.isEmpty()) {
            segnala(QStringLiteral("Sezione Errata"), QString(), QString(),
                    QStringLiteral("Presente carattere non ammesso dopo la sezione;") + alla(n));
            m_sezione.clear();
            m_sezioneRifiutata = true;
        }
    }

    // The last line is the one that can lack a line end altogether. "A=1" with nothing after it
    // gets two findings, one for LF and one for CR; a lone CR or LF has already been reported in
    // the loop.
    if (n == c.FILEBYTE.RIGHECOUNT) {
        const uchar ultimo = len > 0 ? static_cast<uchar>(b[len - 1]) : 0;
        if (ultimo != LF && ultimo != CR) {
            segnala(QStringLiteral("Fine riga"), QString(), QString(), QStringLiteral("Carattere LF mancante;") + alla(n));
            segnala(QStringLiteral("Fine riga"), QString(), QString(), QStringLiteral("Carattere CR mancante;") + alla(n));
        } else if (v200 && c.FILECORRENTE.TIPOSTRUMENTO != QLatin1String("PR2") && b == QByteArray("\r\n")) {
            segnala(QStringLiteral("Fine file"), QString(), QString(),
                    QStringLiteral("Presenza di una riga vuota alla fine del file;") + alla(n));
        }
    }

    // Both stay empty unless the line proves to be a usable entry of an open section, and the
    // calls at the end depend on that.
    QString entry, valore;
    // Set for a value with a space at either end. regoleEntry() still tells whether the entry is
    // known and fits the vehicle, but does not test the value.
    bool difettoso = false;
    // The positions count from 1. For "[ABC]" they are 1 and 5, so the name starts at index 1 and
    // has 5 - 1 - 1 = 3 characters. Brackets in reverse order give an empty name.
    if (apertura > 0 && chiusura > 0) {
        // A header.
        const QString nome = chiusura > apertura ? stampabile.mid(apertura, chiusura - apertura - 1) : QString();
        m_sezione = nome;
        if (nome.isEmpty())
            segnala(nome, QString(), QString(), QStringLiteral("Nome sezione stringa vuota non valida;") + alla(n));
        if (cattivo)
            segnala(nome, QString(), QString(), QStringLiteral("Trovato carattere non valido;") + alla(n));
        // Entry names must be unique within their section, not in the whole file.
        m_entryViste.clear();
        // A repeated section is reported once, at its header. Closing it keeps its entries from
        // being judged, and the refused flag keeps them from being reported as text outside a
        // section.
        if (m_sezioniViste.contains(chiaveNoCase(nome))) {
            segnala(nome, QString(), QString(), QStringLiteral("Sezione duplicata;") + alla(n));
            m_sezione.clear();
            m_sezioneRifiutata = true;
        } else {
            m_sezioniViste.insert(chiaveNoCase(nome));
            // The rule file lists numbered sections under one name, so "PesoAsse_2" is looked up
            // as "PesoAsse_$N". An unknown section is closed in the same way as a repeated one.
            if (!ESISTE_SEZIONE(c.FILEREGOLE, nomeRicercaSezione(nome))) {
                segnala(nome, QString(), QString(), QStringLiteral("Sezione estranea;") + alla(n));
                m_sezione.clear();
                m_sezioneRifiutata = true;
            }
        }
    } else if (apertura > 0) {
        // Without '=' the line was meant as a header, and the section is marked as refused. With
        // '=' it is an entry containing '['; it is reported, and entry stays empty so that no rule
        // runs on it.
        if (!conUguale) {
            segnala(QStringLiteral("Sezione Errata"), QString(), QString(), QStringLiteral("Fine sezione mancante;") + alla(n));
            m_sezioneRifiutata = true;
        } else {
            segnala(QStringLiteral("Entry errata"), QString(), stampabile, QStringLiteral("Trovato carattere non ammesso;") + alla(n));
        }
    } else if (chiusura == 0) {
        // An entry line.
        const qsizetype uguale = stampabile.indexOf('=');
        // Only the name is tested: the text before the first '=', or the whole line if there is
        // none. A blank line gives length 0 and no finding.
        const qsizetype fine = uguale < 0 ? stampabile.size() : uguale;
        for (qsizetype i = 0; i < fine; ++i)
            if (!carattereNomeEntry(stampabile[i], i == 0)) {
                if (err.ammessa())
                    segnala(QStringLiteral("Entry Errata"), QString(), QString(stampabile[i]),
                            QStringLiteral("Presente carattere non ammesso;") + alla(n));
                else
                    err.ometti();
            }
        // Blank lines are let through here; those at the start and at the end of the file have
        // their own findings.
        if (uguale < 0 && !stampabile.isEmpty()) {
            segnala(m_sezione, QString(), QString(),
                    QStringLiteral("Riga non valida;") + alla(n) + QStringLiteral("La riga non contiene il segno ="));
        } else if (uguale >= 0 && !m_sezione.isEmpty()) {
            // Splits at the first '=', so a value may contain further ones, as Base64 padding
            // does.
            entry = stampabile.left(uguale);
            valore = stampabile.mid(uguale + 1);
            // Looks for two entries on one line. In "A=1Nome=2" the value is "1Nome=2"; its '=' at
            // index 5 follows the letter 'e', which points to a lost line break. Key moduli,
            // Checksum entries and the FOT and IMM kinds are left out.
            if (v200 && !entry.contains(QLatin1String("ModuloChiave")) && !entry.contains(QLatin1String("Checksum"))
                && KIND != QLatin1String("FOT") && KIND != QLatin1String("IMM")) {
                const qsizetype secondo = valore.indexOf('=');
                if (secondo > 0 && lettera(valore[secondo - 1]))
                    segnala(m_sezione, entry, valore, QStringLiteral("CR LF mancanti;") + alla(n));
            }
            if (cattivo)
                segnala(m_sezione, entry, QString(), QStringLiteral("Trovato carattere non valido;") + alla(n));
            // The first occurrence is the one the rules judge. Clearing the name of a later one
            // keeps its value from being checked.
            if (m_entryViste.contains(chiaveNoCase(entry))) {
                segnala(m_sezione, entry, QString(), QStringLiteral("Entry duplicata;") + alla(n));
                entry.clear();
            } else {
                // Recorded before the test for spaces, so a second line with the same badly spaced
                // name is reported as a duplicate.
                m_entryViste.insert(chiaveNoCase(entry));
                if (entry.startsWith(' ') || entry.endsWith(' ')) {
                    segnala(m_sezione, entry, QString(), QStringLiteral("Entry presenza spazio;") + alla(n));
                    entry.clear();
                }
            }
            if (!entry.isEmpty() && (valore.startsWith(' ') || valore.endsWith(' ')) && m_versione == QLatin1String("200")) {
                segnala(m_sezione, entry, valore, QStringLiteral("Valore presenza spazio;") + alla(n));
                difettoso = true;
            }
        }
    }

    // Runs on the header line and again on each line of the section while it stays open. It can
    // close the section, which is why m_sezione is tested again below.
    if (!m_sezione.isEmpty())
        sezioniNumerate(n, entry, valore);
    if (!m_sezione.isEmpty() && !entry.isEmpty())
        if (regoleEntry(m_sezione, entry, valore, n, difettoso))
            CONTROLLO_ENTRY_SPECIALI(c, v, m_sezione, entry, valore, n, err);
    fineRiga(entry, valore, n);
    // Stored after the line's checks, and empty if the entry was refused. After the last line it
    // tells checksum() which entry to name.
    m_ultimaEntry = entry;
}

// Compares the number at the end of a section name with what the vehicle has: axles, fuels,
// exhaust banks or axles with a parking brake. An excess closes the section, so its remaining
// entries are skipped.
void Motore::sezioniNumerate(int n, const QString& entry, const QString& valore)
{
    enum class Regola { FrenoStaz, Alimentazione, Bancate, Assi, AssiSenzaSpazio };
    struct Numerata {
        const char* prefisso;
        Regola regola;
    };
    // The prefixes are tested in turn against the section name. The motorcycle one contains the
    // plain "AnalisiGasAlimentazione_", so the loop has to tell the two apart.
    static constexpr Numerata kNumerate[] = {
        {"DettagliFrenoStazionamentoAsse_", Regola::FrenoStaz},
        {"AnalisiGasAlimentazione_Moto_", Regola::Alimentazione},
        {"AnalisiGasAlimentazione_", Regola::Alimentazione},
        {"Analisi_EOBD_Cat_", Regola::Bancate},
        {"DettagliFreniAsse_", Regola::Assi},
        {"Dettagli_Pneumatici_Asse_", Regola::Assi},
        {"SospensioniAsse_", Regola::Assi},
        {"PesoAsse_", Regola::AssiSenzaSpazio},
        {"DerivaAsse_", Regola::AssiSenzaSpazio},
    };
    for (const Numerata& r : kNumerate) {
        // An earlier row may have refused the section, and then nothing is left to compare.
        if (m_sezione.isEmpty())
            return;
        const QString prefisso = QString::fromLatin1(r.prefisso);
        if (!m_sezione.contains(prefisso))
            continue;
        // Without this skip "AnalisiGasAlimentazione_Moto_1" would match the shorter prefix too,
        // leave "Moto_1" as its number and end the check with a conversion error.
        if (prefisso == QLatin1String("AnalisiGasAlimentazione_")
            && m_sezione.contains(QLatin1String("AnalisiGasAlimentazione_Moto_")))
            continue;
        // A copy is needed: the refusal below clears m_sezione, while the findings still need the
        // name.
        const QString S = m_sezione;
        const auto rifiuta = [&](const QString& entryRiga, const QString& valoreRiga, const QString& messaggio) {
            segnala(S, entryRiga, valoreRiga, messaggio + alla(n));
            m_sezione.clear();
            m_sezioneRifiutata = true;
        };
        // A number that is not a whole number: after the axle prefixes the section is not
        // conforming; after the stationing, fuel-supply and exhaust-bank prefixes the
        // conversion error ends the whole check at this line (the lines found so far stay,
        // and the check's caller adds the line of the internal error).
        const QString testoNumero = S.mid(prefisso.size());
        qint32 numero = 0;
        if (!LEGGI_INTERO(testoNumero, numero)) {
            if (r.regola == Regola::Assi || r.regola == Regola::AssiSenzaSpazio) {
                rifiuta(QString(), QString(), QStringLiteral("Sezione non conforme;"));
                return;
            }
            // The text is encoded in the local 8-bit form because VERIFICA_FILEMISURA decodes it
            // the same way when it puts the message into its finding.
            throw std::invalid_argument(
                QStringLiteral("'%1' is not a valid integer value").arg(testoNumero).toLocal8Bit().toStdString());
        }
        switch (r.regola) {
        case Regola::FrenoStaz:
            // This case is reported without closing the section. As the method runs on each line,
            // the finding comes back for the lines that follow.
            if (leggi(c.FILEAC2, kDL, QStringLiteral("AzionamentoFrenoStazionamento")) == QLatin1String("NON PRESENTE")) {
                segnala(S, entry, valore,
                        S + QStringLiteral("-Freno stazionamento non richiesto per il veicolo in prova;") + alla(n));
            } else if (numero > v.NUMASSI) {
                rifiuta(QString(), QString(), QStringLiteral(" Superiore al totale degli assi di stazionamento;"));
            } else if (!c.FILEAC2.TIPOSTRUMENTO.isEmpty()) {
                // One letter per axle, counted from 1. With "NS" section number 2 reads index 1,
                // finds 'S' and is accepted, while number 1 finds 'N' and is refused. The range
                // tests come first because they guard that index.
                const QString pos = leggi(c.FILEAC2, kDL, QStringLiteral("PosAssiStaz"));
                if (numero < 1 || numero > pos.size() || pos[numero - 1] != 'S')
                    rifiuta(QString(), testoNumero, QStringLiteral("Asse non azionato dal freno di stazionamento;"));
            }
            break;
        case Regola::Alimentazione:
            if (numero > v.NUMALIM)
                rifiuta(QString(), QString(), QStringLiteral("2° Alimentazione non esistente;"));
            break;
        case Regola::Bancate:
            // The bank count comes from the parsed form of this same file, so it is known even if
            // its section stands further down.
            if (v.TIPOALIMENTAZIONE != QLatin1String("GAS"))
                rifiuta(QString(), QString(), QStringLiteral("Sezione non consentita;"));
            else if (numero > INTERO_DA_STRINGA(leggi(c.FILECORRENTE, QStringLiteral("Analisi_EOBD"), QStringLiteral("NumBancate"))))
                rifiuta(QString(), QString(), QStringLiteral("Superiore al totale delle bancate;"));
            break;
        case Regola::Assi:
            if (numero > v.NUMASSI)
                rifiuta(QString(), QString(), QStringLiteral(" Superiore al totale degli assi;"));
            break;
        case Regola::AssiSenzaSpazio:
            // Same test as for the other axle sections; the message differs by its missing leading
            // space.
            if (numero > v.NUMASSI)
                rifiuta(QString(), QString(), QStringLiteral("Superiore al totale degli assi;"));
            break;
        }
    }
}

// Applies the rule tables to one entry. It finds the rule, decides whether the entry fits the
// vehicle and whether a value is due, then tests the value and calls the semantic check. It
// returns false if there is no rule, nothing is due, the entry is foreign to the vehicle or the
// value has outer spaces. It returns true even if the value had findings.
bool Motore::regoleEntry(const QString& S, const QString& E, const QString& V, int n, bool difettoso)
{
    const QString S1 = nomeRicercaSezione(S);
    const QString E1 = nomeRicercaEntry(E);
    // The Checksum has its own checks, in fineRiga() for version 100 and in checksum() for version
    // 200.
    if (E == QLatin1String("Checksum"))
        return false;
    const REGOLA_MCTC* r = m_regole->regola(S1, E1);
    if (!r) {
        // Tells a section unknown to the tables from an unknown entry of a known section.
        if (!m_regole->conosceSezione(S1))
            segnala(S, QString(), QString(), QStringLiteral("Sezione non conforme;") + alla(n));
        else
            segnala(S, E1, QString(), QStringLiteral("Entry non conforme;") + alla(n));
        return false;
    }

    // Whether the entry applies to this vehicle, by the number of its section.
    bool applica = true;
    // Fits names that end in an underscore and one digit: "PesoAsse_2" gives "PesoAsse" here and 2
    // as d below. The min guards names shorter than two characters.
    const QString radice = S.chopped(std::min<qsizetype>(2, S.size()));
    const QChar ultimo = S.isEmpty() ? QChar() : S.back();
    const int d = (ultimo >= '0' && ultimo <= '9') ? ultimo.digitValue() : -1;
    // Clears applica for parts the vehicle does not have. With NUMALIM 1 the entries of a second
    // gas section are not required, and with two axles those of a third axle are not. It has no
    // effect on AC2 and PR2 files, whose requirement is worked out without it.
    if (KIND == QLatin1String("GAS")
        && (radice == QLatin1String("AnalisiGasAlimentazione_Moto") || radice == QLatin1String("AnalisiGasAlimentazione"))
        && (d == 1 || d == 2))
        applica = d <= v.NUMALIM;
    else if (d >= 1
             && ((KIND == QLatin1String("DER") && radice == QLatin1String("DerivaAsse"))
                 || (KIND == QLatin1String("PES") && radice == QLatin1String("PesoAsse"))
                 || (KIND == QLatin1String("PFR") && radice == QLatin1String("DettagliFreniAsse"))
                 || (KIND == QLatin1String("SOS") && radice == QLatin1String("SospensioniAsse"))
                 || (KIND == QLatin1String("GOM") && radice == QLatin1String("Dettagli_Pneumatici_Asse"))))
        applica = d <= v.NUMASSI;
    else if (d >= 1 && KIND == QLatin1String("PFR") && radice == QLatin1String("DettagliFrenoStazionamentoAsse"))
        applica = v.FRENOSTAZ.isEmpty() || v.FRENOSTAZ.contains(ultimo);
    // For an electric fuel the sound levels of that fuel are not required. The first fuel is
    // looked at when there is one fuel and the second when there are two. Background noise depends
    // on the first fuel alone.
    if (KIND == QLatin1String("FON")) {
        applica = !(E == QLatin1String("RumoreFondo") && v.TIPOALIMENT1 == QLatin1String("ELETTRICO"));
        if (v.NUMALIM == 1 && tra(E, {"LivSonoroN1P1", "LivSonoroN1P2", "LivSonoroN1P3"}))
            applica = v.TIPOALIMENT1 != QLatin1String("ELETTRICO");
        if (v.NUMALIM == 2 && tra(E, {"LivSonoroN2P1", "LivSonoroN2P2", "LivSonoroN2P3"}))
            applica = v.TIPOALIMENT2 != QLatin1String("ELETTRICO");
    }

    // Vehicle class: the entry fits when the column of the vehicle's type is true; it is
    // foreign when that type's column is false. (A vehicle of none of the three types is
    // refused by the set-up before any entry is read.)
    const QString& tv = v.TIPOVEICOLO;
    const bool adatta = (tv == QLatin1String("LEGGERO") && r->LEGGERO) || (tv == QLatin1String("PESANTE") && r->PESANTI)
                        || (tv == QLatin1String("MOTOVEICOLO") && r->MOTOVEICOLO);
    if (!adatta && tra(tv, {"LEGGERO", "PESANTE", "MOTOVEICOLO"}))
        segnala(S, E, QString(), QStringLiteral("Entry estranea per il tipo di veicolo;") + alla(n));

    // Required.
    bool richiesta = KIND == QLatin1String("AC2")   ? r->OBB && r->AC2
                     : KIND == QLatin1String("PR2") ? r->OBB && r->PR2
                                                    : applica && r->OBB;
    QString legata;
    // A rule may tie its entry to another one. If that entry is in the file, its value alone
    // decides: filled makes this one required, empty lifts the requirement even when the rule says
    // mandatory. If it is absent, the decision above stands.
    if (!r->VERIFICAENTRY.isEmpty() && LEGGI_VALORE_ENTRY(c.FILECORRENTE, r->VERIFICASEZIONE, r->VERIFICAENTRY, legata))
        richiesta = !legata.isEmpty();
    // Comes last so that it wins: a value that is there gets checked even if the entry is
    // optional.
    if (!V.isEmpty())
        richiesta = true;

    const bool codificato = m_regole->codificato(r->TIPODATO);
    if (!richiesta || !adatta || difettoso)
        return false;

    // Set in the typed branch alone. A coded entry that is empty gets its finding in
    // valoreCodificato() and still goes on to the semantic check.
    bool mancante = false;
    if (codificato) {
        valoreCodificato(*r, S, E, V, n);
    } else if (V.isEmpty()) {
        // Under a rule with CONDIZIONE an empty value is no finding here, and the semantic check
        // gets it empty.
        if (!r->CONDIZIONE) {
            segnala(S, E, V, QStringLiteral("Dato Obbligatorio mancante;") + alla(n));
            mancante = true;
        }
    } else {
        valoreTipizzato(*r, S, E, E1, V, n);
    }
    if (!mancante)
        CONTROLLO_SEMANTICO(c, KIND, S, E, V, n2s(n), err);
    return true;
}

// Compares a value with the list of constants for its code. The result tells whether it fits, but
// regoleEntry() relies on the findings and does not use it.
bool Motore::valoreCodificato(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& V, int n)
{
    if (r.CONDIZIONE && V.isEmpty())
        return true;
    // For rules with MANUAL one leading '#' is taken off before the comparison, so "#A" is tested
    // as "A". The finding still shows the value as it was written.
    const QString W = (r.MANUAL && V.startsWith('#')) ? V.mid(1) : V;
    const QString& codice = r.TIPODATO;
    if (codice == QLatin1String("L")) {
        // Code L lists single characters, so the first DIM characters are looked up one by one.
        // With DIM 3 the value "AB" fails at index 2, where there is no character left.
        if (!W.isEmpty()) {
            for (qsizetype k = 0; k < r.DIM; ++k)
                if (k >= W.size() || !m_regole->valoreAmmesso(codice, QString(W[k]))) {
                    segnala(S, E, V, QStringLiteral("Valore costante non valido;") + alla(n));
                    return false;
                }
        } else if (!r.CONDIZIONE) {
            segnala(S, E, V, QStringLiteral("Dato obbligatorio mancante;") + alla(n));
            return false;
        }
        return true;
    }
    if (m_regole->valoreAmmesso(codice, W))
        return true;
    segnala(S, E, V, (W.isEmpty() ? QStringLiteral("Dato obbligatorio mancante;") : QStringLiteral("Valore costante non valido;")) + alla(n));
    return false;
}

// The type letter of the rule picks the validator. The validators that fill msg leave out the
// closing ';', so it is added here. A letter that is not listed gives no finding.
void Motore::valoreTipizzato(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& E1,
                             const QString& V, int n)
{
    const QString& t = r.TIPODATO;
    const QString& versione = c.FILECORRENTE.VERSIONE;
    QString msg;
    if (t == QLatin1String("N")) {
        // In IMM files this entry is measured against a size of 7 instead of the size in its rule.
        const int dimensione = (E == QLatin1String("DimensioneOriginale") && KIND == QLatin1String("IMM")) ? 7 : r.DIM;
        if (!VERIFICA_NUMERO(V, r.PRE, dimensione, false, r.MANUAL, versione, msg))
            segnala(S, E, V, msg + ';' + alla(n));
    } else if (t == QLatin1String("D")) {
        if (!VERIFICA_DATA(V))
            segnala(S, E, V, QStringLiteral("Valore data errata;") + alla(n));
    } else if (t == QLatin1String("H")) {
        if (!VERIFICA_ORA(V))
            segnala(S, E, V, QStringLiteral("Valore ora errata;") + alla(n));
    } else if (t == QLatin1String("B")) {
        if (!VERIFICA_BASE64(V, msg))
            segnala(S, E, V, msg + ';' + alla(n));
    } else if (t == QLatin1String("S")) {
        // Entries whose names are plain digits have no length check under this type.
        if (E1 == QLatin1String("$N"))
            return;
        // These two entries have the text type in the rules but hold measurements, so they go to
        // their own validators and skip the length tests below.
        if (E == QLatin1String("Deriva")) {
            if (!VERIFICA_DERIVA(V, versione, r.DIM, r.PRE, false, true, true, false, msg))
                segnala(S, E, V, msg + ';' + alla(n));
        } else if (E == QLatin1String("TempAmbiente")) {
            if (!VERIFICA_TEMPERATURA(V, versione, r.DIM, r.PRE, false, true, true, true, msg))
                segnala(S, E, V, msg + ';' + alla(n));
        } else {
            if (!VERIFICA_DIMENSIONE(V, r.DIM))
                segnala(S, E, V, QStringLiteral("Dimensione non valida;") + alla(n));
            // A value that is too short gets type 2, unlike one that is too long, which gets the
            // default 3.
            if (V.size() < r.DIMMIN)
                segnala(S, E, V, QStringLiteral("Dimensione non valida;") + alla(n), 2);
        }
    } else if (t == QLatin1String("C")) {
        caratteri(r, S, E, V, n);
    } else if (t == QLatin1String("K")) {
        // The first letter of the category picks the list: "M1" and "N2" share
        // DescrizioneVeicolo_MN. With another letter, or no category, no list is chosen and the
        // value is not checked.
        const QChar primo = v.CATEGORIAINT.isEmpty() ? QChar() : v.CATEGORIAINT[0];
        QString lista;
        if (primo == 'M' || primo == 'N')
            lista = QStringLiteral("DescrizioneVeicolo_MN");
        else if (primo == 'O')
            lista = QStringLiteral("DescrizioneVeicolo_O");
        else if (primo == 'L')
            lista = QStringLiteral("DescrizioneVeicolo_L");
        if (!lista.isEmpty()
            && !VALORE_IN_SEZIONE(platform::findFileNoCase(c.CARTELLALAVORO, QStringLiteral("MCTC.INI")), lista, V))
            segnala(kDL, QStringLiteral("DescrizioneVeicolo"), V, kVNC + alla(n), 9);
    }
}

// Checks character codes. The entry name decides whether letters and digits are both allowed, and
// some names have a test of their own before the general one.
void Motore::caratteri(const REGOLA_MCTC& r, const QString& S, const QString& E, const QString& V, int n)
{
    bool lettere = true;
    bool cifre = true;
    if (E == QLatin1String("CAP")) {
        lettere = false;
    } else if (E == QLatin1String("Provincia")) {
        cifre = false;
        // Stops at the first character outside A to Z, so the entry gets one finding from this
        // test however many are wrong.
        for (const QChar ch : V)
            if (ch < 'A' || ch > 'Z') {
                segnala(S, E, V, QStringLiteral("Carattere non ammesso;") + alla(n));
                break;
            }
    } else if (E == QLatin1String("DataPrimaImm")) {
        lettere = false;
    } else if (E == QLatin1String("AnnoPrimaImm")) {
        lettere = false;
        const qint32 anno = INTERO_DA_STRINGA(V);
        // Accepts the years from 1901 to the current one. The year comes from the platform clock,
        // not from the acceptance date.
        if (anno <= 1900 || anno > platform::clock().now().date().year())
            segnala(S, E, V, QStringLiteral("Anno non valida;") + alla(n));
    }
    if (V.size() < r.DIMMIN)
        segnala(S, E, V, QStringLiteral("Dimensione non valida;") + alla(n));
    // This entry is checked for its minimum length alone; the character test is skipped.
    if (E == QLatin1String("Telaio"))
        return;
    // These two entries are judged by the version 100 rules whatever the version of the file.
    const QString versione = (E == QLatin1String("DataPrimaImm") || E == QLatin1String("CAP"))
                                 ? QStringLiteral("100")
                                 : c.FILECORRENTE.VERSIONE;
    QString msg;
    if (!VERIFICA_CODICE(V, versione, r.DIM, 0, lettere, cifre, false, false, msg))
        segnala(S, E, V, msg + ';' + alla(n));
}

// Called for each line, also when the entry was refused; the name is then empty and neither test
// matches. The first test is the one place where a Checksum in a version 100 file is reported.
void Motore::fineRiga(const QString& E, const QString& V, int n)
{
    if (c.FILECORRENTE.VERSIONE == QLatin1String("100") && E == QLatin1String("Checksum"))
        segnala(m_sezione, QStringLiteral("Checksum"), QString(), QStringLiteral("Entry estranea;0;"));
    if (E == QLatin1String("TipoCollegamento") && !V.isEmpty() && tra(KIND, {"PFR", "SOS", "DER", "FOT", "OBD"})
        && V != QLatin1String("DIR") && V != QLatin1String("RETE")) {
        // The finding is filed under the file's first section, even when the entry was found in
        // another one.
        const QString prima = c.FILECORRENTE.SEZIONICOUNT > 0 ? c.FILECORRENTE.SEZIONI[0].NOMESEZIONE : QString();
        segnala(prima, QStringLiteral("TipoCollegamento"), V, kVNC + alla(n), 9);
    }
}

// Goes through the rule file and looks for each item in the file under check. The line pass
// reports what should not be there; this pass reports what is missing. A numbered rule section is
// first turned into as many instances as the vehicle requires.
void Motore::obbligatorie()
{
    const TFILEMISURA& regole = c.FILEREGOLE;
    const bool pesanteM2M3 = v.TIPOVEICOLO == QLatin1String("PESANTE") && tra(v.CATEGORIAINT, {"M2", "M3"});
    QString cifreStaz;
    // Keeps the axle digits alone. Their count is the number of instances and the digits are their
    // names: "13" asks for sections 1 and 3, not 1 and 2.
    for (const QChar ch : v.FRENOSTAZ)
        if (ch >= '1' && ch <= '9')
            cifreStaz += ch;
    // Matches the root, one character and "$N", as in "DettagliFreniAsse_$N", which is three
    // characters longer than its root.
    const auto conSuffisso = [](const QString& nome, const char* radice) {
        const QString r = QString::fromLatin1(radice);
        return nome.size() == r.size() + 3 && nome.startsWith(r) && nome.endsWith(QLatin1String("$N"));
    };

    for (int i = 0; i < regole.SEZIONICOUNT && i < MAXSEZIONI; ++i) {
        const TSEZIONE& R = regole.SEZIONI[static_cast<size_t>(i)];
        const QString& nome = R.NOMESEZIONE;
        const bool numerata = nome.contains(QLatin1String("$N"));
        const bool frenoStaz = KIND == QLatin1String("PFR") && conSuffisso(nome, "DettagliFrenoStazionamentoAsse");
        // A numbered rule section of a kind or name that no count is given for (and the
        // exhaust-bank sections when the booking's .OBD file is missing or names no 1 to 4
        // banks) is required once: its first instance, whatever sections came before it.
        int istanze = 1;
        if (numerata) {
            if (KIND == QLatin1String("GAS")) {
                istanze = v.NUMALIM;
            } else if (tra(KIND, {"DER", "PES", "SOS", "GOM"})) {
                istanze = v.NUMASSI;
            } else if (KIND == QLatin1String("PFR") && conSuffisso(nome, "DettagliFreniAsse")) {
                istanze = v.NUMASSI;
            } else if (frenoStaz) {
                istanze = c.FILECORRENTE.VERSIONE == QLatin1String("100") ? 0 : static_cast<int>(cifreStaz.size());
                bool presente = false;
                // The exemption below needs all nine possible sections to be absent. One that is
                // present brings back the need for the whole set.
                for (int k = 1; k <= 9; ++k)
                    presente = presente || ESISTE_SEZIONE(c.FILECORRENTE, QStringLiteral("DettagliFrenoStazionamentoAsse_") + n2s(k));
                if (!presente
                    && (v.AZIONAMENTOFRENOSTAZ == QLatin1String("ELETTRICO")
                        || (v.VEICOLO4WD
                            && leggi(c.FILECORRENTE, QStringLiteral("ProvaFreni"), QStringLiteral("TipoProvaFreni"))
                                   == QLatin1String("RULLI"))))
                    istanze = 0;
            } else if (KIND == QLatin1String("OBD")) {
                // A vehicle with this fuel type needs no exhaust-bank sections, so the .OBD file
                // is not opened.
                if (v.TIPOALIMENTAZIONE == QLatin1String("OPA")) {
                    istanze = 0;
                } else {
                    TFILEMISURA obd;
                    const QString cartella = QFileInfo(m_path).absolutePath();
                    if (platform::isSafeOutsideName(v.NOMEFILE)
                        && CARICA_FILEMISURA(cartella + '/' + v.NOMEFILE + QStringLiteral(".OBD"), QString(), obd)) {
                        const QString b = leggi(obd, QStringLiteral("Analisi_EOBD"), QStringLiteral("NumBancate"));
                        // The .OBD file was read but gives no count: no bank section is required.
                        // This differs from a file that cannot be read, where one stays required.
                        if (b.isEmpty())
                            istanze = 0;
                        else if (tra(b, {"1", "2", "3", "4"}))
                            istanze = b.toInt();
                    }
                }
            }
        }
        for (int k = 1; k <= istanze; ++k) {
            QString istanza = nome;
            // Replaces "$N" by the number: "PesoAsse_$N" gives "PesoAsse_2" for k = 2. For the
            // parking brake with digits "13", k = 2 takes the second digit and gives number 3.
            if (numerata)
                istanza = nome.chopped(2) + (frenoStaz ? QString(cifreStaz[k - 1]) : n2s(k));
            const QString testoSezione = KIND + ';' + istanza;
            if (ESISTE_SEZIONE(c.FILECORRENTE, istanza)) {
                // This section belongs to heavy vehicles of category M2 or M3. On others its
                // presence is a finding, its absence is not, and its entries are not looked at.
                if (istanza == QLatin1String("Vis_CtrlSupplBus") && !pesanteM2M3) {
                    err.aggiungiTesto(testoSezione, QString(), QString(), QStringLiteral("Sezione non consentita;0;"), 3);
                    break;
                }
                // A rule entry ending in "$N" stands for a numbered series, of which just number 1
                // is required here.
                for (const TENTRY& e : R.ENTRY) {
                    const QString nomeEntry = e.NOMEENTRY.endsWith(QLatin1String("$N"))
                                                  ? e.NOMEENTRY.chopped(2) + QStringLiteral("1")
                                                  : e.NOMEENTRY;
                    QString valore;
                    // Tests whether the entry is there, not whether it has a value; an empty value
                    // is a matter for regoleEntry().
                    if (!LEGGI_VALORE_ENTRY(c.FILECORRENTE, istanza, nomeEntry, valore))
                        err.aggiungiTesto(testoSezione, nomeEntry, QString(), QStringLiteral("Entry obbligatoria mancante;0;"), 3);
                }
            } else if (istanza != QLatin1String("Vis_CtrlSupplBus") || pesanteM2M3) {
                err.aggiungiTesto(testoSezione, QString(), QString(), QStringLiteral("Sezione obbligatoria mancante;0;"), 3);
            }
        }
    }
}

// Requires the Checksum to be the last entry of the last section, then checks its content against
// the approval number, the connection type and, for IMM, the matching .FOT file. It covers version
// 200 files, except for the kinds listed here.
void Motore::checksum()
{
    const TFILEMISURA& f = c.FILECORRENTE;
    if (f.VERSIONE != QLatin1String("200") || tra(KIND, {"DER", "SOS", "PRE", "PR2", "ACC"}))
        return;
    const int nSezioni = std::min(f.SEZIONICOUNT, MAXSEZIONI);
    // Findings on the content of the Checksum are given at the last line of the file, where the
    // entry should stand.
    const int nUltima = c.FILEBYTE.RIGHECOUNT;
    const QString kChecksum = QStringLiteral("Checksum");
    // A file with no section, or whose last section has no entry, has no Checksum either,
    // and says so: walking the entries alone would find nothing to report, and an unsigned
    // file would pass this pass as signed. This mends that fault (a failure reported as
    // success).
    if (nSezioni == 0) {
        segnala(QString(), kChecksum, QString(), QStringLiteral("Entry obbligatoria mancante;0;"));
        return;
    }
    const QString nomeUltima = f.SEZIONI[static_cast<size_t>(nSezioni - 1)].NOMESEZIONE;
    int ultima = 0;
    // Finds the first section with the last one's name, which is an earlier one if the name is
    // repeated. The loop needs no bound because the last section matches its own name.
    while (f.SEZIONI[static_cast<size_t>(ultima)].NOMESEZIONE != nomeUltima)
        ++ultima;

    const QString collegamento = leggi(f, f.SEZIONI[0].NOMESEZIONE, QStringLiteral("TipoCollegamento"));
    for (int q = 0; q < nSezioni; ++q) {
        const TSEZIONE& Q = f.SEZIONI[static_cast<size_t>(q)];
        if (q == ultima && Q.ENTRY.isEmpty()) {
            segnala(Q.NOMESEZIONE, kChecksum, QString(), QStringLiteral("Entry obbligatoria mancante;0;"));
            continue;
        }
        for (qsizetype j = 0; j < Q.ENTRY.size(); ++j) {
            const TENTRY& e = Q.ENTRY[j];
            // Passes the last entry of the chosen section and skips the rest, reporting a Checksum
            // found among them. If one more entry follows the Checksum, two findings come out: the
            // misplaced Checksum and the entry after it.
            if (q != ultima || j != Q.ENTRY.size() - 1) {
                if (e.NOMEENTRY == kChecksum)
                    segnala(Q.NOMESEZIONE, kChecksum, QString(), QStringLiteral("Entry Cecksum non posizionata nell'ultima riga;0;"));
                continue;
            }
            QString dummy;
            if (!LEGGI_VALORE_ENTRY(f, Q.NOMESEZIONE, kChecksum, dummy)) {
                segnala(Q.NOMESEZIONE, kChecksum, QString(), QStringLiteral("Entry obbligatoria mancante;0;"));
                break;
            }
            if (e.NOMEENTRY != kChecksum) {
                segnala(Q.NOMESEZIONE, e.NOMEENTRY, QString(), QStringLiteral("trovata riga dopo la entry Checksum;0;"));
                continue;
            }
            const QString& V = e.VALOREENTRY;
            QString omologazione;
            // With this connection type, or with a kind not in the table, the approval number
            // stays empty and is passed on that way.
            if (collegamento != QLatin1String("RS SENZA ESITO")) {
                // For each kind, the section and entry that hold the instrument's approval number.
                static const QHash<QString, QPair<QString, QString>> kOmologa = {
                    {"GAS", {"AnalisiGas", "NumOmologaAnalizzatore"}},
                    {"OPA", {"AnalisiOpacita", "NumOmologaOpacimetro"}},
                    {"FON", {"Fonometro", "NumOmologaFonometro"}},
                    {"FAR", {"ProvaFari", "NumOmologa"}},
                    {"FOT", {"FotoTarga", "Approvazione"}},
                    {"OBD", {"Analisi_EOBD", "NumOmologaScanTool"}},
                    {"PFR", {"ProvaFreni", "NumOmologa"}},
                };
                const auto it = kOmologa.constFind(KIND);
                if (it != kOmologa.constEnd())
                    omologazione = leggi(f, it->first, it->second);
            }
            QString msg;
            if (!VERIFICA_CHECKSUM(KIND, V, omologazione, msg)) {
                segnala(Q.NOMESEZIONE, kChecksum, V, msg + ';' + alla(nUltima));
            } else if (KIND == QLatin1String("IMM")) {
                TFILEMISURA fot;
                const QString cartella = QFileInfo(f.FILEPATH).absolutePath();
                PARTI_CHECKSUM imm, foto;
                // The .FOT file is looked for in the same folder under the file's own PROTOCOLLO.
                // If the name is refused, the file does not load or either Checksum cannot be
                // split, there is nothing to compare and no finding is made.
                if (platform::isSafeOutsideName(f.PROTOCOLLO)
                    && CARICA_FILEMISURA(cartella + '/' + f.PROTOCOLLO + QStringLiteral(".FOT"), QString(), fot)
                    && SCOMPONI_CHECKSUM(QStringLiteral("IMM"), V, imm)
                    && SCOMPONI_CHECKSUM(QStringLiteral("FOT"), leggi(fot, QStringLiteral("FotoTarga"), kChecksum), foto)) {
                    const auto confronta = [&](const QString& a, const QString& b, const char* messaggio) {
                        // Uses the section and entry left by the last line of the pass, and shows
                        // the value from the IMM file, not the one from the .FOT.
                        if (a != b)
                            segnala(m_sezione, m_ultimaEntry, a, QString::fromLatin1(messaggio) + alla(nUltima));
                    };
                    confronta(imm.idChiave, foto.idChiave, "ID chiave non congruente nel file fot;");
                    confronta(imm.dataRegistrazione, foto.dataRegistrazione, "Data chiave non congruente nel file fot;");
                    confronta(imm.tipoCollegamento, foto.tipoCollegamento,
                              "Tipo Collegamento chiave non congruente nel file fot;");
                    confronta(imm.omologazione, foto.omologazione, "Numomologazione non congruente nel file fot;");
                }
            }
            // The size test guards index 185, the 186th character, which states the connection
            // type. '3' goes with "DIR"; '4' goes with "RETE" and also with "RS SENZA ESITO". A
            // character other than 1 to 4 is not compared.
            if (!collegamento.isEmpty() && V.size() >= 186) {
                const QChar cifra = V[185];
                bool congruente = true;
                if (cifra == '1')
                    congruente = collegamento == QLatin1String("RS SENZA ESITO");
                else if (cifra == '2')
                    congruente = collegamento == QLatin1String("RS CON ESITO");
                else if (cifra == '3')
                    congruente = collegamento == QLatin1String("DIR");
                else if (cifra == '4')
                    congruente = collegamento == QLatin1String("RETE") || collegamento == QLatin1String("RS SENZA ESITO");
                if (!congruente)
                    segnala(Q.NOMESEZIONE, kChecksum, QString(cifra),
                            QStringLiteral("Tipo collegamento non congruente alla entry;") + alla(nUltima)
                                + QStringLiteral("TipoCollegamento=") + collegamento);
            }
        }
    }
}

// The key blocks of instruments connected by a serial line.
struct FamigliaChiavi {
    const char* checksum;
    // The index in this array is cast to PARTE_FIRMA, so the order must follow that enumeration.
    const char* chiavi[4];   // identifier, registration date, modulus, exponent
    const char* esclusoPer;  // a kind that skips the family, or nullptr
    const char* versione;    // entry of the protocol version
    const char* dimensione;  // size message
    bool carattereConValore; // the character message names the character
};

// The order of the rows matters: CONTROLLO_ENTRY_SPECIALI recognises the first two by their
// address and treats a further row as the last one. A new family needs its own branch there.
constexpr FamigliaChiavi kFamiglie[] = {
    {"ChecksumRS", {"IDChiaveRS", "DataRegChiaveRS", "ModuloChiaveRS", "EsponenteChiaveRS"}, nullptr,
     "NumVersioneProtocollo", "Dimensione non valida;", false},
    {"ChecksumContagiriRS",
     {"IDChiaveContagiriRS", "DataRegChiaveContagiriRS", "ModuloChiaveContagiriRS", "EsponenteChiaveContagiriRS"},
     "FON", "NumVersioneProtocolloContagiri", "Dimensione non valido;", false},
    {"ChecksumProvaVelocitaRS",
     {"IDChiaveProvaVelocitaRS", "DataRegChiaveProvaVelocitaRS", "ModuloChiaveProvaVelocitaRS",
      "EsponenteChiaveProvaVelocitaRS"},
     nullptr, "NumVersioneProtocolloProvaVelocita", "Dimensione non valido;", true},
};

} // namespace

// ---- findings ----

bool ERRORI_FORMALI::ammessa() const
{
    // There are two limits: one per line, which counts only while m_perRiga is set, and one for
    // the whole file. Once the file limit is reached, later lines cannot add findings either.
    return (!m_perRiga || m_dellaRiga < kMassimoPerRiga) && m_totali < kMassimoPerFile;
}

// Puts the kind before the section, as in "GAS;AnalisiGas". Callers that have already built this
// text use aggiungiTesto directly.
void ERRORI_FORMALI::aggiungi(const QString& sezione, const QString& entry, const QString& valore,
                              const QString& dettaglio, quint8 tipo)
{
    aggiungiTesto(m_tipo + ';' + sezione, entry, valore, dettaglio, tipo);
}

void ERRORI_FORMALI::aggiungiTesto(const QString& tipoSezione, const QString& entry, const QString& valore,
                                   const QString& dettaglio, quint8 tipo)
{
    if (!ammessa()) {
        // The line is left out, but its mark on the file under check is made: later rules
        // rely on the marks of the entries.
        SEGNA_ERRORE(m_contesto.FILECORRENTE, tipoSezione, entry, dettaglio, tipo);
        ++m_omesse;
        return;
    }
    aggiungiRiga(COMPONI_ERRORE(m_contesto.FILECORRENTE, tipoSezione, entry, valore, dettaglio, tipo));
}

// Cuts a block of findings at its CR LF pairs so that each line counts as one towards the limits.
// The pair stays with its line, and a last piece without it is kept as well.
void ERRORI_FORMALI::aggiungiRighe(const QString& righe)
{
    qsizetype inizio = 0;
    while (inizio < righe.size()) {
        qsizetype fine = righe.indexOf(QLatin1String("\r\n"), inizio);
        fine = fine < 0 ? righe.size() : fine + 2;
        aggiungiRiga(righe.mid(inizio, fine - inizio));
        inizio = fine;
    }
}

// Tests the limits itself, because aggiungiRighe() comes here without having done so.
void ERRORI_FORMALI::aggiungiRiga(const QString& riga)
{
    if (!ammessa()) {
        ++m_omesse;
        return;
    }
    ++m_dellaRiga;
    ++m_totali;
    m_testo += riga;
}

// Adds one closing line with the number of findings left out. It goes straight into the text, past
// the limits that caused the omissions. Setting the count back to zero makes a second call
// harmless.
void ERRORI_FORMALI::chiudi()
{
    if (m_omesse == 0)
        return;
    m_testo += COMPONI_ERRORE(m_contesto.FILECORRENTE, m_tipo + ';', QString(), QString::number(m_omesse),
                              QStringLiteral("Segnalazioni non riportate;0;"), 0);
    m_omesse = 0;
}

// ---- entry points ----

bool CARICA_FILEMISURABYTE(CONTESTO_VERIFICA& contesto, const QString& path)
{
    // On a false return FILEBYTE still holds the lines of an earlier file, so the caller must not
    // go on to read it.
    const QString trovato = TROVA_FILE(path);
    if (trovato.isEmpty())
        return false;
    QFile f(trovato);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // At most one line more than the limit is needed to tell that the file is too long.
    QByteArray bytes;
    char blocco[BLOCCOLETTURA];
    int righe = 0;
    for (;;) {
        const qint64 n = f.read(blocco, BLOCCOLETTURA);
        if (n <= 0)
            break;
        bytes.append(blocco, n);
        for (qint64 i = 0; i < n; ++i)
            if (blocco[i] == '\n' || blocco[i] == '\r')
                ++righe;
        // CR and LF are counted one by one, so a normal line counts twice. With a limit of 100
        // lines, more than 202 marks mean at least 101 lines, enough for the split below to see
        // that the limit is passed.
        if (righe > 2 * (MAXRIGHE + 1))
            break;
    }
    CARICA_FILEMISURABYTE_DA_BYTE(contesto, bytes, trovato);
    const QDateTime scritto = QFileInfo(trovato).lastModified();
    // Set after the split and only when the file system gives a valid time.
    if (scritto.isValid())
        contesto.FILEBYTE.DATAFILE = NUMERO_DA_DATAORA(scritto);
    return true;
}

void CARICA_FILEMISURABYTE_DA_BYTE(CONTESTO_VERIFICA& contesto, const QByteArray& bytes, const QString& path)
{
    TFILEMISURABYTE& fb = contesto.FILEBYTE;
    fb.TIPOSTRUMENTO = tipoDaPath(path);
    fb.VERSIONE = estensione200(path) ? QStringLiteral("200") : QStringLiteral("100");
    // The first eight characters of the file name, in upper case, with the extension counted if
    // the name is shorter.
    fb.PROTOCOLLO = QFileInfo(path).fileName().left(8).toUpper();
    fb.FILEPATH = path;
    fb.RIGHE.clear();
    fb.RIGHECOUNT = 0;
    fb.TROPPERIGHE = false;

    qsizetype inizio = 0;
    const qsizetype n = bytes.size();
    // Takes the bytes from inizio up to fine as one line, with its line end, which riga() needs
    // for its checks. At the limit it sets the flag and refuses, so a file of exactly MAXRIGHE
    // lines is still accepted.
    const auto aggiungi = [&](qsizetype fine) {
        if (fb.RIGHECOUNT >= MAXRIGHE) {
            fb.TROPPERIGHE = true;
            return false;
        }
        TRIGA r;
        r.RIGA = bytes.mid(inizio, fine - inizio);
        r.RIGACOUNT = static_cast<qint32>(r.RIGA.size());
        fb.RIGHE.push_back(std::move(r));
        ++fb.RIGHECOUNT;
        inizio = fine;
        return true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char b = bytes[i];
        // A line ends at LF, or at a CR that no LF follows. "A", CR, LF, "B", CR, "C" gives three
        // lines: the first keeps both marks, the second its CR, and the third is added after the
        // loop.
        if (b == '\n' || (b == '\r' && (i + 1 >= n || bytes[i + 1] != '\n'))) {
            if (!aggiungi(i + 1))
                return;
        }
    }
    if (inizio < n)
        aggiungi(n);
}

// Runs the engine and lets exceptions through once the omitted findings have been told. The result
// depends on the whole string, so text already in errori makes it false.
bool CONTROLLO_FORMALE(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, QString& errori)
{
    ERRORI_FORMALI err(contesto, errori, tipoDaPath(path));
    try {
        Motore(contesto, veicolo, path, err).esegui();
    } catch (...) {
        err.chiudi();   // the lines left out so far are still told
        throw;
    }
    err.chiudi();
    return errori.isEmpty();
}

// Like CONTROLLO_FORMALE, but an exception becomes a finding and a false result instead of
// reaching the caller. That finding is added to the string directly, so the collector's limits
// cannot drop it.
bool VERIFICA_FILEMISURA(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, QString& errori)
{
    // An internal error ends the check with a line of its own: with only the lines found
    // before it, a file could pass having been checked in part. This mends that fault (a
    // failure reported as success).
    const QString tipo = tipoDaPath(path);
    try {
        return CONTROLLO_FORMALE(contesto, veicolo, path, errori) && errori.isEmpty();
    } catch (const std::exception& e) {
        errori += COMPONI_ERRORE(contesto.FILECORRENTE, tipo + ';', QString(), QString::fromLocal8Bit(e.what()),
                                 QStringLiteral("Errore interno nella verifica;0;"), 0);
    } catch (...) {
        errori += COMPONI_ERRORE(contesto.FILECORRENTE, tipo + ';', QString(), QString(),
                                 QStringLiteral("Errore interno nella verifica;0;"), 0);
    }
    return false;
}

// The result depends on errori alone. visualOk is written only for an .AC2 file that passed with
// no findings, so the caller must give it a value beforehand. The text of this second visual check
// is dropped; its verdict is what is wanted.
bool VERIFICA_FILE(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, bool& visualOk,
                   QString& errori)
{
    if (VERIFICA_FILEMISURA(contesto, veicolo, path, errori) && estensioneMaiuscola(path) == QLatin1String(".AC2")) {
        QString locale;
        TFILEMISURA copia = contesto.FILECORRENTE;   // the engine's marks stay as they are
        visualOk = CONTROLLO_SEZIONI_VISIVE(copia, path, locale, false);
    }
    return errori.isEmpty();
}

// Reads a further file once per check and keeps it in the context. The caller gets a pointer it
// does not own, valid until preparazione() empties the cache, or null if the file could not be
// loaded.
const TFILEMISURA* ALTRO_FILE(CONTESTO_VERIFICA& contesto, const QString& path)
{
    const auto it = contesto.ALTRIFILE.constFind(path);
    if (it != contesto.ALTRIFILE.constEnd())
        return it->get();
    auto file = std::make_shared<TFILEMISURA>();
    if (!CARICA_FILEMISURA(path, QString(), *file))
        file.reset();
    // A failed load is stored too, as a null pointer, so an absent file is not searched for again
    // at each entry that asks for it.
    contesto.ALTRIFILE.insert(path, file);
    return file.get();
}

QString DATA_ACCETTAZIONE(const CONTESTO_VERIFICA& contesto)
{
    // An empty PROTOCOLLO means that no .AC2 was loaded, and the .ACC is used in its place. An
    // .AC2 that is there but lacks the date does not fall back on the .ACC.
    const TFILEMISURA& f = contesto.FILEAC2.PROTOCOLLO.isEmpty() ? contesto.FILEACC : contesto.FILEAC2;
    return leggi(f, QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione"));
}

// Sends the entry to the content rules for its kind. Kinds that are not acceptance or booking
// files are handled as result files.
void CONTROLLO_SEMANTICO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                         const QString& entry, const QString& valore, const QString& riga, ERRORI_FORMALI& errori)
{
    if (tipo == QLatin1String("ACC") || tipo == QLatin1String("PRE"))
        CONTROLLO_ACC(contesto, tipo, sezione, entry, valore, riga, errori);
    else if (tipo == QLatin1String("AC2") || tipo == QLatin1String("PR2"))
        CONTROLLO_AC2(contesto, tipo, sezione, entry, valore, riga, errori);
    else
        CONTROLLO_FILE_RISULTATO(contesto, tipo, sezione, entry, valore, riga, errori);
}

// Rules tied to an entry's name whatever its section, run for entries that regoleEntry() let
// through. The tests are independent of one another, so one entry can get several findings.
void CONTROLLO_ENTRY_SPECIALI(CONTESTO_VERIFICA& c, const VEICOLO& veicolo, const QString& S, const QString& E,
                              const QString& V, int n, ERRORI_FORMALI& err)
{
    Q_UNUSED(veicolo);
    const QString& KIND = err.tipo();
    const QString alla = QString::number(n) + ';';
    const auto segnala = [&](const QString& dettaglio, quint8 tipo = 3, const QString& valore = QString()) {
        err.aggiungi(S, E, valore.isNull() ? V : valore, dettaglio, tipo);
    };
    // Reads another entry of the same section. It comes from the parsed file, so it may stand
    // further down than the line being checked.
    const auto proprio = [&](const char* x) { return leggi(c.FILECORRENTE, S, QLatin1String(x)); };
    const QString vis = QStringLiteral("Vis_IdentificazioneVeicolo");
    const bool conAC2 = !c.FILEAC2.PROTOCOLLO.isEmpty();

    if (E == QLatin1String("Note")) {
        // Outer spaces do not count: a note of three letters and ten spaces is too short. An empty
        // note is accepted.
        const QString t = V.trimmed();
        if (!t.isEmpty() && t.size() < 10)
            segnala(QStringLiteral("Nota inferiore a 10 caratteri;") + alla);
    }
    if (E == QLatin1String("NumVersioneProtocollo") && !V.isEmpty()) {
        // The kinds in the list accept protocol 200 alone; the others accept 210 as well.
        const bool ok = tra(KIND, {"DEC", "FOT", "OBD", "PFR"}) ? V == QLatin1String("200") : tra(V, {"200", "210"});
        if (!ok)
            segnala(kVNC + alla, 9);
    }
    if (E == QLatin1String("DataVersioneProtocollo") && V != QLatin1String("11082009"))
        segnala(kVNC + alla, 9);
    if (E == QLatin1String("DataMisura")) {
        const QString accettazione = DATA_ACCETTAZIONE(c);
        // Compares the converted dates, not the texts.
        if (DATA_DA_STRINGA(V) != DATA_DA_STRINGA(accettazione))
            segnala(QStringLiteral("Data misura diversa dalla data di accettazione;") + alla
                    + QStringLiteral("DataAccettazione=") + accettazione);
    }
    if (E == QLatin1String("FineMisura") && !V.isEmpty()) {
        // Times are compared in seconds. With controls that end at 10:00:00, a measurement ending
        // at that second passes and one ending a second later does not.
        const qint64 t = secondi(V);
        if (conAC2) {
            const QString fine = leggi(c.FILEAC2, vis, QStringLiteral("OraFineControlli"));
            if (!fine.isEmpty() && t > secondi(fine))
                segnala(QStringLiteral("Ora fine misura superiore all'ora fine controlli;") + alla);
            if (t < secondi(leggi(c.FILEAC2, vis, QStringLiteral("OraInizioControlli"))))
                segnala(QStringLiteral("Ora fine misura inferiore all'ora inizio controlli;") + alla);
        }
        const QString inizio = proprio("InizioMisura");
        // A measurement must last at least one second: an end equal to the start is a finding. An
        // end time that converts to 0 is left out of this test.
        if (t != 0 && !inizio.isEmpty() && secondi(inizio) >= t)
            segnala(QStringLiteral("Ora fine misura precedente o uguale all'inizio misura;") + alla);
    }
    if (E == QLatin1String("InizioMisura") && !V.isEmpty() && conAC2) {
        const qint64 t = secondi(V);
        const QString inizio = leggi(c.FILEAC2, vis, QStringLiteral("OraInizioControlli"));
        const QString fine = leggi(c.FILEAC2, vis, QStringLiteral("OraFineControlli"));
        // Both limits are included, so a measurement may start in the same second in which the
        // controls start or end.
        if (!inizio.isEmpty() && secondi(inizio) > t)
            segnala(QStringLiteral("Ora inizio misura inferiore all'ora inizio controlli;") + alla);
        if (!fine.isEmpty() && secondi(fine) < t)
            segnala(QStringLiteral("Ora inizio misura superiore all'ora fine controlli;") + alla);
    }
    if (!V.isEmpty()
        && tra(E, {"DataScadenza", "DataScadSospensioni", "DataScadenzaAnalizzatore", "DataScadenzaContagiri",
                   "DataScadenzaProvaVelocita", "DataScadenzaOpacimetro", "DataScadFonometro", "DataScadCalibratore",
                   "DataScadContagiri", "DataScadenzaScanTool"})) {
        // A value with a leading '#' and more than eight characters in all is read from the eight
        // characters after the mark.
        const QString D = (V.size() > 8 && V.startsWith('#')) ? V.mid(1, 8) : V;
        if (VERIFICA_DATA(D)) {
            const QDate x = DATA_DA_NUMERO(DATA_DA_STRINGA(D));
            const QDate accettazione = DATA_DA_NUMERO(DATA_DA_STRINGA(DATA_ACCETTAZIONE(c)));
            // The instrument stays valid to the end of the month in which it expires: with an
            // expiry on the 10th, an acceptance on the 25th of that month passes. The upper limit
            // uses the exact day, twelve months after acceptance.
            const QDate fineMese(x.year(), x.month(), x.daysInMonth());
            if (fineMese < accettazione)
                segnala(QStringLiteral("DataScadenza inferiore alla data odierna;") + alla);
            if (x > accettazione.addMonths(12))
                segnala(QStringLiteral("DataScadenza superiore all'anno solare dalla data odierna;") + alla);
        }
    }
    // The version goes with an external rev counter: it is required if the connection is "ESTERNO"
    // and must be empty otherwise.
    if (KIND != QLatin1String("FON") && E == QLatin1String("NumVersioneProtocolloContagiri")) {
        if (proprio("TipoCollegamentoContagiri") == QLatin1String("ESTERNO")) {
            if (V.isEmpty())
                segnala(QStringLiteral("Dato obbligatorio mancante;") + alla, 0);
        } else if (!V.isEmpty()) {
            segnala(kVNC + alla, 9);
        }
    }
    if (tra(E, {"NumOmologaAnalizzatore", "NumOmologaOpacimetro", "NumOmologaFonometro", "NumOmologa"})) {
        QString msg;
        if (!VERIFICA_LISTA_OMOLOGAZIONI(V, msg))
            segnala(msg + ';' + alla);
    }
    if (E == QLatin1String("CodErrore") && !V.isEmpty())
        segnala(QStringLiteral("CodErrore valorizzato: Misura non valida;") + alla);
    // These kinds do not go through the key checks below.
    if (tra(KIND, {"PFR", "VEL"}))
        return;

    for (const FamigliaChiavi& fam : kFamiglie) {
        int chiave = -1;   // 0..3 a key entry, 4 the Checksum entry
        if (E == QLatin1String(fam.checksum))
            chiave = 4;
        for (int i = 0; i < 4; ++i)
            if (E == QLatin1String(fam.chiavi[i]))
                chiave = i;
        // The entry is not part of this family, or the family does not count for this kind. The
        // names differ between families, so at most one of them handles the entry.
        if (chiave < 0 || (fam.esclusoPer && KIND == QLatin1String(fam.esclusoPer)))
            continue;
        bool applica = false;
        QString omologazione;
        if (&fam == &kFamiglie[0]) {
            applica = proprio("TipoCollegamento") == QLatin1String("RS SENZA ESITO");
            if (KIND == QLatin1String("GAS"))
                omologazione = proprio("NumOmologaAnalizzatore");
            else if (KIND == QLatin1String("OPA"))
                omologazione = proprio("NumOmologaOpacimetro");
            else if (KIND == QLatin1String("FON"))
                omologazione = proprio("NumOmologaFonometro");
            else if (KIND == QLatin1String("FAR"))
                omologazione = proprio("NumOmologa");
        } else if (&fam == &kFamiglie[1]) {
            applica = proprio("TipoCollegamentoContagiri") == QLatin1String("ESTERNO");
            omologazione = proprio("NumOmologaContagiri");
        } else {
            // Whether the speed-test keys are due depends on the vehicle's category and emission
            // directive, both read from the .AC2.
            applica = tra(leggi(c.FILEAC2, kDL, QStringLiteral("CategoriaInternazionale")), {"L1e", "L2e", "L6e"})
                      || leggi(c.FILEAC2, kDL, QStringLiteral("DirettivaEmissioniGasMotociclo")) == QLatin1String("NESSUNA");
            omologazione = proprio("NumOmologaProvaVelocita");
        }
        const QString versione = leggi(c.FILECORRENTE, S, QLatin1String(fam.versione));
        // The two protocol versions sign in different ways: the Checksum entry is due with "200"
        // and the four key entries with "210". With "210" a filled ChecksumRS is therefore
        // reported as not allowed, and an empty IDChiaveRS as missing.
        applica = applica && versione == QLatin1String(chiave == 4 ? "200" : "210");
        CONTROLLO_FIRMA_STRUMENTO(err, S, E, V, alla, static_cast<PARTE_FIRMA>(chiave), applica, omologazione,
                                  QString::fromLatin1(fam.dimensione), fam.carattereConValore);
    }
}

// Checks one part of an instrument's key block. A part that does not apply must be empty and one
// that applies must be filled; only then is its content looked at, in a way that depends on the
// part.
void CONTROLLO_FIRMA_STRUMENTO(ERRORI_FORMALI& err, const QString& sezione, const QString& entry, const QString& V,
                               const QString& riga, PARTE_FIRMA parte, bool applica, const QString& omologazione,
                               const QString& messaggioDimensione, bool carattereConValore)
{
    // Accepts the line number with or without its ';': both "12" and "12;" become "12;".
    const QString dopo = riga.endsWith(';') ? riga : riga + ';';
    const auto segnala = [&](const QString& dettaglio, quint8 tipo = 3) { err.aggiungi(sezione, entry, V, dettaglio, tipo); };
    if (!applica) {
        if (!V.isEmpty())
            segnala(kVNC + dopo, 9);
        return;
    }
    if (V.isEmpty()) {
        segnala(QStringLiteral("Dato Obbligatorio mancante;") + dopo);
        return;
    }
    if (parte == PARTE_FIRMA::Checksum) {
        QString msg;
        if (!VERIFICA_CHECKSUM_RS(V, omologazione, msg))
            segnala(msg + ';' + dopo);
        return;
    }
    if (parte == PARTE_FIRMA::Id || parte == PARTE_FIRMA::DataRegistrazione)
        return;   // only required
    // The lengths are in Base64 characters: 172 are 43 groups of four, as 128 bytes need, and 4
    // are one group. A wrong length does not stop the character test below.
    if (V.size() != (parte == PARTE_FIRMA::Modulo ? 172 : 4))
        segnala(messaggioDimensione + dopo);
    // Reports the first wrong character and stops. Its position is given counting from 1.
    for (qsizetype i = 0; i < V.size(); ++i)
        if (!CARATTERE_BASE64(V[i])) {
            segnala(carattereConValore
                        ? QStringLiteral("Carattere non valido (%1 nella posizione %2);").arg(V[i]).arg(i + 1) + dopo
                        : QStringLiteral("Carattere non valido (%1);").arg(i + 1) + dopo);
            break;
        }
}
