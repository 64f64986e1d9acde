#pragma once
// Space constructions on reference systems: the plane with a reference system lying in
// it, the triangle with its area and angles, and the arc-length table of a polyline.

#include "geometry/csys3d.h"
#include "geometry/punto.h"

#include <memory>

// The plane of points q with n . q = d; its reference system's local x-y plane is the
// plane. A plane owns its system and is not copied.
class CPlane {
public:
    CPlane();
    CPlane(const Punto& a, const Punto& b, const Punto& c);
    CPlane(const Punto& p, const CSys3D& s);
    CPlane(const CPlane&) = delete;
    CPlane& operator=(const CPlane&) = delete;
    ~CPlane();

    bool Set(const Punto& a, const Punto& b, const Punto& c);
    bool Set(const Punto& p, const CSys3D& s);
    // True when p lies closer to the plane than tol (strictly).
    bool Contains(const Punto& p, double tol) const;
    // The line where two planes meet, from p1 through p2, with p1.x = p2.x = 1. Parallel
    // planes: false when they are distinct; when they coincide true with plane parts
    // (-1, 0) and zero space parts.
    bool Intersect(const CPlane& o, Punto& p1, Punto& p2) const;

    const CSys3D& System() const { return *sys; }

    double nx = 1;
    double ny = 0;
    double nz = 0;
    double d = 1;

private:
    void SetNormal(const Punto& p);

    std::unique_ptr<CSys3D> sys;
};

// The area of the space triangle a, b, c.
double AreaTriangolo(const Punto& a, const Punto& b, const Punto& c);

// Three vertices stored one after another, so that three consecutive points of an array
// can be taken as a triangle.
struct Triangolo {
    Punto a;
    Punto b;
    Punto c;

    double Area() const;
    // The angles at a, b, c in half-turns (a proper triangle's add up to 1).
    bool Angles(Vettore3D& out) const;
};

// Cumulative lengths along a space polyline: s[0] = 0, s[i] = s[i-1] + length of
// segment i.
class AscissaCurvilinea {
public:
    AscissaCurvilinea() = default;
    AscissaCurvilinea(const AscissaCurvilinea& other);
    AscissaCurvilinea& operator=(const AscissaCurvilinea& other);
    ~AscissaCurvilinea();

    // False for fewer than two points (the table unchanged). A table that cannot be
    // allocated throws kvr::AllocationFailure and leaves the table empty.
    bool Set(const Vettore3D* pts, int n);
    // The segment that holds abscissa x: below 0 the first, beyond the end the last;
    // -1 for a table without segments.
    int FindSegment(double x) const;

    int GetCount() const { return count; }
    double operator[](int i) const { return s[i]; }

private:
    void CopyFrom(const AscissaCurvilinea& other);
    void Free();

    double* s = nullptr;
    int count = 0;
};
