#pragma once
// The calibration and plate service tools opened from the main form's service menu.

class TFORMINIZIALE;

// VERIFICA METROLOGICA: the calibration form, with the channel-reset buttons enabled.
void apriTaratura(TFORMINIZIALE& f);
// DIAGNOSI on a plate bench: the live plate view.
void apriVistaPiastre(TFORMINIZIALE& f);
