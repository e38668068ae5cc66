# Reference values of the script's multiple regression and its statistics
# commands. Run: Rscript make_regression_reference.R > regression_reference.txt
# Lines are "name value value ..." with NA for a missing value.
options(digits = 17)
set.seed(3301)
n <- 40
r4 <- function(v) round(v, 4)
x1 <- r4(rnorm(n, 10, 2))
x2 <- r4(0.4 * x1 + rnorm(n, 0, 1.5))
x3 <- r4(runif(n, 0, 5))
y <- r4(3 + 0.8 * x1 - 0.5 * x2 + 0.3 * x3 + rnorm(n, 0, 1))
g <- rep(c(1, 2, 2, 1, 2), length.out = n)
yg <- y; yg[c(4, 17, 33)] <- NA
x4 <- r4(rnorm(n, 5, 1) + 0.2 * y); x4[c(2, 9, 17, 25)] <- NA
out <- function(name, v) cat(name, ifelse(is.na(v), "NA", format(v, digits = 17)), "\n")
out("y", y); out("x1", x1); out("x2", x2); out("x3", x3); out("g", g); out("yg", yg); out("x4", x4)

# lm with df N - k - 1; beta = b sd(x) / sd(y); R = sqrt(R^2).
fit_out <- function(tag, fit, X, yy, rows) {
  s <- summary(fit)
  co <- s$coefficients
  b <- co[-1, 1]
  out(paste0(tag, "_b"), b)
  out(paste0(tag, "_se"), co[-1, 2])
  out(paste0(tag, "_t"), co[-1, 3])
  out(paste0(tag, "_p"), co[-1, 4])
  out(paste0(tag, "_beta"), b * sapply(X, sd) / sd(yy))
  out(paste0(tag, "_R"), sqrt(s$r.squared))
  out(paste0(tag, "_intercept"), co[1, 1])
  out(paste0(tag, "_df"), fit$df.residual)
}

# A: complete data, three predictors.
fa <- lm(y ~ x1 + x2 + x3)
fit_out("A", fa, list(x1, x2, x3), y)
out("A_mreg", fitted(fa))

# B: rows where g == 2 only.
s2 <- g == 2
fb <- lm(y[s2] ~ x1[s2] + x2[s2])
fit_out("B", fb, list(x1[s2], x2[s2]), y[s2])
mb <- rep(NA, n); mb[s2] <- fitted(fb)
out("B_mreg", mb)

# C: predictor lines 2, 0, 7: one predictor; x4 takes part in the
# prediction with weight 0, so its gaps make the prediction missing.
fc <- lm(y ~ x1)
fit_out("C", fc, list(x1), y)
mc <- fitted(fc); mc[is.na(x4)] <- NA
out("C_mreg", mc)

# D: gaps, pairwise rules: each predictor's SD and mean over its valid values,
# correlations over valid pairs, the criterion's SD and mean over its pairs
# with the last predictor, N the smallest non-zero count. Weights by solving
# the correlation system; R_i^2 from the inverse's diagonal.
pairwise <- function(yy, X) {
  k <- length(X); C <- k + 1
  tab <- diag(k); sdv <- numeric(k); mv <- numeric(k); cnt <- numeric(C); ryx <- numeric(k)
  for (i in 1:k) {
    xi <- X[[i]]; ok <- !is.na(xi)
    sdv[i] <- sd(xi[ok]); mv[i] <- mean(xi[ok]); cnt[i] <- sum(ok)
    if (i < k) for (j in (i + 1):k) {
      ok <- !is.na(xi) & !is.na(X[[j]])
      tab[i, j] <- tab[j, i] <- cor(xi[ok], X[[j]][ok]); cnt[i] <- sum(ok)
    }
    ok <- !is.na(xi) & !is.na(yy)
    ryx[i] <- cor(xi[ok], yy[ok]); sdC <- sd(yy[ok]); mC <- mean(yy[ok]); cnt[C] <- sum(ok)
  }
  beta <- solve(tab, ryx); R2 <- sum(beta * ryx)
  N <- min(cnt[cnt > 0]); df <- N - C
  Ri2 <- 1 - 1 / diag(solve(tab))
  se <- sqrt((1 - R2) / ((1 - Ri2) * df)) * sdC / sdv
  b <- sdC / sdv * beta
  tt <- b / se
  list(beta = beta, R = sqrt(R2), b = b, se = se, t = tt, p = 2 * pt(-abs(tt), df),
       intercept = mC - sum(b * mv), df = df, Ri2 = Ri2)
}
d <- pairwise(yg, list(x1, x4))
for (f in names(d)) out(paste0("D_", f), d[[f]])
md <- d$intercept + d$b[1] * x1 + d$b[2] * x4
out("D_mreg", md)
# The pairwise rules on complete data are lm's.
a2 <- pairwise(y, list(x1, x2, x3))
stopifnot(abs(a2$se - coef(summary(fa))[-1, 2]) < 1e-12)

# E: gaps that leave the table of pairwise correlations short of a
# correlation matrix: the others "explain" a negative share of predictors
# 2 and 4 (R_i^2 < 0), which therefore have no standard error, T or p.
ey <- c(2, -5, -3, -1, -3, -2, 2, -3, 2, -8)
ex <- list(c(-1, -7, -8, -6, -6, NA, -4, 1, 0, -8), c(-3, 4, 4, 6, -9, NA, 1, -6, 3, -6),
           c(-1, NA, NA, -4, 7, -4, 0, 2, NA, 9), c(-4, 4, NA, 2, 0, -8, -2, -8, NA, NA))
out("E_y", ey)
for (i in seq_along(ex)) out(paste0("E_x", i), ex[[i]])
e <- pairwise(ey, ex)
none <- e$Ri2 < 0
stopifnot(identical(which(none), c(2L, 4L)), e$R < 1)
e$se[none] <- NA; e$t[none] <- NA; e$p[none] <- NA
for (f in names(e)) out(paste0("E_", f), e[[f]])
