/*
 * Judges single text values by plain character and position tests, returning True or False and in
 * most cases an Italian reason in messaggio, which is cleared on entry. The code, temperature and
 * side-slip checks share one routine, verificaTesto, where a Variante switches the few rules that
 * differ; numbers, dates, times and plates have routines of their own. The key fields are cut by
 * position with parte, and their pieces go through common helpers for registration date, link type
 * and approval list. No result is kept between calls, but the registration-date test depends on
 * the current day given by the platform clock.
 */
#include "vehicle/validatori.h"

#include "platform/clock.h"
#include "vehicle/conversioni.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Plain ASCII digits only: QChar::isDigit would also accept the digits of other scripts.
bool cifra(QChar c) { return c >= '0' && c <= '9'; }
bool lettera(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool base64(QChar c) { return CARATTERE_BASE64(c); }

bool tutteCifre(const QString& s)
{
    // The loop below would pass an empty text, so it is refused here; callers can then take True
    // to mean at least one digit.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!cifra(c))
            return false;
    return true;
}

// Characters `da` to `a` (counted from 1, both included), clamped to the text: a start
// before the first character reads from the first, an end before the start gives nothing.
QString parte(const QString& s, qsizetype da, qsizetype a)
{
    if (da < 1)
        da = 1;
    if (a > s.size())
        a = s.size();
    if (a < da)
        return {};
    // From 1-based, both ends included, to the start and length of mid: characters 2 to 4 of
    // "ABCDEF" become mid(1, 3), "BCD".
    return s.mid(da - 1, a - da + 1);
}

bool spaziEsterni(const QString& s)
{
    // The size test comes first because front() and back() must not be called on an empty text.
    // Only the blank counts here; a tab is below 32 and belongs to the control-character test.
    return !s.isEmpty() && (s.front() == ' ' || s.back() == ' ');
}

// The first character below 32 of any element of a list, as its position in the element
// (0 when there is none).
qsizetype controlloNellaLista(const QString& lista)
{
    // The position returned restarts at 1 in each element, so it does not say which element holds
    // the character. 0 can mean "none" because a real position is at least 1, and the callers use
    // the result directly as a condition.
    for (const QString& el : lista.split('-'))
        for (qsizetype i = 0; i < el.size(); ++i)
            if (el[i].unicode() < 32)
                return i + 1;
    return 0;
}

bool nellaLista(const QString& lista, const QString& valore)
{
    // Splitting an empty text gives one empty element, so without this test an empty valore would
    // be found in an empty list.
    if (lista.isEmpty())
        return false;
    return lista.split('-').contains(valore);
}

QDate oggi() { return platform::clock().now().date(); }

// The key registration date: a real date, not after today. Empty text when it passes.
QString controllaDataRegistrazione(const QString& data)
{
    // The format test must come before the conversion, so that DATA_DA_STRINGA only receives eight
    // digits forming a real date. Today's date itself passes, since only a later one is refused.
    if (!VERIFICA_DATA(data))
        return QStringLiteral("Data registrazione non valida");
    if (DATA_DA_NUMERO(DATA_DA_STRINGA(data)) > oggi())
        return QStringLiteral("Data registrazione successiva alla data odierna");
    return {};
}

// Selects the rules that differ inside verificaTesto: Temperatura has its own leading-zero and
// "-0" tests, Deriva has a range, keeps a leading "#" and admits "." even without decimals, Codice
// has the strictest rule for signed values.
enum class Variante { Codice, Temperatura, Deriva };

// The character test of the digits-only, letters-only or letters-and-digits codes.
// True when the character passes; a refused character may leave the message empty.
bool testCarattere(QChar c, Variante var, int decimali, bool lettere, bool cifre, bool meno, bool manuale,
                   QString& messaggio)
{
    // The two letter cases return before any message is set, which is why a refusal here leaves
    // messaggio as it was. With neither letters nor digits requested, every character passes.
    if (lettere && cifre)
        return cifra(c) || lettera(c);
    if (lettere)
        return lettera(c);
    if (!cifre)
        return true;
    if (cifra(c))
        return true;
    // From here on only digits were requested, and the three marks depend on the caller's options.
    // The test looks at one character without its position, so a misplaced mark is left to the
    // tests on the whole value.
    if (c == '.') {
        if (decimali > 0 || var == Variante::Deriva)
            return true;
        messaggio = QStringLiteral("Decimali non consentiti");
    } else if (c == '-') {
        if (meno)
            return true;
        messaggio = QStringLiteral("Valore negativo non consentito");
    } else if (c == '#') {
        if (manuale)
            return true;
        messaggio = QStringLiteral("Inserimento manuale non consentito");
    } else {
        messaggio = QStringLiteral("Carattere non valido");
    }
    return false;
}

bool testDecimali(const QString& v, Variante var, int decimali, QString& messaggio)
{
    if (decimali <= 0)
        return true;
    const qsizetype punto = v.indexOf('.');
    if (punto < 0) {
        messaggio = QStringLiteral("Decimali mancanti");
        return false;
    }
    // Counts what follows the first ".": "12.50" has 5 characters and the point at index 2, so 5 -
    // 2 - 1 = 2 decimals.
    if (v.size() - punto - 1 != decimali) {
        messaggio = QStringLiteral("Decimali non validi");
        return false;
    }
    // A Codice value needs something before the point, so ".50" is refused; a Temperatura value
    // may start with it. Deriva never gets here with a leading point, as verificaTesto has already
    // refused it.
    if (punto == 0 && var == Variante::Codice) {
        messaggio = QStringLiteral("Valore numero errato");
        return false;
    }
    return true;
}

bool testSegnoELettura(const QString& v, Variante var, const QString& versione, int decimali, QString& messaggio)
{
    const bool conMeno = v.contains('-');
    // The value without its first character, meaningful as "the number without its sign" only when
    // the minus leads.
    const QString dopo = v.mid(1);
    if (var == Variante::Deriva) {
        const double x = VALORE_REALE(v);
        if (versione == QLatin1String("200") && (x < -99.99 || x > 99.99)) {
            messaggio = QStringLiteral("Valore numerico non consentito");
            return false;
        }
        // Refuses a signed zero such as "-0.00", a missing whole part such as "-.50", and a minus
        // that is doubled or out of place: "5-3" leaves "-3", which still contains one.
        if (conMeno && (VALORE_REALE(dopo) == 0 || dopo.startsWith('.') || dopo.contains('-'))) {
            messaggio = QStringLiteral("Valore numerico errato");
            return false;
        }
        // A reading of -1 is taken as unreadable, so the sign is dropped first: "-1.00" is read as
        // 1 and passes instead of being mistaken for a failure.
        if (VALORE_REALE(conMeno ? dopo : v) == -1) {
            messaggio = QStringLiteral("Valore numerico non valido");
            return false;
        }
        return true;
    }
    if (conMeno) {
        // For Temperatura only the exact text "-0" is wrong, so "-0.5" passes; for Codice any 0 or
        // point after the sign is wrong, so "-0.5", "-05" and "-.5" are all refused.
        const bool errato = var == Variante::Temperatura ? dopo == QLatin1String("0")
                                                         : dopo.startsWith('0') || dopo.startsWith('.');
        if (errato) {
            messaggio = QStringLiteral("Valore numerico errato");
            return false;
        }
    }
    qint32 intero = 0;
    // Without decimals the text must be readable as an integer; with decimals it goes through
    // VALORE_REALE, where -1 counts as a failed reading.
    const bool legge = decimali <= 0 ? LEGGI_INTERO(v, intero) : VALORE_REALE(v) != -1;
    if (!legge) {
        messaggio = QStringLiteral("Valore numerico non valido");
        return false;
    }
    return true;
}

bool verificaTesto(Variante var, const QString& valore, const QString& versione, int massimo, int decimali,
                   bool lettere, bool cifre, bool meno, bool manuale, QString& messaggio)
{
    messaggio.clear();
    QString v = valore;
    // The length is measured before the "#" is removed, so manuale adds one character of room:
    // with massimo 3, "#123" fits.
    const qsizetype limite = static_cast<qsizetype>(massimo) + (manuale ? 1 : 0);
    if (v.size() > limite) {
        messaggio = QStringLiteral("Dimensione non valida");
        return false;
    }
    // "012" is refused, while "0.5" passes because of its point and "05" because it has only two
    // characters.
    if (var == Variante::Temperatura && cifre && versione == QLatin1String("200") && v.startsWith('0')
        && v.size() > 2 && v[1] != '.') {
        messaggio = QStringLiteral("Valore numerico errato");
        return false;
    }
    if (var == Variante::Deriva && v.startsWith('.')) {
        messaggio = QStringLiteral("Valore numerico errato");
        return false;
    }
    if (var != Variante::Deriva && manuale && v.startsWith('#'))
        v.remove(0, 1);
    // An empty value is accepted, and so is a lone "#" just removed, even when decimals are
    // required: whether a value must be present is not decided here.
    if (v.isEmpty())
        return true;

    // The first character is tested before the number as a whole, the others after it, and this
    // order decides the message. With digits only and two decimals, "a1" gives "Carattere non
    // valido" but "1a" gives "Decimali mancanti".
    if (!testCarattere(v[0], var, decimali, lettere, cifre, meno, manuale, messaggio))
        return false;
    if (!testDecimali(v, var, decimali, messaggio))
        return false;
    if (cifre && !lettere && !testSegnoELettura(v, var, versione, decimali, messaggio))
        return false;
    for (qsizetype i = 1; i < v.size(); ++i)
        if (!testCarattere(v[i], var, decimali, lettere, cifre, meno, manuale, messaggio))
            return false;
    return true;
}

} // namespace

