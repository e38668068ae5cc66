# Reference values for the built-in statistics tests, computed once with R
# (Rscript make_reference.R > statistics_reference.txt). Each line is a key
# followed by numbers; MISSING stands for a missing value (NA in R).

A <- c(3, 1, 4, 1, 5, NA, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6)
B <- c(12.4, 15.1, 11.8, 19.6, 17.2, 14.4, 21.3, 16.8, 13.9, 18.5, 20.1, 15.7,
       22.4, 17.9, 16.2, 19.1, 23.5, 18.8, 21.7, 20.6, 24.2, 19.9, 22.8, 25.3)
C <- c(5.2, 4.8, NA, 6.1, 5.9, 4.4, 7.3, 6.2, 5.1, 6.8, 7.0, 5.5,
       7.9, 6.6, 5.8, 6.9, 8.4, 6.4, 7.7, 7.2, 8.8, 6.7, 8.1, 9.0)
D <- c(0.5, 1.7, 0.2, 2.2, 1.9, 1.1, 2.8, 1.4, 0.9, 2.0, 2.6, 1.2,
       3.1, 1.8, 1.3, 2.4, 3.3, 2.1, 2.9, 2.5, 3.6, 2.3, 3.0, 3.8)
E <- c(-0.9, -0.75, -0.5, -0.2, 0, 0.15, 0.3, 0.45, 0.6, 0.8, 0.95, -0.35)

out <- function(key, v) {
  s <- ifelse(is.na(v), "MISSING", formatC(v, digits = 15, format = "g"))
  cat(key, s, "\n")
}

cat("# Computed once with R ", R.version$major, ".", R.version$minor, " by make_reference.R (Rscript make_reference.R):\n", sep = "")
cat("# mean, sd, median, quantile type 6, qt, table, cor (Pearson, Spearman), rank, pt, atanh, lm.\n")
out("columnA", A); out("columnB", B); out("columnC", C); out("columnD", D); out("columnE", E)

for (name in c("A", "B", "C")) {
  x <- get(name); v <- x[!is.na(x)]; n <- length(v)
  q <- quantile(v, c(0.25, 0.5, 0.75), type = 6, names = FALSE)
  out(paste0("describe", name), c(length(x), n, mean(v), sd(v), median(v), q, min(v), max(v)))
  out(paste0("tinterval", name),
      c(mean(v) - qt(0.975, n - 1) * sd(v), mean(v) + qt(0.975, n - 1) * sd(v),
        mean(v) - qt(0.95, n - 1) * sd(v), mean(v) + qt(0.95, n - 1) * sd(v)))
}

tab <- table(A)
out("frequencyValuesA", as.numeric(names(tab)))
out("frequencyCountsA", as.numeric(tab))

# r, N and the one-tailed p of t = r sqrt((N - 2) / (1 - r^2)) with N - 2 df.
pair <- function(key, x, y) {
  ok <- !is.na(x) & !is.na(y); r <- cor(x[ok], y[ok]); n <- sum(ok)
  t <- abs(r) * sqrt((n - 2) / (1 - r^2))
  out(key, c(r, n, pt(-t, n - 2)))
}
pair("pearsonAB", A, B); pair("pearsonAC", A, C); pair("pearsonBC", B, C); pair("pearsonBD", B, D)
# Rank correlation of the complete pairs: both columns ranked over the rows
# where neither is missing (cor(x, y, method = "spearman", use = "complete.obs")).
rankpair <- function(key, x, y) { ok <- !is.na(x) & !is.na(y); pair(key, rank(x[ok]), rank(y[ok])) }
rankpair("rankAB", A, B); rankpair("rankAC", A, C); rankpair("rankBC", B, C)
rk <- function(x) rank(x, na.last = "keep")
r <- cor(B, D, method = "spearman")
out("spearmanBD", r)
# The user missing value 3 drops the pairs where D is 3; the ranks themselves
# (1, 2, 3, ...) are never taken for it.
rankpair("spearmanBDwithout3", B, ifelse(D == 3, NA, D))

out("rankA", rk(A))
out("fisherE", atanh(E))
out("zB", (B - mean(B)) / sd(B))
out("zC", (C - mean(C, na.rm = TRUE)) / sd(C, na.rm = TRUE))

idx <- seq_along(B); fit <- lm(B ~ idx)
slope <- coef(fit)[[2]]; intercept <- coef(fit)[[1]] + slope  # intercept at x = 1 .. n
pair("trendB", idx, B)
out("trendLineB", c(slope, coef(fit)[[1]]))
out("trendAdjustedB", B - (idx - 1) * slope)

ac <- sapply(0:12, function(k) cor(B[1:(24 - k)], B[(1 + k):24]))
out("autocorrelationB", ac)

out("nmseBD", sum((B - D)^2) / sum((B - mean(B))^2))
out("congruenceBD", sum(B * D) / sqrt(sum(B^2) * sum(D^2)))

# Mutual information of A with its categories folded in pairs, in bits.
F <- c(1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 1, 3, 3, 3, 3, 3, 1, 1, 1, 3, 2, 2, 1, 2)
out("columnF", F)
ok <- !is.na(A)
h <- function(v) { p <- table(v) / length(v); -sum(p * log2(p)) }
hx <- h(A[ok]); hy <- h(F[ok]); hxy <- h(paste(A[ok], F[ok]))
out("mutualAF", c(sum(ok), hx, hy, hx + hy - hxy))
