/*
 * Turns the bytes of an exchange file into a TFILEMISURA and then searches, marks and reports on
 * that model. Both loaders empty the model, fill in its kind and version from the path, and feed
 * blocks of bytes to one Lettore, which cuts them into lines and stores sections and entries. The
 * version must be set before the first byte because the reader's rule for blanks depends on it,
 * and the reader's closing call must come last because it stores the entries of the last section.
 * The look-ups and marking functions then work on the filled model by exact names, and the error
 * functions build on the marking ones.
 */
#include "vehicle/filemisura.h"

#include "platform/cp1252.h"
#include "platform/fileutil.h"
#include "vehicle/conversioni.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

const QString kCarattereNonValido = QStringLiteral("Carattere non valido");
const QString kPresenzaSpazio = QStringLiteral("Presenza spazio");

// The result keeps its dot and starts at the last one, so "a.b.pfr" gives ".PFR"; a name without a
// dot gives an empty text.
QString estensioneMaiuscola(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

bool estensioneVersione200(const QString& ext)
{
    static const QStringList k200 = {".AC2", ".PR2", ".FOT", ".IMM", ".DEC", ".GOM"};
    return k200.contains(ext);
}

// Works on the upper-case extension with its dot: ".AC2" gives "AC2", a longer ".ABCDE" gives its
// last three characters "CDE", and a short ".F" gives "F".
QString tipoDaPath(const QString& path)
{
    const QString ext = estensioneMaiuscola(path);
    return ext.size() > 3 ? ext.right(3) : ext.mid(1);
}

// Byte -> character of Windows-1252, one character per byte: this stands in for the
// Windows ANSI code page in which the inspection network writes its files, so that a
// byte 0x80 reads as the euro sign and not as a control character.
const std::array<QChar, 256>& tabellaCaratteri()
{
    // Built once, on the first call, by decoding all 256 byte values together; after that each
    // byte of a file costs one array access.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        const QString s = platform::cp1252::decode(all);
        // Should the decoder return fewer than 256 characters, the remaining bytes map to the
        // character of the same number, so every slot is filled.
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = i < s.size() ? s[i] : QChar(i);
        return t;
    }();
    return table;
}

void svuota(TFILEMISURA& m)
{
    m.TIPOSTRUMENTO.clear();
    m.VERSIONE.clear();
    m.PROTOCOLLO.clear();
    m.FILEPATH.clear();
    m.ESITOFILEMISURA.clear();
    m.ESITOFINALE = 0;
    m.SEZIONICOUNT = 0;
    for (TSEZIONE& s : m.SEZIONI)
        s = TSEZIONE{};
}

// The byte-level reader: one pass, state carried across read blocks.
class Lettore {
public:
    // Reserves room for a full section at once; emptying the vector between sections keeps that
    // room. The model is held by reference and must outlive the reader.
    explicit Lettore(TFILEMISURA& m) : m_model(m) { m_raccolta.reserve(MAXENTRY); }

    // Blocks may be cut anywhere, even inside a name or between CR and LF, because the unfinished
    // line and its marks live in members. Blocks must come in file order.
    void blocco(const char* data, qsizetype n)
    {
        const auto& chars = tabellaCaratteri();
        for (qsizetype i = 0; i < n; ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            if (m_crPendente) {
                m_crPendente = false;
                if (b == '\n')
                    continue;   // CR LF is one line end, also across two blocks
            }
            if (b == '\r') {
                fineRiga(true);
                m_crPendente = true;
            } else if (b == '\n') {
                fineRiga(true);
            } else if (b < 32) {
                // The character is not added to the text but still counts as a byte of the line:
                // "Tar", a tab, "ga=1" becomes the entry "Targa" with value "1", marked as wrong.
                m_haByte = true;
                m_segnata = true;
                m_causaControllo = true;
            } else {
                m_haByte = true;
                carattere(chars[b]);
            }
        }
    }

