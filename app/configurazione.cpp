/*
 * Validates, converts and restores the values behind the configuration form. The checks turn text
 * into optionals or into an error message and store nothing themselves. Istantanea works in a
 * fixed order: cattura copies the configuration row, the parameter table and part of the program
 * state, the conserva methods amend that copy, and ripristina writes it back. Without a successful
 * cattura the later steps do nothing. mappaCanaliSetup builds a channel map by value and leaves
 * applying it to the caller.
 */
#include "app/configurazione.h"
#include "app/attivazione.h"

#include "app/formdatiaziendali.h"
#include "common/helpers.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "stato/programma.h"
#include "store/dm.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>

namespace configurazione {

std::optional<int> intero(const QString& testo)
{
    bool ok = false;
    // toInt clears ok on empty, non-numeric or overflowing text, so " 12 " gives 12 while "",
    // "12a" and "3000000000" give nullopt.
    const int v = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<int> numeroPorta(const QString& porta)
{
    // A text of three characters or fewer leaves nothing here, so both "" and "COM" count as no
    // port (-1) and not as an error.
    const QString resto = porta.mid(3);
    if (resto.isEmpty())
        return -1;
    return intero(resto);
}

QString erroreNumeri(const QString& baud, const QString& slittamento, const QString& porta,
                     const QString& portaPedometro)
{
    const std::optional<int> b = intero(baud);
    if (!b || *b <= 0)
        return QStringLiteral("Baud rate non valido: ") + baud;
    // The slip may be left empty; when present it must lie in 0..255, so "255" passes and "256" is
    // refused.
    if (!slittamento.isEmpty()) {
        const std::optional<int> s = intero(slittamento);
        if (!s || *s < 0 || *s > 255)
            return QStringLiteral("Slittamento non valido: ") + slittamento;
    }
    // Only nullopt is an error. The -1 of an empty port passes, so a configuration without a
    // serial port can be saved.
    if (!numeroPorta(porta))
        return QStringLiteral("Porta seriale non valida: ") + porta;
    if (!numeroPorta(portaPedometro))
        return QStringLiteral("Porta seriale non valida: ") + portaPedometro;
    return {};
}

int posizioneLingua(int lingua)
{
    for (std::size_t i = 0; i < kLingue.size(); ++i)
        if (kLingue[i] == lingua)
            return static_cast<int>(i);
    return -1;
}

int linguaDaPosizione(int posizione)
{
    return posizione >= 0 && posizione < static_cast<int>(kLingue.size()) ? kLingue[static_cast<std::size_t>(posizione)]
                                                                          : -1;
}

QList<QPair<QString, QString>> vociPiastre(const QString& modello)
{
    // These models must return first: further down, Vuvived5 and Vuvived6 could only get -1 or no
    // entry at all.
    if (modello.contains("2261") || modello.contains("/6"))
        return {{"Vuvived2", "1"}, {"Vuvived4", "1"}, {"Vuvived5", "1"}, {"Vuvived6", "1"}};
    if (Copy(modello, 3, 1) != "2")
        return {};
    QList<QPair<QString, QString>> voci{{"Vuvived5", "-1"}, {"Vuvived6", "-1"}};
    // Class 1 adds the other two plates as -1, classes 2 and 3 add them as 1. Any other class
    // leaves Vuvived2 and Vuvived4 out of the list, so the caller gets two entries instead of
    // four.
    const QString classe = Copy(modello, 2, 1);
    if (classe == "1")
        voci << QPair<QString, QString>{"Vuvived2", "-1"} << QPair<QString, QString>{"Vuvived4", "-1"};
    else if (classe == "2" || classe == "3")
        voci << QPair<QString, QString>{"Vuvived2", "1"} << QPair<QString, QString>{"Vuvived4", "1"};
    return voci;
}

std::array<QString, 10> datiAziendaliDaRegistro(const std::array<QString, 10>& dallaRiga)
{
    using platform::Registry;
    std::array<QString, 10> v = dallaRiga;
    // The order of the roots sets the precedence. With both keys present the user's values
    // overwrite all ten of the machine's, even with empty ones; with neither, the row's values
    // come back unchanged.
    for (Registry::Root root : {Registry::Root::LocalMachine, Registry::Root::CurrentUser}) {
        if (!Registry::keyExists(root, kChiaveDatiAziendali))
            continue;
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = Registry::readString(root, kChiaveDatiAziendali, kDatiAziendali[i].valoreRegistro);
    }
    return v;
}

void scriviDatiAziendaliRegistro(const std::array<QString, 10>& valori)
{
    using platform::Registry;
    for (Registry::Root root : {Registry::Root::LocalMachine, Registry::Root::CurrentUser})
        for (std::size_t i = 0; i < valori.size(); ++i)
            Registry::writeString(root, kChiaveDatiAziendali, kDatiAziendali[i].valoreRegistro, valori[i]);
}

// ---- the state put back on cancel ----

namespace {
// The program's board addresses in the order of Indirizzo.
std::array<QString*, 7> indirizzi(TPROGRAMMA& p)
{
    // The position in this array is the enum value used as index by conservaIndirizzi and the slot
    // in m_indirizzi, so a new address must be added at the same place in all of them.
    return {&p.INDIRIZZOMOTORI,    &p.INDIRIZZOBANCO1,    &p.INDIRIZZOBANCO2,   &p.INDIRIZZOVUVIVED,
            &p.INDIRIZZOPIASTRESX, &p.INDIRIZZOPIASTRECX, &p.INDIRIZZOPIASTREDX};
}
const char* const kTabellaParametri = "Parametri";
} // namespace

bool Istantanea::cattura(TDM& dm, const TPROGRAMMA& programma)
{
    // Invalidated before anything is read, so a capture that fails halfway cannot be restored
    // from, nor can the previous one.
    m_valida = false;
    m_riga.clear();
    m_parametri.clear();
    m_vociConservate.clear();
    TDBTable& conf = dm.CONFIGURAZIONE;
    if (!conf.open())
        return false;
    for (const QString& f : conf.fieldNames())
        m_riga.append({f, conf.fieldByName(f).value()});
    QSqlQuery q(dm.database());
    if (!q.exec("SELECT * FROM " + quotedIdentifier(kTabellaParametri)))
        return false;
    while (q.next())
        m_parametri.append(q.record());
    m_tipoScheda = programma.TIPOSCHEDA;
    m_tipoPfr = programma.TIPOPFR;
    m_tipoImpianto = programma.TIPOIMPIANTO;
    m_multivuvived = programma.impiantoMultivuvived;
    m_numPiastre = programma.NUMPIASTRETOT;
    // The cast only lets the helper be shared with ripristina; the addresses are just read here.
    auto ind = indirizzi(const_cast<TPROGRAMMA&>(programma));
    for (std::size_t i = 0; i < ind.size(); ++i)
        m_indirizzi[i] = *ind[i];
    m_valida = true;
    return true;
}

void Istantanea::conserva(const TDM& dm, const QStringList& colonne)
{
    if (!m_valida)
        return;
    // Only the copy changes. The caller must have set the new values in the row beforehand, and
    // names that match no captured column are ignored.
    for (auto& [campo, valore] : m_riga)
        for (const QString& c : colonne)
            if (campo.compare(c, Qt::CaseInsensitive) == 0)
                valore = dm.CONFIGURAZIONE.fieldByName(campo).value();
}

void Istantanea::conservaVoci(const QList<ParameterStore::Entry>& voci)
{
    if (!m_valida)
        return;
    for (const ParameterStore::Entry& v : voci) {
        const auto stessa = [&v](const ParameterStore::Entry& c) {
            return c.section.compare(v.section, Qt::CaseInsensitive) == 0
                   && c.entry.compare(v.entry, Qt::CaseInsensitive) == 0;
        };
        // An entry kept twice replaces its earlier value, ignoring case, so the last one stored is
        // the one written back.
        m_vociConservate.removeIf(stessa);
        m_vociConservate.append(v);
    }
}

void Istantanea::conservaIndirizzi(const TPROGRAMMA& programma, const QList<Indirizzo>& quali)
{
    if (!m_valida)
        return;
    const auto ind = indirizzi(const_cast<TPROGRAMMA&>(programma));
    for (const Indirizzo q : quali) {
        const auto i = static_cast<std::size_t>(q);
        if (i < ind.size())
            m_indirizzi[i] = *ind[i];
    }
}

// Puts the memory state back first, then the row, then the parameter table. A row that fails does
// not stop the table from being restored, but the result is true only when both succeed.
bool Istantanea::ripristina(TDM& dm, TPROGRAMMA& programma, ParameterStore& store) const
{
    if (!m_valida)
        return false;
    programma.TIPOSCHEDA = m_tipoScheda;
    programma.TIPOPFR = m_tipoPfr;
    programma.TIPOIMPIANTO = m_tipoImpianto;
    programma.impiantoMultivuvived = m_multivuvived;
    programma.NUMPIASTRETOT = m_numPiastre;
    auto ind = indirizzi(programma);
    for (std::size_t i = 0; i < ind.size(); ++i)
        *ind[i] = m_indirizzi[i];

    bool ok = true;
    TDBTable& conf = dm.CONFIGURAZIONE;
    if (conf.open() && conf.edit()) {
        for (const auto& [campo, valore] : m_riga)
            if (campo.compare("CODICE", Qt::CaseInsensitive) != 0)
                conf.fieldByName(campo).setValue(valore);
        ok = conf.post();
        // Drops the refused edit so that the row's next save does not carry it.
        if (!ok)
            conf.cancel();
    } else {
        ok = false;
    }

    // The parameter store's rows as they were, ciphertext and all, in one transaction.
    QSqlDatabase db = dm.database();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    // Delete and inserts share the transaction: the first failure ends the loop and the rollback
    // brings back the rows present before the delete.
    bool righe = q.exec("DELETE FROM " + quotedIdentifier(kTabellaParametri));
    for (const QSqlRecord& r : m_parametri) {
        if (!righe)
            break;
        QStringList nomi, segnaposto;
        for (int i = 0; i < r.count(); ++i) {
            nomi << quotedIdentifier(r.fieldName(i));
            segnaposto << "?";
        }
        QSqlQuery ins(db);
        ins.prepare("INSERT INTO " + quotedIdentifier(kTabellaParametri) + " (" + nomi.join(',') + ") VALUES ("
                    + segnaposto.join(',') + ")");
        // Values are bound in the same column order as the names and placeholders built above.
        for (int i = 0; i < r.count(); ++i)
            ins.addBindValue(r.value(i));
        righe = ins.exec();
    }
    if (righe)
        righe = db.commit();
    else
        db.rollback();
    // Written after the transaction, because the reinserted rows would otherwise overwrite them.
    // The write stands left of && so that an earlier failure does not skip the remaining entries.
    for (const ParameterStore::Entry& v : m_vociConservate)
        righe = store.writeEntryValue(v.section, v.entry, v.value) && righe;
    return ok && righe;
}

std::optional<MappaSetup> mappaCanaliSetup(const QString& tipoImpianto, const QString& modello, IndirizziPiastre& a)
{
    MappaSetup m;
    // Filling starts at index 1, so logical channel n sits at index n and element 0 stays unused;
    // twelve values exactly fill the arrays of 13.
    auto set = [&m](std::initializer_list<int> hw, std::initializer_list<int> ind) {
        int i = 1;
        for (int v : hw)
            m.hardware[static_cast<std::size_t>(i++)] = v;
        i = 1;
        for (int v : ind)
            m.indirizzo[static_cast<std::size_t>(i++)] = v;
    };
    if (tipoImpianto == "MOTO") {
        const int p = a.P();
        m.numPiastre = 2;
        set({1, 2, -1, -1, 5, 6, -1, -1, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, -1, -1, -1, -1});
    } else if (tipoImpianto == "AUTO" || tipoImpianto == "AUTOCARRO") {
        const int p = a.P();
        m.numPiastre = 4;
        set({1, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1, -1}, {p, p, p, p, p, p, p, p, -1, -1, -1, -1});
        // The six-plate car: over the base map.
        if (tipoImpianto == "AUTO" && Copy(modello, 4, 2) == "61") {
            // Every one of the twelve entries is replaced. Channel 3, for example, moves from
            // hardware 3 at address p to hardware 1 at dx, and channel 9 from -1 to hardware 1 at
            // cx.
            const int sx = a.SX(), dx = a.DX(), cx = a.CX();
            m.numPiastre = 6;
            set({1, 2, 1, 2, 5, 6, 5, 6, 1, 2, 5, 6}, {sx, sx, dx, dx, sx, sx, dx, dx, cx, cx, cx, cx});
        }
    } else {
        return std::nullopt;
    }
    return m;
}

// ---- equipment dates ----

std::optional<QDate> dataDaTesto(const QString& testo)
{
    const QString t = testo.trimmed();
    // The fixed format is tried first, so 03/04/2024 is 3 April whatever the locale; the locale's
    // short format only serves texts this one rejects.
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QLocale().toDate(t, QLocale::ShortFormat);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString testoData(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QStringList erroriDate(const std::array<QString, 5>& testi)
{
    QStringList out;
    // Texts and table are matched by index, so the caller must pass them in the order of
    // kDateAttrezzature.
    for (std::size_t i = 0; i < testi.size(); ++i)
        if (!dataDaTesto(testi[i]))
            out << kDateAttrezzature[i].messaggio;
    return out;
}

QString codiceAccesso(const QDate& giorno)
{
    // The word is six lower-case letters. A word set otherwise in the installation settings
    // (left empty, cut short, with blanks or capitals) is not taken: an empty one would
    // leave a code anyone reads off the calendar. The built-in word stands then.
    static const QRegularExpression seiLettere(QStringLiteral("^[a-z]{6}$"));
    const QString predefinita = QStringLiteral("rvtdat");
    QString parola = platform::setting(QStringLiteral("Configurazione/ParolaDatiRiservati"), predefinita).toString();
    if (!seiLettere.match(parola).hasMatch())
        parola = predefinita;
    // Day and month take two digits each: 5 March appends 0503.
    return parola + giorno.toString(QStringLiteral("ddMM"));
}

EsitoPassword verificaPassword(const QString& testo, const QString& passwordTARATURA,
                               const QString& passwordCALIBRAZIONE)
{
    // Answered before the comparisons, so an empty text never matches a password that is itself
    // empty.
    if (testo.isEmpty())
        return EsitoPassword::Vuota;
    if (testo == passwordTARATURA || testo == passwordCALIBRAZIONE)
        return EsitoPassword::Accettata;
    return EsitoPassword::Errata;
}

} // namespace configurazione
