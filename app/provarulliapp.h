#pragma once
// The roller test form the vehicle entry opens: by the configured edition (PAESE 1 the UK
// form, 2 the Serbian form, any other the base form); the free single-axle test always
// runs in the Serbian form.

#include <memory>

struct TPROGRAMMA;
class TSERVIZIPROVA;
class TFORMPROVARULLIBASE;

std::unique_ptr<TFORMPROVARULLIBASE> creaFormProvaRulli(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, int paese,
                                                       bool testLiberoAsse);
