#include "rollertest/fileuk.h"

#include "stato/programma.h"

int TSCRITTOREREFERTIUK::slotServizio(int n) const
{
    return 2 * n - 1;
}

int TSCRITTOREREFERTIUK::slotStazionamento(int n) const
{
    if (!programma.STAZIONAMENTO || !asseConStazionamento(n))
        return 0;
    return n == 1 ? 2 : 4;
}

int TSCRITTOREREFERTIUK::pesoStatico() const
{
    return pesiStatici(true);
}
