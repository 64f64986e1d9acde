#include "rollertest/fileuk.h"

#include "stato/programma.h"

int TSCRITTOREREFERTIUK::slotServizio(int n) const
{
    return 2 * n - 1;
}

// The parking index is 2 for the first axle and 4 for the second; a later axle does not
// arise, since this test refuses vehicles of more than two axles.
int TSCRITTOREREFERTIUK::slotStazionamento(int n) const
{
    if (!programma.STAZIONAMENTO || !asseConStazionamento(n))
        return 0;
    return n == 1 ? 2 : 4;
}

// Mends a plainly wrong result: counted by plan steps (one element per axle, one more after an axle whose
// parking brake is tested), the masses of a vehicle whose first axle's parking brake is not
// tested would take the second axle from element 2, the first axle's parking vector, which
// holds no weights: "MassaVeicolo" and "PesoStatico" would leave the second axle out. Each
// axle's weights are read from its service vector (2n - 1), where the weighing keeps them.
int TSCRITTOREREFERTIUK::pesoStatico() const
{
    return pesiStatici(true);
}