bool CARATTERE_BASE64(QChar c)
{
    // Both bounds are needed because strchr also finds the terminating zero of the alphabet.
    // Character 0 would match it, and so would a character outside Latin-1, which toLatin1 turns
    // into 0.
    return c.unicode() > 0 && c.unicode() < 128 && std::strchr(kAlfabetoBase64, c.toLatin1()) != nullptr;
}

bool VERIFICA_DIMENSIONE(const QString& valore, int massimo)
{
    return valore.size() <= massimo;
}

bool VERIFICA_CODICE(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                     bool cifre, bool meno, bool manuale, QString& messaggio)
{
    return verificaTesto(Variante::Codice, valore, versione, massimo, decimali, lettere, cifre, meno, manuale,
                         messaggio);
}

bool VERIFICA_TEMPERATURA(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                          bool cifre, bool meno, bool manuale, QString& messaggio)
{
    return verificaTesto(Variante::Temperatura, valore, versione, massimo, decimali, lettere, cifre, meno, manuale,
                         messaggio);
}

bool VERIFICA_DERIVA(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                     bool cifre, bool meno, bool manuale, QString& messaggio)
{
    return verificaTesto(Variante::Deriva, valore, versione, massimo, decimali, lettere, cifre, meno, manuale,
                         messaggio);
}

