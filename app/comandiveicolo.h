#pragma once
// The main window's roads into a test: TEST FRENI (a free test), TEST UFFICIALE (a booking
// of the inspection network), the vehicle given on the command line, and the archive.

#include "app/contestoform.h"

#include <functional>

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
// The official test: the pending bookings and, for a confirmed one, the vehicle entry
// form; again while the configuration's VISELENCO is on and each test ends. True when
// the program is to end (protocol 200: the test's result delivered, or its booking gone).
bool apriTestUfficiale(TFORMINIZIALE& f);
// Runs a command of the menus: an exception that escapes its form is logged (its message,
// in the program log) and the menu stays usable. False when that happened.
bool comandoProtetto(TFORMINIZIALE& f, const std::function<void()>& comando);
// The vehicle entry form for the vehicle identifier given on the command line (French
// edition), loaded from the vehicle file and shown modally. False when an exception ended
// the loading or the test (it is logged). *mostrato says whether the form was shown.
bool apriInserimentoParametro(TFORMINIZIALE& f, bool* mostrato = nullptr);
// The vehicle archive.
void apriArchivio(TFORMINIZIALE& f);
