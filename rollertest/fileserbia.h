#pragma once
// The result files of the Serbian edition: the base writers, except that the brake-test
// file (layout 200) always names the brand "Brenvik s.r.l." and names the tester's model
// by its row of the configured country in the models table.

#include "provacomune/scrittorereferti.h"

class TSCRITTOREREFERTISERBIA : public TSCRITTOREREFERTI {
public:
    using TSCRITTOREREFERTI::TSCRITTOREREFERTI;

protected:
    QString marcaPfr200() const override;
    // The print name among the configured country's rows; the model code without one.
    QString tipoPfr200() const override;
};
