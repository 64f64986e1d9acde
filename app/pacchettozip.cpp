// A ZIP package checked whole before use (see the header).
#include "app/pacchettozip.h"

#include <QFile>
#include <QSet>

#include <unzip.h>

#include <vector>

// Opens a ZIP through minizip, walks its directory once and refuses the archive at the first entry
// that breaks a rule. apri() gathers the handle, the positions and the entry list in locals and
// moves them into the object only at the end, so an index means the same entry in m_voci and in
// Zip::pos. Both readers then go through vai(), which opens the entry, and leggiAperta(), which
// consumes and closes it. The handle has one current entry, so reads must not overlap.
struct PacchettoZip::Zip {
    unzFile f = nullptr;
    std::vector<unz64_file_pos> pos;
    // Runs on each early return of apri() too, where the local Zip is dropped; f is null when the
    // open failed.
    ~Zip()
    {
        if (f)
            unzClose(f);
    }
};

namespace {
constexpr unsigned long kHostUnix = 3;
// Masks the file type out of a Unix mode: 0120777 gives 0120000, a symbolic link.
constexpr unsigned long kTipoFile = 0170000;
constexpr unsigned long kLink = 0120000;
constexpr unsigned long kFlagCifrato = 1;

void imposta(QString* errore, const QString& testo)
{
    if (errore)
        *errore = testo;
}
} // namespace

// Constructor and destructor are defined here because the unique_ptr member needs Zip complete to
// delete it.
PacchettoZip::PacchettoZip() = default;
PacchettoZip::~PacchettoZip() = default;

void PacchettoZip::chiudi()
{
    m_zip.reset();
    m_voci.clear();
}

QString PacchettoZip::controllaNome(const QString& nome)
{
    if (nome.isEmpty())
        return QStringLiteral("nome vuoto");
    if (nome.contains('\\'))
        return QStringLiteral("percorso con barra rovesciata");
    if (nome.startsWith('/'))
        return QStringLiteral("percorso assoluto");
    if (nome.contains(':'))
        return QStringLiteral("lettera di unit\u00e0 o nome riservato");
    for (const QChar c : nome)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("carattere di controllo nel nome");
    // One trailing slash only marks a folder: "a/b/" is checked as "a" and "b", while "a//" still
    // leaves an empty part and is refused.
    QString n = nome;
    if (n.endsWith('/'))
        n.chop(1);
    for (const QString& parte : n.split('/')) {
        if (parte.isEmpty() || parte == QLatin1String(".") || parte == QLatin1String(".."))
            return QStringLiteral("parte di percorso non ammessa");
    }
    return {};
}

