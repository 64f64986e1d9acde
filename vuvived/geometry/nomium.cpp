/*
 * Converts values between units of measure by table lookup: the high byte of a code picks a list
 * of units, the low byte a 1-based position in it. The same lists feed both the name arrays of
 * NomiUM and the scales, so a name and its scale share one number. A conversion adds the source
 * unit's decimal exponent to the target's negated one, treats the angle kinds likewise, applies
 * both in scaleBy and then multiplies by any factors. The tables do not change once built, so
 * pointers to names and units stay valid while the library is loaded.
 */
#include "geometry/nomium.h"

#include <string>
#include <vector>

namespace {

// The lists below fill these fields by position, so their order matters. Without hasFactor,
// conversions skip the factor multiplication altogether.
struct Unit {
    std::string name;
    int exponent = 0;
    int angleKind = 0;
    double factor = 1.0;
    bool hasFactor = false;
};

struct Part {
    const char* name;
    int exponent;
};

const char Dot[] = "\xB7";
const char Squared[] = "\xB2";
const char Cubed[] = "\xB3";

// The components of the composed quantities, with their decimal exponents.
const Part Forces[] = {{"N", -1}, {"DN", 0}, {"KN", 2}, {"Kgf", 0}, {"q", 2}, {"t", 3}};
const Part Lengths[] = {{"mm", -3}, {"cm", -2}, {"m", 0}};
const Part Masses[] = {{"g", -3}, {"Kg", 0}, {"q", 2}, {"t", 3}};
// An angle in a denominator: the exponent that a milli-unit adds, and whether it is in degrees.
struct AnglePart {
    const char* name;
    int exponent;
    bool degrees;
};
const AnglePart Angles[] = {{"mgrd", 3, true}, {"grd", 0, true}, {"mrad", 3, false}, {"rad", 0, false}};

// Units of a quantity numerator × or / length, with the length's exponent times `power`.
template <size_t n>
std::vector<Unit> composed(const Part (&outer)[n], const char* joint, const char* suffix, int power)
{
    // The lengths run fastest, so a unit's number is 3 * outer index + length index + 1. KN/cm² is
    // 3 * 2 + 1 + 1 = 8, with exponent 2 + (-2) * (-2) = 6: 100 DN on 0.0001 m² is 10^6 DN/m².
    std::vector<Unit> units;
    for (const Part& o : outer)
        for (const Part& l : Lengths)
            units.push_back({std::string(o.name) + joint + l.name + suffix, o.exponent + power * l.exponent});
    return units;
}

std::vector<Unit> unitsOfQuantity(int quantity)
{
    // The position in a list is the low byte of the unit code. Inserting or reordering entries
    // would renumber the units after them and change the meaning of existing codes.
    switch (quantity) {
    case 0x01: return {{"cmm", -5}, {"dmm", -4}, {"mm", -3}, {"cm", -2}, {"m", 0}};
    case 0x02: return {{"mgrd", -3, -1}, {"grd", 0, -1}, {"mrad", -3}, {"rad", 0}};
    case 0x03: {
        std::vector<Unit> units;
        for (const Part& f : Forces)
            units.push_back({f.name, f.exponent});
        return units;
    }
    case 0x04: return composed(Forces, Dot, "", 1);
    case 0x05: return composed(Forces, "/", "", -1);
    case 0x06: {
        std::vector<Unit> units = composed(Forces, "/", Squared, -2);
        // These follow the 18 composed units and so take numbers 19 to 24. m.c.a. combines
        // exponent and factor: 0.9806 * 10^3 = 980.6 DN/m².
        units.insert(units.end(), {{"Pa", -1}, {"KPa", 2}, {"MPa", 5}, {"bar", 4},
                                   {"m.c.a.", 3, 0, 0.9806, true}, {"mm. Hg", 1, 0, 1.333224, true}});
        return units;
    }
    case 0x07: return composed(Forces, "/", Cubed, -3);
    case 0x08: {
        const std::vector<Unit> moments = composed(Forces, Dot, "", 1);
        std::vector<Unit> units;
        // Angles form the outer loop, so mgrd takes numbers 1 to 18, grd 19 to 36, and the radian
        // units start at 37 (0x25). UMScale relies on that boundary.
        for (const AnglePart& a : Angles)
            for (const Unit& m : moments)
                units.push_back({m.name + "/" + a.name, m.exponent + a.exponent, a.degrees ? 1 : 0});
        return units;
    }
    case 0x09: return {{"m/sec\xB2", 0}, {"N/Kg", 0}, {"DN/Kg", 1}, {"KN/Kg", 3}, {"g", 1}};
    case 0x0A: return composed(Masses, "/", "", -1);
    case 0x0B: return composed(Masses, "/", Squared, -2);
    case 0x0C: return composed(Masses, "/", Cubed, -3);
    case 0x0D:
        // The exponent and factor work together: rad/min is 1.6666... * 10^-2, which is 1/60
        // rad/sec.
        return {{"rad/sec", 0},
                {"rad/min", -2, 0, 1.66666666666, true},
                {"giri/sec", 0, 0, 6.283185307, true},
                {"giri/min", -1, 0, 1.0471975512, true}};
    case 0x0E: {
        std::vector<Unit> units;
        for (const Part& denominator : Lengths)
            for (const Part& numerator : Lengths)
                units.push_back({std::string(numerator.name) + "/" + denominator.name,
                                 numerator.exponent - denominator.exponent});
        return units;
    }
    case 0x0F: return {{"mm^4", -12}, {"cm^4", -8}, {"m^4", 0}};
    case 0x10: return {{"mm\xB2", -6}, {"cm\xB2", -4}, {"m\xB2", 0}};
    case 0x11: return {{"mm\xB3", -9}, {"cm\xB3", -6}, {"m\xB3", 0}};
    // The percent is the base here, so one whole unit is 10^2.
    case 0x20: return {{"Unit\xE0", 2}, {"1/10", 1}, {"%", 0}, {"1/1000", -1}};
    default: return {};
    }
}

constexpr int QuantityCount = 18;
// This order must match the pointer array in the NomiUM constructor, entry by entry; note 0x10
// before 0x0F and 0x11 last.
constexpr int Quantities[QuantityCount] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
                                           0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x10, 0x0F, 0x20, 0x11};

