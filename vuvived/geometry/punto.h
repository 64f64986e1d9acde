#pragma once
// Points and vectors of the plate library's geometry.
//
// A Punto carries two independent positions: a single-precision plane position (x, y),
// the drawing coordinates, and a double-precision position in space (X, Y, Z). No
// operation keeps the two consistent with each other.
//
// Stored forms (raw little-endian, no framing):
//
// | value      | bytes | layout                                              |
// |------------|-------|-----------------------------------------------------|
// | Punto      | 32    | x float, y float, X double, Y double, Z double      |
// | Vettore3D  | 24    | x, y, z doubles                                     |
// | Vettore3Df | 12    | x, y, z floats                                      |

class CDevice;
class CSys3D;

struct Punto {
    float x = 0;
    float y = 0;
    double X = 0;
    double Y = 0;
    double Z = 0;

    Punto& operator+=(const Punto& o);
    Punto& operator-=(const Punto& o);
    Punto operator+(const Punto& o) const;
    Punto operator-(const Punto& o) const;

    // Plane part and space part made unit vectors, each on its own.
    void Normalize();

    // Distances in which a coordinate difference within TolleranzaGeometrica is dropped.
    static double Distance2D(const Punto& a, const Punto& b);
    static double Distance3D(const Punto& a, const Punto& b);

    // Fixed text forms into the caller's buffer; with every value below 1000 in size,
    // Format needs at most 64 bytes.
    char* Format(char* buffer) const;
    char* Format3D(char* buffer) const;
    char* Format2D(char* buffer) const;

    // The 32-byte record. 1 when every byte moved; 0 otherwise, and Load then leaves the
    // point as it was.
    int Save(CDevice& dev) const;
    int Load(CDevice& dev);

    // Turns the plane part about centre's plane part, counter-clockwise.
    void RotatePlane(const Punto& centre, float angle);
    // Turns the space part about centre: about Z, then Y, then X, each with the sine and
    // cosine kept in the matching space coordinate of sines and cosines.
    Punto& Rotate3D(const Punto& centre, const Punto& sines, const Punto& cosines);
    // Mirror image in s's local X-Y plane.
    Punto& MirrorXY(const CSys3D& s);
    // Half a turn about s's local X axis.
    Punto& MirrorAxisX(const CSys3D& s);
    // Point reflection of the space part through centre.
    Punto& MirrorPoint(const Punto& centre);
};

// Makes a point with the given space part and a zero plane part.
inline Punto spacePoint(double X, double Y, double Z)
{
    Punto p;
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    return p;
}

// Makes a point with the given plane part (stored in single precision), space part zero.
inline Punto planePoint(double x, double y)
{
    Punto p;
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    return p;
}

struct Vettore3D {
    double x = 0;
    double y = 0;
    double z = 0;

    void Normalize();
    // Components strictly within (-tol, tol) become 0.
    void ZeroSmall(double tol);
    // 24 raw bytes; false when a byte did not move (Load then changes nothing).
    bool Save(CDevice& dev) const;
    bool Load(CDevice& dev);
};

struct Vettore3Df {
    float x = 0;
    float y = 0;
    float z = 0;

    void Normalize();
    void ZeroSmall(double tol);
    // 12 raw bytes; false when a byte did not move (Load then changes nothing).
    bool Save(CDevice& dev) const;
    bool Load(CDevice& dev);
};

// The extent box of points: minima and maxima of the five coordinates, all in single
// precision. Its user fills it before the first Add (for instance with the first point
// as both corners).
struct Ingombro {
    struct Corner {
        float x = 0;
        float y = 0;
        float X = 0;
        float Y = 0;
        float Z = 0;
    };
    Corner min;
    Corner max;

    Ingombro& Add(const Punto& p);
    Ingombro& Add(const Ingombro& o);
};

// A plane frame turned by an angle about its origin (only the origin's plane part is
// used).
struct Riferimento2D {
    Punto origin;
    double angle = 0;
    double sinA = 0;
    double cosA = 1;

    double SetAngle(double a);
    Punto& ToGlobal(Punto& p) const;
    Punto& ToLocal(Punto& p) const;
};

// The slope angle of the plane direction from a to b, without its sense: [0, pi).
double DirectionAngle(const Punto& a, const Punto& b);
// AngleBetween of the plane directions a -> b and c -> d.
double AngleBetweenDirections(const Punto& a, const Punto& b, const Punto& c, const Punto& d);
// The angle from the space direction a -> b to c -> d, measured in the plane they span,
// in (0, FullTurn].
double AngleBetween3D(const Punto& a, const Punto& b, const Punto& c, const Punto& d);
// The same for the directions a -> b and a -> c.
double AngleAtVertex3D(const Punto& a, const Punto& b, const Punto& c);
