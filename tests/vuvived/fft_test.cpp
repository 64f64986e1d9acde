// Fourier transforms against a discrete Fourier transform computed here term by term.
#include "geometry/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

// sum over k of x[k] exp(sign 2 pi i jk / n), unscaled.
std::vector<Complex> dft(const std::vector<Complex>& x, int sign)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    // The product j * k is reduced modulo n before it becomes an angle, since the exponential
    // repeats every n steps: for n = 8, j = 3, k = 5 the term uses 7/8 of a turn instead of 15/8,
    // which keeps the reference accurate.
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k)
            out[j] += x[k] * std::polar(1.0, sign * 2 * M_PI * static_cast<double>(j * k % n) / static_cast<double>(n));
    return out;
}

std::vector<float> interleaved(const std::vector<Complex>& x)
{
    std::vector<float> out;
    for (const Complex& c : x) {
        out.push_back(static_cast<float>(c.real()));
        out.push_back(static_cast<float>(c.imag()));
    }
    return out;
}

std::vector<Complex> randomSignal(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<Complex> x(n);
    // Rounded to float first, so the reference sums start from exactly the values that
    // interleaved() hands to the transform.
    for (auto& c : x)
        c = {static_cast<float>(value(random)), static_cast<float>(value(random))};
    return x;
}

} // namespace

TEST(Fft, ComplexAgainstTheDiscreteTransform)
{
    for (int nn : {1, 2, 4, 8, 64, 256}) {
        const std::vector<Complex> x = randomSignal(static_cast<size_t>(nn), static_cast<unsigned>(nn));
        // The same isign goes to both sides, which pins the sign of the exponent as well as the
        // values.
        for (int isign : {1, -1}) {
            std::vector<float> data = interleaved(x);
            FFTComplessa(data.data(), nn, isign);
            const std::vector<float> expected = interleaved(dft(x, isign));
            for (size_t i = 0; i < data.size(); ++i)
                EXPECT_NEAR(data[i], expected[i], 1e-4 * nn) << "nn " << nn << " isign " << isign << " at " << i;
        }
        // Forward then inverse gives nn times the input.
        std::vector<float> data = interleaved(x);
        // Neither direction divides by the length, so a round trip multiplies by nn: with nn = 8
        // an input of 0.5 comes back as 4.
        FFTComplessa(data.data(), nn, -1);
        FFTComplessa(data.data(), nn, 1);
        const std::vector<float> original = interleaved(x);
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_NEAR(data[i], nn * original[i], 1e-4 * nn);
    }
}

TEST(Fft, RealAgainstTheDiscreteTransform)
{
    for (int n : {2, 4, 16, 128}) {
        std::vector<Complex> x = randomSignal(static_cast<size_t>(n), 3);
        // With real input, bin n - j is the conjugate of bin j, so the bins from 0 to n / 2
        // describe the whole spectrum.
        for (auto& c : x)
            c = c.real();
        std::vector<float> data;
        for (const Complex& c : x)
            data.push_back(static_cast<float>(c.real()));
        const std::vector<float> original = data;
        FFTReale(data.data(), n, 1);
        const std::vector<Complex> f = dft(x, 1);
        // Bins 0 and n / 2 are purely real and share the first pair, so the spectrum fits the n
        // floats of the input. For n = 16, bins 1 to 7 fill data[2] to data[15]; for n = 2 the
        // loop below has nothing to check.
        EXPECT_NEAR(data[0], f[0].real(), 1e-4 * n);
        EXPECT_NEAR(data[1], f[static_cast<size_t>(n / 2)].real(), 1e-4 * n);
        for (int j = 1; j < n / 2; ++j) {
            EXPECT_NEAR(data[static_cast<size_t>(2 * j)], f[static_cast<size_t>(j)].real(), 1e-4 * n) << j;
            EXPECT_NEAR(data[static_cast<size_t>(2 * j + 1)], f[static_cast<size_t>(j)].imag(), 1e-4 * n) << j;
        }
        // The real round trip scales by n / 2, not n: a factor of 8 for n = 16.
        FFTReale(data.data(), n, -1);
        for (size_t i = 0; i < data.size(); ++i)
            EXPECT_NEAR(data[i], n / 2 * original[i], 1e-4 * n);
    }
}

TEST(Fft, ConstantsAndSizesThatAreNotPowersOfTwo)
{
    std::vector<float> constant(32, 2.5f);
    FFTReale(constant.data(), 32, 1);
    // 32 * 2.5 = 80 lands in bin 0; the zero expected at index 1 is bin 16.
    EXPECT_FLOAT_EQ(constant[0], 80);
    for (size_t i = 1; i < constant.size(); ++i)
        EXPECT_NEAR(constant[i], 0, 1e-5);

    std::vector<float> pairs = interleaved(std::vector<Complex>(8, Complex(1.5, -1)));
    FFTComplessa(pairs.data(), 8, -1);
    EXPECT_FLOAT_EQ(pairs[0], 12);
    EXPECT_FLOAT_EQ(pairs[1], -8);
    for (size_t i = 2; i < pairs.size(); ++i)
        EXPECT_NEAR(pairs[i], 0, 1e-5);

    // Refused sizes must leave the buffer exactly as it was, hence the comparison without
    // tolerance.
    for (int size : {6, 0, -4, 3}) {
        std::vector<float> data(16, 1.25f);
        FFTComplessa(data.data(), size, 1);
        FFTReale(data.data(), size, 1);
        EXPECT_EQ(data, std::vector<float>(16, 1.25f)) << size;
    }
    // At length 1 both transforms change nothing, and for the real one the 5 lies past its single
    // sample.
    std::vector<float> one{4, 5};
    FFTReale(one.data(), 1, 1);
    EXPECT_EQ(one, (std::vector<float>{4, 5}));
    FFTComplessa(one.data(), 1, 1);
    EXPECT_EQ(one, (std::vector<float>{4, 5}));
}