bool PacchettoZip::apri(const QString& file, QString* errore)
{
    // The previous archive goes first, so a failed apri() leaves the object empty.
    chiudi();
    auto zip = std::make_unique<Zip>();
    zip->f = unzOpen64(QFile::encodeName(file).constData());
    if (!zip->f) {
        imposta(errore, QStringLiteral("archivio non leggibile"));
        return false;
    }
    unz_global_info64 gi{};
    if (unzGetGlobalInfo64(zip->f, &gi) != UNZ_OK || gi.number_entry > ZPOS64_T(kMaxVoci)) {
        imposta(errore, QStringLiteral("numero di voci non ammesso"));
        return false;
    }
    QList<VocePacchetto> voci;
    QSet<QString> nomi;
    qint64 totale = 0;
    int r = unzGoToFirstFile(zip->f);
    while (r == UNZ_OK) {
        unz_file_info64 info{};
        char nome[1024];
        // A name of 1024 bytes or more would arrive cut short, and the checks would judge a
        // different name.
        if (unzGetCurrentFileInfo64(zip->f, &info, nome, sizeof nome, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.size_filename >= sizeof nome) {
            imposta(errore, QStringLiteral("voce non leggibile"));
            return false;
        }
        VocePacchetto v;
        // The explicit length keeps an embedded NUL in the string, where controllaNome() refuses
        // it as a control character.
        v.nome = QString::fromUtf8(nome, static_cast<qsizetype>(info.size_filename));
        const QString perche = controllaNome(v.nome);
        if (!perche.isEmpty()) {
            imposta(errore, QStringLiteral("voce \"") + v.nome + QStringLiteral("\" rifiutata: ") + perche);
            return false;
        }
        // The upper 16 bits of the external attributes are read as a Unix mode only when the high
        // byte of the version field names a Unix host.
        if ((info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & kTipoFile) == kLink) {
            imposta(errore, QStringLiteral("voce \"") + v.nome + QStringLiteral("\" rifiutata: collegamento"));
            return false;
        }
        if (info.flag & kFlagCifrato) {
            imposta(errore, QStringLiteral("voce \"") + v.nome + QStringLiteral("\" rifiutata: cifrata"));
            return false;
        }
        v.cartella = v.nome.endsWith('/');
        v.dimensione = static_cast<qint64>(info.uncompressed_size);
        // Without case and trailing slash, "Dir/" and "dir" give the same key and count as a
        // repetition.
        QString chiave = v.nome.toUpper();
        if (chiave.endsWith('/'))
            chiave.chop(1);
        if (nomi.contains(chiave)) {
            imposta(errore, QStringLiteral("voce \"") + v.nome + QStringLiteral("\" ripetuta"));
            return false;
        }
        nomi.insert(chiave);
        // The single size is tested first, unsigned, so the sum cannot overflow: 300 MiB plus 300
        // MiB reaches 600 MiB and is refused.
        if (info.uncompressed_size > ZPOS64_T(kMaxTotale) || (totale += v.dimensione) > kMaxTotale) {
            imposta(errore, QStringLiteral("contenuto oltre il limite"));
            return false;
        }
        unz64_file_pos p{};
        unzGetFilePos64(zip->f, &p);
        zip->pos.push_back(p);
        voci << v;
        r = unzGoToNextFile(zip->f);
    }
    // The walk must stop at the end of the list, not on an error, and must have met as many
    // entries as the archive declares.
    if (r != UNZ_END_OF_LIST_OF_FILE || ZPOS64_T(voci.size()) != gi.number_entry) {
        imposta(errore, QStringLiteral("indice dell'archivio danneggiato"));
        return false;
    }
    m_zip = std::move(zip);
    m_voci = voci;
    return true;
}

// A folder matches only with its trailing slash, as stored.
int PacchettoZip::trova(const QString& nome) const
{
    for (qsizetype i = 0; i < m_voci.size(); ++i)
        if (m_voci[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// On success the entry stays open, and the caller must close it.
bool PacchettoZip::vai(int indice, QString* errore)
{
    if (!m_zip || indice < 0 || indice >= m_voci.size()) {
        imposta(errore, QStringLiteral("voce inesistente"));
        return false;
    }
    if (unzGoToFilePos64(m_zip->f, &m_zip->pos[static_cast<std::size_t>(indice)]) != UNZ_OK
        || unzOpenCurrentFile(m_zip->f) != UNZ_OK) {
        imposta(errore, QStringLiteral("voce \"") + m_voci[indice].nome + QStringLiteral("\" non leggibile"));
        return false;
    }
    return true;
}

namespace {
// Reads the open entry in pieces, handing each to `sink`; checks size and CRC.
template <typename Sink>
bool leggiAperta(unzFile f, qint64 attesa, qint64 max, Sink&& sink, QString* errore, const QString& nome)
{
    char buf[16384];
    qint64 letti = 0;
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(f, buf, sizeof buf);
        if (n < 0) {
            ok = false;
            imposta(errore, QStringLiteral("voce \"") + nome + QStringLiteral("\" danneggiata"));
            break;
        }
        if (n == 0)
            break;
        letti += n;
        // The limits are tested before the sink runs, so it never receives a byte beyond them.
        if (letti > max || letti > attesa || !sink(buf, n)) {
            ok = false;
            imposta(errore, QStringLiteral("voce \"") + nome + QStringLiteral("\" oltre la dimensione dichiarata"));
            break;
        }
    }
    // Closing happens on failure too; minizip reports a CRC mismatch here, and only for an entry
    // read to its end, so the byte count is compared as well.
    const int c = unzCloseCurrentFile(f);
    if (ok && (c != UNZ_OK || letti != attesa)) {
        ok = false;
        imposta(errore, QStringLiteral("voce \"") + nome + QStringLiteral("\": controllo CRC non superato"));
    }
    return ok;
}
} // namespace

bool PacchettoZip::leggi(int indice, QByteArray* out, qint64 max, QString* errore)
{
    if (!vai(indice, errore))
        return false;
    // Collected locally, so a failed read leaves the caller's buffer untouched.
    QByteArray data;
    const bool ok = leggiAperta(
        m_zip->f, m_voci[indice].dimensione, max,
        [&](const char* p, int n) {
            data.append(p, n);
            return true;
        },
        errore, m_voci[indice].nome);
    if (ok && out)
        *out = data;
    return ok;
}

bool PacchettoZip::estrai(int indice, const QString& file, QString* errore)
{
    if (!vai(indice, errore))
        return false;
    QFile out(file);
    // NewOnly fails on an existing file, so the removal below can only hit a file created here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        unzCloseCurrentFile(m_zip->f);
        imposta(errore, QStringLiteral("impossibile scrivere ") + file);
        return false;
    }
    const bool ok = leggiAperta(
        m_zip->f, m_voci[indice].dimensione, kMaxTotale,
        [&](const char* p, int n) { return out.write(p, n) == n; }, errore, m_voci[indice].nome);
    out.close();
    // close() flushes buffered bytes, so a write error may first show after it.
    if (!ok || out.error() != QFileDevice::NoError) {
        out.remove();
        // When the read failed, leggiAperta() has already set the reason.
        if (ok)
            imposta(errore, QStringLiteral("impossibile scrivere ") + file);
        return false;
    }
    return true;
}
