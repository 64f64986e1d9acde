#pragma once
// The drift plate: a potentiometer reading against the reference reading as a signed
// displacement in millimetres (positive to the right) and in metres per kilometre, and the
// extreme that a drift reading keeps.

#include <optional>

// mm := round(d × |ratio|) with d = riferimento − lettura; the ratio of the direction:
// rapportoMillivoltMillimetri2 when d > 0, rapportoMillivoltMillimetri otherwise.
int derivaMillimetri(int riferimento, int lettura, double rapportoMillivoltMillimetri,
                     double rapportoMillivoltMillimetri2);
// m/km := round(mm × 1000 / 460).
int derivaMetriKm(int mm);

// The extremes of one drift reading. Each reading gives the value to keep: the largest one
// when it is not 0, else the smallest when that is not 0, else nothing changes.
class TESTREMIDERIVA {
public:
    std::optional<int> lettura(int mm);
    void azzera() { *this = TESTREMIDERIVA(); }
    int massimo() const { return m_max; }
    int minimo() const { return m_min; }

private:
    int m_max = -500;
    int m_min = 500;
};
