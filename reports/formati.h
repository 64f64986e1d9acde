#pragma once
// Number, date and colour conventions shared by the reports. Numbers are formatted with
// "." whatever the locale; nothing here touches a process-wide setting.

#include "reports/bande.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace referto {

inline const QColor kLime{0x00, 0xFF, 0x00};
inline const QColor kGiallo{0xFF, 0xFF, 0x00};
inline const QColor kRosso{0xFF, 0x00, 0x00};

// Verdict cell: black on lime when positive, black on red when negative.
void cambia_stato(Documento& doc, const QString& nome, bool stato);
// A value out of its limit: bold red, background unchanged.
void grassettoRosso(Documento& doc, const QString& nome);

namespace testo {
// "0" pattern: no decimals, halves away from zero; empty for a value that is not finite.
QString intero(double v);
// A whole number in a text; no value when the text is empty or not a whole number.
std::optional<int> numero(const QString& t);
// The value, or `predefinito` when the text is empty; no value when it is not a number.
std::optional<int> numeroOppure(const QString& t, int predefinito);
// Short date "dd/MM/yyyy" and time "hh:mm:ss"; empty when invalid.
QString data(const QDate& d);
QString ora(const QTime& t);
// A date number (days since 30/12/1899) as a date; invalid for 0 or less.
QDate dataDaNumero(double n);
// A time of day as a day fraction; invalid outside 0..1.
QTime oraDaFrazione(double f);
} // namespace testo

} // namespace referto
