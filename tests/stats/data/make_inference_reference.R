# Reference values of the test dialog's statistics, computed with R's own
# functions. Run: Rscript make_inference_reference.R > inference_reference.txt
# Each line: a key, then numbers (MISSING for a missing cell). Column lines
# hold the sheet columns as the tests type them in, with missing cells and
# the user missing code -9; the statistics are computed on the valid values.

out <- function(key, v) {
  cells <- ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
  cat(key, paste(cells, collapse = " "), "\n")
}
valid <- function(v, code = NA) v[!is.na(v) & (is.na(code) | v != code)]

cat("# made by make_inference_reference.R with", R.version.string, "\n")

# Two independent samples ------------------------------------------------
levene <- function(x, y) {
  d <- data.frame(z = c(abs(x - mean(x)), abs(y - mean(y))),
                  g = factor(rep(1:2, c(length(x), length(y)))))
  a <- anova(lm(z ~ g, data = d))
  c(a$`F value`[1], a$`Pr(>F)`[1])
}
# With a shift the statistics are R's on x - shift and y - shift (exact
# differences of the doubles; R's own mean(x) - mean(y) of values far from 0
# keeps fewer digits than the test statistics are held to) and the means
# are moved back.
two_sample <- function(name, col1, col2, x, y, shift = 0) {
  out(paste0(name, ".col1"), col1)
  out(paste0(name, ".col2"), col2)
  out(paste0(name, ".n"), c(length(x), length(y)))
  out(paste0(name, ".mean"), c(mean(x), mean(y)))
  x <- x - shift
  y <- y - shift
  out(paste0(name, ".sd"), c(sd(x), sd(y)))
  lev <- levene(x, y)
  out(paste0(name, ".levene"), lev)
  equal <- lev[2] >= 0.2
  tt <- t.test(x, y, var.equal = equal)
  pooled <- ((length(x) - 1) * var(x) + (length(y) - 1) * var(y)) / (length(x) + length(y) - 2)
  out(paste0(name, ".unequal"), as.numeric(!equal))
  out(paste0(name, ".pooled"), c(pooled, sqrt((1 / length(x) + 1 / length(y)) * pooled)))
  out(paste0(name, ".t"), c(tt$statistic, tt$parameter, tt$p.value / 2, tt$p.value))
  es <- tt$statistic^2 / (tt$statistic^2 + length(x) + length(y) - 2)
  out(paste0(name, ".effect"), c(es, sqrt(es)))
  vt <- var.test(x, y)
  f <- max(vt$statistic, 1 / vt$statistic)
  df <- if (var(x) > var(y)) c(length(x) - 1, length(y) - 1) else c(length(y) - 1, length(x) - 1)
  out(paste0(name, ".f"), c(f, df, pf(f, df[1], df[2], lower.tail = FALSE)))
  w <- wilcox.test(x, y, exact = FALSE, correct = FALSE)
  n1 <- length(x); n2 <- length(y)
  r <- rank(c(x, y))
  u1 <- n1 * n2 + n1 * (n1 + 1) / 2 - sum(r[1:n1])
  u2 <- n1 * n2 - u1
  out(paste0(name, ".u"), c(sum(r[1:n1]), sum(r[-(1:n1)]), min(u1, u2), max(u1, u2),
                            (min(u1, u2) - n1 * n2 / 2) / sqrt(n1 * n2 * (n1 + n2 + 1) / 12),
                            qnorm(w$p.value / 2), w$p.value / 2, w$p.value))
  # R's W is the U of the first sample.
  out(paste0(name, ".w"), c(w$statistic, n1 * n2 - w$statistic))
}

# Ties, a missing cell and the user missing code in column 1; similar spreads.
a1 <- c(5.1, 4.8, 6.2, 5.5, NA, 5.9, 4.4, 5.0, -9, 6.1, 5.3, 5.5)
a2 <- c(6.0, 6.4, 5.8, 7.1, 6.6, 6.9, 5.9, 6.3, 7.0, 6.3)
two_sample("equal", a1, a2, valid(a1, -9), valid(a2))
# Unequal variances: Welch's form.
b1 <- c(1.2, 9.8, 3.5, 14.1, 0.4, 7.7, 11.9, 2.2)
b2 <- c(5.0, 5.3, 4.9, 5.1, 5.2, 5.0, 4.8, 5.1, 5.05)
two_sample("welch", b1, b2, valid(b1), valid(b2))
# A grouping variable with a group of two values (grouping = 1 and = 2).
g3 <- c(1, 1, 2, 2, 2, 2, 2, 3, NA, 2)
y3 <- c(3.1, 4.7, 2.0, 2.9, 3.3, 4.1, 2.6, 9.0, 5.5, NA)
two_sample("grouped", g3, y3, valid(y3[!is.na(g3) & g3 == 1]), valid(y3[!is.na(g3) & g3 == 2]))
# Heart rates at rest and after a stair climb, one decimal, on a scale that
# starts at 1e9: the means and their difference keep the digits of the rates.
set.seed(5207)
rest <- round(rnorm(120, 71, 5), 1)
climb <- round(rnorm(110, 72.5, 6), 1)
h1 <- 1e9 + rest
h2 <- 1e9 + climb
two_sample("shifted", h1, h2, h1, h2, 1e9)