// The tests run from the general to the particular and the first failure gives the message. Three
// forms of the value are used: v as written for length and decimals, w without a leading "#" for
// the reading, t without mark and sign for what must remain.
bool VERIFICA_NUMERO(const QString& valore, int decimali, int massimo, bool meno, bool manuale,
                     const QString& versione, QString& messaggio)
{
    messaggio.clear();
    const QString& v = valore;
    if (v.isEmpty())
        return true;
    const QString w = v.startsWith('#') ? v.mid(1) : v;
    if (versione == QLatin1String("200") && w.startsWith('0') && w.size() > 2 && w[1] != '.') {
        messaggio = QStringLiteral("Valore numerico errato");
        return false;
    }
    if (VALORE_REALE(w) == -1) {
        messaggio = QStringLiteral("Valore numerico errato");
        return false;
    }
    // The extra character is granted only when the "#" is really there: with massimo 4 and
    // manuale, "#12.5" fits but "12.55" does not.
    const qsizetype limite = static_cast<qsizetype>(massimo) + (manuale && v.startsWith('#') ? 1 : 0);
    if (v.size() > limite) {
        messaggio = QStringLiteral("Dimensione non valida");
        return false;
    }
    // Each mark found removes one character from the front, "#" first and then "-", so "#-1.5"
    // leaves "1.5". The order matters because the mark stands before the sign.
    QString t = v;
    if (t.contains('#')) {
        t.remove(0, 1);
        if (!manuale) {
            messaggio = QStringLiteral("Inserimento manuale non consentito");
            return false;
        }
    }
    if (t.contains('-')) {
        t.remove(0, 1);
        if (!meno) {
            messaggio = QStringLiteral("Valore negativo non consentito");
            return false;
        }
    }
    if (t.isEmpty()) {
        messaggio = QStringLiteral("Valore numerico mancante");
        return false;
    }
    if (v.contains(',')) {
        messaggio = QStringLiteral("Carattere non consentito");
        return false;
    }
    const qsizetype punto = v.indexOf('.');
    if (decimali > 0) {
        if (punto < 0) {
            messaggio = QStringLiteral("Decimali mancanti (%1)").arg(decimali);
            return false;
        }
        if (v.size() - punto - 1 != decimali) {
            messaggio = QStringLiteral("Decimali errati (%1)").arg(decimali);
            return false;
        }
        // Tested on t, so that a point directly after the sign or mark is caught too: "-.50"
        // leaves ".50".
        if (t.startsWith('.')) {
            messaggio = QStringLiteral("Valore numerico errato");
            return false;
        }
    } else if (punto >= 0) {
        // With no decimals allowed, "12.5" gives "Decimali non consentiti", while a point with
        // nothing after it, as in "12.", gives "Formato valore errato".
        messaggio = punto + 1 < v.size() ? QStringLiteral("Decimali non consentiti")
                                         : QStringLiteral("Formato valore errato");
        return false;
    }
    return true;
}

