#pragma once
// The result files of the UK roller test. The UK test keeps each axle's results under its
// curve vector (service of axle n in entry 2n - 1, parking of the first axle in entry 2 and
// of the second in entry 4), so its writer reads the axle sections, the parking sections
// and the vehicle's masses from those entries; everything else is the Serbian writer's
// (brand "Brenvik s.r.l.", the model of the configured country).

#include "rollertest/fileserbia.h"

class TSCRITTOREREFERTIUK : public TSCRITTOREREFERTISERBIA {
public:
    using TSCRITTOREREFERTISERBIA::TSCRITTOREREFERTISERBIA;

    // Axle n's service entry 2n - 1.
    int slotServizio(int n) const override;
    // The parking entry of a tested axle: 2 for the first axle, 4 for every other; 0 when
    // the axle's parking brake is not tested.
    int slotStazionamento(int n) const override;
    // The static weight (the masses of the brake-test and weighing files) from each axle's
    // service entry.
    int pesoStatico() const override;
};
