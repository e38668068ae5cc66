# Reference values of the script commands "HexdraModel" and "Hexdra__".
# Run: Rscript make_hexdra_reference.R > hexdra_reference.txt
# Lines are "name value value ..." with NA for a missing value.
options(digits = 17)
out <- function(name, v) cat(name, ifelse(is.na(v), "NA", format(v, digits = 17)), "\n")
r4 <- function(v) round(v, 4)

# "HexdraModel": times 1..3 with 10 rows each, time 4 with a constant first
# predictor (no first-stage regression there), times 0 and 5 (deleted) and
# 20 (kept, no index); t1 = 1, t2 = 4, predictors 2 and 3, Z = 4, B = 5.
set.seed(185)
time <- c(rep(1:3, each = 10), rep(4, 4), 5, 5, 0, 20, 20)
n <- length(time)
x1 <- r4(rnorm(n, 5, 1)); x1[time == 4] <- 2
x2 <- r4(rnorm(n, 3, 1))
z <- r4(rnorm(n, 0, 1))
y <- r4(2 + 0.7 * x1 - 0.4 * x2 + 0.3 * time + rnorm(n, 0, 0.8))
ord <- sample(n)
time <- time[ord]; x1 <- x1[ord]; x2 <- x2[ord]; z <- z[ord]; y <- y[ord]
# Three last rows hold only a time (1 to 3): they lie beyond the residual
# column, so their index is missing (not their time) and stays out of the
# regression of the index on time.
time <- c(time, 1, 2, 3); x1 <- c(x1, NA, NA, NA); x2 <- c(x2, NA, NA, NA)
z <- c(z, NA, NA, NA); y <- c(y, NA, NA, NA); n <- length(time)
out("hm_y", y); out("hm_x1", x1); out("hm_x2", x2); out("hm_z", z); out("hm_t", time)
keep <- !(time %in% c(0, 5))
y <- y[keep]; x1 <- x1[keep]; x2 <- x2[keep]; z <- z[keep]; time <- time[keep]
m <- length(y)
y2 <- y
for (t in 1:4) { s <- time == t; y2[s] <- (y[s] - mean(y[s], na.rm = TRUE)) / sd(y[s], na.rm = TRUE) }
out("hm_y2", y2)
coef_lines <- function(tag, fit, X, yy) {
  co <- summary(fit)$coefficients
  b <- co[-1, 1]
  out(paste0(tag, "_b"), b); out(paste0(tag, "_se"), co[-1, 2]); out(paste0(tag, "_t"), co[-1, 3])
  out(paste0(tag, "_p"), co[-1, 4]); out(paste0(tag, "_beta"), b * sapply(X, sd, na.rm = TRUE) / sd(yy, na.rm = TRUE))
  out(paste0(tag, "_R"), sqrt(summary(fit)$r.squared)); out(paste0(tag, "_intercept"), co[1, 1])
}
L <- rep(NA, m)
for (t in 1:3) {
  s <- time == t
  f <- lm(y2[s] ~ x1[s] + x2[s])
  coef_lines(paste0("hm1_", t), f, list(x1[s], x2[s]), y2[s])
  L[s] <- cbind(1, x1[s], x2[s]) %*% coef(f)
}
out("hm_join1", L)
resi <- y2 - L
out("hm_resi", resi)
P <- rep(NA, m)
for (t in 1:3) {
  s <- time == t
  f <- lm(resi[s] ~ z[s])
  coef_lines(paste0("hm2_", t), f, list(z[s]), resi[s])
  P[s] <- cbind(1, z[s]) %*% coef(f)
}
out("hm_join2", P)
iv <- rep(NA, m)
for (t in 1:4) {
  s <- which(time == t)
  mt <- mean(resi[s], na.rm = TRUE)
  for (r in s) {
    e <- resi[r]; p <- P[r]
    if (is.na(e) || is.na(p) || e == p) next
    v <- abs((p - mt) / (e - p))
    if (v < 5) iv[r] <- v
  }
}
out("hm_iv", iv)
# IV on time by the core's pairwise rules: the time column's SD and mean
# over all its values, the index's over its pairs with time.
ok <- !is.na(iv)
r <- cor(time[ok], iv[ok]); sdC <- sd(iv[ok]); mC <- mean(iv[ok])
N <- min(sum(!is.na(time)), sum(ok)); df <- N - 2
b <- r * sdC / sd(time)
se <- sqrt((1 - r^2) / df) * sdC / sd(time)
out("hm3", c(r, b, se, b / se, 2 * pt(-abs(b / se), df), abs(r), mC - b * mean(time), df))

