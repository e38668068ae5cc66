# Reference values of the script's data-set, row and group statistics
# commands. Run: Rscript make_statistics_reference.R > statistics_reference.txt
# Lines are "name value value ..." with NA for a missing value.
options(digits = 17)
out <- function(name, v) cat(name, ifelse(is.na(v), "NA", format(v, digits = 17)), "\n")
one_tailed <- function(r, n) pt(-abs(r * sqrt((n - 2) / (1 - r^2))), n - 2)
pairs_out <- function(tag, x, y) {
  ok <- complete.cases(x, y); x <- x[ok]; y <- y[ok]; n <- length(x)
  r <- cor(x, y); f <- coef(lm(y ~ x))
  # cor.test's one-sided p agrees with the t formula.
  ct <- cor.test(x, y, alternative = if (r > 0) "greater" else "less")
  stopifnot(abs(ct$p.value - one_tailed(r, n)) < 1e-12)
  out(paste0(tag, "_x"), c(mean(x), sd(x), n, min(x), max(x)))
  out(paste0(tag, "_y"), c(mean(y), sd(y), n, min(y), max(y)))
  out(paste0(tag, "_r"), c(r, ct$p.value, r^2, f[2], f[1]))
}

x <- c(2.1, 3.4, 0, 5.2, 4.8, NA, 6.1, 7.3, 6.6, 8.0, 9.4, 8.8)
y <- c(1.0, 2.2, 2.9, 0, 4.4, 5.1, 5.0, 6.7, NA, 7.9, 8.1, 9.6)
out("kx", x); out("ky", y)
# "Korrelieren_" with lag x 1: pairs x[i+1], y[i].
pairs_out("lag1", x[2:12], y[1:11])
# Skip value 0: pairs holding a 0 are left out.
xs <- x; ys <- y; xs[xs == 0] <- NA; ys[ys == 0] <- NA
pairs_out("skip0", xs, ys)
# "Autokorrelation": lag k pairs x[j], y[j + k].
lagged <- function(a, b, L) sapply(0:L, function(k) {
  n <- length(a); cor(a[1:(n - k)], b[(1 + k):n], use = "complete.obs") })
out("auto_xx", lagged(x, x, 3))
out("auto_xy", lagged(x, y, 2))
