// The result files of the other instruments of the inspection line through the whole
// formal check (line pass, entry rules, content rules, mandatory sections, Checksum line),
// each with its booking next to it in the work folder's LAVORO, as the line keeps them.
//
// tests/data/verifica/<kind>/ holds, for each kind, a file P0000001.<KIND> that passes and
// casi.txt, the cases that break it, one rule family each. casi.txt, line by line:
//   prenotazione: auto.AC2               the booking fixture (tests/data/verifica)
//   prenotazione: Section/Entry=value    a change of the booking (before the first case:
//                                        for every check; after it: for that case only)
//   altro: P0000001.PFR                  another file of the booking, from the kind's folder
//   caso: text                           a new case
//   poni: Section/Entry=value            the entry set (added at the end of its section
//                                        when the file has none)
//   togli: Section/Entry                 the entry's line dropped
//   attesa: line                         a finding the case gives, in order
// The clock is fixed at 31 March 2026, 10:00:00, the day of the bookings' acceptance.
// To change a fixture on purpose, edit the file or the case and run this test: a failing
// case prints the findings the check gave, which are the new expected lines once reviewed.

#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include "dativerifica.h"
#include "stampa.h"
#include "platform/clock.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
const QString kNumero = QStringLiteral("P0000001");

struct Modifica {
    QString sezione, entry, valore;
    bool togli = false;
};

struct Caso {
    QString descrizione;
    QList<Modifica> file, prenotazione;
    QStringList altri, attese;
};

struct Scheda {
    QString prenotazione;
    QList<Modifica> modificheComuni;
    QStringList altriComuni;
    QList<Caso> casi;
};

