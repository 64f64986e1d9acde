#pragma once
// The plate test opened from the vehicle entry on a plate bench.

#include <memory>

class TFORMINIZIALE;
class TSERVIZIPROVA;
struct PARAMETRIPIASTRE;

struct EsportazioniVuvived;

// The plate library's exports behind the program-wide plate-library state (stop, recorded
// samples, ports, analysis, and the engine's deletion): the main form gives them to the
// state it owns when it makes its plate-board client, and the plate test to the state it
// borrows.
EsportazioniVuvived esportazioniVuvived();

// The main form's services for the plate test, its report the plate-test report.
std::unique_ptr<TSERVIZIPROVA> serviziProvaPiastre(TFORMINIZIALE& f);

// Runs the plate test form modally with the engine of the plate library bound; returns
// its PROVATERMINATA (the test's outcome; the main form's own flag is left alone).
bool apriProvaPiastre(TFORMINIZIALE& f, const PARAMETRIPIASTRE& piastre);