bool VERIFICA_DATA(const QString& valore)
{
    // The digit test is not redundant with the calendar: toInt would accept a sign, so "+1" could
    // pass as a day.
    if (valore.size() != 8 || !tutteCifre(valore))
        return false;
    // QDate refuses days the month does not have: "29022023" fails, "29022024" passes.
    return QDate(valore.mid(4, 4).toInt(), valore.mid(2, 2).toInt(), valore.mid(0, 2).toInt()).isValid();
}

bool VERIFICA_DATA_PARZIALE(const QString& valore)
{
    if (valore.size() != 8 || !tutteCifre(valore))
        return false;
    const int giorno = valore.mid(0, 2).toInt();
    const int mese = valore.mid(2, 2).toInt();
    const int anno = valore.mid(4, 4).toInt();
    if (mese > 12)
        return false;
    // An unknown day ends the check, so "00052024", "00002024" and even "00000000" pass. A known
    // day needs a month, so "15002024" is refused next, which also keeps month 0 out of the QDate
    // below.
    if (giorno == 0)
        return true;
    if (mese == 0)
        return false;
    // Year 0 has no calendar in QDate; its months are those of a leap year.
    const int giorni = QDate(anno == 0 ? 2000 : anno, mese, 1).daysInMonth();
    return giorno <= giorni;
}

bool VERIFICA_ORA(const QString& valore)
{
    if (valore.size() != 6 || !tutteCifre(valore))
        return false;
    return valore.mid(0, 2).toInt() < 24 && valore.mid(2, 2).toInt() < 60 && valore.mid(4, 2).toInt() < 60;
}

bool VERIFICA_BASE64(const QString& valore, QString& messaggio)
{
    messaggio.clear();
    // Stops at the first bad character, so the message names that one only. An empty text passes,
    // and "=" is accepted at any position, not just at the end.
    for (qsizetype i = 0; i < valore.size(); ++i) {
        const QChar c = valore[i];
        if (base64(c))
            continue;
        messaggio = c == ' ' ? QStringLiteral("Presenza carattere spazio (%1)").arg(i + 1)
                             : QStringLiteral("Carattere non valido (%1 nella posizione %2)").arg(c).arg(i + 1);
        break;
    }
    return messaggio.isEmpty();
}

bool VERIFICA_LISTA_OMOLOGAZIONI(const QString& valore, QString& messaggio)
{
    messaggio.clear();
    if (valore.isEmpty())
        return true;
    // Elements are checked in order and the first bad one decides the message. Blanks inside an
    // element are allowed, and an empty element, as in "A--B", passes.
    for (const QString& el : valore.split('-')) {
        for (qsizetype i = 0; i < el.size(); ++i)
            if (el[i].unicode() < 32) {
                messaggio = QStringLiteral("Carattere non valido (%1)").arg(i + 1);
                return false;
            }
        if (spaziEsterni(el)) {
            messaggio = QStringLiteral("Presenza spazio");
            return false;
        }
    }
    return true;
}

bool VERIFICA_TARGA(const QString& valore, QString& messaggio)
{
    messaggio.clear();
    // The length is judged first, and a text that is too long is not searched for bad characters.
    // An empty plate passes, and lower-case letters are accepted.
    if (valore.size() > 10)
        messaggio = QStringLiteral("Dimensione non valida");
    else
        for (const QChar c : valore)
            if (!cifra(c) && !lettera(c)) {
                messaggio = QStringLiteral("Carattere non valido");
                break;
            }
    return messaggio.isEmpty();
}

