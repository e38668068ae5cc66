# Reference values for the pairwise correlation kernel, computed once with R
# (Rscript make_pairwise_correlation_reference.R > pairwise_correlation_reference.txt).
#   column <name> <values>   (MISSING: an empty cell; columns differ in length)
#   pair <a> <b> <user-missing flag> <user-missing value> <r> <N>
# a and b count the columns from 0. r is cor(x, y) over the rows below the
# shorter length where neither value is missing nor, with the flag set, equal
# to the user-missing value; MISSING when it cannot be computed. R sums in
# long double, so values near 1e300 and 1e-300 keep their squares; the
# column near 1e9 is taken less 1e9 (which rounds nothing there), as R's
# cor() of values so far from 0 loses digits to the rounding of the means.

set.seed(63)
n <- 60
na_at <- function(v, rows) { v[rows] <- NA; v }
base <- rnorm(n)
columns <- list(
  gaps = na_at(base, c(4, 17, 33)),
  gaps_elsewhere = na_at(0.6 * base + rnorm(n), c(9, 17, 41, 58)),
  shorter = na_at(-0.3 * base[1:45] + rnorm(45), c(2, 30)),
  far_from_zero = 1e9 + (base + rnorm(n)) * 1e-3,
  huge = (base + rnorm(n)) * 1e300,
  tiny = na_at((rnorm(n) - base) * 1e-300, c(50)),
  constant_where_gaps_has_values = ifelse(seq_len(n) %in% c(4, 17), 7, 5),
  few_values = na_at(rnorm(n), setdiff(seq_len(n), c(3, 11, 12, 25, 40))),
  halves = round(base * 2 + rnorm(n)) / 2
)

shifts <- ifelse(names(columns) == "far_from_zero", 1e9, 0)

fmt <- function(v) ifelse(is.na(v), "MISSING", formatC(v, digits = 17, format = "g"))

cat("# Computed once with R ", R.version$major, ".", R.version$minor,
    " by make_pairwise_correlation_reference.R: cor(x, y) over each pair's complete rows.\n", sep = "")
for (name in names(columns))
  cat("column", name, fmt(columns[[name]]), "\n")
for (flag in c(0, 1)) {
  code <- 0.5
  for (a in seq_along(columns)) for (b in seq_along(columns)) {
    if (b <= a) next
    x <- columns[[a]] - shifts[[a]]; y <- columns[[b]] - shifts[[b]]
    m <- min(length(x), length(y))
    x <- x[1:m]; y <- y[1:m]
    if (flag == 1) { x[!is.na(x) & x + shifts[[a]] == code] <- NA; y[!is.na(y) & y + shifts[[b]] == code] <- NA }
    ok <- !is.na(x) & !is.na(y)
    r <- if (sum(ok) >= 2) suppressWarnings(cor(x[ok], y[ok])) else NA
    cat("pair", a - 1, b - 1, flag, fmt(code), fmt(r), sum(ok), "\n")
  }
}
