#pragma once
// The value validators of the formal check of exchange files. The check looks up, for
// every entry, its rule (data type, maximum length, decimals, whether a value typed by hand
// with a leading "#" is allowed) and hands the value to one of these. They also check the
// key fields the signing step writes into every result file ("Checksum", "ChecksumRS"...)
// and the lists of instrument approval numbers.
//
// Each validator returns True when the value is acceptable; most of them also give the
// reason of a refusal, which the caller turns into a formal-error line. Comparisons are
// exact; positions count from 1. Lists of approval numbers are texts whose elements are
// separated by "-". The protocol version is "100" or "200".
//
// Layout of a Checksum value (written by the signing step):
//   characters   1-172  the signature in base64
//              173-177  the key identifier, 5 digits
//              178-185  the key registration date "ddmmyyyy"
//                  186  the link type: "1", "3" or "4"
//              187-end  the approval number of the instrument (186 to 236 characters in all)
// Layout of a short key field (ChecksumRS and the like):
//   1-28 base64, 29-33 key identifier, 34-41 registration date, 42 link type "1",
//   43-end approval number.

#include <QString>

// Characters of base64 text, the padding "=" included.
inline constexpr const char* kAlfabetoBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// One character of the base64 alphabet.
bool CARATTERE_BASE64(QChar c);

// Type S values: at most `massimo` characters.
bool VERIFICA_DIMENSIONE(const QString& valore, int massimo);

// Type C values. `lettere` and `cifre` say which characters are allowed; `meno` a minus,
// `manuale` a leading "#". Messages: "Dimensione non valida", "Decimali non consentiti",
// "Valore negativo non consentito", "Inserimento manuale non consentito", "Carattere non
// valido", "Decimali non validi", "Decimali mancanti", "Valore numero errato", "Valore
// numerico errato", "Valore numerico non valido"; a character that is neither letter nor
// digit where both are allowed is refused with an empty message.
bool VERIFICA_CODICE(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                     bool cifre, bool meno, bool manuale, QString& messaggio);
// The ambient temperature: as VERIFICA_CODICE, but a version-200 value such as "012"
// (a leading 0 not followed by ".") is "Valore numerico errato", and of the signed
// values only "-0" is refused.
bool VERIFICA_TEMPERATURA(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                          bool cifre, bool meno, bool manuale, QString& messaggio);
// The side-slip value: as VERIFICA_CODICE, with "." always allowed, no "#" removed, and in
// version 200 a value outside -99.99 .. 99.99 refused with "Valore numerico non consentito".
bool VERIFICA_DERIVA(const QString& valore, const QString& versione, int massimo, int decimali, bool lettere,
                     bool cifre, bool meno, bool manuale, QString& messaggio);

// Type N values: exactly `decimali` digits after one "." (none when 0). Messages:
// "Valore numerico errato", "Dimensione non valida", "Inserimento manuale non consentito",
// "Valore negativo non consentito", "Valore numerico mancante", "Carattere non consentito",
// "Decimali non consentiti", "Formato valore errato", "Decimali errati (n)",
// "Decimali mancanti (n)".
bool VERIFICA_NUMERO(const QString& valore, int decimali, int massimo, bool meno, bool manuale,
                     const QString& versione, QString& messaggio);

// "ddmmyyyy" forming a real date.
bool VERIFICA_DATA(const QString& valore);
// "ddmmyyyy" where the day, or the day and the month, may be "00".
bool VERIFICA_DATA_PARZIALE(const QString& valore);
// "hhmmss" with hours below 24, minutes and seconds below 60.
bool VERIFICA_ORA(const QString& valore);
// Every character in the base64 alphabet. Messages: "Presenza carattere spazio (pos)",
// "Carattere non valido (c nella posizione pos)".
bool VERIFICA_BASE64(const QString& valore, QString& messaggio);
// A list of approval numbers: no control character ("Carattere non valido (pos)"), no
// element with leading or trailing blanks ("Presenza spazio").
bool VERIFICA_LISTA_OMOLOGAZIONI(const QString& valore, QString& messaggio);

// The short key field of an instrument on a serial line, against the accepted approval
// numbers. An empty list accepts no approval number.
bool VERIFICA_CHECKSUM_RS(const QString& valore, const QString& omologazioni, QString& messaggio);
// The Checksum value of an exchange file of the given kind, against the accepted approval
// numbers (an empty list: the approval number is not checked).
bool VERIFICA_CHECKSUM(const QString& tipo, const QString& valore, const QString& omologazioni, QString& messaggio);

// The parts of a Checksum value.
struct PARTI_CHECKSUM {
    QString digest;
    QString idChiave;
    QString dataRegistrazione;
    QString tipoCollegamento;
    QString omologazione;
};
// True with every part when the value has the layout above and its parts are valid for
// the kind; on a failure the parts from the failing one on stay empty.
bool SCOMPONI_CHECKSUM(const QString& tipo, const QString& valore, PARTI_CHECKSUM& parti);

// A plate's text: at most 10 characters ("Dimensione non valida"), letters and digits
// only ("Carattere non valido"); the nominal plate of the photo file goes through it.
bool VERIFICA_TARGA(const QString& valore, QString& messaggio);

// The link-type rule: "1", "3" or "4"; only "4" for DEC, GOM and AC2; only "3" or "4" for
// PFR, DER, SOS, FOT, IMM and OBD.
bool TIPO_COLLEGAMENTO_AMMESSO(const QString& tipo, const QString& collegamento);
