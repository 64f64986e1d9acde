#pragma once
// The visual-inspection sections of an acceptance file (.AC2, .ACC): once the inspection
// has an overall outcome, every inspection item of the nine "Vis_" sections must have a
// value. And the look-up of a value in a list of the constants file MCTC.INI.

#include <QString>

struct TFILEMISURA;

// True when every item (except the times, the date and the operator of the controls)
// has a value. One finding "Dato obbligatorio mancante" (type 1) per empty item is
// appended to `errori` when the file has an outcome, or always when `sempre` is True.
// The kind in the findings keeps the letter case of the file's extension. Findings mark
// the sections of `verifica` (the model of the file under check) as any finding does.
bool CONTROLLO_SEZIONI_VISIVE(TFILEMISURA& verifica, const QString& path, QString& errori, bool sempre);

// True when one entry of the section, from its second on (the first gives the number of
// values), has exactly that value. A missing file or section gives False.
bool VALORE_IN_SEZIONE(const QString& file, const QString& sezione, const QString& valore);
