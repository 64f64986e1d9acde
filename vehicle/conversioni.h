#pragma once
// Conversions of the values that exchange files carry: dates "ddmmyyyy", times "hhmmss",
// integers and decimal numbers written with "." or ",", and the rounding with which the
// test forms, the reports and the calibration round percentages before they show, judge
// and write them. None of them fails: a value that cannot be converted gives a fixed
// "invalid" result (0 for dates, times and integers, -1 for decimal numbers).
//
// Dates are numbers: days since 30 December 1899, the time of day as the fraction.

#include <QDate>
#include <QDateTime>
#include <QString>

// ---- date numbers ----

// The date number of a calendar date (0 for an invalid date).
double NUMERO_DA_DATA(const QDate& date);
// The date number of year, month and day; 0 when no such day exists (year 1 to 9999).
double NUMERO_DA_DATA(int year, int month, int day);
// The local date and time as a date number with the time of day as the fraction.
double NUMERO_DA_DATAORA(const QDateTime& when);
// The calendar date of a date number (its whole part; the time of day is dropped).
QDate DATA_DA_NUMERO(double date);

// ---- exchange-file values ----

// "ddmmyyyy" -> date; 0 for any other length, a part that is not a number or a day that
// does not exist.
double DATA_DA_STRINGA(const QString& text);
// As DATA_DA_STRINGA, but a day "00" or a month "00" is read as "01".
double DATA_DA_STRINGA_ZERO(const QString& text);
// "hhmmss" -> time of day as a fraction of a day; 0 for any other length or an invalid
// time (hours 0-23, minutes and seconds 0-59). Midnight also gives 0.
double ORA_DA_STRINGA(const QString& text);
// date -> "ddmmyyyy".
QString DATA_A_STRINGA(double date);
// A decimal integer (optional sign, digits, 32 bits); 0 for anything else.
qint32 INTERO_DA_STRINGA(const QString& text);
// As INTERO_DA_STRINGA, telling whether the text was an integer at all.
bool LEGGI_INTERO(const QString& text, qint32& value);
// A decimal number with "." or "," as separator; -1 when the text is empty, holds any
// character other than digits, "-", ".", "," or is not one number.
double VALORE_REALE(const QString& text);
// Rounds value to -N decimals (N = 0: an integer; N = -1: one decimal), looking only at
// the first digit beyond the kept ones, where a 5 rounds down: (0, 69.5) gives 69,
// (0, 69.6) gives 70, (-1, 2.35) gives 2.3. Any arithmetic fault gives 0.
double ARROTONDA_DECIMALI(int N, double X);
