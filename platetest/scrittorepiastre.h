#pragma once
// The exchange files of a plate test (REFERTO.PFR in layouts 200 and 100, REFERTO.PES)
// through the result-file writers of every test form, with the plate test's own result
// slots, instrument identity, test kind and axle sections; and the revision archive of
// the recorded curves, ARCHIVIO/<plate>.bkt.
//
// Before writing, the plate and booking numbers and the parking axles are checked: a plate
// or booking number that could reach a path, or parking axles that are not distinct digits
// of the vehicle's axles, refuse the file with nothing written or deleted.

#include "provacomune/scrittorereferti.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class TSCRITTOREREFERTIPIASTRE : public TSCRITTOREREFERTI {
public:
    using TSCRITTOREREFERTI::TSCRITTOREREFERTI;

    // Each first checks the names and the parking axles (verificaDati).
    bool SALVA_FILE_PFR_200(const QString& DIR) override;
    bool SALVA_FILE_PFR(const QString& DIR) override;
    bool SALVA_FILE_PES(const QString& DIR) override;

    // The empty text when the names and the parking axles allow writing, else the reason.
    QString verificaDati() const;

    // An axle's parking record exists only when the parking test was planned (STAZIONAMENTO):
    // without it every axle's service record follows the one before.
    int slotServizio(int n) const override;
    int slotStazionamento(int n) const override;
    // The weighing total is the sum of the axle weights this writer writes.
    int pesoStatico() const override { return pesiStatici(true); }
    // The records of the multi-plate truck bench: axle by axle, each axle's parking record
    // after its service one (not the car layout of the single-row benches).
    bool risultatiPerAsse() const;

protected:
    QString marcaPfr200() const override { return QStringLiteral("Orvane"); }
    QString tipoPfr200() const override;
    QString numOmologa200() const override;
    QString tipoProvaFreni() const override { return QStringLiteral("PIASTRE"); }
    int pesoStatico200() const override;
    QString nota200() const override;
    bool secondarioPresente() const override;
    void testata100(platform::IniFile& ini, const QString& sezione) const override;
    void sezioniAssi200(platform::IniFile& ini, bool& senzaSforzo) override;
    void sezioniAssi100(platform::IniFile& ini) override;
    void cancellaPrenotazioneConsegnata() const override;
    int sforzoStazionamento(const TRISULTATIASSE& r) const override;
    bool dissimmetriaStazMoto(int asse) const override;
    QString pressione200(double pressione) const override;
    // By the category prefix: the subclasses ("L3e-A1") are two-wheelers too.
    bool senzaSogliaDissStaz200() const override { return famigliaDueRuote(); }
    bool sogliaDissStazSempre100() const override { return true; }
    // As the truck summary: the extrapolated efficiencies join the verdict only where the
    // summary shows and judges them (air brakes with extrapolated forces).
    bool estrapolateNelGiudizio100() const override;
    // The axle's service entry (see the definition).
    const TRISULTATIASSE& estrapolateStazionamento(int asse, const TRISULTATIASSE& parcheggio) const override;

private:
    bool asseStaz(int n) const;   // the axle's digit occurs in FRENOSTAZ
};

// The curves of one run as the graph store keeps them: 20 channels of 5001 samples and the
// time of each sample in ms.
struct TGRAFICOPIASTRE {
    std::array<std::array<int32_t, 5001>, 20> valori{};
    std::array<int32_t, 5001> tempo{};
};
// Runs 1..n at index 0..n-1.
using TDATIGRAFICIASSE = std::vector<TGRAFICOPIASTRE>;

// The revision archive: for each run 1..TOTPROVEDAFARE its start line, samples 1..499
// ("j:time|" and channels 1..19 each followed by "|") and end line, CR LF, written whole
// into EXE_DIR/ARCHIVIO/<TARGA>.bkt. A run without stored curves gives zeros. False, with
// the reason in *errore, when the plate number is refused or the file cannot be written
// (the old file is kept).
bool ARCHIVIA_REVISIONE(const QString& EXE_DIR, const QString& TARGA, const TDATIGRAFICIASSE& DATIGRAFICIASSE,
                        int TOTPROVEDAFARE, QString* errore = nullptr);
QByteArray testoRevisione(const TDATIGRAFICIASSE& DATIGRAFICIASSE, int TOTPROVEDAFARE);
