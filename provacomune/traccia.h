#pragma once
// Where the roller test's computations write their trace lines. The test form gives a sink
// that appends each line to a file of the program folder (ScriviLog); a test collects the
// lines; the benchmark gives none. Lines marked "debug" are written only with the main
// form's FLAGDEBUG, the others always.

#include <QString>

#include <functional>

struct TTRACCIA {
    std::function<void(const QString& file, const QString& riga)> scrivi;
    bool debug = false;   // the main form's FLAGDEBUG

    void sempre(const QString& file, const QString& riga) const
    {
        if (scrivi)
            scrivi(file, riga);
    }
    void seDebug(const QString& file, const QString& riga) const
    {
        if (debug && scrivi)
            scrivi(file, riga);
    }
    bool attiva() const { return debug && scrivi; }
};

// Numbers in trace lines: "." whatever the locale.
// A whole number as the trace writes it ("#0"): rounded to the nearest integer.
QString testoIntero(double x);
// FormatFloat with `decimali` fixed decimals ("#0.0", "#0.000").
QString testoDecimali(double x, int decimali);
// The shortest decimal text that reads back as the same double.
QString testoBreve(double x);
