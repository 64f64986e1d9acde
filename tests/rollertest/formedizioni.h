#pragma once
// The roller test form of each edition, made over a test's program state and services.

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"

#include <functional>
#include <memory>
#include <vector>

struct FORMEDIZIONE {
    const char* nome;   // "base", "serbia", "uk"
    std::function<std::unique_ptr<TFORMPROVARULLIBASE>()> crea;
};

inline std::vector<FORMEDIZIONE> formEdizioni(TPROGRAMMA& programma, TSERVIZIPROVA& servizi)
{
    return {
        {"base", [&] { return std::make_unique<TFORMPROVARULLIBASE>(programma, servizi); }},
        {"serbia", [&] { return std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi); }},
        {"uk", [&] { return std::make_unique<TFORMPROVARULLIUK>(programma, servizi); }},
    };
}
