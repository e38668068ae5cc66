# Means, SDs and the line of x on y for data near the largest and the
# smallest normal doubles, exact in rational arithmetic (gmp) on the doubles
# as stored; square roots taken in double of the scaled exact values.
# Rscript make_extreme_magnitude_reference.R > extreme_magnitude_reference.txt
# Each set: "<name>.x" (and "<name>.y") the data, "<name>.describe" the
# mean and SD of x (divisor N - 1 above two values), "<name>.z" the
# z-scores of x, "<name>.line" r, slope and intercept of y on x.
suppressMessages(library(gmp))  # Debian: r-cran-gmp
options(digits = 17)

out <- function(key, v) cat(key, paste(sprintf("%.17g", v), collapse = " "), "\n")
k <- 1000  # exact scale of the square roots: 2^k

exact_sd <- function(q) {
  n <- length(q)
  m <- sum(q) / n
  ss <- sum((q - m)^2)
  v <- ss / (if (n > 2) n - 1 else n)
  # sqrt(v) = 2^k sqrt(v / 4^k) (or 2^-k sqrt(v 4^k) for tiny data)
  if (abs(as.double(v / as.bigq(2)^(2 * k))) > 0) {
    s <- sqrt(as.double(v / as.bigq(2)^(2 * k))) * 2^k
  } else {
    s <- sqrt(as.double(v * as.bigq(2)^(2 * k))) / 2^k
  }
  list(mean = as.double(m), sd = s, ss = ss)
}

cat("# made by make_extreme_magnitude_reference.R with", R.version.string, "\n")
sets <- list(
  huge = c(1.7e308, -1.7e308, 1.2e308, 9e307, -5e307, 1.79e308, 3e307, -1.1e308),
  same_sign = c(1.7e308, 1.5e308, 1.79e308, 1.6e308, 1.65e308, 1.72e308),
  tiny = c(3e-300, -2.5e-300, 1e-301, 4.4e-300, -1e-300, 2e-300, 7e-301))
for (name in names(sets)) {
  x <- sets[[name]]
  q <- as.bigq(x)
  e <- exact_sd(q)
  out(paste0(name, ".x"), x)
  out(paste0(name, ".describe"), c(e$mean, e$sd))
  # z = (x - mean) / sd, each in double from the exact deviation
  dev <- q - sum(q) / length(q)
  z <- sapply(seq_along(x), function(i) {
    if (e$sd > 1) as.double(dev[i] / as.bigq(2)^k) / (e$sd / 2^k) else as.double(dev[i] * as.bigq(2)^k) / (e$sd * 2^k)
  })
  out(paste0(name, ".z"), z)
  # y: a line through x with noise of the same scale
  y <- rev(x) * 0.5 + x * 0.25
  qy <- as.bigq(y)
  ey <- exact_sd(qy)
  mx <- sum(q) / length(q); my <- sum(qy) / length(qy)
  sxy <- sum((q - mx) * (qy - my))
  slope <- sxy / e$ss
  s2 <- as.bigq(2)^(2 * k)
  sc <- if (e$sd > 1) 1 / s2 else s2
  r <- as.double(sxy * sc) / sqrt(as.double(e$ss * sc) * as.double(ey$ss * sc))
  out(paste0(name, ".y"), y)
  out(paste0(name, ".line"), c(r, as.double(slope), as.double(my - slope * mx)))
}
