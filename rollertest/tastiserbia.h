#pragma once
// The end-of-test files of the Serbian edition: the base flows, except that F4 never makes
// the alternate vehicle source's files (whatever the configured country), and the optional
// brake file of an unofficial test is signed only with the approval number and key looked
// up for this vehicle (without a current key nothing is signed and the file stays), and a
// test whose parking brake was exempted asks the operator's note before its files.
// A motorcycle's bookings are looked for in its output folders (MOTO_DIR_OUT_PFR,
// MOTO_DIR_OUT_PES); the vehicle file the report reads is refreshed from MOTO_DIR_OUT_PFR
// for every vehicle (a car's as well). F4 makes no archive folder
// (a missing one fails every archive copy with its message), moves into it only the
// vehicle file of its protocol (<TARGA>.AC2 in 100, <TARGA>.ACC in 200), and a delivered
// brake-test file also takes W/<TARGA>.ACC away.

#include "provacomune/consegna.h"

class TCONSEGNASERBIA : public TCONSEGNA {
public:
    using TCONSEGNA::TCONSEGNA;

    // The operator's note (reason shown, note so far; the note to write), asked before the
    // network's files when the parking brake was exempted from the test.
    std::function<QString(const QString& motivo, const QString& nota)> chiediNota;

protected:
    bool fileSorgenteAlternativa() const override { return false; }
    QString cartellaCopiaVeicolo() const override;
    QString cartellaPrenotazione(bool moto, bool pes) const override;
    bool archivioCreatoInUscita() const override { return false; }
    QStringList veicoloArchiviatoInUscita(int protocollo) const override
    {
        return {protocollo == 100 ? QStringLiteral(".AC2") : QStringLiteral(".ACC")};
    }
    void dopoConsegna() override;
    // F2 archives the vehicle file of its protocol alone (<name>.ACC in 100, <TARGA>.AC2 in
    // 200); in 200 the work copy <TARGA>.ACC goes once the brake-test file is delivered.
    QStringList veicoloInArchiviazione() const override { return {QStringLiteral(".AC2")}; }
    QStringList veicoloInArchiviazione100() const override { return {QStringLiteral(".ACC")}; }
    // The optional file of an unofficial test is signed under this vehicle's approval number,
    // link and key, looked up as for the network's files. Mends a plainly wrong result (a wrong signature): with the
    // signing fields as an earlier test left them, it went out under another vehicle's
    // approval number (a two-wheeler's after a car) or a key since withdrawn, and with none
    // since the program started it was never signed.
    void primaDelFileFacoltativo() override { omologazioneEChiave(); }
    void primaDeiFile200() override;
};
