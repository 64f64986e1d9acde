/*
 * Turns fixed-width text into numbers and back, and rounds decimals. Date text is cut into parts,
 * each checked to hold digits only, and then goes through QDate, so the calendar decides which
 * days exist. One origin serves both directions between dates and numbers. The failure results are
 * also ordinary values (0 is midnight or the origin, and "-1" reads as -1), so only LEGGI_INTERO
 * tells a failure apart.
 */
#include "vehicle/conversioni.h"

#include <cmath>
#include <limits>

namespace {

// Day 0: 1 January 1900 is 2, and earlier dates are negative.
const QDate kOrigine(1899, 12, 30);

// Accepts ASCII digits only, so LEGGI_INTERO can subtract '0' from each character. Empty text
// fails, which also rejects a lone sign there.
bool tuttiNumeri(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A part of a date or time: digits only.
bool parteNumerica(const QString& s, int& value)
{
    if (!tuttiNumeri(s))
        return false;
    // Cannot overflow, since the callers pass slices of two or four characters.
    value = s.toInt();
    return true;
}

double dataDaParti(const QString& giorno, const QString& mese, const QString& anno)
{
    int d = 0, m = 0, y = 0;
    if (!parteNumerica(giorno, d) || !parteNumerica(mese, m) || !parteNumerica(anno, y))
        return 0;
    return NUMERO_DA_DATA(y, m, d);
}

// Truncation toward zero that fails (returns false) where a 64-bit integer would overflow.
bool tronca(double x, double& out)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
        return false;
    out = std::trunc(x);
    return true;
}

} // namespace

double NUMERO_DA_DATA(const QDate& date)
{
    return date.isValid() ? static_cast<double>(kOrigine.daysTo(date)) : 0.0;
}

double NUMERO_DA_DATA(int year, int month, int day)
{
    if (year < 1 || year > 9999)
        return 0;
    return NUMERO_DA_DATA(QDate(year, month, day));
}

double NUMERO_DA_DATAORA(const QDateTime& when)
{
    if (!when.isValid())
        return 0;
    const QDateTime local = when.toLocalTime();
    const double days = NUMERO_DA_DATA(local.date());
    return days + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDate DATA_DA_NUMERO(double date)
{
    // Keeps the cast to qint64 in range; NaN and infinities give a null date.
    if (!std::isfinite(date) || std::fabs(date) > 3.0e6)
        return {};
    return kOrigine.addDays(static_cast<qint64>(std::trunc(date)));
}

double DATA_DA_STRINGA(const QString& text)
{
    if (text.size() != 8)
        return 0;
    return dataDaParti(text.mid(0, 2), text.mid(2, 2), text.mid(4, 4));
}

double DATA_DA_STRINGA_ZERO(const QString& text)
{
    if (text.size() != 8)
        return 0;
    QString giorno = text.mid(0, 2);
    QString mese = text.mid(2, 2);
    // "00002020" becomes 1 January 2020, while a year "0000" still gives 0.
    if (giorno == QLatin1String("00"))
        giorno = QStringLiteral("01");
    if (mese == QLatin1String("00"))
        mese = QStringLiteral("01");
    return dataDaParti(giorno, mese, text.mid(4, 4));
}

double ORA_DA_STRINGA(const QString& text)
{
    if (text.size() != 6)
        return 0;
    int h = 0, m = 0, s = 0;
    if (!parteNumerica(text.mid(0, 2), h) || !parteNumerica(text.mid(2, 2), m) || !parteNumerica(text.mid(4, 2), s))
        return 0;
    if (h > 23 || m > 59 || s > 59)
        return 0;
    return (h * 3600 + m * 60 + s) / 86400.0;
}

QString DATA_A_STRINGA(double date)
{
    const QDate d = DATA_DA_NUMERO(date);
    // An unusable number is written as day 0, "30121899"; the recursion ends there because 0
    // converts to a valid date.
    if (!d.isValid())
        return DATA_A_STRINGA(0);
    return QStringLiteral("%1%2%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

bool LEGGI_INTERO(const QString& text, qint32& value)
{
    QString digits = text;
    bool negative = false;
    if (digits.startsWith('-') || digits.startsWith('+')) {
        negative = digits.front() == '-';
        digits.remove(0, 1);
    }
    if (!tuttiNumeri(digits))
        return false;
    qint64 v = 0;
    for (const QChar c : digits) {
        v = v * 10 + (c.unicode() - '0');
        // Stops long input before the 64-bit sum can overflow. The extra 1 lets 2147483648 through
        // for "-2147483648"; without the minus, the range check below rejects it.
        if (v > static_cast<qint64>(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    value = static_cast<qint32>(v);
    return true;
}

qint32 INTERO_DA_STRINGA(const QString& text)
{
    qint32 v = 0;
    return LEGGI_INTERO(text, v) ? v : 0;
}

double VALORE_REALE(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(","))
        return -1;
    QString t = text;
    t.replace(',', '.');
    for (const QChar c : t)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '.' || c == '#'))
            return -1;
    // One number: an optional leading minus, digits, at most one "." and at least one digit.
    qsizetype i = t.startsWith('-') ? 1 : 0;
    int digits = 0, points = 0;
    // A second point or a later minus ends in -1, so "1.234,5" is refused.
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ++points == 1)
            continue;
        else
            return -1;
    }
    if (digits == 0)
        return -1;
    bool ok = false;
    const double v = t.toDouble(&ok);   // QString::toDouble reads "." whatever the locale
    return ok && std::isfinite(v) ? v : -1;
}

double ARROTONDA_DECIMALI(int N, double X)
{
    const double P = std::pow(10.0, std::abs(N) + 1);
    double I = 0, T = 0, tmp = 0;
    // T holds X scaled to one digit beyond the kept ones; the added 0.00001 keeps a product such
    // as 234.99999999999997 from losing its last digit.
    if (!tronca(X, I) || !tronca((X * P * 100000.0 + 1.0) / 100000.0, T))
        return 0;
    double F = T - I * P;
    double D = F;
    if (N != 0) {
        if (!tronca(F / 10.0, tmp))
            return 0;
        D = F - 10.0 * tmp;
    }
    // Lowering a 5 to 4 makes the half-up step below round down: (-1, 2.35) has F = 35, then 34,
    // so 23.4 + 0.5 truncates to 23, giving 2.3. Later digits are already gone, so (0, 69.59)
    // gives 69.
    if (D == 5)
        F -= 1;
    double R = (I * P + F) / P;
    const double Q = std::pow(10.0, N);
    if (!tronca(R >= 0 ? R / Q + 0.5 : R / Q - 0.5, tmp))
        return 0;
    R = tmp * Q;
    // Cuts the binary noise left by multiplying by Q, beyond seven decimals.
    if (!tronca(R * 10000000.0, tmp))
        return 0;
    const double out = tmp / 10000000.0;
    return std::isfinite(out) ? out : 0;
}