bool TIPO_COLLEGAMENTO_AMMESSO(const QString& tipo, const QString& collegamento)
{
    // Once this has passed, the link is one of the three values, so "not 1" below means "3" or
    // "4". A kind in neither list may have any of them.
    if (collegamento != QLatin1String("1") && collegamento != QLatin1String("3") && collegamento != QLatin1String("4"))
        return false;
    static const QStringList kSolo4 = {"DEC", "GOM", "AC2"};
    static const QStringList kSolo34 = {"PFR", "DER", "SOS", "FOT", "IMM", "OBD"};
    if (kSolo4.contains(tipo))
        return collegamento == QLatin1String("4");
    if (kSolo34.contains(tipo))
        return collegamento != QLatin1String("1");
    return true;
}

// Each later test overwrites messaggio, so the caller sees the last failure, not the first.
// Nothing clears the message again, so one failure is enough to refuse the value.
bool VERIFICA_CHECKSUM_RS(const QString& valore, const QString& omologazioni, QString& messaggio)
{
    messaggio.clear();
    if (!omologazioni.isEmpty())
        if (const qsizetype pos = controlloNellaLista(omologazioni))
            messaggio = QStringLiteral("Carattere non valido (%1)").arg(pos);
    bool formaValida = true;
    // At least 44 characters are needed: the 42 fixed ones and two of approval number. formaValida
    // also protects the fixed indexes up to 41 read below, which a shorter text might not have.
    if (valore.size() <= 43) {
        messaggio = QStringLiteral("Dimesione non valida (%1)").arg(valore.size());
        formaValida = false;
    }
    // Runs for short values too, hence the second bound.
    for (qsizetype i = 0; i < 28 && i < valore.size(); ++i)
        if (!base64(valore[i])) {
            messaggio = QStringLiteral("Carattere non valido (%1)").arg(i + 1);
            formaValida = false;
            break;
        }
    if (formaValida) {
        for (qsizetype i = 28; i < 33; ++i)
            if (!cifra(valore[i])) {
                messaggio = QStringLiteral("Carattere non valido (%1)").arg(i + 1);
                break;
            }
        const QString data = controllaDataRegistrazione(parte(valore, 34, 41));
        if (!data.isEmpty())
            messaggio = data;
        if (valore[41] != '1')
            messaggio = QStringLiteral("Tipo collegamento non valido");
    }
    const QString omologazione = valore.mid(42);
    if (spaziEsterni(omologazione))
        messaggio = QStringLiteral("Presenza spazio");
    // An empty approval list always ends in this message, unlike in VERIFICA_CHECKSUM, where it
    // turns the comparison off.
    if (!nellaLista(omologazioni, omologazione))
        messaggio = QStringLiteral("Omologazione non trovata (%1)").arg(omologazione);
    return messaggio.isEmpty();
}

