# R's side of BM_AutocorrelationHalfLength and BM_SectionSdStep1 in
# bench/fourier_and_windows.cpp, on series of the same lengths.
# Run: Rscript autocorrelation_reference.R
# Prints the best of 3 runs of
# - acf(x, lag.max = n / 2): R's autocorrelation, summed directly per lag
#   (it divides every lag by the whole series' sum of squares, the program
#   forms each lag's Pearson r, but the work is of the same kind);
# - the autocovariance of all lags from one zero-padded FFT, the way the
#   program forms its cross-product sums;
# - the lagged Pearson r of every lag by cor(), the program's definition,
#   at the lengths where it finishes;
# - data.table's frollmean and frollapply(sd) over windows of 1,000 (step 1)
#   on 1,000,000 values, next to the program's moving SD.
suppressMessages(library(data.table))
best <- function(f, times = 3) min(replicate(times, system.time(f())[["elapsed"]]))
signal <- function(n) sin(0.013 * (0:(n - 1))) + 0.5 * cos(0.31 * (0:(n - 1))) + runif(n)
set.seed(1)
for (n in c(1e4, 1e5)) {
  x <- signal(n)
  cat(sprintf("n %g: acf to lag n/2 %.3f s\n", n, best(function() acf(x, lag.max = n / 2, plot = FALSE))))
}
for (n in c(1e4, 1e5, 1e6)) {
  x <- signal(n)
  fftAcov <- function() {
    d <- c(x - mean(x), rep(0, n))
    Re(fft(Mod(fft(d))^2, inverse = TRUE))[1:(n / 2 + 1)] / (2 * n)
  }
  cat(sprintf("n %g: FFT autocovariance of all lags %.3f s\n", n, best(fftAcov)))
}
x <- signal(1e4)
lagged <- function() sapply(0:(length(x) / 2), function(k) cor(x[1:(length(x) - k)], x[(k + 1):length(x)]))
cat(sprintf("n 1e4: cor() of the lagged pairs, every lag to n/2 %.3f s\n", best(lagged, 1)))
x <- signal(1e6)
setDTthreads(1)
cat(sprintf("n 1e6: frollmean width 1000 %.3f s (1 thread)\n", best(function() frollmean(x, 1000))))
cat(sprintf("n 1e6: frollmean width 1000, algo exact %.3f s (1 thread)\n",
            best(function() frollmean(x, 1000, algo = "exact"))))
cat(sprintf("n 1e6: frollapply(sd) width 10 %.3f s\n", best(function() frollapply(x, 10, sd), 1)))