# Two proportions --------------------------------------------------------
proportions <- function(name, n1, k1, n2, k2) {
  out(paste0(name, ".counts"), c(n1, k1, n2, k2))
  p1 <- k1 / n1; p2 <- k2 / n2; n <- n1 + n2
  pt <- suppressWarnings(prop.test(c(k1, k2), c(n1, n2), correct = TRUE))
  z <- sqrt(pt$statistic * (n - 1) / n)
  dd <- p1 - p2
  corrected <- sign(dd) * max(abs(dd) - (1 / n1 + 1 / n2) / 2, 0)
  s <- sqrt(((1 - p1) * k1 + (1 - p2) * k2) / (n - 2) * n / (n1 * n2))
  t <- abs(corrected / s)
  tab <- matrix(c(k1, n1 - k1, k2, n2 - k2), 2, byrow = TRUE)
  side <- if (p1 < p2) "less" else "greater"
  o1 <- k1 / (n1 - k1); o2 <- k2 / (n2 - k2)
  h <- 1.95997 * sqrt(1 / k1 + 1 / k2 + 1 / (n1 - k1) + 1 / (n2 - k2))
  out(paste0(name, ".odds"), c(o1, o2, o1 / o2, exp(log(o1 / o2) - h), exp(log(o1 / o2) + h),
                               o2 / o1, exp(log(o2 / o1) - h), exp(log(o2 / o1) + h)))
  out(paste0(name, ".z"), c(z, pnorm(z, lower.tail = FALSE)))
  out(paste0(name, ".t"), c(t, n - 2, pt(t, n - 2, lower.tail = FALSE)))
  out(paste0(name, ".exact"), c(fisher.test(tab, alternative = side)$p.value, fisher.test(tab)$p.value))
}
# Columns 1 and 2 hold 0/1 outcomes; a success is "= 1".
f1 <- c(0, 1, 0, 0, 1, 0, 0, NA, 0, 1, 0, 0, 0)
f2 <- c(1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1)
out("fisher.col1", f1)
out("fisher.col2", f2)
proportions("fisher", length(valid(f1)), sum(valid(f1) == 1), length(valid(f2)), sum(valid(f2) == 1))
# Rates closer than the continuity correction: the corrected difference is 0.
proportions("close", 4, 2, 5, 2)

# Kolmogorov-Smirnov against the normal distribution --------------------
kolmogorov_tail <- function(lambda) {
  k <- -999:999
  1 - sum((-1)^k * exp(-2 * k^2 * lambda^2))
}
k1 <- c(2.3, 3.1, 2.8, NA, 3.6, 2.9, 3.3, 2.2, 4.0, 3.1, 2.7, 3.5, 2.95, 3.05, 3.8, 2.5)
kx <- valid(k1)
out("normal.col1", k1)
d <- suppressWarnings(ks.test(kx, "pnorm", mean(kx), sd(kx))$statistic)
out("normal.result", c(mean(kx), sd(kx), length(kx), d, kolmogorov_tail(sqrt(length(kx) - 1) * d)))

# Two relative frequency distributions (rows paired; row 3 missing in one).
r1 <- c(0.2, 0.3, NA, 0.5)
r2 <- c(0.3, 0.3, 0.1, 0.4)
out("ksfreq.col1", r1)
out("ksfreq.col2", r2)
out("ksfreq.result", c(0.3, 3, kolmogorov_tail(sqrt(2) * 0.3)))

# Observed against expected frequencies (row 5 missing in the expected).
e6 <- c(1, 2, 2, 3, NA, 2)
o6 <- c(12, 25, 18, 30, 7, 21)
out("chisq.col1", e6)
out("chisq.col2", o6)
keep <- !is.na(e6) & !is.na(o6)
cs <- chisq.test(o6[keep], p = e6[keep], rescale.p = TRUE)
out("chisq.result", c(cs$statistic, cs$parameter, cs$p.value))
scaled <- rep(NA, length(e6))
scaled[keep] <- e6[keep] / sum(e6[keep]) * sum(o6[keep])
out("chisq.expected", scaled)

