# The R loop of lm.fit that bench/multiple_regression.cpp is held against:
# the same forward rule over 30 candidates on 20,000 rows. Rscript this file.
set.seed(3); n <- 20000; k <- 30
x <- matrix(rnorm(n * k), n, k)
y <- rnorm(n) + x[, c(4, 12, 18, 25, 30)] %*% (0.5 - 0.08 * 0:4)
forward <- function() {
  chosen <- c(); fits <- 0
  repeat {
    best <- NA; bestT <- -9999
    for (c in setdiff(1:k, chosen)) {
      X <- cbind(1, x[, c(chosen, c), drop = FALSE])
      f <- lm.fit(X, y); fits <- fits + 1
      rss <- sum(f$residuals^2); df <- n - ncol(X)
      se <- sqrt(rss / df * diag(chol2inv(f$qr$qr[1:ncol(X), 1:ncol(X), drop = FALSE])))
      tv <- f$coefficients / se; pv <- 2 * pt(-abs(tv), df)
      j <- ncol(X)
      if (pv[j] < 0.050001 && abs(tv[j]) > bestT) { best <- c; bestT <- abs(tv[j]) }
    }
    if (is.na(best)) break
    chosen <- c(chosen, best)
  }
  c(fits, length(chosen))
}
print(forward()); print(system.time(forward()))
