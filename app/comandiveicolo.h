#pragma once
// The main window's roads into a test: TEST FRENI (a free test), TEST UFFICIALE (a booking
// of the inspection network), the vehicle given on the command line, and the archive.

#include "app/contestoform.h"

class TFORMINIZIALE;

// What the vehicle forms borrow from the main window.
TCONTESTOFORM contestoForm(TFORMINIZIALE& f);

// The vehicle entry form for a free test (in the French edition with the vehicle file of
// the current booking number).
void apriTestFreni(TFORMINIZIALE& f);
// The pending bookings, shown modally: the row last confirmed (its booking number, vehicle
// type code and file; empty when none was), and whether the list closed with OK.
struct SCELTAPRENOTAZIONE {
    bool confermata = false;
    QString protocollo;
    QString tipo;
    QString file;
};
SCELTAPRENOTAZIONE scegliPrenotazione(TFORMINIZIALE& f);
// The pending bookings and, for a confirmed one, the vehicle entry form.
void apriTestUfficiale(TFORMINIZIALE& f);
// The vehicle entry form for the vehicle identifier given on the command line (French
// edition).
void apriInserimentoParametro(TFORMINIZIALE& f);
// The vehicle archive.
void apriArchivio(TFORMINIZIALE& f);
