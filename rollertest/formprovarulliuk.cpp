#include "rollertest/formprovarulliuk.h"

TFORMPROVARULLIUK::TFORMPROVARULLIUK(TPROGRAMMA& p, TSERVIZIPROVA& s, QWidget* parent)
    : TFORMPROVARULLISERBIA(p, s, false, parent)
{
    setObjectName(QStringLiteral("FORMPROVARULLI_UK"));
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLIUK::creaProva()
{
    return std::make_unique<TPROVARULLIUK>(programma, servizi, *this);
}
