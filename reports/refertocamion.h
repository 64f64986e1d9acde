#pragma once
// The roller-test report of a truck: one A4 page with the centre, the tester, the vehicle,
// the weighings and braking results axle by axle (up to six axles and ten test records),
// totals, limits and verdicts, the side slip when that test is on, and the final verdict.
// A plate test prints it too, for a vehicle of more axles than the plate-test report holds
// (without the roller bench's own measurements).

#include "reports/bande.h"
#include "reports/datireferto.h"

namespace referto {

constexpr int kAssiCamion = 6;
constexpr int kRecordCamion = 10;

class RefertoCamion {
public:
    explicit RefertoCamion(const TDATIREFERTOCAMION& dati) : m_dati(dati) {}
    Documento crea() const;

private:
    void costruisci(Documento& doc) const;
    void compila(Documento& doc) const;
    void compilaAssi(Documento& doc) const;
    QString tr(const QString& t) const { return m_dati.traduci ? m_dati.traduci(t) : t; }

    const TDATIREFERTOCAMION& m_dati;
};

} // namespace referto
