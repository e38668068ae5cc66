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

# Row statistics over columns 1..3 (SD over N - 1, over N for N <= 2).
c1 <- c(1, 2, NA, 4, 5, 6); c2 <- c(3, NA, NA, 1, 2, 9)
c3 <- c(2, 5, NA, 7, NA, 1); c4 <- c(4, 4, 8, 2, 3, NA)
out("c1", c1); out("c2", c2); out("c3", c3); out("c4", c4)
m <- cbind(c1, c2, c3)
sd_rule <- function(v) { v <- v[!is.na(v)]; n <- length(v)
  if (n == 0) NA else if (n <= 2) sqrt(mean((v - mean(v))^2)) else sd(v) }
valid <- function(f) function(v) if (all(is.na(v))) NA else f(v[!is.na(v)])
out("row_mean", apply(m, 1, valid(mean)))
out("row_sd", apply(m, 1, sd_rule))
out("row_max", apply(m, 1, valid(max)))
out("row_min", apply(m, 1, valid(min)))
out("row_n", apply(m, 1, function(v) sum(!is.na(v))))
# Distances between rows over columns 5 and 6; over columns 1 and 5 a gap
# in either row gives NA.
c5 <- c(0, 2, 1, 3, 3, 5); c6 <- c(1.5, 0, 2, 2, 4, 1)
out("c5", c5); out("c6", c6)
d <- as.matrix(dist(cbind(c5, c6)))
for (k in 1:6) out(paste0("similarity", k), d[, k])
dg <- as.matrix(dist(cbind(c1, c5)))
dg[is.na(c1), ] <- NA; dg[, is.na(c1)] <- NA
out("similarity_gap1", dg[, 1])
out("euklid", sqrt((c1 - c2)^2 + (c3 - c4)^2))

# "MeanCorrelationWindow": width 6, step 4 over three columns of 23 rows; a
# window counts a pair only when all 6 pairs are there.
set.seed(144)
base <- rnorm(23)
w1 <- round(base + rnorm(23, 0, 0.7), 3); w2 <- round(base + rnorm(23, 0, 0.7), 3)
w3 <- round(-base + rnorm(23, 0, 0.9), 3); w2[10] <- NA
out("w1", w1); out("w2", w2); out("w3", w3)
W <- list(w1, w2, w3)
mci <- sapply(seq(0, 22, by = 4), function(g) {
  rows <- (g + 1):(g + 6); z <- c()
  for (i in 1:2) for (j in (i + 1):3) {
    a <- W[[i]][rows]; b <- W[[j]][rows]
    if (all(rows <= 23) && !anyNA(a) && !anyNA(b)) z <- c(z, atanh(cor(a, b)))
  }
  if (length(z) == 0) NA else tanh(mean(z)) })
out("meaninter", mci)

# "AbschKorrelieren": codes 1, 2, 1 make three runs; r and one-tailed p per run.
ax <- c(1.2, 2.3, 2.9, 4.1, 3.3, 1.0, NA, 2.2, 5.1, 0.4, 2.2, 1.9, 3.8)
ay <- c(0.8, 2.9, 2.1, 4.4, 1.2, 2.0, 3.3, 1.5, 2.6, 1.1, 2.0, 2.5, 2.9)
ac <- c(1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1)
out("ax", ax); out("ay", ay); out("ac", ac)
runs <- rep(1:3, c(4, 5, 4))
rr <- rep(NA, 13); pp <- rep(NA, 13)
for (k in 1:3) {
  ok <- runs == k & !is.na(ax) & !is.na(ay)
  r <- cor(ax[ok], ay[ok]); n <- sum(ok)
  ct <- cor.test(ax[ok], ay[ok], alternative = if (r > 0) "greater" else "less")
  rr[ok] <- r; pp[ok] <- ct$p.value
}
out("abschr", rr); out("abschp", pp)

# "Reliability": items 1..3 as scored, 4 and 5 reversed (6 - x); psych's raw
# alpha on complete data; with gaps each item's variance over its valid values
# and the total's over complete rows.
suppressPackageStartupMessages(library(psych))
set.seed(9)
lat <- rnorm(30)
item <- function(s) pmin(5, pmax(1, round(3 + s * lat + rnorm(30, 0, 0.8))))
i1 <- item(1); i2 <- item(1); i3 <- item(0.8); i4 <- item(-1); i5 <- item(-0.9)
for (nm in c("i1", "i2", "i3", "i4", "i5")) out(nm, get(nm))
items <- cbind(i1, i2, i3, 6 - i4, 6 - i5)
raw_alpha <- function(m) as.numeric(psych::alpha(as.data.frame(m), check.keys = FALSE, warnings = FALSE)$total$raw_alpha)
out("alpha_complete", raw_alpha(items))
g1 <- i1; g1[c(3, 11)] <- NA; g4 <- i4; g4[20] <- NA
out("g1", g1); out("g4", g4)
sg <- cbind(g1, i2, i3, 6 - g4, 6 - i5)
tot <- rowSums(sg)
out("alpha_gaps", 5 / 4 * (1 - sum(apply(sg, 2, var, na.rm = TRUE)) / var(tot, na.rm = TRUE)))
out("alpha_gaps_psych_listwise", raw_alpha(sg[complete.cases(sg), ]))
