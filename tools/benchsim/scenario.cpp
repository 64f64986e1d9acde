/*
 * Answers what a named quantity is worth at a given moment. A scenario keeps a start time and a
 * table of curves; a lookup subtracts the start from the program clock and evaluates the curve at
 * the difference. Restarting therefore shifts all curves together without touching their points.
 * Curves come from code or from text, where each non-empty line is parsed and then stored under
 * its name.
 */
#include "benchsim/scenario.h"

#include "platform/clock.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace benchsim {

Curve::Curve(std::initializer_list<std::pair<qint64, double>> points) : m_points(points)
{
    // Points at the same time keep their given order, so such a pair makes a step from the first
    // value to the second.
    std::stable_sort(m_points.begin(), m_points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

Curve Curve::constant(double value)
{
    return Curve{{0, value}};
}

Curve Curve::function(std::function<double(qint64)> f)
{
    Curve c;
    c.m_function = std::move(f);
    return c;
}

bool Curve::parse(const QString& text, Curve& out)
{
    // Points gather in a local curve, so `out` is unchanged when parsing fails.
    Curve c;
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& item : text.split(space, Qt::SkipEmptyParts)) {
        const int colon = item.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return false;
        bool okT = false, okV = false;
        const qint64 t = item.left(colon).toLongLong(&okT);
        const double v = item.mid(colon + 1).toDouble(&okV);
        if (!okT || !okV)
            return false;
        // Equal times pass, which allows a step; only a step back in time is refused.
        if (!c.m_points.empty() && t < c.m_points.back().first)
            return false;
        c.m_points.emplace_back(t, v);
    }
    if (c.m_points.empty())
        return false;
    out = std::move(c);
    return true;
}

double Curve::at(qint64 ms) const
{
    // A function takes precedence over points.
    if (m_function)
        return m_function(ms);
    if (m_points.empty())
        return 0;
    if (ms <= m_points.front().first)
        return m_points.front().second;
    if (ms >= m_points.back().first)
        return m_points.back().second;
    // The time now lies strictly between the first and last points, so the search finds a later
    // point that has a predecessor. With 0:0 and 1000:450, time 500 gives 0 + 450 * 500 / 1000 =
    // 225.
    const auto it = std::upper_bound(m_points.begin(), m_points.end(), ms,
                                     [](qint64 t, const auto& p) { return t < p.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    if (b.first == a.first)
        return b.second;
    return a.second + (b.second - a.second) * double(ms - a.first) / double(b.first - a.first);
}

Scenario::Scenario()
{
    restart();
}

void Scenario::set(const QString& name, Curve curve)
{
    m_curves.insert(name, std::move(curve));
}

void Scenario::clear()
{
    m_curves.clear();
}

void Scenario::restart()
{
    m_startMs = platform::clock().nowMs();
}

qint64 Scenario::elapsedMs() const
{
    return platform::clock().nowMs() - m_startMs;
}

double Scenario::value(const QString& name) const
{
    return valueAtClock(name, platform::clock().nowMs());
}

double Scenario::valueAtClock(const QString& name, qint64 clockMs) const
{
    const auto it = m_curves.constFind(name);
    return it == m_curves.constEnd() ? 0.0 : it->at(clockMs - m_startMs);
}

// Loading adds to the curves already set and replaces those of the same name; it neither clears
// the table nor restarts the time base.
bool Scenario::load(const QString& text, QString* error)
{
    int lineNo = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Blank and comment lines count too, so the number in an error matches the text.
        ++lineNo;
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const int sp = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        Curve c;
        if (sp <= 0 || !Curve::parse(line.mid(sp), c)) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNo).arg(line);
            // Curves from the lines before the bad one stay set.
            return false;
        }
        set(line.left(sp), std::move(c));
    }
    return true;
}

bool Scenario::loadFile(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return load(QString::fromUtf8(f.readAll()), error);
}

} // namespace benchsim
