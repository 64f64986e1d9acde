#pragma once
// The end-of-test files of the Serbian edition: the base flows, except that F4 never makes
// the alternate vehicle source's files (whatever the configured country), and the optional
// brake file of an unofficial test is signed only with the approval number and key looked
// up for this vehicle (without a current key nothing is signed and the file stays), and a
// test whose parking brake was exempted asks the operator's note before its files.

#include "provacomune/consegna.h"

class TCONSEGNASERBIA : public TCONSEGNA {
public:
    using TCONSEGNA::TCONSEGNA;

    // The operator's note (reason shown, note so far; the note to write), asked before the
    // network's files when the parking brake was exempted from the test.
    std::function<QString(const QString& motivo, const QString& nota)> chiediNota;

protected:
    bool fileSorgenteAlternativa() const override { return false; }
    void primaDelFileFacoltativo() override { omologazioneEChiave(); }
    void primaDeiFile200() override;
};
