#include "rollertest/formprovarulliserbia.h"

TFORMPROVARULLISERBIA::TFORMPROVARULLISERBIA(TPROGRAMMA& p, TSERVIZIPROVA& s, bool testLiberoAsse, QWidget* parent)
    : TFORMPROVARULLIBASE(p, s, parent), m_testLiberoAsse(testLiberoAsse)
{
    setObjectName(QStringLiteral("FORMPROVARULLI"));
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLISERBIA::creaProva()
{
    auto p = std::make_unique<TPROVARULLISERBIA>(programma, servizi, *this);
    p->FLAG_TEST_LIBERO_ASSE = m_testLiberoAsse;
    return p;
}
