#pragma once
// Signing of the exchange files handed to the inspection network. The file is signed in
// place: its lines (less an older signature line) are signed with the bench's RSA key over
// SHA-256 (PKCS#1 v1.5), and the line
//     "Checksum=" + signature (base64, one line) + key id + registration date + link type + approval
// is appended as its last line. Every line of the rewritten file ends with CR LF.
//
// The bytes signed are the file's own Windows-1252 bytes, never re-encoded: each kept line
// followed by CR LF. Only a line that begins with "Checksum=" is an old signature.

#include <QByteArray>
#include <QString>

// How long FIRMA_FILE keeps trying to read a file that is missing, locked or empty.
constexpr qint64 FIRMA_FINESTRA_MS = 11000;
// Length of the base64 signature the network's layout holds (a 1024-bit key).
constexpr int FIRMA_LUNGHEZZA = 172;

// Signs the file at `path`. False (the reason logged, never the key; the file unchanged)
// when the file stays unreadable or empty for FIRMA_FINESTRA_MS, the key cannot be
// imported, the signature is not FIRMA_LUNGHEZZA characters, the key id is not 5 digits,
// the registration date is not a valid "ddmmyyyy" on or before today, the link type is not
// "3" or "4", or the file cannot be saved. Waits on the program clock (idle).
bool FIRMA_FILE(const QString& path, const QString& privateKeyXml, const QString& IDChiave,
                const QString& DATAREGCHIAVE, const QString& TIPOCOLLEGAMENTO, const QString& OMOLOGAZIONE);

// The checks of the key fields FIRMA_FILE applies: an empty text when they are valid,
// else the reason.
QString controllaCampiChiave(const QString& IDChiave, const QString& DATAREGCHIAVE, const QString& TIPOCOLLEGAMENTO,
                             const QString& OMOLOGAZIONE);

// The signed text of a file's bytes: the lines (split at CR LF, CR or LF), less the first
// line that begins with "Checksum=" unless `tieniFirma`, each followed by CR LF.
QByteArray testoDaFirmare(const QByteArray& contenuto, bool tieniFirma = false);

// RSA PKCS#1 v1.5 signature over SHA-256 of `dati` with the private key in XML
// RSAKeyValue form, base64 on one line; empty (with the reason in `errore`) when the key
// cannot be imported or the signing fails.
QByteArray firmaRsaSha256(const QByteArray& dati, const QString& privateKeyXml, QString* errore = nullptr);
