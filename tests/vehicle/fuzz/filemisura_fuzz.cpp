// Feeds random bytes to the exchange-file loader as file contents, then runs the
// look-ups, the formal-error line, the version detection and the value conversions on
// whatever it stored. The model's limits are checked on every input.
#include "vehicle/conversioni.h"
#include "vehicle/filemisura.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the kind, so version-200 rules are reached too.
    static const char* const kNomi[] = {"f.PFR", "f.AC2", "f.ACC", "f.PES", "f.GOM", "f.SOS", "f.cfg", "f"};
    const QString nome = QString::fromLatin1(kNomi[data[0] % 8]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    TFILEMISURA m;
    CARICA_FILEMISURA_DA_BYTE(bytes, nome, QStringLiteral("12345678"), m);
    if (m.SEZIONICOUNT < 0 || m.SEZIONICOUNT > MAXSEZIONI)
        std::abort();
    for (int i = 0; i < m.SEZIONICOUNT; ++i) {
        const TSEZIONE& s = m.SEZIONI[static_cast<size_t>(i)];
        if (s.ENTRYCOUNT != s.ENTRY.size() || s.ENTRYCOUNT > MAXENTRY)
            std::abort();
        for (const TENTRY& e : s.ENTRY) {
            QString v;
            if (!LEGGI_VALORE_ENTRY(m, s.NOMESEZIONE, e.NOMEENTRY, v))
                std::abort();
            VALORE_REALE(e.VALOREENTRY);
            INTERO_DA_STRINGA(e.VALOREENTRY);
            DATA_DA_STRINGA(e.VALOREENTRY);
            DATA_DA_STRINGA_ZERO(e.VALOREENTRY);
            ORA_DA_STRINGA(e.VALOREENTRY);
            ARROTONDA_DECIMALI(e.NOMEENTRY.size() % 2 ? 0 : -1, VALORE_REALE(e.VALOREENTRY));
            const QString riga = COMPONI_ERRORE(m, m.TIPOSTRUMENTO + ';' + s.NOMESEZIONE, e.NOMEENTRY,
                                                e.VALOREENTRY, QStringLiteral("x;1;"), 9);
            if (!riga.endsWith(QLatin1String("\r\n")))
                std::abort();
        }
    }
    QString versione;
    RILEVA_TIPO_FILE(m, nome, versione);
    return 0;
}