    // Call once after the last block. A last line without a line end is still stored, then the
    // entries still held are moved into their section; without this call the last section would
    // stay empty.
    void fine()
    {
        if (m_haByte)
            fineRiga(false);
        riversa();
    }

private:
    // Notes bracket and "=" positions while the line grows, so the line end can tell a header from
    // an entry without a second scan. After the first "=" of a line that does not start with "[",
    // brackets are plain text: "k=a[b]" is an entry with value "a[b]".
    void carattere(QChar c)
    {
        const qsizetype pos = m_testo.size();
        m_testo.append(c);
        if (c == '[') {
            if (pos == 0) {
                m_apertura = 0;
                m_chiusura = -1;
            } else if (!m_uguale) {
                // A header that does not start the line: wrong, and the entries after it
                // belong to no section until the next good header.
                m_apertura = pos;
                m_chiusura = -1;
                m_segnata = true;
                m_sezioneCorrente.clear();
            }
        } else if (c == ']') {
            if (m_apertura >= 0) {
                // A later "]" replaces an earlier one, so "[a]b]" names the section "a]b", while
                // in "[AB]xx" the text after the bracket is ignored.
                m_chiusura = pos;
            } else if (!m_uguale) {
                m_segnata = true;
                m_causaSpazio = true;
            }
        } else if (c == ' ') {
            // The opening position stays set after the "]", so a blank behind the header, as in
            // "[AB] ", marks it as well. The version can turn to 200 part way through a file, and
            // headers read before that are not held to this rule.
            if (m_apertura >= 0 && m_model.VERSIONE == QLatin1String("200")) {
                m_segnata = true;
                m_causaSpazio = true;
            }
        } else if (c == '=') {
            m_uguale = true;
        }
    }

    void fineRiga(bool terminata)
    {
        // Counted before the line is stored, so items carry their own number. A last line without
        // a line end does not raise the count and carries the number reached so far.
        if (terminata && m_haByte)
            ++m_numeroRiga;
        if (m_testo.isEmpty()) {
            // Blank, or only control characters: no item; the mark stays for the next line.
            azzeraRiga();
            return;
        }
        // A header needs both brackets. "x[AB]" still opens section AB, marked as wrong, whereas
        // "x[AB" opens none and leaves no current section, so the entries after it are dropped.
        // "[AB" at the start of a line is taken as an entry of the current section.
        if (m_apertura >= 0 && m_chiusura >= 0)
            intestazione(m_testo.mid(m_apertura + 1, m_chiusura - m_apertura - 1));
        else if (!m_sezioneCorrente.isEmpty())
            entry();
        // Marks are cleared here and not in azzeraRiga, which also runs for lines without text,
        // whose mark has to survive.
        m_segnata = false;
        m_causaControllo = false;
        m_causaSpazio = false;
        azzeraRiga();
    }

    void intestazione(const QString& nome)
    {
        // Must run before the section count goes up, because the collected entries are filed under
        // the last counted section.
        riversa();
        if (m_model.SEZIONICOUNT >= MAXSEZIONI) {
            segnaLimite(m_model.SEZIONI[MAXSEZIONI - 1], QStringLiteral("Numero massimo di sezioni superato"));
            // With no current section the entries below the refused header are skipped instead of
            // being added to the 20th section.
            m_sezioneCorrente.clear();
            return;
        }
        TSEZIONE& s = m_model.SEZIONI[static_cast<size_t>(m_model.SEZIONICOUNT)];
        ++m_model.SEZIONICOUNT;
        s.NOMESEZIONE = nome;
        s.NUMRIGA = m_numeroRiga;
        s.ERRATA = m_segnata;
        // A control character takes precedence over a blank when a header has both faults; a
        // header marked only for a misplaced "[" gets an empty cause.
        s.TIPOERRORE = m_causaControllo ? kCarattereNonValido : m_causaSpazio ? kPresenzaSpazio : QString();
        // An empty header "[]" takes up a section, but its empty name counts as no current
        // section, so the entries under it are not stored.
        m_sezioneCorrente = nome;
    }

