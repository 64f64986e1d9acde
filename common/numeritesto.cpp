/*
 * Strict text-to-number conversion: a pattern fixes the accepted form, then Qt converts, so digits
 * that overflow an int are refused too. On refusal the caller's value stays untouched and the
 * message is written only when asked for.
 */
#include "common/numeritesto.h"

#include <QLocale>
#include <QRegularExpression>

bool leggiIntero(const QString& text, int* value, QString* errore)
{
    static const QRegularExpression re(QStringLiteral("^[\\x00-\\x20]*([+-]?[0-9]+)$"));
    const QRegularExpressionMatch m = re.match(text);
    bool ok = m.hasMatch();
    int v = 0;
    if (ok)
        v = m.captured(1).toInt(&ok);
    if (!ok) {
        if (errore)
            *errore = QString("'%1' is not a valid integer value").arg(text);
        return false;
    }
    *value = v;
    return true;
}

// Latin-1 gives one character per byte, so a byte above 127 simply fails the pattern.
std::optional<int> leggiIntero(QByteArrayView bytes)
{
    int v = 0;
    if (!leggiIntero(QString::fromLatin1(bytes), &v))
        return std::nullopt;
    return v;
}

bool leggiDecimaleVirgola(const QString& text, double* value, QString* errore)
{
    static const QRegularExpression re(
        QStringLiteral("^[\\x00-\\x20]*([+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)?)[\\x00-\\x20]*$"));
    const QRegularExpressionMatch m = re.match(text);
    bool ok = m.hasMatch();
    double v = 0;
    // The pattern admits one comma at most: "1,49" becomes "1.49", which the C locale reads on any
    // machine.
    if (ok)
        v = QLocale::c().toDouble(m.captured(1).replace(',', '.'), &ok);
    if (!ok) {
        if (errore)
            *errore = QString("'%1' is not a valid floating point value").arg(text);
        return false;
    }
    *value = v;
    return true;
}

QString erroreData(const QString& text) { return QString("'%1' is not a valid date").arg(text); }
