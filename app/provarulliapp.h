#pragma once
// The roller test form the vehicle entry opens: by the configured edition (PAESE 1 the UK
// form, 2 the Serbian form, any other the base form); the free single-axle test always
// runs in the Serbian form.

#include <memory>

struct TPROGRAMMA;
class TSERVIZIPROVA;
class TFORMINIZIALE;
class TFORMPROVARULLIBASE;

// The main form's services for the roller test of the configured edition (the Serbian one
// for the free single-axle test): its report and what its result files read.
std::unique_ptr<TSERVIZIPROVA> serviziProvaRulli(TFORMINIZIALE& f, bool testLiberoAsse);

std::unique_ptr<TFORMPROVARULLIBASE> creaFormProvaRulli(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, int paese,
                                                       bool testLiberoAsse);
