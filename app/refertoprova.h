#pragma once
// The report of a roller test for its end-of-test keys, made with the reports library: the
// truck report for a truck (except in the Serbian edition), the brake-test report of the
// edition for any other vehicle; and the suspension-test report. The plate test's report is
// the Serbian edition's brake-test report (impostaProvaPiastre), or the truck report where
// the plate test hands its records for it (TPROVAREFERTO::camionPiastre).
// It reads the vehicle file <TARGA>.AC2 and the brake-test file REFERTO.PFR of the work
// folder, the program state and the test's results; never the test form.

#include "reports/bande.h"
#include "reports/datireferto.h"
#include "reports/refertofreni.h"
#include "provacomune/consegna.h"

#include <functional>

// The report's curves from the run's graph store: every graph copied up to its point count,
// a count outside the store's channel size kept within it (points run from index 1 to the
// count, index 0 is the chart's marker point). Null when the run handed no store.
std::shared_ptr<const referto::TCURVEFRENI> curveReferto(const TPROVAREFERTO& prova);

class TREFERTOPROVARULLI final : public IREFERTOPROVA {
public:
    TREFERTOPROVARULLI(referto::Edizione edizione, referto::TCENTRO centro, referto::Traduttore traduci = {});

    bool esportaPdf(const TPROVAREFERTO& prova, const QString& pdf) override;
    bool stampa(const TPROVAREFERTO& prova) override;
    bool stampaSospensioni(const TPROVAREFERTO& prova) override;
    // The edition's brake-test report; the Serbian edition prints it for a truck as well.
    void impostaEdizione(referto::Edizione edizione) { m_edizione = edizione; }
    // The plate test's report: the Serbian edition's form, trucks too, made from the work
    // folder's files alone; the truck report for a vehicle whose records the plate test
    // hands for it (more axles than that form holds). The plate test hands it no curves (its
    // charts print with empty series) and no step results, and it is read as an official
    // test (a missing command force makes it irregular).
    void impostaProvaPiastre()
    {
        m_edizione = referto::Edizione::Serba;
        m_piastre = true;
    }

    // The report laid out and filled.
    referto::Documento documento(const TPROVAREFERTO& prova) const;
    // The suspension-test report of the test.
    referto::Documento documentoSospensioni(const TPROVAREFERTO& prova) const;
    // The message of the last export or print that failed; empty after a success.
    const QString& errore() const { return m_errore; }

private:
    // Prints the document made (under the hourglass); a failure is logged and shown after
    // `messaggioErrore`.
    bool stampaDocumento(const TPROVAREFERTO& prova, const std::function<referto::Documento()>& documento,
                         const QString& messaggioErrore);

    referto::Edizione m_edizione;
    bool m_piastre = false;
    referto::TCENTRO m_centro;
    referto::Traduttore m_traduci;
    QString m_errore;
};
