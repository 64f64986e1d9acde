#pragma once
// Reading the produced PDFs back with poppler's tools, and the fixtures of the report tests.

#include "reports/bande.h"
#include "reports/datireferto.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace reporttest {

// pdftotext -layout of the file; empty when the tool failed.
QString testoPdf(const QString& path);
// pdfinfo's "Key: value" lines.
std::map<QString, QString> infoPdf(const QString& path);
// pdffonts' table rows (after the header), one text per font.
QStringList fontPdf(const QString& path);
// Writes the document to a fresh PDF and returns its path.
QString pdfDi(const referto::Documento& doc, const QString& nome);

// An INI text from sections of key=value lines, CR LF line ends.
using Sezioni = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;
QByteArray ini(const Sezioni& sezioni);

// The result file of a two-axle car with the parking brake on axle 2, pedal actuated:
// weights 3924/3924 and 2943/2943 N, forces 1000/800 and 900/850 N, imbalance 12 and 5 %.
Sezioni pfrAuto();
void imposta(Sezioni& s, const QString& sezione, const QString& chiave, const QString& valore);
void togli(Sezioni& s, const QString& sezione);

// The input of a two-axle car report read from a folder holding `pfr` as REFERTO.PFR and
// a booking copy AB123CD.AC2.
referto::TDATIREFERTOFRENI datiAuto(const Sezioni& pfr, bool conPrenotazione = true);

// The text of a named field of the document ("" when there is none).
QString cella(const referto::Documento& doc, const char* nome);

} // namespace reporttest
