#pragma once
// Small services of the main form that need no window: the Italian VAT-number check and
// the removal of accented vowels from texts sent to the update service.

#include <QString>

// Empty when `pi` is an acceptable Italian VAT number (or empty), otherwise the message
// to show the operator (untranslated).
QString ControllaPIVA(const QString& pi);

// The text with the six accented lower-case vowels à è é ì ò ù replaced by their plain
// letters; every other character (upper-case accented letters included) is kept.
QString RIMUOVI_ACCENTI(const QString& TESTO);
