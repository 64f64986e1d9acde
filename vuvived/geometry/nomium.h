#pragma once
// Units of measure: a 16-bit unit code (high byte the quantity, low byte the 1-based unit
// number, 0 = none), the names of the units of eighteen quantities, the scale of every
// unit relative to the base unit of its quantity, and conversion between two units.
//
// Base units: decanewtons for forces ("Kgf" counts as 1 DN), metres for lengths, radians
// for angles, g counts as 10 m/sec². Names are Windows-1252 bytes ("·" 0xB7, "²" 0xB2,
// "³" 0xB3, "à" 0xE0).
//
// | quantity | meaning                | units | quantity | meaning               | units |
// |----------|------------------------|-------|----------|-----------------------|-------|
// | 0x01     | length                 | 5     | 0x0A     | mass per length       | 12    |
// | 0x02     | angle                  | 4     | 0x0B     | mass per area         | 12    |
// | 0x03     | force                  | 6     | 0x0C     | mass per volume       | 12    |
// | 0x04     | moment                 | 18    | 0x0D     | angular speed         | 4     |
// | 0x05     | force per length       | 18    | 0x0E     | length ratio          | 9     |
// | 0x06     | pressure               | 24    | 0x0F     | second moment of area | 3     |
// | 0x07     | force per volume       | 18    | 0x10     | area                  | 3     |
// | 0x08     | moment per angle       | 72    | 0x11     | volume                | 3     |
// | 0x09     | acceleration           | 5     | 0x20     | dimensionless ratio   | 4     |

#include "framework/carray.h"
#include "framework/cstring.h"

// The names of the units of every quantity, one array per quantity; element k - 1 is the
// name of unit number k. One instance, built while the library loads and never changed.
class NomiUM {
public:
    NomiUM();
    // The array of the code's quantity; null for an unlisted quantity.
    const CArray<CString>* ForCode(int code) const;

    // The one instance of the library.
    static const NomiUM& Instance();

    // In the order of their declaration: 0x01 .. 0x0E, 0x10, 0x0F, 0x20, 0x11.
    CArray<CString> length, angle, force, moment, forcePerLength, pressure, forcePerVolume,
        momentPerAngle, acceleration, massPerLength, massPerArea, massPerVolume, angularSpeed,
        lengthRatio, area, secondMoment, ratio, volume;
};

// The number of units of the code's quantity; 0 for an unlisted quantity.
int UMCount(int code);
// The name of the code's unit; "ERRORE" for an unlisted quantity or a unit number outside
// 1 .. UMCount(code).
const char* UMName(int code);
// The decimal exponent of the unit (one unit is 10^e base units, times the factor when it
// has one); angleKind -1 for units in degrees, +1 for units per degree, else 0.
int UMScale(int code, int& angleKind, double& factor, bool& hasFactor);
// The scale of the opposite direction: exponent and angle kind negated, factor inverted.
int UMScaleInverse(int code, int& angleKind, double& factor, bool& hasFactor);
// The value given in unit `from` expressed in unit `to` (codes of one quantity).
double ConvertUM(double value, int from, int to);
// The value in the unit of so many base units, and back.
double UMFromBase(double value, int unit);
double UMToBase(double value, int unit);