QStringList righe(const QString& testo)
{
    QStringList out = testo.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// "Section/Entry=value" or "Section/Entry".
Modifica modifica(const QString& testo, bool togli)
{
    Modifica m;
    m.sezione = testo.section('/', 0, 0);
    const QString resto = testo.section('/', 1);
    m.entry = resto.section('=', 0, 0);
    m.valore = resto.section('=', 1);
    m.togli = togli;
    return m;
}

Scheda leggiScheda(const QString& path)
{
    Scheda s;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return s;
    Caso* caso = nullptr;
    for (const QByteArray& grezza : f.readAll().split('\n')) {
        const QString riga = QString::fromUtf8(grezza).trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        const QString chiave = riga.section(':', 0, 0);
        const QString valore = riga.section(':', 1).trimmed();
        if (chiave == "caso") {
            s.casi.append(Caso{});
            caso = &s.casi.last();
            caso->descrizione = valore;
        } else if (chiave == "prenotazione" && !valore.contains('/')) {
            s.prenotazione = valore;
        } else if (chiave == "prenotazione") {
            (caso ? caso->prenotazione : s.modificheComuni) << modifica(valore, false);
        } else if (chiave == "altro") {
            (caso ? caso->altri : s.altriComuni) << valore;
        } else if (chiave == "poni" && caso) {
            caso->file << modifica(valore, false);
        } else if (chiave == "togli" && caso) {
            caso->file << modifica(valore, true);
        } else if (chiave == "attesa" && caso) {
            caso->attese << valore;
        } else {
            ADD_FAILURE() << "casi.txt: line not understood: " << riga.toStdString();
        }
    }
    return s;
}

// Applies a change to INI text with LF line ends. An entry the section lacks is added at
// the section's end, before a closing Checksum line.
QByteArray applica(const QByteArray& testo, const Modifica& m)
{
    QList<QByteArray> linee = testo.split('\n');
    if (!linee.isEmpty() && linee.last().isEmpty())
        linee.removeLast();
    const QByteArray intestazione = '[' + m.sezione.toUtf8() + ']';
    const QByteArray chiave = m.entry.toUtf8() + '=';
    const QByteArray nuova = chiave + m.valore.toUtf8();
    qsizetype inizio = linee.indexOf(intestazione);
    if (inizio < 0) {
        EXPECT_GE(inizio, 0) << "no section " << m.sezione.toStdString();
        return testo;
    }
    qsizetype fine = inizio + 1;
    while (fine < linee.size() && !linee[fine].startsWith('['))
        ++fine;
    for (qsizetype i = inizio + 1; i < fine; ++i)
        if (linee[i].startsWith(chiave)) {
            if (m.togli)
                linee.removeAt(i);
            else
                linee[i] = nuova;
            return linee.join('\n') + '\n';
        }
    EXPECT_FALSE(m.togli) << "no entry " << m.entry.toStdString();
    if (fine > inizio + 1 && linee[fine - 1].startsWith("Checksum="))
        --fine;
    linee.insert(fine, nuova);
    return linee.join('\n') + '\n';
}

QByteArray leggi(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

class VerificaRisultati : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        cartella = testutil::freshDir(QStringLiteral("verificarisultati_%1").arg(QLatin1String(GetParam())));
        ASSERT_TRUE(dativerifica::costruisci(cartella, kDati));
        cartellaTipo = kDati + '/' + QLatin1String(GetParam());
        tipo = QString::fromLatin1(GetParam()).toUpper();
        scheda = leggiScheda(cartellaTipo + QStringLiteral("/casi.txt"));
        ASSERT_FALSE(scheda.prenotazione.isEmpty());
    }

    // The booking, the other files and the file under check in LAVORO, changed as the case
    // says; then the whole check of the file. Returns its findings.
    QStringList verifica(const Caso* caso)
    {
        const QString lavoro = cartella + QStringLiteral("/LAVORO");
        QDir(lavoro).removeRecursively();
        QDir().mkpath(lavoro);
        QByteArray ac2 = leggi(kDati + '/' + scheda.prenotazione);
        QList<Modifica> cambi = scheda.modificheComuni;
        QStringList altri = scheda.altriComuni;
        QByteArray file = leggi(cartellaTipo + '/' + kNumero + '.' + tipo);
        if (caso) {
            cambi << caso->prenotazione;
            altri << caso->altri;
            for (const Modifica& m : caso->file)
                file = applica(file, m);
        }
        for (const Modifica& m : cambi)
            ac2 = applica(ac2, m);
        const QString pathAc2 = lavoro + '/' + kNumero + QStringLiteral(".AC2");
        const QString path = lavoro + '/' + kNumero + '.' + tipo;
        EXPECT_TRUE(dativerifica::scriviFile(pathAc2, dativerifica::crlf(ac2)));
        EXPECT_TRUE(dativerifica::scriviFile(path, dativerifica::crlf(file)));
        for (const QString& altro : altri)
            EXPECT_TRUE(dativerifica::scriviFile(lavoro + '/' + altro, dativerifica::crlf(leggi(cartellaTipo + '/' + altro))));
        VEICOLO v;
        PRELIEVO_DATI_VEICOLO(pathAc2, v);
        CONTESTO_VERIFICA contesto;
        contesto.CARTELLALAVORO = cartella;
        QString errori;
        bool visuale = false;
        VERIFICA_FILE(contesto, v, path, visuale, errori);
        return righe(errori);
    }

    platform::ManualClock orologio{QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0))};
    platform::ScopedClock scoped{orologio};
    QString cartella, cartellaTipo, tipo;
    Scheda scheda;
};

} // namespace

TEST_P(VerificaRisultati, UnFileCorrettoPassaEOgniCasoDaLeSueSegnalazioni)
{
    EXPECT_EQ(verifica(nullptr), QStringList()) << "the file that passes";
    EXPECT_FALSE(scheda.casi.isEmpty());
    for (const Caso& caso : scheda.casi) {
        SCOPED_TRACE(caso.descrizione.toStdString());
        EXPECT_EQ(verifica(&caso), caso.attese);
    }
}

INSTANTIATE_TEST_SUITE_P(OgniTipo, VerificaRisultati,
                         ::testing::Values("obd", "fot", "dec", "gom", "gas", "opa", "fon", "vel", "far"));