// The unit table of every quantity, built once.
const std::vector<Unit>& unitsOf(int quantity)
{
    static const std::vector<std::vector<Unit>> table = [] {
        // Indexed directly by quantity up to 0x20; the unlisted slots in between stay empty, so no
        // unit number is found in them.
        std::vector<std::vector<Unit>> t(0x21);
        for (int q : Quantities)
            t[static_cast<size_t>(q)] = unitsOfQuantity(q);
        return t;
    }();
    static const std::vector<Unit> none;
    return quantity >= 0 && quantity < static_cast<int>(table.size()) ? table[static_cast<size_t>(quantity)] : none;
}

const Unit* unitOf(int code)
{
    const std::vector<Unit>& units = unitsOf((code & 0xFF00) >> 8);
    const int number = code & 0xFF;
    return number >= 1 && number <= static_cast<int>(units.size()) ? &units[static_cast<size_t>(number - 1)] : nullptr;
}

// Both constants derive from pi taken as 3.14159265359, which makes them reciprocals of each
// other. Changing only one would make degree-radian round trips drift.
constexpr long double DegreesToRadians = 0.017453292519944444L;
constexpr double RadiansToDegrees = 57.29577951307855;
constexpr long double OneTenth = 0.1L;

// Decimal steps (each product rounded to a double), then the angle step.
double scaleBy(double x, int n, int c)
{
    // At most one of the two loops runs, as n has a single sign.
    for (; n > 0; --n)
        x = x * 10;
    for (; n < 0; ++n)
        x = static_cast<double>(static_cast<long double>(x) * OneTenth);
    // Only the sign of c counts. Within one quantity the summed kinds stay between -1 and 1, and
    // two degree units cancel to 0.
    if (c > 0)
        x = x * RadiansToDegrees;
    else if (c < 0)
        x = static_cast<double>(static_cast<long double>(x) * DegreesToRadians);
    return x;
}

} // namespace

