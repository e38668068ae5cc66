# Reference values for the accuracy table: NIST StRD univariate NumAcc1 to
# NumAcc4, built from their construction rules, with their certified values,
# the exact values of the other quantities the program reports, and R's own
# values and log relative errors (LRE) on the same doubles.
# Rscript make_nist_accuracy_reference.R > nist_accuracy_reference.csv

lre <- function(x, c) {
  if (x == c) return(15)
  v <- if (c == 0) -log10(abs(x)) else -log10(abs(x - c) / abs(c))
  min(15, v)
}

# Each set is base + scale * u with a small integer series u, so every exact
# value below comes from integer sums that doubles hold exactly.
sets <- list(
  NumAcc1 = list(base = 10000000, scale = 1, u = c(1, 3, 2)),
  NumAcc2 = list(base = 1, scale = 0.1, u = c(2, rep(c(1, 3), 500))),
  NumAcc3 = list(base = 1000000, scale = 0.1, u = c(2, rep(c(1, 3), 500))),
  NumAcc4 = list(base = 10000000, scale = 0.1, u = c(2, rep(c(1, 3), 500))))
values <- list(
  NumAcc1 = c(10000001, 10000003, 10000002),
  NumAcc2 = c(1.2, rep(c(1.1, 1.3), 500)),
  NumAcc3 = c(1000000.2, rep(c(1000000.1, 1000000.3), 500)),
  NumAcc4 = c(10000000.2, rep(c(10000000.1, 10000000.3), 500)))
certified <- list(
  NumAcc1 = c(mean = 10000002, sd = 1, nistAutocorrelation = -0.5),
  NumAcc2 = c(mean = 1.2, sd = 0.1, nistAutocorrelation = -0.999),
  NumAcc3 = c(mean = 1000000.2, sd = 0.1, nistAutocorrelation = -0.999),
  NumAcc4 = c(mean = 10000000.2, sd = 0.1, nistAutocorrelation = -0.999))

cat("dataset,quantity,certified,r_value,r_lre\n")
row <- function(set, q, c, r) cat(sprintf("%s,%s,%.17g,%.17g,%.2f\n", set, q, c, r, lre(r, c)))

for (name in names(sets)) {
  s <- sets[[name]]; u <- s$u; x <- values[[name]]; n <- length(u)
  cert <- certified[[name]]
  stopifnot(length(x) == n)
  # The rule reproduces the published certified values exactly.
  ub <- mean(u)
  stopifnot(s$base + s$scale * ub == cert[["mean"]])
  num <- n * sum(u^2) - sum(u)^2
  stopifnot(abs(s$scale * sqrt(num / (n * (n - 1))) - cert[["sd"]]) < 1e-15)
  d <- u - ub
  stopifnot(abs(sum(d[-1] * d[-n]) / sum(d^2) - cert[["nistAutocorrelation"]]) < 1e-15)

  row(name, "mean", cert[["mean"]], mean(x))
  row(name, "sd", cert[["sd"]], sd(x))
  # Pearson r of the lag-1 pairs (x[i], x[i + 1]), each half about its own mean.
  a <- u[-n]; b <- u[-1]; m <- n - 1
  rl <- (m * sum(a * b) - sum(a) * sum(b)) /
    sqrt((m * sum(a^2) - sum(a)^2) * (m * sum(b^2) - sum(b)^2))
  row(name, "lag1_r", rl, cor(x[-n], x[-1]))
  # Straight line over the positions t = 1..n.
  t <- seq_len(n)
  stt <- n * sum(t^2) - sum(t)^2
  stu <- n * sum(t * u) - sum(t) * sum(u)
  slope <- s$scale * stu / stt
  intercept <- s$base + s$scale * (sum(u) * sum(t^2) - sum(t) * sum(t * u)) / stt
  r <- stu / sqrt(stt * num)
  fit <- coef(lm(x ~ t))
  row(name, "gradient_slope", slope, fit[[2]])
  row(name, "gradient_intercept", intercept, fit[[1]])
  row(name, "gradient_r", r, cor(t, x))
}
