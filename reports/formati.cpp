/*
 * Turns numbers, texts and dates into the forms the reports print and colours their cells; input
 * that cannot be shown becomes an empty text, no value or an invalid date, not an error.
 */
#include "reports/formati.h"

#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>

namespace referto {

void cambia_stato(Documento& doc, const QString& nome, bool stato) {
    if (Elemento* e = doc.elemento(nome)) {
        e->colore = Qt::black;
        e->sfondo = stato ? kLime : kRosso;
    }
}

void grassettoRosso(Documento& doc, const QString& nome) {
    if (Elemento* e = doc.elemento(nome)) {
        e->grassetto = true;
        e->colore = kRosso;
    }
}

namespace testo {

QString intero(double v) {
    if (!std::isfinite(v))
        return {};
    const double r = std::round(v);
    // Rounding -0.4 gives negative zero, which would print as "-0"; the test replaces it.
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

std::optional<int> numero(const QString& t) {
    qint32 v = 0;
    if (t.trimmed().isEmpty() || !LEGGI_INTERO(t.trimmed(), v))
        return std::nullopt;
    return v;
}

std::optional<int> numeroOppure(const QString& t, int predefinito) {
    if (t.trimmed().isEmpty())
        return predefinito;
    return numero(t);
}

QString data(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

QString ora(const QTime& t) { return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString(); }

QDate dataDaNumero(double n) { return n > 0 && n < 3000000 ? DATA_DA_NUMERO(n) : QDate(); }

QTime oraDaFrazione(double f) {
    // Written as a negation so that NaN is refused too.
    if (!(f >= 0) || f >= 1)
        return QTime();
    const int ms = static_cast<int>(std::llround(f * 86400000.0));
    // 0.999999999 rounds to 86400000 ms, a full day; the cap makes it 23:59:59.999.
    return QTime::fromMSecsSinceStartOfDay(std::min(ms, 86399999));
}

} // namespace testo

} // namespace referto
