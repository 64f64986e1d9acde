#pragma once
// What stands on the bench over time: named quantities, each a curve over the time since
// the scenario started. Device models read the quantities they measure; a test sets the
// curves it needs, and every later device adds the names it reads.
//
// Units: loads in kilograms, speeds in km/h, presence 0 or 1, raw counts where a name
// says so; pedal forces and pressures in the meter's and the sensors' own scales.
//
// Text form (one quantity per line, "#" starts a comment; times in ms, points in time
// order, the value held flat before the first and after the last point):
//
//   pesoSX      0:0  1000:450
//   frenoSX     2000:0  4000:300  6000:0
//   presenzaSX  0:1
//   pedale1     2000:0  2500:400
//   pressione92 2000:0  3000:1500

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace benchsim {

// Quantities the controller boards read.
namespace quantity {
inline const QString pesoSX = QStringLiteral("pesoSX");          // left weight cell, kg
inline const QString pesoDX = QStringLiteral("pesoDX");          // right weight cell, kg
inline const QString frenoSX = QStringLiteral("frenoSX");        // left brake force, kg
inline const QString frenoDX = QStringLiteral("frenoDX");        // right brake force, kg
inline const QString velRulloSX = QStringLiteral("velRulloSX");  // left roller, km/h
inline const QString velRulloDX = QStringLiteral("velRulloDX");  // right roller, km/h
inline const QString velRullinoSX = QStringLiteral("velRullinoSX"); // left sensing roll (the wheel), km/h
inline const QString velRullinoDX = QStringLiteral("velRullinoDX"); // right sensing roll, km/h
// The whole axle on one weighing input (benches that weigh the axle on one channel).
inline const QString pesoAsse = QStringLiteral("pesoAsse");
inline const QString presenzaSX = QStringLiteral("presenzaSX");  // vehicle on the left roller, 0/1
inline const QString presenzaDX = QStringLiteral("presenzaDX");  // vehicle on the right roller, 0/1
inline const QString potenziometro = QStringLiteral("potenziometro"); // side-slip potentiometer, raw counts
// Without a velRullo curve the rollers follow the board's motor outputs; without a
// velRullino curve the sensing roll turns with its roller, less this slip (percent).
inline const QString slittamentoSX = QStringLiteral("slittamentoSX");
inline const QString slittamentoDX = QStringLiteral("slittamentoDX");
// Load the wheel puts on a running suspension panel beyond its static weight, kg; without
// a curve the board's own panel vibration.
inline const QString pannelloSX = QStringLiteral("pannelloSX");
inline const QString pannelloDX = QStringLiteral("pannelloDX");

// Quantities the pedal meter and the pressure sensors read, in the device's own units.
inline const QString pedale1 = QStringLiteral("pedale1");        // pedal 1 force
inline const QString pedale2 = QStringLiteral("pedale2");        // pedal 2 force
// Brake-line pressure of the sensor with this identifier: "pressione92", "pressione91".
inline QString pressione(const QByteArray& id)
{
    return QStringLiteral("pressione") + QString::fromLatin1(id);
}
} // namespace quantity

// Piecewise linear in time, flat outside its points; or any function of time.
class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<std::pair<qint64, double>> points);
    static Curve constant(double value);
    static Curve function(std::function<double(qint64 ms)> f);
    // "0:0 1000:450"; false on a malformed text.
    static bool parse(const QString& text, Curve& out);

    double at(qint64 ms) const;

private:
    std::vector<std::pair<qint64, double>> m_points;
    std::function<double(qint64)> m_function;
};

class Scenario {
public:
    Scenario();

    void set(const QString& name, Curve curve);
    void set(const QString& name, double constant) { set(name, Curve::constant(constant)); }
    void clear();
    void remove(const QString& name) { m_curves.remove(name); }
    bool has(const QString& name) const { return m_curves.contains(name); }

    // The time base: curves count from the last restart (the scenario's creation).
    void restart();
    qint64 startMs() const { return m_startMs; }
    qint64 elapsedMs() const;

    // A quantity now, or at a time of the program clock; 0 for a name without a curve.
    double value(const QString& name) const;
    double valueAtClock(const QString& name, qint64 clockMs) const;

    // Reads the text form; on an error returns false with the line in *error.
    bool load(const QString& text, QString* error = nullptr);
    bool loadFile(const QString& path, QString* error = nullptr);

private:
    QHash<QString, Curve> m_curves;
    qint64 m_startMs = 0;
};

} // namespace benchsim