bool VERIFICA_CHECKSUM(const QString& tipo, const QString& valore, const QString& omologazioni, QString& messaggio)
{
    messaggio.clear();
    bool rifiutato = false;
    // Every refusal goes through here with a text that is not empty, so the final
    // messaggio.isEmpty() agrees with rifiutato. Tests guarded by !rifiutato keep the first
    // reason; the unguarded ones at the start may replace it.
    const auto rifiuta = [&](const QString& m) {
        messaggio = m;
        rifiutato = true;
    };
    const QString omologazione = valore.mid(186);
    qsizetype b = 0;   // 1-based position of the approval number found in the value
    if (!omologazioni.isEmpty()) {
        if (const qsizetype pos = controlloNellaLista(omologazioni))
            rifiuta(QStringLiteral("Carattere non valido (%1)").arg(pos));
        if (spaziEsterni(omologazione))
            rifiuta(QStringLiteral("Presenza spazio"));
        for (const QString& el : omologazioni.split('-')) {
            // indexOf finds an empty text at 0, which would set b to 1 for a list such as "A--B".
            if (el.isEmpty())
                continue;
            const qsizetype at = valore.indexOf(el);
            if (at >= 0) {
                b = at + 1;
                break;
            }
        }
        if (b == 0)
            rifiuta(QStringLiteral("Omologazione non trovata (%1)").arg(omologazione));
    }
    if (valore.isEmpty())
        rifiuta(QStringLiteral("Dato obbligatorio mancante"));
    // Allows up to 50 characters of approval number after the 186 fixed ones. The fixed-position
    // reads further down rely on this lower bound, being skipped once the value is refused.
    if (!rifiutato && (valore.size() < 186 || valore.size() > 236))
        rifiuta(QStringLiteral("Dimensione non valida (%1)").arg(valore.size()));
    if (!rifiutato)
        for (qsizetype i = 0; i < 172 && i < valore.size(); ++i)
            if (!base64(valore[i])) {
                rifiuta(QStringLiteral("Carattere non valido (%1 nella posizione %2)").arg(valore[i]).arg(i + 1));
                break;
            }
    if (b > 0) {
        // The parts stand just before the approval number found.
        if (!rifiutato && !TIPO_COLLEGAMENTO_AMMESSO(tipo, parte(valore, b - 1, b - 1)))
            rifiuta(QStringLiteral("Tipo collegamento non valido"));
        if (!rifiutato) {
            const QString data = controllaDataRegistrazione(parte(valore, b - 9, b - 2));
            if (!data.isEmpty())
                rifiuta(data);
        }
        if (!rifiutato)
            for (qsizetype p = std::max<qsizetype>(b - 14, 1); p <= b - 10; ++p)
                if (!cifra(valore[p - 1])) {
                    rifiuta(QStringLiteral("IDCHIAVE Carattere non valido (%1 nella posizione %2)")
                                .arg(valore[p - 1])
                                .arg(p));
                    break;
                }
        // What is left before the key identifier must be exactly the signature. With one character
        // missing b is 186, and the message reports 171.
        const qsizetype digest = std::max<qsizetype>(b - 15, 0);
        if (!rifiutato && digest != 172)
            rifiuta(QStringLiteral("Carattere mancante nel messagedigest(%1)").arg(digest));
    } else {
        // With a non-empty list, b still 0 has already caused a refusal, so these fixed positions
        // are tested only when the list is empty.
        if (!rifiutato)
            for (qsizetype p = 173; p <= 177; ++p)
                if (!cifra(valore[p - 1])) {
                    rifiuta(QStringLiteral("ID CHIAVE Carattere non valido (%1)").arg(p));
                    break;
                }
        if (!rifiutato) {
            const QString data = controllaDataRegistrazione(parte(valore, 178, 185));
            if (!data.isEmpty())
                rifiuta(data);
        }
        if (!rifiutato && !TIPO_COLLEGAMENTO_AMMESSO(tipo, parte(valore, 186, 186)))
            rifiuta(QStringLiteral("Tipo collegamento non valido"));
    }
    // The search above accepts an element that is only the beginning of the number, so the whole
    // text from character 187 is compared here. With the list "AB1-AB12", "AB12" passes although
    // "AB1" was found first, while "AB1X" is refused.
    if (!rifiutato && !omologazioni.isEmpty()) {
        if (const qsizetype pos = controlloNellaLista(omologazioni))
            rifiuta(QStringLiteral("Omologazione Carattere non valido (%1)").arg(pos));
        else if (spaziEsterni(omologazione))
            rifiuta(QStringLiteral("Presenza spazio"));
        else if (!nellaLista(omologazioni, omologazione))
            rifiuta(QStringLiteral("Omologazione non trovata (%1)").arg(omologazione));
    }
    return messaggio.isEmpty();
}

bool SCOMPONI_CHECKSUM(const QString& tipo, const QString& valore, PARTI_CHECKSUM& parti)
{
    // Clears what an earlier call left, so that each part is filled only after its own test has
    // passed.
    parti = PARTI_CHECKSUM{};
    if (valore.size() < 186 || valore.size() > 236)
        return false;
    // Reads by fixed positions only, with no approval list. The size test above guarantees
    // characters 1 to 186.
    const QString digest = valore.left(172);
    for (const QChar c : digest)
        if (!base64(c))
            return false;
    parti.digest = digest;
    const QString id = parte(valore, 173, 177);
    if (!tutteCifre(id))
        return false;
    parti.idChiave = id;
    const QString data = parte(valore, 178, 185);
    if (!controllaDataRegistrazione(data).isEmpty())
        return false;
    parti.dataRegistrazione = data;
    const QString collegamento = parte(valore, 186, 186);
    if (!TIPO_COLLEGAMENTO_AMMESSO(tipo, collegamento))
        return false;
    parti.tipoCollegamento = collegamento;
    // Taken as it stands, without a test: a value of exactly 186 characters succeeds with an empty
    // approval number.
    parti.omologazione = valore.mid(186);
    return true;
}
