# Reference correlations by lag on data with a large offset, for
# tests/numeric/lagged_pearson_test.cpp. Run: Rscript make_lagged_pearson_reference.R
#
# For every series and offset s (0, 1e6, 1e9) the test correlates the lagged
# pairs of v = x + s (the offset added in double precision to the valid
# values only). r[k] here is cor(a, b) of the pairs a = w[1:(n-k)],
# b = w[(k+1):n] without a missing value, k = 0 .. n - 1, where w = v - s:
# the same numbers as v moved back exactly (v and s lie within a factor of
# two of each other, so the subtraction is exact), hence the same r, which R
# forms there at full precision; R's cor of v itself keeps only about nine
# digits at s = 1e9. 9.99 where R gives NA (fewer than two pairs or a
# constant side). NumAcc1 to NumAcc4 are built from their published
# construction rule (NIST StRD univariate); their line holds R's lag-1 r of
# the lagged pairs of the values less their leading constant (10000000,
# 0, 1000000 and 10000000, again an exact shift).
#
# Lines: 'series <name> <n values, MISSING at a gap>', then
# 'r <name> <offset> <n values>', 'numacc <k> <lag-1 r>'.

options(warn = -1)
set.seed(4711)
n <- 600
ar <- numeric(n)
ar[1] <- rnorm(1)
for (i in 2:n) ar[i] <- 0.8 * ar[i - 1] + rnorm(1)
wave <- sin(0.07 * (1:n)) + 0.3 * rnorm(n)
gappy <- wave
gappy[c(5, 90, 91, 300, 598)] <- NA
# Small spread on a level that jumps: the pairs' spread is tiny against the
# series' spread, the case where sums must be formed about nearby values.
steps <- c(rep(0, 200), rep(50, 200), rep(-30, 200)) + 1e-3 * rnorm(n)
series <- list(ar = ar, wave = wave, gappy = gappy, steps = steps)

lagged <- function(x, s) {
  v <- (x + s) - s
  stopifnot(s == 0 || all(is.na(x) | abs(x) <= s / 2))  # the subtraction is exact
  sapply(0:(length(v) - 1), function(k) {
    a <- v[1:(length(v) - k)]
    b <- v[(k + 1):length(v)]
    ok <- !is.na(a) & !is.na(b)
    if (sum(ok) < 2) return(NA)
    suppressWarnings(cor(a[ok], b[ok]))
  })
}

fmt <- function(v) ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
out <- file("lagged_pearson_reference.txt", "w")
writeLines(c("# Made by make_lagged_pearson_reference.R (R's cor of the lagged pairs); 9.99 = not computable."),
           out)
for (name in names(series)) {
  writeLines(paste("series", name, paste(fmt(series[[name]]), collapse = " ")), out)
  for (s in c(0, 1e6, 1e9)) {
    r <- lagged(series[[name]], s)
    r[is.na(r)] <- 9.99
    writeLines(paste("r", name, sprintf("%.0f", s), paste(sprintf("%.17g", r), collapse = " ")), out)
  }
}
numacc <- list(
  c(10000001, 10000003, 10000002),
  c(1.2, rep(c(1.1, 1.3), 500)),
  c(1000000.2, rep(c(1000000.1, 1000000.3), 500)),
  c(10000000.2, rep(c(10000000.1, 10000000.3), 500)))
base <- c(10000000, 0, 1000000, 10000000)
for (k in 1:4) {
  x <- numacc[[k]] - base[k]
  m <- length(x)
  writeLines(sprintf("numacc %d %.17g", k, cor(x[-m], x[-1])), out)
}
close(out)
