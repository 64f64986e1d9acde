/*
 * Transforms arrays in place by the radix-2 method. The complex routine reorders the pairs by
 * bit-reversed index, then combines them in stages of doubling length, without scaling. The real
 * routine treats n values as n/2 complex pairs: forward it runs the complex transform and then
 * separates the result, backward it undoes the separation first and transforms last.
 */
#include "geometry/fft.h"

#include <cmath>
#include <utility>

namespace {

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

void FFTComplessa(float* data, int nn, int isign)
{
    // With nn at most 2^29, n and the last istep stay within 2^30 and fit an int.
    if (!data || !powerOfTwo(nn) || nn > (1 << 29))
        return;
    // The routine counts from 1: d(1) is data[0].
    const auto d = [data](int i) -> float& { return data[i - 1]; };
    const int n = nn << 1;
    // Bit-reversal reordering of the pairs.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        // Testing j > i exchanges each couple once; for nn = 4 only i = 3 and j = 5 swap, giving
        // the order 0, 2, 1, 3.
        if (j > i) {
            std::swap(d(j), d(i));
            std::swap(d(j + 1), d(i + 1));
        }
        int m = nn;
        while (m >= 2 && j > m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Danielson-Lanczos stages, with the trigonometric recurrence for the twiddles.
    for (int mmax = 2; n > mmax;) {
        const int istep = mmax << 1;
        const double theta = isign * (6.28318530717959 / mmax);
        const double wtemp = std::sin(0.5 * theta);
        // Equals cos(theta) - 1, in a form that keeps its digits when theta is small.
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                const int k = i + mmax;
                const double tempr = wr * d(k) - wi * d(k + 1);
                const double tempi = wr * d(k + 1) + wi * d(k);
                // The k pair is written first because it needs the old i pair.
                d(k) = static_cast<float>(d(i) - tempr);
                d(k + 1) = static_cast<float>(d(i + 1) - tempi);
                d(i) = static_cast<float>(d(i) + tempr);
                d(i + 1) = static_cast<float>(d(i + 1) + tempi);
            }
            const double wold = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + wold * wpi + wi;
        }
        mmax = istep;
    }
}

void FFTReale(float* data, int n, int isign)
{
    if (!data || n < 2 || !powerOfTwo(n) || n > (1 << 30))
        return;
    const auto d = [data](int i) -> float& { return data[i - 1]; };
    double theta = 3.141592653589793 / static_cast<double>(n >> 1);
    double c2;
    if (isign == 1) {
        c2 = -0.5;
        FFTComplessa(data, n >> 1, 1);
    } else {
        c2 = 0.5;
        theta = -theta;
    }
    const double c1 = 0.5;
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    const int np3 = n + 3;
    // A frequency and its mirror are worked out together, since each needs both old values. For n
    // = 8 the one pass joins d(3), d(4) with d(7), d(8); the middle pair d(5), d(6) would map to
    // itself.
    for (int i = 2; i <= (n >> 2); ++i) {
        const int i1 = i + i - 1;
        const int i2 = 1 + i1;
        const int i3 = np3 - i2;
        const int i4 = 1 + i3;
        const double h1r = c1 * (d(i1) + d(i3));
        const double h1i = c1 * (d(i2) - d(i4));
        const double h2r = -c2 * (d(i2) + d(i4));
        const double h2i = c2 * (d(i1) - d(i3));
        d(i1) = static_cast<float>(h1r + wr * h2r - wi * h2i);
        d(i2) = static_cast<float>(h1i + wr * h2i + wi * h2r);
        d(i3) = static_cast<float>(h1r - wr * h2r + wi * h2i);
        d(i4) = static_cast<float>(-h1i + wr * h2i + wi * h2r);
        const double wold = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + wold * wpi + wi;
    }
    if (isign == 1) {
        // The two real end frequencies share the first pair: (3, 1) becomes (4, 2), which the
        // other branch turns back into (3, 1).
        const double h1r = d(1);
        d(1) = static_cast<float>(h1r + d(2));
        d(2) = static_cast<float>(h1r - d(2));
    } else {
        const double h1r = d(1);
        d(1) = static_cast<float>(c1 * (h1r + d(2)));
        d(2) = static_cast<float>(c1 * (h1r - d(2)));
        FFTComplessa(data, n >> 1, -1);
    }
}
