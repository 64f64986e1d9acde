#pragma once
// Strict reading of the numbers kept as text in the parameter store and the board
// addresses: a value that is not a number of the expected form is refused with the
// message the conversion error carries, so the caller can show it.

#include <QByteArrayView>
#include <QString>

#include <optional>

// A whole number in decimal digits, optionally signed, after leading blanks.
bool leggiIntero(const QString& text, int* value, QString* errore = nullptr);
// The same over bytes as a device sends them; no value when they are not such a number.
std::optional<int> leggiIntero(QByteArrayView bytes);
// A decimal written with a comma ("1,49"), optionally signed and with an exponent, blanks
// around it allowed; no thousands separator, so "1.49" is refused.
bool leggiDecimaleVirgola(const QString& text, double* value, QString* errore = nullptr);
// The message of the conversion error of a text that is no date.
QString erroreData(const QString& text);
