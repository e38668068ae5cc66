# Reference for the shift and scale invariance table: a fixed realistic
# series pair (a blood-pressure-like baseline with a slow wave and noise, and
# a second series that follows it) and six questionnaire items; each analysis
# on the data as they are and on the data + 1e6, + 1e9, * 1e-6 and * 1e6.
# For every reported value the file holds R's value on the data as they are
# and the digits R keeps under each transform: the log relative error of
# R's value on the transformed data against the law applied to R's value on
# the data as they are (capped at 15). Vectors (z values, lagged r) count
# their largest error against their largest value.
# Rscript make_invariance_reference.R > invariance_reference.txt

set.seed(1947)
n <- 200
i <- 1:n
noise <- as.numeric(arima.sim(list(ar = 0.6), n, sd = 1.8))
x <- round(118 + 6 * sin(2 * pi * i / 40) + 0.01 * i + noise, 1)
y <- round(x - 0.3 + rnorm(n, 0, 2), 1)  # a second reading of the same quantity
respondents <- 80
trait <- rnorm(respondents)
items <- sapply(1:6, function(k) pmin(5, pmax(1, round(3 + 0.9 * trait + rnorm(respondents, 0, 0.8)))))
# The fourth item is worded the other way round; the analysis recodes it as 6 - x.
items[, 4] <- 6 - items[, 4]
recode <- function(it) { it[, 4] <- 6 - it[, 4]; it }

# A Henon series for the nearest-neighbour divergence (Rosenstein): no two
# values alike, so the neighbours are the same in any units.
henon <- local({
  a <- 0.1; b <- 0.1; out <- numeric(0)
  for (k in 1:700) { nxt <- 1 - 1.4 * a * a + b; b <- 0.3 * a; a <- nxt; if (k > 100) out <- c(out, a) }
  out
})

fmt <- function(v) paste(sprintf("%.17g", v), collapse = " ")
cat("# Made by make_invariance_reference.R (R ", R.version$major, ".", R.version$minor, ")\n", sep = "")
cat("x", fmt(x), "\n")
cat("y", fmt(y), "\n")
for (k in 1:6) cat(paste0("item", k), fmt(items[, k]), "\n")
cat("henon", fmt(henon), "\n")

transforms <- list(function(v) v + 1e6, function(v) v + 1e9, function(v) v * 1e-6, function(v) v * 1e6)
shifts <- c(1e6, 1e9, 0, 0)
scales <- c(1, 1, 1e-6, 1e6)

kept <- function(got, want) {
  err <- max(abs(got - want)) / max(abs(want))
  if (err == 0) 15 else min(15, -log10(err))
}

# law: "same" (invariant), "location" (shifted and scaled), "spread" (scaled),
# "variance" (scaled by the square of the factor).
law <- function(v, kind, t) {
  switch(kind, same = v, location = v * scales[t] + shifts[t], spread = v * scales[t], variance = v * scales[t]^2)
}

ks_p <- function(v) {
  # Normal fit with the values' own mean and SD, the t distribution with 999
  # degrees of freedom standing in for the normal one, ties as one step.
  s <- sort(v); N <- length(s); m <- mean(v); sdv <- sd(v)
  d <- 0; j <- 1
  while (j <= N) {
    e <- j; while (e + 1 <= N && s[e + 1] == s[j]) e <- e + 1
    phi <- pt((s[j] - m) / sdv, 999)
    d <- max(d, abs(e / N - phi), abs((j - 1) / N - phi))
    j <- e + 1
  }
  k <- -999:999
  1 - sum(ifelse(k %% 2 == 0, 1, -1) * exp(-2 * k^2 * (N - 1) * d^2))
}

bds_w2 <- function(v, factor) {
  eps <- factor * sd(v)
  D <- abs(outer(v, v, "-")) <= eps
  N <- length(v)
  K <- sum(rowSums(D)^2) / N^3
  C <- sum(D) / N^2
  t <- N - 1
  pairs <- function(H) (sum(H) - t) / 2
  D1 <- D[1:t, 1:t]
  C1 <- 2 * pairs(D1) / (t * (t - 1))
  C2 <- 2 * pairs(D1 & D[2:(t + 1), 2:(t + 1)]) / (t * (t - 1))
  V <- K^2 + 2 * K * C^2 + C^4 - 4 * K * C^2
  (C2 - C1^2) / sqrt(4 * V / t)
}

# The scale score is the plain double sum of the items in item order (rowSums
# would add in extended precision, which no double sum of a scale keeps).
alpha <- function(it) {
  k <- ncol(it)
  score <- Reduce(`+`, lapply(seq_len(k), function(j) it[, j]))
  k / (k - 1) * (1 - sum(apply(it, 2, var)) / var(score))
}