# 2 x 2 cross-table: split at 0.5 ("<=" gives 0), user missing -9 in column 2.
x8 <- c(0, 1, 0.5, 0.7, 1, 0, 0, 1, 1, 0, NA, 1, 0.2, 0.9, 0.6)
y8 <- c(1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, -9)
out("cross.col1", x8)
out("cross.col2", y8)
keep <- !is.na(x8) & !is.na(y8) & y8 != -9
xd <- as.numeric(x8[keep] > 0.5); yd <- as.numeric(y8[keep] > 0.5)
tab <- table(factor(xd, 0:1), factor(yd, 0:1))  # rows: variable 1, columns: variable 2
cs <- suppressWarnings(chisq.test(tab, correct = FALSE))
out("cross.counts", c(tab[1, 1], tab[2, 1], tab[1, 2], tab[2, 2]))  # f00 f10 f01 f11
out("cross.expected", c(cs$expected[1, 1], cs$expected[2, 1], cs$expected[1, 2], cs$expected[2, 2]))
f00 <- tab[1, 1]; f10 <- tab[2, 1]; f01 <- tab[1, 2]; f11 <- tab[2, 2]
out("cross.result", c(cs$statistic, cs$p.value, cor(xd, yd),
                      f11 / (f11 + f01), f00 / (f00 + f10), f11 / (f11 + f10), f00 / (f01 + f00)))

# Paired samples: x shorter than y, a missing cell and -9 in x.
x9 <- c(10.2, 11.5, 9.8, 12.1, 10.9, NA, 11.2, 10.0, 13.0, -9)
y9 <- c(9.9, 11.0, 10.1, 11.2, 10.1, 9.5, 10.4, 10.2, 12.1, 10.8, 11.1)
out("paired.col1", x9)
out("paired.col2", y9)
n9 <- max(length(x9), length(y9))
xx <- c(x9, rep(NA, n9 - length(x9))); yy <- c(y9, rep(NA, n9 - length(y9)))
keep <- !is.na(xx) & !is.na(yy) & xx != -9
xp <- xx[keep]; yp <- yy[keep]
tt <- t.test(xp, yp, paired = TRUE)
r <- cor(xp, yp); n <- length(xp)
tr <- r * sqrt((n - 2) / (1 - r^2))
m <- mean(xp - yp); s <- sd(xp - yp)
v <- m / s * sqrt(2 * (1 - r))
h <- 1.95996 * sqrt(v^2 / (2 * (n - 1)) + 2 * (1 - r) / n)
out("paired.result", c(m, s, n, tt$statistic, tt$parameter, tt$p.value / 2, tt$p.value,
                       r, pt(abs(tr), n - 2, lower.tail = FALSE), v - h, v + h))

# One-factor analysis of variance: 1.5 and 4.7 are no level, level 2 keeps
# two values beside a user missing -9, level 3 one missing value.
g7 <- c(1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 1.5, NA, 3, 4.7)
y7 <- c(4.1, 5.2, 4.8, 6.3, 7.1, -9, 5.0, 5.5, 4.9, NA, 8.8, 3.3, 5.8, 2.0)
out("anova.col1", g7)
out("anova.col2", y7)
keep <- !is.na(g7) & !is.na(y7) & y7 != -9 & g7 == trunc(g7)
d7 <- data.frame(g = factor(g7[keep]), y = y7[keep])
a <- anova(lm(y ~ g, data = d7))
for (l in levels(d7$g)) {
  v <- d7$y[d7$g == l]
  read <- sum(!is.na(g7) & g7 == as.numeric(l))
  out(paste0("anova.level", l), c(as.numeric(l), mean(v), sd(v), read, read - length(v),
                                  median(v), min(v), max(v)))
}
out("anova.result", c(nrow(d7), nlevels(d7$g), a$`Mean Sq`[1], a$`Mean Sq`[2], var(d7$y),
                      a$`Sum Sq`[1], a$Df[1], a$`F value`[1], a$`Pr(>F)`[1],
                      a$`Sum Sq`[2], a$Df[2], sum(a$`Sum Sq`), nrow(d7) - 1,
                      100 * a$`Sum Sq`[1] / sum(a$`Sum Sq`)))
