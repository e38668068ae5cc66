# Reference values for the main window's DFT, polynomial, ROC and gradient
# commands (Rscript make_main_analyses_reference.R > main_analyses_reference.txt).
# Each line is a key followed by numbers; MISSING stands for NA.
suppressMessages(library(pROC))

out <- function(key, v) {
  s <- ifelse(is.na(v), "MISSING", formatC(v, digits = 17, format = "g"))
  cat(key, s, "\n")
}
cat("# Computed once with R ", R.version$major, ".", R.version$minor,
    " and pROC ", as.character(packageVersion("pROC")),
    " by make_main_analyses_reference.R: fft, lm, cor, pt, pROC::roc/auc/coords,\n", sep = "")
cat("# and the U-statistic variance terms by brute force over explicit pairs and triples.\n")

# --- polynomial of order value 4 (cubic) on data with a missing x and a missing y
set.seed(2020)
px <- round(seq(-3, 5, length.out = 25) + runif(25, -0.2, 0.2), 3)
py <- round(0.5 - 1.2 * px + 0.8 * px^2 - 0.15 * px^3 + rnorm(25, 0, 0.4), 3)
px[7] <- NA
py[15] <- NA
out("polyX", px)
out("polyY", py)
ok <- !is.na(px) & !is.na(py)
fit <- lm(py ~ px + I(px^2) + I(px^3), subset = ok)
out("polyCoefficients", unname(coef(fit)))
fitted_all <- ifelse(is.na(px), NA, coef(fit)[1] + coef(fit)[2] * px + coef(fit)[3] * px^2 + coef(fit)[4] * px^3)
out("polyFitted", fitted_all)
out("polyCorrelation", cor(py[ok], fitted(fit)))

# --- gradient: lm(g ~ seq_along(g)), cor and the one-tailed p
g <- round(2.5 + 0.37 * (1:30) + rnorm(30, 0, 2), 2)
g[c(4, 19)] <- NA
out("gradientY", g)
t <- seq_along(g)
m <- lm(g ~ t)
okg <- !is.na(g)
r <- cor(t[okg], g[okg])
n <- sum(okg)
tt <- r * sqrt((n - 2) / (1 - r^2))
out("gradientExpect", c(coef(m)[2], coef(m)[1], r, n, pt(-abs(tt), n - 2)))

# --- DFT: three sines plus noise; five largest local maxima of Mod(fft(x)) over 2 .. M-4
nd <- 256
i <- 0:(nd - 1)
d <- 3 * sin(2 * pi * i / 32) + 2 * sin(2 * pi * i / 12.8) + 1.2 * sin(2 * pi * i / 64) + rnorm(nd, 0, 0.8)
d <- round(d, 4)
out("dftX", d)
M <- floor(nd / 2)
a <- Mod(fft(d))[1:M]
out("dftSpectrum", (a - min(a)) / (max(a) - min(a)))
cand <- c()
for (j in 2:(M - 4)) if (a[j + 1] > a[j] && a[j + 1] > a[j + 2]) cand <- c(cand, j)
ord <- cand[order(-a[cand + 1], cand)]
out("dftPeriods", 2 * M / ord[1:5])

# --- ROC: 0/1 event with tied predictors, missing cells and an event of 2
set.seed(47)
nr <- 44
ev <- rbinom(nr, 1, 0.45)
p1 <- round(rnorm(nr, ifelse(ev == 1, 1, 0), 1) * 2) / 2
p2 <- round(rnorm(nr, ifelse(ev == 1, 0.7, 0), 1) * 4) / 4
ev[c(5, 30)] <- NA
ev[12] <- 2
p1[c(8, 21)] <- NA
p2[c(3, 21, 40)] <- NA
out("rocEvent", ev)
out("rocP1", p1)
out("rocP2", p2)
psi <- function(a, b) ifelse(b > a, 1, ifelse(abs(a - b) <= 1e-5, 0.5, 0))
terms <- function(na, pa, nb, pb) {
  n0 <- length(na); n1 <- length(pa)
  A <- mean(outer(na, pa, psi)); B <- mean(outer(nb, pb, psi))
  PA <- outer(na, pa, psi); PB <- outer(nb, pb, psi)
  w <- sum(PA * PB) / (n0 * n1) - A * B
  s10 <- 0; s01 <- 0
  for (ii in 1:n0) for (j in 1:n1) {
    s10 <- s10 + sum(PA[ii, j] * PB[-ii, j])
    s01 <- s01 + sum(PA[ii, j] * PB[ii, -j])
  }
  s10 <- s10 / (n0 * n1 * (n0 - 1)) - A * B
  s01 <- s01 / (n0 * n1 * (n1 - 1)) - A * B
  (w + (n1 - 1) * s01 + (n0 - 1) * s10) / ((n0 - 1) * (n1 - 1))
}
curve <- function(p) {
  k <- !is.na(ev) & ev %in% c(0, 1) & !is.na(p)
  ro <- roc(ev[k], p[k], direction = "<", levels = c(0, 1), quiet = TRUE)
  co <- coords(ro, "all", ret = c("specificity", "sensitivity"), transpose = FALSE)
  x <- 1 - co$specificity; y <- co$sensitivity
  keep <- !(x == 0 & y == 0)  # the curve's start point is written once below
  x <- c(0, x[keep]); y <- c(0, y[keep])
  o <- order(x, y)
  list(auc = as.numeric(auc(ro)), x = x[o], y = y[o], neg = p[k][ev[k] == 0], pos = p[k][ev[k] == 1])
}
c1 <- curve(p1)
c2 <- curve(p2)
out("rocCurve1X", c1$x); out("rocCurve1Y", c1$y)
out("rocCurve2X", c2$x); out("rocCurve2Y", c2$y)
out("rocSingle", c(c1$auc, sqrt(terms(c1$neg, c1$pos, c1$neg, c1$pos)),
                   c2$auc, sqrt(terms(c2$neg, c2$pos, c2$neg, c2$pos))))
kk <- !is.na(ev) & ev %in% c(0, 1) & !is.na(p1) & !is.na(p2)
n1 <- p1[kk & ev == 0]; q1 <- p1[kk & ev == 1]
n2 <- p2[kk & ev == 0]; q2 <- p2[kk & ev == 1]
a1 <- as.numeric(auc(roc(ev[kk], p1[kk], direction = "<", levels = c(0, 1), quiet = TRUE)))
a2 <- as.numeric(auc(roc(ev[kk], p2[kk], direction = "<", levels = c(0, 1), quiet = TRUE)))
v1 <- terms(n1, q1, n1, q1); v2 <- terms(n2, q2, n2, q2); cv <- terms(n1, q1, n2, q2)
out("rocCompare", c(a1, a2, sqrt(v1), sqrt(v2), cv, cv / sqrt(v1 * v2)))
