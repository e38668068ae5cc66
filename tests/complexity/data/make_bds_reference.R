# Reference values of the BDS correlation integrals and statistics, by brute
# force over the whole pair matrix. Run: Rscript make_bds_reference.R > bds_reference.txt
#
# Definition used by the program: K and C over all n points, each point its
# own neighbour; C1(m) and Cm(m) over the pairs i < j of the first
# t = n - m + 1 points; w = (Cm - C1^m) / sqrt(4 V / t).
#
# The same brute force with U-statistics over n - maxdim + 1 points is first
# checked against tseries::bds.test, so the pair matrix and the variance
# formula below are known to be right.

suppressMessages(library(tseries))

power <- function(b, e) { p <- 1; if (e > 0) for (i in 1:e) p <- p * b; p }

variance <- function(K, C, m) {
  s <- 0
  for (j in seq_len(m - 1)) s <- s + power(K, m - j) * power(C, 2 * j)
  power(K, m) + 2 * s + (m - 1)^2 * power(C, 2 * m) - m^2 * K * power(C, 2 * m - 2)
}

# Close m-histories among the first t points: an upper-triangle pair count.
history_pairs <- function(D, t, m) {
  H <- D[1:t, 1:t]
  if (m > 1) for (s in 1:(m - 1)) H <- H & D[(1 + s):(t + s), (1 + s):(t + s)]
  (sum(H) - t) / 2
}

program_bds <- function(x, eps, maxdim) {
  n <- length(x)
  D <- abs(outer(x, x, "-")) <= eps
  cnt <- rowSums(D)
  K <- sum(cnt^2) / n^3
  C <- sum(cnt) / n^2
  out <- list(K = K, C = C, Cm = numeric(maxdim), C1 = numeric(maxdim), w = rep(NA, maxdim))
  for (m in 1:maxdim) {
    t <- n - m + 1
    out$Cm[m] <- 2 * history_pairs(D, t, m) / (t * (t - 1))
    out$C1[m] <- 2 * history_pairs(D, t, 1) / (t * (t - 1))
    if (m >= 2) {
      V <- variance(K, C, m)
      if (V > 0) out$w[m] <- (out$Cm[m] - out$C1[m]^m) / sqrt(4 * V / t)
    }
  }
  out
}

# With a shortening r: K, C and every dimension over the first n - r points.
shortened_bds <- function(x, eps, maxdim, r) {
  n <- length(x)
  N <- n - r
  D <- abs(outer(x, x, "-")) <= eps
  cnt <- rowSums(D[1:N, 1:N])
  Cm <- numeric(maxdim)
  for (m in 1:maxdim) Cm[m] <- 2 * history_pairs(D, N, m) / (N * (N - 1))
  list(K = sum(cnt^2) / N^3, C = sum(cnt) / N^2, Cm = Cm)
}

# U-statistic form: every dimension over the first N = n - maxdim + 1 points,
# K from the triples, C = C1.
ustat_bds <- function(x, eps, maxdim) {
  n <- length(x)
  N <- n - maxdim + 1
  D <- abs(outer(x, x, "-")) <= eps
  B <- D[1:N, 1:N]
  diag(B) <- FALSE
  C1 <- sum(B) / (N * (N - 1))
  r <- rowSums(B)
  K <- (sum(r^2) - sum(r)) / (N * (N - 1) * (N - 2))
  w <- rep(NA, maxdim)
  for (m in 2:maxdim) {
    H <- D[1:N, 1:N]
    for (s in 1:(m - 1)) H <- H & D[(1 + s):(N + s), (1 + s):(N + s)]
    Cm <- (sum(H) - N) / (N * (N - 1))
    w[m] <- sqrt(N) * (Cm - C1^m) / sqrt(4 * variance(K, C1, m))
  }
  w
}

set.seed(29)
check <- rnorm(120)
for (f in c(0.5, 1, 1.5)) {
  b <- bds.test(check, m = 5, eps = f * sd(check))
  mine <- ustat_bds(check, f * sd(check), 5)[2:5]
  stopifnot(max(abs(as.numeric(b$statistic) - mine)) < 1e-12)
}

cat("# Brute-force BDS reference, see make_bds_reference.R (checked against tseries::bds.test)\n")
fmt <- function(v) paste(ifelse(is.na(v), "MISSING", sprintf("%.15g", v)), collapse = " ")

# Small integers with whole radii: many distances fall exactly on eps.
ties <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5, 0, 2, 8, 8, 4, 1, 9, 7)
cat("tiesSeries", fmt(ties), "\n")
for (e in c(0, 1, 2, 3)) {
  r <- program_bds(ties, e, 6)
  key <- paste0("ties", e)
  cat(key, "K", fmt(r$K), "\n")
  cat(key, "C", fmt(r$C), "\n")
  cat(key, "Cm", fmt(r$Cm), "\n")
  cat(key, "C1", fmt(r$C1), "\n")
  cat(key, "w", fmt(r$w[2:6]), "\n")
}

r <- shortened_bds(ties, 2, 5, 5)
cat("short2", "K", fmt(r$K), "\n")
cat("short2", "C", fmt(r$C), "\n")
cat("short2", "Cm", fmt(r$Cm), "\n")

# ARCH(1) series with gaps: the table of the BDS command.
n <- 300
e <- rnorm(n)
arch <- numeric(n)
arch[1] <- e[1]
for (i in 2:n) arch[i] <- e[i] * sqrt(0.2 + 0.7 * arch[i - 1]^2)
arch <- round(arch, 6)
gappy <- arch
gappy[c(1, 2, 57, 58, 59, 200)] <- NA
filled <- gappy
first <- filled[which(!is.na(filled))[1]]
last <- first
for (i in seq_along(filled)) {
  if (is.na(filled[i])) filled[i] <- last else last <- filled[i]
}
cat("archSeries", fmt(gappy), "\n")
sigma <- sd(filled)
for (f in c(0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25)) {
  r <- program_bds(filled, f * sigma, 15)
  cat(sprintf("archW%.2f", f), fmt(r$w[2:15]), "\n")
}