# Nearest-neighbour divergence by brute force: embedding dimension 2, delay
# 1, every point a reference unless it was an earlier reference's
# neighbour, neighbours at least 10 steps away, no bounds on the separation
# (the squared distance plus 1e-19 is compared, the first index winning a
# tie), 20 steps of evolution; the curve is the log of the mean distance per
# step, the exponent and r the straight line over steps 0 to 7.
rosenstein <- function(v) {
  m <- 2; window <- 10; steps <- 20
  n <- length(v); h <- n - (m - 1)
  used <- logical(h); count <- numeric(steps + 1); total <- numeric(steps + 1)
  for (J in 0:(h - 1)) {
    if (used[J + 1]) next
    candidates <- c(if (J - window > 0) 0:(J - window - 1), if (J + window < h) (J + window):(h - 1))
    if (length(candidates) == 0) next
    q <- (v[candidates + 1] - v[J + 1])^2 + (v[candidates + 2] - v[J + 2])^2 + 1e-19
    j <- candidates[which.min(q)]
    used[j + 1] <- TRUE
    for (k in 0:steps) {
      if (J + k >= h || j + k >= h) break
      d <- (v[J + k + 1] - v[j + k + 1])^2 + (v[J + k + 2] - v[j + k + 2])^2
      count[k + 1] <- count[k + 1] + 1
      total[k + 1] <- total[k + 1] + sqrt(d)
    }
  }
  curve <- log(total / count)
  k <- 0:7
  list(lle = unname(coef(lm(curve[k + 1] ~ k))[2]), r = cor(k, curve[k + 1]), curve = curve)
}

# The autocorrelation spectrum: per lag g = 0 .. M (M = 0.8 N, whole) the
# covariance of the pairs (x[j], x[j + g]), each side about its own mean,
# divisor the number of pairs; Parzen weights; the estimate at e = 1 .. M is
# var / (2 pi) + sum over g >= 1 of w(g) c(g) cos(pi g e / M) / pi, with var
# the SD's square (divisor N - 1).
parzen_spectrum <- function(v) {
  N <- length(v); M <- floor(0.8 * N)
  c <- sapply(1:M, function(g) { a <- v[1:(N - g)]; b <- v[(g + 1):N]; mean((a - mean(a)) * (b - mean(b))) })
  t <- (1:M) / M
  w <- ifelse(1:M <= M / 2, 1 - 6 * t^2 + 6 * t^3, 2 * (1 - t)^3)
  sapply(1:M, function(e) var(v) / (2 * pi) + sum(w * c * cos(pi * (1:M) * e / M)) / pi)
}

analyses <- list(
  mean = list("location", function(a, b, it) mean(a)),
  sd = list("spread", function(a, b, it) sd(a)),
  pearson_r = list("same", function(a, b, it) cor(a, b)),
  lagged_r = list("same", function(a, b, it) sapply(0:6, function(k) cor(a[(k + 1):n], b[1:(n - k)]))),
  paired_r = list("same", function(a, b, it) cor(a, b)),
  paired_t = list("same", function(a, b, it) unname(t.test(a, b, paired = TRUE)$statistic)),
  paired_p = list("same", function(a, b, it) { tt <- t.test(a, b, paired = TRUE); pt(-abs(tt$statistic), tt$parameter)[[1]] }),
  z = list("same", function(a, b, it) (a - mean(a)) / sd(a)),
  ks_p = list("same", function(a, b, it) ks_p(a)),
  bds_w = list("same", function(a, b, it) c(bds_w2(a, 0.5), bds_w2(a, 1))),
  alpha = list("same", function(a, b, it) alpha(recode(it))),
  gradient_slope = list("spread", function(a, b, it) unname(coef(lm(a ~ i))[2])),
  gradient_intercept = list("location", function(a, b, it) unname(coef(lm(a ~ i))[1])),
  gradient_r = list("same", function(a, b, it) cor(i, a)),
  # The autocorrelation command: r of the pairs (x[j], x[j + k]) for k = 0 .. N / 2.
  autocorrelation = list("same", function(a, b, it) sapply(0:(n / 2), function(k) cor(a[1:(n - k)], a[(k + 1):n]))),
  # Moving-window SD: windows of 20 values, moving by 5.
  moving_sd = list("spread", function(a, b, it) sapply(seq(1, n - 19, by = 5), function(g) sd(a[g:(g + 19)]))),
  # The spectrum scales with the variance.
  autocorrelation_spectrum = list("variance", function(a, b, it) parzen_spectrum(a)))

for (name in names(analyses)) {
  kind <- analyses[[name]][[1]]; f <- analyses[[name]][[2]]
  base <- f(x, y, items)
  cat("value", name, fmt(base), "\n")
  k <- sapply(seq_along(transforms), function(t) {
    T <- transforms[[t]]
    kept(f(T(x), T(y), T(items)), law(base, kind, t))
  })
  cat("kept", name, sprintf("%.2f", k), "\n")
}

# The nearest-neighbour divergence of the Henon series: the exponent and r
# stay; the curve moves by the log of the factor of a change of units.
base <- rosenstein(henon)
moved <- lapply(transforms, function(T) rosenstein(T(henon)))
cat("value rosenstein", fmt(c(base$lle, base$r)), "\n")
cat("kept rosenstein", sprintf("%.2f", sapply(moved, function(m) kept(c(m$lle, m$r), c(base$lle, base$r)))), "\n")
cat("value rosenstein_curve", fmt(base$curve), "\n")
cat("kept rosenstein_curve",
    sprintf("%.2f", sapply(seq_along(moved), function(t) kept(moved[[t]]$curve, base$curve + log(scales[t])))), "\n")
