# Largest Lyapunov exponent and SD of the logistic-map sweep, computed
# independently of the program: the orbit x' = r x - r x^2 over
# r = 3.5, 3.51, ... (accumulated) while r < 4, 1000 stored points per r
# after 500 transient steps, orbit and shadow state carried from one r to
# the next. A shadow point starts 1e-7 away at every 20th stored point;
# d[k] sums its distance k steps later; the exponent is the slope of
# log2(d[k] / I + 1e-49) over k = 0..19 (lm), I counting completed rings
# plus one. The SD is R's sd of the r's 1000 stored points.
#
# Writes verhulst_sweep_reference.txt beside this script: r, slope, SD.
# Run: Rscript make_verhulst_sweep_reference.R

args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))

rmin <- 3.5; rmax <- 4; rstep <- 0.01; n <- 1000; s <- 500
x <- 0.6; p <- 0; rings <- 1; g <- 0
r <- rmin
rows <- character(0)
k <- 0:19
repeat {
  d <- numeric(20)
  orbit <- numeric(0)
  for (j in 0:(n + s)) {
    x <- r * x - r * x * x
    if (j > s) {
      orbit <- c(orbit, x)
      if (p == 0) {
        d[1] <- d[1] + 1e-7
        g <- x + 1e-7
      } else {
        g <- r * g - r * g * g
        d[p + 1] <- d[p + 1] + abs(g - x)
      }
      p <- p + 1
      if (p == 20) { p <- 0; rings <- rings + 1 }
    }
  }
  this_r <- r
  r <- r + rstep
  L <- log(d / rings + 1e-49) / log(2)
  slope <- unname(coef(lm(L ~ k))[2])
  rows <- c(rows, sprintf("%.17g %.17g %.17g", this_r, slope, sd(orbit)))
  if (!(r < rmax)) break
}
writeLines(rows, file.path(here, "verhulst_sweep_reference.txt"))
