#pragma once
// Rules of the main form's activation that need no window: when the update check is due,
// the program INI file's date format, and the board set-up of the configured model.

#include <QDateTime>
#include <QString>

// "Tarvisk.ini" in the program folder, section "Impostazione".
inline constexpr const char* kFileIniProgramma = "Tarvisk.ini";
inline constexpr const char* kSezioneImpostazione = "Impostazione";

// The update check runs when at least two whole hours lie between the last one and now
// (in either direction, so a clock set back does not stop it for good).
bool aggiornamentoDovuto(const QDateTime& dataLavoro, const QDateTime& adesso);

// DataLavoro as written to and read from the program INI file ("dd/MM/yyyy hh:mm:ss",
// whatever the locale). An unreadable text gives an invalid QDateTime.
QString dataLavoroInTesto(const QDateTime& quando);
QDateTime dataLavoroDaTesto(const QString& testo);
