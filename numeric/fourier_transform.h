#pragma once
// Discrete Fourier transform of any length, the real-data step on top of it
// and the amplitude/phase form of a real series that spectra and surrogates use.

#include <vector>

#include "numeric/progress_poll.h"

// Factors of an FFT length in the order in which the radix passes use them:
// the square factors (4 for every 16, then odd j for every j squared, and a 2
// for a remaining 4), the square-free factors, then the square factors again in
// reverse order. Their product is n. Lengths below 2 give an empty list.
std::vector<int> FactorizeFftLength(int n);

// In-place complex transform X[k] = sum over j of x[j]·e^(s·2πi·j·k/n), s the
// sign of isn, without scaling. Lengths below 2 leave the arrays unchanged.
// Every length is transformed: lengths with a prime factor too large for the
// radix passes go through a chirp convolution of power-of-two length.
// Returns 0 (the status word of the transform), 1 when a FourierStopScope's
// flag ended it (the arrays then hold no transform).
int MixedRadixFft(double* re, double* im, int n, int isn);

// Real-data step for 2m real values stored alternately in re and im
// (even-indexed values as real parts, odd-indexed as imaginary parts).
// isn < 0, after the forward complex transform of length m: re/im[0..m] receive
// twice the transform of the 2m real values. isn > 0, before the inverse complex
// transform of length m: turns X[k]/(2m) for k = 0..m into the m complex values
// whose transform with isn = +1 gives the real values in the alternating layout.
// Both arrays need m + 1 entries.
void RealFftPost(double* re, double* im, int m, int isn);

// Amplitude |X[k]|/n (signed for k = 0 and, for even n, k = n/2) and phase
// -arg X[k] for k = 0..floor(n/2) of the n real values x. A null output array
// is skipped. Returns 0, or 1 when a FourierStopScope's poll ended it.
int DftAmplitudePhase(const double* x, int n, double* amplitude, double* phase);

// Rebuilds n real values from the amplitudes and phases of DftAmplitudePhase;
// the phases of frequency 0 and, for even n, of n/2 are not read. Returns 0.
int InverseDftFromAmplitudePhase(double* out, int n, const double* amplitude,
                                 const double* phase);

// A length not above n whose prime factors all lie in 2..17 and whose distinct
// prime factors multiply to less than 20000; lengths up to 17 come back unchanged.
int FftFriendlyLength(int n);

// While one is in scope, the transforms on its thread ask `poll` between
// their passes over the values, and as they make the roots and work areas
// of a length new to the thread; once it says stop, a transform ends
// there. A long transform (a series of an awkward length) can so be given
// up when the user asks: on a worker, with the poll of its stoppable step.
class FourierStopScope {
public:
    explicit FourierStopScope(const ProgressPoll& poll);
    ~FourierStopScope();
    FourierStopScope(const FourierStopScope&) = delete;
    FourierStopScope& operator=(const FourierStopScope&) = delete;

private:
    const ProgressPoll* outer_;
};
