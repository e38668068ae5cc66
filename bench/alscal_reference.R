# R timings that bench/alscal.cpp is held against, on matrices built the same
# way (random planar points, distances plus noise, rounded to one decimal).
# Rscript this file.
suppressMessages(library(MASS))
noisy <- function(n, seed) {
  set.seed(seed)
  p <- cbind(runif(n, 0, 10), runif(n, 0, 10))
  d <- as.matrix(dist(p)) + matrix(rnorm(n * n, 0, 0.3), n, n)
  d[upper.tri(d)] <- t(d)[upper.tri(d)]
  diag(d) <- 0
  round(pmax(d, 0) * 10) / 10
}
d1000 <- noisy(1000, 1)
cat("cmdscale n = 1000:", system.time(cmdscale(d1000, k = 2))[["elapsed"]], "s\n")
d500 <- noisy(500, 2)
d500[d500 == 0 & row(d500) != col(d500)] <- 0.05
cat("isoMDS n = 500:", system.time(isoMDS(d500, k = 2, trace = FALSE))[["elapsed"]], "s\n")
