/*
 * Specialises the Serbian form by overriding which run is created and which controls are centred;
 * the ovality and suspension widgets come ready from the parent constructor.
 */
#include "rollertest/formprovarulliuk.h"

#include <QDial>
#include <QLabel>
#include <QProgressBar>

TFORMPROVARULLIUK::TFORMPROVARULLIUK(TPROGRAMMA& p, TSERVIZIPROVA& s, QWidget* parent)
    : TFORMPROVARULLISERBIA(p, s, false, parent)
{
    // Replaces the name the Serbian constructor has just set.
    setObjectName(QStringLiteral("FORMPROVARULLI_UK"));
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLIUK::creaProva()
{
    return std::make_unique<TPROVARULLIUK>(programma, servizi, *this);
}

std::vector<std::pair<QWidget*, const QWidget*>> TFORMPROVARULLIUK::controlliCentrati() const
{
    return {{PROGRESSFRENOSX, LabelFrenoSX}, {PROGRESSFRENODX, LabelFrenoDX}, {NewCompass, lblDissimetria}};
}
