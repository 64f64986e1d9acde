#pragma once
// A Cartesian reference system in space: an origin and three rotations that carry global
// coordinates into the system's local coordinates and back.
//
// Global to local for a point p, with d = p - origin (space parts):
//   about Y by rotY:  x1 = d.X cosY + d.Z sinY;   z1 = -d.X sinY + d.Z cosY
//   about Z by rotZ:  x2 = x1 cosZ + d.Y sinZ;    y2 = -x1 sinZ + d.Y cosZ
//   about X by rotX:  y3 = y2 cosX + z1 sinX;     z3 = -y2 sinX + z1 cosX
// and the local point is (x2, y3, z3). Local to global is the exact inverse in reverse
// order. The cosine and sine of each angle are kept with it, so that a transform costs
// no trigonometry.
//
// A system is a plain value. Every operation works on locals and on the system it is
// called on, so systems may be used on any number of threads at once (each system by one
// thread at a time).
//
// Stored record (56 bytes, little-endian): the origin as Punto stores it (32 bytes), then
// rotY, rotZ, rotX as doubles.

#include "framework/carray.h"
#include "framework/slimarray.h"
#include "geometry/punto.h"

class CString;
class CWin;

// Three doubles and a tag of two 32-bit words that every operation carries unchanged.
struct Terna3D {
    double x = 0;
    double y = 0;
    double z = 0;
    unsigned int tag[2] = {0, 0};
};

class CSys3D {
public:
    static constexpr int RecordSize = 56;

    CSys3D() = default;

    double cosY = 1, sinY = 0;
    double cosZ = 1, sinZ = 0;
    double cosX = 1, sinX = 0;
    double rotY = 0;
    double rotZ = 0;
    double rotX = 0;
    Punto origin;

    // Writes the 56-byte record; false when a byte did not move.
    bool Save(CDevice* dev) const;
    // Reads the 56-byte record and refreshes the cached values; false on a short or
    // failed read, the system then unchanged.
    bool Load(CDevice* dev);

    void Set(const Punto& o, double rotY, double rotZ, double rotX);
    // rot.x is the roll (rotX), rot.y the first rotation (rotY), rot.z the second (rotZ).
    void SetRotations(const Punto& o, const Vettore3D& rot);
    // Origin O, x axis towards P1, the local x-y plane through P2 on the side of +y.
    void SetFrom3Points(Punto O, Punto P1, Punto P2);
    // The same from three space vectors; the origin's plane pair is kept.
    void SetFrom3Points(const Vettore3D& O, const Vettore3D& P1, const Vettore3D& P2);
    // Origin O, x axis towards P1, the given roll.
    void SetFromAxis(Punto O, Punto P1, double rotX);
    // x axis from O towards P1 and the z axis upwards; false when the axis is vertical
    // within tol (the y axis then points towards +X).
    bool SetUpright(const Punto& O, const Punto& P1, double tol);
    // The plane of a polygon: 1 when set, 0 for a degenerate polygon (system unchanged).
    int SetFromPolygon(const CArray<Punto>& points);

    double SetRotY(double angle);
    double SetRotZ(double angle);
    double SetRotX(double angle);
    void AddRotX(double d);
    void Move(Punto delta, double dRotY, double dRotZ, double dRotX);
    void Translate(const Vettore3D& v);
    void Translate(const Punto& p);

    // The roll: rotX measured from the upright system on the same x axis, in [0, 2pi).
    double GetRoll() const;
    double SetRoll(double roll);

    // Turns the system about its own y or z axis.
    void TurnAboutY(double angle);
    void TurnAboutZ(double angle);
    // Whole-system transforms: the operation is applied to the origin and three points of
    // the axes, and the system rebuilt from them.
    void Rotate(const Punto& centre, const Punto& sines, const Punto& cosines);
    void RotateAboutAxisOf(const CSys3D& other, double angle);
    void MirrorXY(const CSys3D& other);
    void HalfTurnX(const CSys3D& other);
    void MirrorPoint(const Punto& c);

    // In place: only X, Y, Z of the point change.
    Punto* ToLocal(Punto* p) const;
    Punto* ToGlobal(Punto* p) const;
    // Writes X, Y, Z of out; its plane pair keeps what it had.
    Punto* ToLocal(const Punto& in, Punto* out) const;
    Punto* ToGlobal(const Punto& in, Punto* out) const;
    Vettore3D* ToLocal(Vettore3D* v) const;
    Vettore3D* ToGlobal(Vettore3D* v) const;
    Terna3D* ToLocal(Terna3D* t) const;
    Terna3D* ToGlobal(Terna3D* t) const;