# "Hexdra__": five time points of 12 cases (codes 3.4 count as 3), gaps in
# x and y; x standardised per time point.
set.seed(186)
code <- rep(1:5, each = 12); code[c(25, 30)] <- 3.4
hx <- r4(rnorm(60)); hy <- r4(0.1 * code * hx + rnorm(60, 0, 0.7))
hx[c(4, 41)] <- NA; hy[c(17)] <- NA
out("hx", hx); out("hy", hy); out("hc", code)
tt <- trunc(code)
x <- hx
for (t in 1:5) { s <- tt == t & !is.na(x); x[s] <- (x[s] - mean(x[s])) / sd(x[s]) }
out("hx_std", x)
block <- function(xx, yy) {
  ok <- !is.na(xx) & !is.na(yy); xx <- xx[ok]; yy <- yy[ok]
  r <- cor(xx, yy); n <- length(xx)
  ct <- cor.test(xx, yy, alternative = if (r > 0) "greater" else "less")
  f <- coef(lm(xx ~ yy))
  c(r, ct$p.value, f[2], f[1], n)
}
all <- block(x, hy); out("hd_all", all)
per <- t(sapply(1:5, function(t) block(x[tt == t], hy[tt == t])))
for (t in 1:5) out(paste0("hd_t", t), per[t, ])
zt <- atanh(per[, 1]); nt <- per[, 5]
out("hd_z", zt)
par <- block(per[, 3], 1:5); out("hd_par", par)
chg <- block(zt, 1:5); out("hd_change", chg)
A <- chg[3]; B <- chg[4]
k <- 5; Tn <- sum(nt); S <- sum(zt * (nt - 3)); Q <- sum(zt^2 * (nt - 3))
chi <- Q - S^2 / (Tn - 3 * k)
# The same as the homogeneity sum over (n - 3) weights.
stopifnot(abs(chi - (sum((nt - 3) * zt^2) - sum((nt - 3) * zt)^2 / sum(nt - 3))) < 1e-9)
out("hd_chi", c(chi, k - 1, 1 - pchisq(chi, k - 1)))
ok <- !is.na(x) & !is.na(hy)
new <- block(x[ok] * (code[ok] * A + B), hy[ok]); out("hd_new", new)
cmp <- function(r1, n1, r2, n2) 1 - pnorm(abs(atanh(r1) - atanh(r2)) / sqrt(1 / (n1 - 3) + 1 / (n2 - 3)))
out("hd_cmp", c(cmp(all[1], all[5], new[1], new[5]), cmp(all[1], all[5], per[1, 1], per[1, 5]),
                cmp(all[1], all[5], per[5, 1], per[5, 5]), cmp(per[1, 1], per[1, 5], per[5, 1], per[5, 5])))
# Williams' t for two dependent correlations sharing y: r1 = r(x1, y),
# r5 = r(x5, y), r15 = r(x1, x5) over the first and last time point's x in order.
x1s <- x[tt == 1 & !is.na(x)]; x5s <- x[tt == 5 & !is.na(x)]
nn <- min(length(x1s), length(x5s))
r15 <- cor(x1s[1:nn], x5s[1:nn])
rab <- per[1, 1]; rac <- per[5, 1]
d <- 1 - rab^2 - rac^2 - r15^2 + 2 * rab * rac * r15
mm <- (rab + rac) / 2
tw <- (rab - rac) * sqrt((nn - 1) * (1 + r15) / (2 * d * (nn - 1) / (nn - 3) + mm^2 * (1 - r15)^3))
out("hd_dependent", c(r15, nn, 1 - pt(abs(tw), nn - 3)))