NomiUM::NomiUM()
{
    CArray<CString>* arrays[QuantityCount] = {&length,        &angle,         &force,         &moment,
                                               &forcePerLength, &pressure,     &forcePerVolume, &momentPerAngle,
                                               &acceleration,   &massPerLength, &massPerArea,   &massPerVolume,
                                               &angularSpeed,   &lengthRatio,  &area,          &secondMoment,
                                               &ratio,          &volume};
    for (int i = 0; i < QuantityCount; ++i)
        for (const Unit& u : unitsOf(Quantities[i]))
            arrays[i]->Add(CString(u.name.c_str()));
}

const CArray<CString>* NomiUM::ForCode(int code) const
{
    switch ((code & 0xFF00) >> 8) {
    case 0x01: return &length;
    case 0x02: return &angle;
    case 0x03: return &force;
    case 0x04: return &moment;
    case 0x05: return &forcePerLength;
    case 0x06: return &pressure;
    case 0x07: return &forcePerVolume;
    case 0x08: return &momentPerAngle;
    case 0x09: return &acceleration;
    case 0x0A: return &massPerLength;
    case 0x0B: return &massPerArea;
    case 0x0C: return &massPerVolume;
    case 0x0D: return &angularSpeed;
    case 0x0E: return &lengthRatio;
    case 0x0F: return &secondMoment;
    case 0x10: return &area;
    case 0x11: return &volume;
    case 0x20: return &ratio;
    default: return nullptr;
    }
}

const NomiUM& NomiUM::Instance()
{
    static const NomiUM names;
    return names;
}

namespace {

// The name table is built while the library loads, before any export runs; Instance()
// also serves a static initialiser of another file that asks for it first.
[[maybe_unused]] const NomiUM& namesAtLoad = NomiUM::Instance();

} // namespace

int UMCount(int code)
{
    const CArray<CString>* names = NomiUM::Instance().ForCode(code);
    return names ? names->GetCount() : 0;
}

const char* UMName(int code)
{
    const CArray<CString>* names = NomiUM::Instance().ForCode(code);
    const int number = code & 0xFF;
    if (!names || number < 1 || number > names->GetCount())
        return "ERRORE";
    return (*names)[number - 1].c_str();
}

int UMScale(int code, int& angleKind, double& factor, bool& hasFactor)
{
    // The outputs are set before the lookup, so a code without a unit still yields defined values.
    angleKind = 0;
    factor = 1.0;
    hasFactor = false;
    // Every code of moment per angle below its first unit per radian counts per degree.
    if ((code & 0xFF00) == 0x0800 && (code & 0xFFFF) < 0x0825)
        angleKind = 1;
    const Unit* unit = unitOf(code);
    if (!unit)
        return 0;
    // For moment per angle, the kind set above stands.
    if ((code & 0xFF00) != 0x0800)
        angleKind = unit->angleKind;
    factor = unit->factor;
    hasFactor = unit->hasFactor;
    return unit->exponent;
}

int UMScaleInverse(int code, int& angleKind, double& factor, bool& hasFactor)
{
    const int exponent = UMScale(code, angleKind, factor, hasFactor);
    angleKind = -angleKind;
    // Without a factor the value stays 1.0, so callers can rely on it either way.
    if (hasFactor)
        factor = static_cast<double>(1.0L / factor);
    return -exponent;
}

double ConvertUM(double value, int from, int to)
{
    // Returning early keeps the value bit for bit, free of rounding from scaling there and back.
    if (from == to)
        return value;
    int g1, g2;
    double f1, f2;
    bool h1, h2;
    const int e1 = UMScale(from, g1, f1, h1);
    const int e2 = UMScaleInverse(to, g2, f2, h2);
    // For 60 giri/min to rad/sec, the exponents sum to -1 and give 6; f1 = 1.0471975512 then makes
    // it about 6.2832.
    double x = scaleBy(value, e1 + e2, g1 + g2);
    if (h1)
        x = x * f1;
    if (h2)
        x = x * f2;
    return x;
}

double UMFromBase(double value, int unit)
{
    int g;
    double f;
    bool h;
    const int e = UMScaleInverse(unit, g, f, h);
    const double x = scaleBy(value, e, g);
    return h ? x * f : x;
}

// Dividing by the size of one base unit in the given unit undoes exponent, angle and factor
// together: 250 cm gives 250 / 100 = 2.5 m.
double UMToBase(double value, int unit) { return value / UMFromBase(1.0, unit); }
