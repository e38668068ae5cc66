# Reference values of the time-lag and symbolic-dynamics dialogs on the x
# coordinate of the Lorenz system, rounded to integers, from R's table() and
# cor(). Run: Rscript make_information_reference.R > information_reference.txt

lorenz_x <- function(n, dt = 0.01, skip = 1000) {
  f <- function(s) c(10 * (s[2] - s[1]), s[1] * (28 - s[3]) - s[2], s[1] * s[2] - 8 / 3 * s[3])
  s <- c(1, 1, 1)
  out <- numeric(n)
  for (i in 1:(n + skip)) {
    k1 <- f(s); k2 <- f(s + dt / 2 * k1); k3 <- f(s + dt / 2 * k2); k4 <- f(s + dt * k3)
    s <- s + dt / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
    if (i > skip) out[i - skip] <- s[1]
  }
  out
}

# Every 5th step, so the first minima lie at a few samples.
x <- round(lorenz_x(3000)[seq(1, 3000, by = 5)])
fmt <- function(v) paste(ifelse(is.na(v), "MISSING", sprintf("%.15g", v)), collapse = " ")
cat("# Lorenz x rounded, see make_information_reference.R\n")
cat("lorenzSeries", fmt(x), "\n")

# Fixed-box mutual information: B boxes over the rescaled values, every
# delay over the pairs whose later member lies at T or after (0-based).
box_mi <- function(x, B, T) {
  v <- (x - min(x)) / (max(x) - min(x))
  box <- ifelse(v < 1, floor(B * v), B - 1)
  p <- table(box) / length(box)
  K <- length(p)
  shannon <- -sum(p * log(p)) / log(K)
  N <- length(x)
  curve <- shannon
  for (t in 1:T) {
    later <- (T + 1):N            # 1-based positions T..N-1 (0-based)
    a <- box[later - t]
    b <- box[later]
    joint <- table(a, b)
    pa <- rowSums(joint) / length(later)
    cond <- 0
    for (r in seq_len(nrow(joint))) {
      q <- joint[r, ] / sum(joint[r, ])
      q <- q[q > 0]
      cond <- cond + pa[r] * (-sum(q * log(q)))
    }
    curve <- c(curve, shannon - cond / log(K))
  }
  first <- 0
  for (t in 3:(T + 1)) if (curve[t - 2] > curve[t - 1] && curve[t] > curve[t - 1]) { first <- t - 2; break }
  list(curve = curve, K = K, shannon = shannon, first = first)
}

for (B in c(16, 100)) {
  r <- box_mi(x, B, 30)
  cat(sprintf("box%dCurve", B), fmt(r$curve), "\n")
  cat(sprintf("box%dNonEmpty", B), r$K, "\n")
  cat(sprintf("box%dMinimum", B), r$first, "\n")
}

# Autocorrelation by cor() of the pairs (x[j], x[j + lag]); the trials of
# the time-lag dialog on it.
T <- 40
N <- length(x)
ac <- sapply(0:T, function(k) cor(x[1:(N - k)], x[(1 + k):N]))
cat("acCurve", fmt(ac), "\n")
trial <- function(r) {
  M <- length(r)
  e <- 0:(M - 3)
  tests <- list(
    function(e) r[e + 1] >= 0.0001 && r[e + 2] <= 0.0001,
    function(e) r[e + 1] < 0.05,
    function(e) r[e + 1] > r[e + 2] && r[e + 2] < r[e + 3] && r[e + 2] <= 0.08,
    function(e) r[e + 1] > r[e + 2] && r[e + 2] < r[e + 3])
  shift <- c(1, 0, 1, 1)
  for (k in 1:4) for (i in e) if (tests[[k]](i)) { if (i + shift[k] >= 1) return(c(i + shift[k], k)); break }
  for (k in 5:77) for (i in e) if (r[i + 1] < 0.05 + 0.0125 * k) { if (i == 0) return(c(0, 0)); return(c(i, 5)) }
  c(0, 0)
}
cat("acChoice", fmt(trial(ac)), "\n")

# Shannon entropy of the integer values as symbols, and in windows of 32.
H <- function(s) { p <- table(s) / length(s); -sum(p * log2(p)) }
Hmax <- function(s) log2(length(unique(s)))
cat("shannon", fmt(c(H(x), Hmax(x))), "\n")
w <- 32
starts <- seq(1, length(x) - w + 1, by = 5)
cat("pointwiseEntropy", fmt(sapply(starts, function(s) H(x[s:(s + w - 1)]))), "\n")
cat("pointwiseMaximum", fmt(sapply(starts, function(s) Hmax(x[s:(s + w - 1)]))), "\n")
