#pragma once
// The end-of-test files of the UK roller test: the Serbian flows, except that F2 archives,
// signs and delivers without a report (no PDF in the archive), and F3 prints the report of
// the vehicle's class: a truck's report alone, with no brake-test file written; any other
// vehicle the brake-test file and the UK brake report, then, with the suspension test on,
// the suspension report.

#include "rollertest/tastiserbia.h"

class TCONSEGNAUK : public TCONSEGNASERBIA {
public:
    using TCONSEGNASERBIA::TCONSEGNASERBIA;

    bool stampa() override;

protected:
    bool pdfInArchivio() const override { return false; }
};
