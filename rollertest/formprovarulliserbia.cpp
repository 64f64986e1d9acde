#include "rollertest/formprovarulliserbia.h"

#include <QLocale>
#include <QPushButton>

TFORMPROVARULLISERBIA::TFORMPROVARULLISERBIA(TPROGRAMMA& p, TSERVIZIPROVA& s, bool testLiberoAsse, QWidget* parent)
    : TFORMPROVARULLIBASE(p, s, parent), m_testLiberoAsse(testLiberoAsse)
{
    setObjectName(QStringLiteral("FORMPROVARULLI"));
    fotoButton = new QPushButton(QStringLiteral("FOTO"), this);
    fotoButton->setObjectName(QStringLiteral("fotoButton"));
    fotoButton->hide();
}

void TFORMPROVARULLISERBIA::FormShowEdizione()
{
    // The decimal separator of every number the program shows is ".".
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
    setLocale(c);
    fotoButton->setVisible(servizi.CONFIGURAZIONE.ABILITAWEBCAM || programma.VERSIONE_FIRMWARE == 200);
}

std::unique_ptr<TPROVARULLIBASE> TFORMPROVARULLISERBIA::creaProva()
{
    auto p = std::make_unique<TPROVARULLISERBIA>(programma, servizi, *this);
    p->FLAG_TEST_LIBERO_ASSE = m_testLiberoAsse;
    return p;
}
