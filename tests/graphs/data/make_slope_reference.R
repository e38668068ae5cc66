# Slope overlay of the time-series graph for one series, computed once with
# R (Rscript make_slope_reference.R > slope_reference.txt): the breakpoints
# found by trying every position, and the slope (lm) and correlation (cor)
# of each piece, written as the graph writes them.

n <- 120
i <- 0:(n - 1)
v <- ifelse(i < 40, 0.9 * i, ifelse(i < 75, 36 + 2.5 * sin((i - 40) * 0.9), 36 - 0.8 * (i - 75)))
v <- v + 0.3 * sin(i * 1.3) + 0.2 * cos(i * 0.37)

# Position s < k < e farthest from the line through (s, v[s]) at angle a;
# ties keep the first; 0 when none is farther than 0.
breakpoint <- function(s, e, a) {
  best <- 0; bestd <- 0
  if (e - s < 2) return(0)
  for (k in (s + 1):(e - 1)) {
    d <- abs(cos(a) * (v[k + 1] - v[s + 1] - (k - s) * tan(a)))
    if (d > bestd) { best <- k; bestd <- d }
  }
  best
}
angle <- function(rise, run) asin(rise / sqrt(rise^2 + run^2))
piece <- function(from, to, zero = FALSE) {
  x <- from:(to - 1); y <- v[x + 1]
  slope <- unname(coef(lm(y ~ x))[2]); r <- cor(x, y)
  if (zero) sprintf("%f (%f) 0-%i", slope, r, to) else sprintf("%f (%f) %i-%i", slope, r, from, to)
}

A <- breakpoint(0, n - 1, angle(v[n] - v[1], n))
B <- breakpoint(0, A, angle(v[A + 1] - v[1], A))
texts <- c(piece(0, n, TRUE), piece(0, B), piece(B, A), piece(A, n))
rB <- cor(0:(B - 1), v[1:B]); rBA <- cor(B:(A - 1), v[(B + 1):A])
C <- NA
if (rB > rBA) {
  C <- breakpoint(B, A, angle(v[A + 1] - v[B + 1], A - B))
  texts <- c(texts, piece(B, C), piece(C, A))
}
cat("# Computed once with R ", R.version$major, ".", R.version$minor, " by make_slope_reference.R.\n", sep = "")
cat("series|", paste(sprintf("%.17g", v), collapse = " "), "\n", sep = "")
cat("breakpoints|", A, "|", B, "|", C, "\n", sep = "")
for (t in texts) cat("text|", t, "\n", sep = "")
