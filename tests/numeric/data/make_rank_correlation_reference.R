# Reference values for the rank correlation over complete pairs, computed
# once with R (Rscript make_rank_correlation_reference.R >
# rank_correlation_reference.txt). Each case is three lines:
#   case <name> <user-missing flag> <user-missing value> <r> <N>
#   x <values>      (MISSING: an empty cell)
#   y <values>
# r is cor(x, y, method = "spearman") over the pairs where neither value is
# missing nor, with the flag set, equal to the user-missing value; MISSING
# when it cannot be computed. Pairs reach as far as the shorter series.

x <- c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4)
y <- c(12.4, 15.1, 11.8, 19.6, 17.2, 14.4, 21.3, 16.8, 13.9, 18.5,
       20.1, 15.7, 22.4, 17.9, 16.2, 19.1, 23.5, 18.8, 21.7, 20.6)
with_na <- function(v, rows) { v[rows] <- NA; v }

fmt <- function(v) ifelse(is.na(v), "MISSING", formatC(v, digits = 17, format = "g"))

emit <- function(name, a, b, flag = 0, code = 0) {
  n <- min(length(a), length(b))
  ua <- a[1:n]; ub <- b[1:n]
  if (flag == 1) { ua[!is.na(ua) & ua == code] <- NA; ub[!is.na(ub) & ub == code] <- NA }
  ok <- !is.na(ua) & !is.na(ub)
  r <- suppressWarnings(cor(ua, ub, method = "spearman", use = "complete.obs"))
  cat("case", name, flag, fmt(code), fmt(r), sum(ok), "\n")
  cat("x", fmt(a), "\n")
  cat("y", fmt(b), "\n")
}

cat("# Computed once with R ", R.version$major, ".", R.version$minor,
    " by make_rank_correlation_reference.R: cor(method = \"spearman\", use = \"complete.obs\").\n", sep = "")
emit("no_missing_ties_in_x", x, y)
emit("missing_in_x", with_na(x, c(5, 14)), y)
emit("missing_in_y", x, with_na(y, c(2, 14, 17)))
emit("missing_in_both", with_na(x, c(5, 14)), with_na(y, c(2, 14, 17)))
emit("ties_in_both", x, round(y / 4))
emit("user_missing_value", x, y, 1, 3)
emit("user_missing_value_and_empty_cells", with_na(x, c(5, 14)), with_na(y, c(2, 17)), 1, 9)
emit("x_longer_than_y", x, y[1:15])
emit("constant_after_dropping", c(1, 2, 2, 2, 2), c(NA, 5, 3, 4, 6))
