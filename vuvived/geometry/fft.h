#pragma once
// Fast Fourier transforms in place on arrays of 32-bit floats (arithmetic in double).
//
// FFTComplessa: data holds nn complex numbers as (real, imaginary) pairs; isign = 1
// replaces them by their discrete Fourier transform with the kernel exp(+2 pi i jk / nn),
// isign = -1 by nn times the inverse transform (kernel exp(-2 pi i jk / nn)).
// FFTReale: n real values; isign = 1 gives the positive-frequency half of their complex
// transform (data[0] the zero frequency, data[1] the last frequency n/2, then (real,
// imaginary) pairs); isign = -1 gives back n/2 times the real values.
//
// The data is left untouched unless the size is a power of 2 (at least 2 for FFTReale).

void FFTComplessa(float* data, int nn, int isign);
void FFTReale(float* data, int n, int isign);