    void entry()
    {
        if (m_model.SEZIONICOUNT == 0)
            return;
        if (m_raccolta.size() >= static_cast<size_t>(MAXENTRY)) {
            segnaLimite(m_model.SEZIONI[static_cast<size_t>(m_model.SEZIONICOUNT - 1)],
                        QStringLiteral("Numero massimo di entry superato"));
            return;
        }
        TENTRY e;
        // Only the first "=" separates: "a=b=c" gives name "a" and value "b=c". A line without "="
        // becomes a name with an empty value.
        const qsizetype eq = m_testo.indexOf('=');
        if (eq < 0) {
            e.NOMEENTRY = m_testo;
        } else {
            e.NOMEENTRY = m_testo.left(eq);
            e.VALOREENTRY = m_testo.mid(eq + 1);
        }
        e.ERRATO = m_segnata;
        e.NUMRIGA = QString::number(m_numeroRiga);
        // Accepted in whatever section it stands and effective from the next line on; "210" is
        // treated as "200", and no entry sets the version back.
        if (e.NOMEENTRY == QLatin1String("NumVersioneProtocollo")
            && (e.VALOREENTRY == QLatin1String("200") || e.VALOREENTRY == QLatin1String("210")))
            m_model.VERSIONE = QStringLiteral("200");
        m_raccolta.push_back(std::move(e));
    }

    // Only the first line past a limit is named; later ones add nothing.
    void segnaLimite(TSEZIONE& s, const QString& testo)
    {
        // Both limits share this test, so if the 20th section already overflowed with entries, a
        // 21st header leaves that first cause in place.
        if (s.TIPOERRORE.startsWith(QLatin1String("Numero massimo")))
            return;
        s.ERRATA = true;
        s.TIPOERRORE = testo + QStringLiteral(" (riga %1)").arg(m_numeroRiga);
    }

    // The collected entries go to the section they were read in.
    void riversa()
    {
        // The test for collected entries matters after the section limit: each further header
        // calls this with nothing collected, and without the test the 20th section's list would be
        // replaced by an empty one.
        if (m_model.SEZIONICOUNT > 0 && !m_raccolta.empty()) {
            TSEZIONE& s = m_model.SEZIONI[static_cast<size_t>(m_model.SEZIONICOUNT - 1)];
            s.ENTRY = QList<TENTRY>(m_raccolta.begin(), m_raccolta.end());
            s.ENTRYCOUNT = static_cast<qint32>(s.ENTRY.size());
        }
        m_raccolta.clear();
    }

    void azzeraRiga()
    {
        m_testo.clear();
        m_apertura = -1;
        m_chiusura = -1;
        m_uguale = false;
        m_haByte = false;
    }

    TFILEMISURA& m_model;
    std::vector<TENTRY> m_raccolta;
    QString m_sezioneCorrente;
    qint32 m_numeroRiga = 0;
    bool m_segnata = false;
    bool m_causaControllo = false;
    bool m_causaSpazio = false;
    bool m_crPendente = false;
    // the line being collected
    QString m_testo;
    qsizetype m_apertura = -1;
    qsizetype m_chiusura = -1;
    bool m_uguale = false;
    bool m_haByte = false;
};

// Run after svuota, which clears these same fields. The version set here is provisional: an entry
// read later can raise "100" to "200".
void intestazioneModello(TFILEMISURA& model, const QString& path, const QString& protocollo)
{
    model.TIPOSTRUMENTO = tipoDaPath(path);
    model.PROTOCOLLO = protocollo;
    model.FILEPATH = path;
    model.VERSIONE = estensioneVersione200(estensioneMaiuscola(path)) ? QStringLiteral("200") : QStringLiteral("100");
}

} // namespace

QString TROVA_FILE(const QString& path)
{
    if (path.isEmpty())
        return {};
    // The path as given wins, so the search that ignores case runs only when no file has exactly
    // that name. Folders do not count as files.
    if (QFileInfo(path).isFile())
        return path;
    const QFileInfo info(path);
    const QString found = platform::findFileNoCase(info.path(), info.fileName());
    return QFileInfo(found).isFile() ? found : QString();
}

