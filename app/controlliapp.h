#pragma once
// The roller-bench service tools opened from the main form's menus: the controls form in
// one of its four modes and the roller diagnostics.

class TFORMINIZIALE;

// ADERENZA (1), ATTRITI (2), MOTORE/RIDUTTORE (3), COEFFICIENTE R2 (4).
void apriControlli(TFORMINIZIALE& f, int modo);
// DIAGNOSI on a roller bench.
void apriDiagnosiRulli(TFORMINIZIALE& f);