    // Directions: rotation only, no origin.
    Vettore3D DirToGlobal(const Vettore3D& v) const;
    Vettore3D DirToLocal(const Vettore3D& v) const;
    Terna3D DirToGlobal(const Terna3D& t) const;
    Terna3D DirToLocal(const Terna3D& t) const;
    Vettore3D DirToGlobal(double x, double y, double z) const;
    Vettore3D DirToLocal(double x, double y, double z) const;

    // Turns the space part of p about the system's x axis.
    void RotateAboutX(Punto* p, double angle) const;

    // The polar angle of b - a on the plane pairs, in [0, 2pi).
    static double SugaAngolo(const Punto& a, const Punto& b);

    // Edits the system in the reference-system dialog, modal over the parent (defined
    // with the dialog, in windows/editsysrifdlg.cpp).
    void Edit(CWin* parent);

    // The three unit axes in global coordinates (any pointer may be null).
    void GetAxes(Vettore3D* x, Vettore3D* y, Vettore3D* z) const;
    // True when every component of the named axes of both systems differs by less than
    // tol (strictly).
    bool SameAxesXY(const CSys3D& other, double tol) const;
    bool SameAxesXZ(const CSys3D& other, double tol) const;
    bool SameAxesYZ(const CSys3D& other, double tol) const;
    bool SameAxisX(const CSys3D& other, double tol) const;
    bool SameAxisY(const CSys3D& other, double tol) const;
    bool SameAxisZ(const CSys3D& other, double tol) const;
    // The elevation of the z axis above the horizontal plane, as AngleBetween gives it.
    double Inclination() const;
    // Checks SugaAngolo over a full turn in steps of 0.1 degrees against the precision
    // (degrees) and appends a report; false at the first angle that misses it.
    static bool TestSugaAngolo(CString* report, double precision);

    // Projections onto the local x-y, x-z or y-z plane: orthogonal when dir is null, else
    // along dir (nothing changes when dir meets the plane from its negative side or at a
    // grazing angle).
#define KVR_DECLARE_PROJECTION(Name)                                                               \
    void Name(Punto* p, const Vettore3D* dir) const;                                               \
    void Name(Vettore3D* v, const Vettore3D* dir) const;                                           \
    void Name(SlimArray<Punto, 1>* points, const Vettore3D* dir) const;                            \
    void Name(CArray<Punto>* points, const Vettore3D* dir) const;                                  \
    void Name(SlimArray<Vettore3D, 1>* points, const Vettore3D* dir) const;                        \
    void Name(CArray<Vettore3D>* points, const Vettore3D* dir) const;                              \
    void Name(Vettore3D* points, int n, const Vettore3D* dir) const;
    KVR_DECLARE_PROJECTION(ProjectXY)
    KVR_DECLARE_PROJECTION(ProjectXZ)
    KVR_DECLARE_PROJECTION(ProjectYZ)
#undef KVR_DECLARE_PROJECTION

private:
    void Refresh();
    void LocalCoordinates(double X, double Y, double Z, double out[3]) const;
    void GlobalCoordinates(double x, double y, double z, double out[3]) const;
    void RotateToLocal(double x, double y, double z, double out[3]) const;
    void RotateToGlobal(double x, double y, double z, double out[3]) const;
    void SetAxisAngles(const Punto& O, const Punto& P1, double* w);
    template <class Op> void TransformWhole(Op op);
    template <class Each> void Project(int axis, const Vettore3D* dir, Each each) const;
    bool SameAxes(const CSys3D& other, double tol, int first, int second) const;
};

// p goes from the frame of `from` to the frame of `to`; the array forms take the n
// elements from the last down to the first.
Punto* ChangeSystem(const CSys3D& from, const CSys3D& to, Punto* p);
Punto* ChangeSystem(const CSys3D& from, const CSys3D& to, Punto* p, int n);
Vettore3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Vettore3D* v);
Vettore3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Vettore3D* v, int n);
Terna3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Terna3D* t);
Terna3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Terna3D* t, int n);
Vettore3D DirChangeSystem(const CSys3D& from, const CSys3D& to, const Vettore3D& v);

// Turns the axis (O, P1, roll *rotX) about the x axis of `about`, updating all three.
void RotateAxisAboutX(const CSys3D& about, Punto* O, Punto* P1, double* rotX, double angle);
// The rotX that gives the system (O, P1, rotX) the requested roll.
double RollToRotX(const Punto& O, const Punto& P1, double rotX, double roll);