// The model records the path that was found, which may differ in case from the one asked for. If
// the file exists but cannot be opened, the result is False with kind, version and path filled in
// and no sections.
bool CARICA_FILEMISURA(const QString& path, const QString& protocollo, TFILEMISURA& model)
{
    svuota(model);
    const QString found = TROVA_FILE(path);
    if (found.isEmpty())
        return false;
    intestazioneModello(model, found, protocollo);
    const QDateTime written = QFileInfo(found).lastModified();
    if (written.isValid())
        model.DATAFILE = NUMERO_DA_DATAORA(written);

    QFile f(found);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    Lettore lettore(model);
    char buffer[BLOCCOLETTURA];
    bool ok = true;
    for (;;) {
        const qint64 n = f.read(buffer, BLOCCOLETTURA);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        lettore.blocco(buffer, n);
    }
    // Also run after a read error, so that the entries collected up to then reach their section.
    lettore.fine();
    return ok;
}

void CARICA_FILEMISURA_DA_BYTE(const QByteArray& bytes, const QString& path, const QString& protocollo,
                               TFILEMISURA& model)
{
    svuota(model);
    intestazioneModello(model, path, protocollo);
    Lettore lettore(model);
    // Cuts the data as the file loader does: 10000 bytes go in as blocks of 8192 and 1808; empty
    // data gives a model without sections.
    for (qsizetype i = 0; i < bytes.size(); i += BLOCCOLETTURA)
        lettore.blocco(bytes.constData() + i, std::min<qsizetype>(BLOCCOLETTURA, bytes.size() - i));
    lettore.fine();
}

bool ESISTE_SEZIONE(const TFILEMISURA& model, const QString& sezione)
{
    if (sezione.isEmpty())
        return false;
    // The second bound keeps the index inside the fixed array whatever value the public count
    // holds.
    for (qint32 i = 0; i < model.SEZIONICOUNT && i < MAXSEZIONI; ++i)
        if (model.SEZIONI[static_cast<size_t>(i)].NOMESEZIONE == sezione)
            return true;
    return false;
}

namespace {

// One search for reading and marking: Model may be const or not, and the entry is handed to found
// accordingly. It goes on through later sections of the same name until one holds the entry, and
// found runs at most once.
template <typename Model, typename Fn>
bool cercaEntry(Model& model, const QString& sezione, const QString& entry, Fn&& found)
{
    if (sezione.isEmpty())
        return false;
    for (qint32 i = 0; i < model.SEZIONICOUNT && i < MAXSEZIONI; ++i) {
        auto& s = model.SEZIONI[static_cast<size_t>(i)];
        if (s.NOMESEZIONE != sezione)
            continue;
        for (auto& e : s.ENTRY)
            if (e.NOMEENTRY == entry) {
                found(e);
                return true;
            }
    }
    return false;
}

} // namespace

bool LEGGI_VALORE_ENTRY(const TFILEMISURA& model, const QString& sezione, const QString& entry, QString& valore)
{
    return cercaEntry(model, sezione, entry, [&](const TENTRY& e) { valore = e.VALOREENTRY; });
}

// The output is set to the result of a miss first and overwritten whole on a hit. The names
// searched for must therefore not refer to fields of out, which are cleared before the search.
void LEGGI_ENTRY(const TFILEMISURA& model, const QString& sezione, const QString& entry, TENTRY& out)
{
    out.NOMEENTRY.clear();
    out.VALOREENTRY.clear();
    out.NUMRIGA.clear();
    out.ERRATO = true;
    cercaEntry(model, sezione, entry, [&](const TENTRY& e) { out = e; });
}

// Marks the first section of that name only and replaces any cause it already had, including one
// set by the loader.
bool SEGNA_SEZIONE_ERRATA(TFILEMISURA& model, const QString& sezione, const QString& causa)
{
    if (sezione.isEmpty())
        return false;
    for (qint32 i = 0; i < model.SEZIONICOUNT && i < MAXSEZIONI; ++i) {
        TSEZIONE& s = model.SEZIONI[static_cast<size_t>(i)];
        if (s.NOMESEZIONE == sezione) {
            s.ERRATA = true;
            s.TIPOERRORE = causa;
            return true;
        }
    }
    return false;
}

