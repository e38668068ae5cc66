# Reference values for the scaling engine's tests (R 4.2, base and stats only).
# Run: Rscript make_alscal_reference.R > alscal_reference.txt
# Each line: a key, then numbers.
options(digits = 10)
out <- function(key, v) cat(key, formatC(as.numeric(v), digits = 10, format = "g"), "\n")

# Classical scaling as the engine's INICON does it: the scalar products of
# the squared data are scaled so that their squares sum to n^2, which scales
# cmdscale's coordinates by sqrt(n / ||B||).
inicon <- function(D, k) {
  n <- nrow(D)
  J <- diag(n) - 1 / n
  B <- -0.5 * J %*% (D^2) %*% J
  f <- n / sqrt(sum(B^2))
  cmdscale(D, k = k) * sqrt(f)
}
lowerScale <- function(D) sqrt(sum(D[lower.tri(D)]^2) / (nrow(D) * (nrow(D) - 1) / 2))

px <- c(0, 3, 1, 5, 2, 6, 4, 7)
py <- c(0, 1, 4, 2, 6, 5, 3, 0.5)
P8 <- cbind(px, py)
D8 <- as.matrix(dist(P8))
out("planar8.points", t(P8))
out("planar8.inicon", t(inicon(D8, 2)))

# The pair (2, 5) missing: the matrix mean stands in for the normalisation,
# then the midpoint of the triangle bounds over the other stimuli.
Dm <- D8
Dm[2, 5] <- Dm[5, 2] <- NA
lower <- Dm[lower.tri(Dm)]
Dm[2, 5] <- Dm[5, 2] <- mean(lower, na.rm = TRUE)
Dm <- Dm / lowerScale(Dm)
others <- setdiff(1:8, c(2, 5))
lb <- max(abs(Dm[2, others] - Dm[5, others]))
ub <- min(Dm[2, others] + Dm[5, others])
Dm[2, 5] <- Dm[5, 2] <- (lb + ub) / 2
out("missing8.estimate", (lb + ub) / 2)
out("missing8.inicon", t(inicon(Dm, 2)))

# Right triangle with legs 3 and 4, one dimension.
T3 <- as.matrix(dist(rbind(c(0, 0), c(3, 0), c(0, 4))))
out("triangle.inicon", inicon(T3, 1))

# Ordinal data with ties: the additive constant, then classical scaling of
# (D - a)^2.
D6 <- matrix(0, 6, 6)
D6[lower.tri(D6)] <- c(1, 2, 2, 3, 6, 1, 2, 3, 3, 2, 2, 4, 1, 3, 2)
D6 <- D6 + t(D6)
N6 <- D6 / lowerScale(D6)
a <- min(N6[lower.tri(N6)])
for (k in 2:6) for (l in 1:(k - 1)) for (m in 1:6) if (m != k && m != l)
  a <- min(a, N6[m, l] + N6[m, k] - N6[k, l])
out("ordinal6.constant", a)
S6 <- N6 - a
diag(S6) <- 0
out("ordinal6.inicon", t(inicon(S6, 2)))

# Eigenvectors and inverse of fixed matrices.
A <- matrix(c(10, 2, 1, 0.5, 0.2, 0.1,
              2, 8, 1.5, 0.3, 0.1, 0.2,
              1, 1.5, 6, 1, 0.4, 0.3,
              0.5, 0.3, 1, 4, 0.5, 0.2,
              0.2, 0.1, 0.4, 0.5, 2, 0.1,
              0.1, 0.2, 0.3, 0.2, 0.1, 1), 6, 6)
e <- eigen(A, symmetric = TRUE)
out("eigen.matrix", A)
out("eigen.values", e$values)
out("eigen.vectors", e$vectors[, 1:3])
Jm <- A[1:4, 1:4]
ej <- eigen(Jm, symmetric = TRUE)
out("jacobi.values", ej$values)
out("jacobi.vectors", ej$vectors)
Iv <- matrix(c(4, 1, 2, 0.5, 1, 5, 1, 1, 2, 1, 6, 2, 0.5, 1, 2, 7), 4, 4)
out("invert.matrix", Iv)
out("invert.inverse", solve(Iv))

