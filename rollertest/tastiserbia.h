#pragma once
// The end-of-test files of the Serbian edition: the base flows, except that F4 never makes
// the alternate vehicle source's files (whatever the configured country), and the optional
// brake file of an unofficial test is signed only with the approval number and key looked
// up for this vehicle (without a current key nothing is signed and the file stays).

#include "provacomune/consegna.h"

class TCONSEGNASERBIA : public TCONSEGNA {
public:
    using TCONSEGNA::TCONSEGNA;

protected:
    bool fileSorgenteAlternativa() const override { return false; }
    void primaDelFileFacoltativo() override { omologazioneEChiave(); }
};