// Marks the entry LEGGI_VALORE_ENTRY would read; later duplicates stay unmarked.
bool SEGNA_ENTRY_ERRATA(TFILEMISURA& model, const QString& sezione, const QString& entry, const QString& causa)
{
    return cercaEntry(model, sezione, entry, [&](TENTRY& e) {
        e.ERRATO = true;
        e.TIPOERRORE = causa;
    });
}

// The section argument already holds kind and section joined by ";". With "PFR;ProvaFreni", entry
// "E", value "1;2", detail "D" and type 9 the line is "PFR;ProvaFreni;E;//1;2;D;9". If value and
// entry both hold ";", only the value gets the slashes.
QString COMPONI_ERRORE(TFILEMISURA& verifica, const QString& tipoSezione, const QString& entry,
                       const QString& valore, const QString& dettaglio, quint8 tipo)
{
    const bool valoreConPv = valore.contains(';');
    const bool entryConPv = !valoreConPv && entry.contains(';');
    const QString riga = tipoSezione + ';' + (entryConPv ? QStringLiteral("//") : QString()) + entry + ';'
                         + (valoreConPv ? QStringLiteral("//") : QString()) + valore + ';' + dettaglio + ';'
                         + QString::number(tipo) + QStringLiteral("\r\n");

    SEGNA_ERRORE(verifica, tipoSezione, entry, dettaglio, tipo);
    return riga;
}

void SEGNA_ERRORE(TFILEMISURA& verifica, const QString& tipoSezione, const QString& entry, const QString& dettaglio,
                  quint8 tipo)
{
    // The section name is what follows the first ";": "PFR;ProvaFreni" gives "ProvaFreni", and a
    // text without ";" is used whole.
    const qsizetype pv = tipoSezione.indexOf(';');
    const QString sezione = pv < 0 ? tipoSezione : tipoSezione.mid(pv + 1);
    // An empty entry marks the section whatever the type. A named entry with a type other than 9
    // marks nothing, and neither does a name the model does not hold.
    if (entry.isEmpty())
        SEGNA_SEZIONE_ERRATA(verifica, sezione, dettaglio);
    else if (!sezione.isEmpty() && tipo == 9)
        SEGNA_ENTRY_ERRATA(verifica, sezione, entry, dettaglio);
}

// Kinds compare exactly and in upper case. "PES" is a known kind with an empty section name, so it
// empties sezione, unlike an unknown kind.
void SEZIONE_DA_TIPO(const QString& tipo, QString& sezione)
{
    struct Riga {
        const char* tipo;
        const char* sezione;
    };
    static constexpr Riga kTabella[] = {
        {"PFR", "ProvaFreni"},     {"PES", ""},
        {"GAS", "AnalisiGas"},     {"OPA", "AnalisiOpacita"},
        {"FAR", "ProvaFari"},      {"FON", "Fonometro"},
        {"SOS", "Sospensioni"},    {"DER", "Deriva"},
        {"OBD", "Analisi_EOBD"},   {"FOT", "FotoTarga"},
        {"GOM", "Pneumatici"},     {"DEC", "ProvaDecelerometro"},
        {"VEL", "ProvaVelocita"},
    };
    for (const Riga& r : kTabella)
        if (tipo == QLatin1String(r.tipo)) {
            sezione = QString::fromLatin1(r.sezione);
            return;
        }
}

void RILEVA_TIPO_FILE(const TFILEMISURA& verifica, const QString& path, QString& versione)
{
    versione = QStringLiteral("100");
    // The extension decides first; the content is looked at only for the other kinds.
    if (estensioneVersione200(estensioneMaiuscola(path))) {
        versione = QStringLiteral("200");
        return;
    }
    QString sezione;
    SEZIONE_DA_TIPO(tipoDaPath(path), sezione);
    QString valore;
    // A kind without a main section leaves the name empty, the look-up fails and "100" stands.
    // Otherwise "200" and "210" give "200", and another value is returned as written in the file.
    if (LEGGI_VALORE_ENTRY(verifica, sezione, QStringLiteral("NumVersioneProtocollo"), valore))
        versione = (valore == QLatin1String("200") || valore == QLatin1String("210")) ? QStringLiteral("200") : valore;
}