# Monotone regression after tie blocks: data in ascending order with ties,
# the squared distances of the cells in that order; each tie block takes its
# mean first (discrete process), then isoreg.
xdat <- c(1, 1, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7)
dist2 <- c(0.9, 0.5, 0.4, 1.6, 1.0, 1.3, 1.1, 2.0, 1.5, 1.4, 2.5, 2.6)
blocked <- ave(dist2, xdat)
out("isoreg.data", xdat)
out("isoreg.distances", dist2)
out("isoreg.tied", isoreg(blocked)$yf)
out("isoreg.untied", isoreg(dist2)$yf)
# Exact distances of the 8 points, ratio level, the template's options: the
# final coordinates are cmdscale's, centred and scaled to sum of squares S r.
X8 <- cmdscale(D8, k = 2)
out("planar8.final", t(X8 * sqrt(8 * 2 / sum(X8^2))))

# 14 planar points; their distances cut into 6 ordered classes.
set.seed(14)
P14 <- cbind(round(runif(14, 0, 10), 2), round(runif(14, 0, 10), 2))
D14 <- as.matrix(dist(P14))
cls <- cut(D14[lower.tri(D14)], breaks = quantile(D14[lower.tri(D14)], 0:6 / 6), include.lowest = TRUE, labels = FALSE)
out("ordinal14.points", t(P14))
out("ordinal14.classes", cls)

# Global minimiser of x^4/4 + a2 x^3/3 + a1 x^2/2 + a0 x among the real roots
# of its derivative.
quarticMin <- function(a2, a1, a0) {
  r <- polyroot(c(a0, a1, a2, 1))
  r <- Re(r[abs(Im(r)) < 1e-6])
  f <- r^4 / 4 + a2 * r^3 / 3 + a1 * r^2 / 2 + a0 * r
  r[which.min(f)]
}
cases <- rbind(c(0, -3, 1), c(0, -3, -1), c(0, 3, -4))
set.seed(3)
cases <- rbind(cases, matrix(round(runif(60, -5, 5), 3), ncol = 3))
out("quartic.cases", t(cases))
out("quartic.minimum", apply(cases, 1, function(c) quarticMin(c[1], c[2], c[3])))

# Recomputation from the coordinates the engine printed for the 14 points
# (ordinal, discrete process, the template's options; copied from its report):
# squared distances, tied cells averaged, isoreg; the printed disparities are
# their roots; STRESS and RSQ use the disparities scaled by sum d^4 / sum d^2 dhat.
X14 <- matrix(c(-1.7865, .6129, .1178, .6375, 1.5308, -1.1528, -.2751, .3214, 1.5229, 1.5011,
                -.4459, .0101, 1.5578, -.8821, -.7859, -.8314, -.5547, .1035, -1.3099, .2584,
                1.3914, .7377, -1.7739, -.0628, -.4876, -1.0924, 1.2989, -.1612), ncol = 2, byrow = TRUE)
d2 <- as.matrix(dist(X14))^2
d2 <- d2[lower.tri(d2)]
o <- order(cls)
blocked <- ave(d2[o], cls[o])
dhat <- numeric(length(d2))
dhat[o] <- isoreg(blocked)$yf
full <- matrix(0, 14, 14)
full[lower.tri(full)] <- sqrt(dhat)
out("ordinal14.printed", t(X14))
out("ordinal14.disparities", full[lower.tri(full)])
f <- sum(d2^2) / sum(d2 * dhat)
sd <- sqrt(dhat * f)
out("ordinal14.stress", sqrt(sum((sd - sqrt(d2))^2) / sum(sd^2)))
out("ordinal14.rsq", cor(sd, sqrt(d2))^2)
