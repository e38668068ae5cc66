# Reference rotations for tests/scaling/rotation_test.cpp.
# Run: Rscript make_rotation_reference.R > rotation_reference.txt
# Needs r-base-core and r-cran-gparotation.
suppressMessages(library(GPArotation))

set.seed(25)
out <- function(key, x) cat(key, formatC(as.vector(x), digits = 10, format = "g"), "\n")

# Loadings: a rotated simple structure with noise.
make <- function(nv, nf, zeroRow) {
  s <- matrix(0, nv, nf)
  for (i in 1:nv) s[i, (i - 1) %% nf + 1] <- runif(1, 0.5, 0.85)
  s <- s + matrix(rnorm(nv * nf, 0, 0.1), nv, nf)
  q <- qr.Q(qr(matrix(rnorm(nf * nf), nf, nf)))
  a <- s %*% q
  if (zeroRow > 0) a[zeroRow, ] <- 0
  a
}

# Kaiser normalisation that leaves a zero row at zero (and in the count).
kaiser <- function(a) {
  h <- sqrt(rowSums(a^2))
  h[h == 0] <- 1
  a / h
}

varimaxV <- function(a) {
  r <- varimax(kaiser(a), normalize = FALSE, eps = 1e-12)$rotmat
  a %*% r
}

# 'O' (c = 0) and 'M' (c = 0.5): varimax of the column-rescaled loadings;
# the reference axes are the unit columns of diag(f) R, the pattern
# A0 T diag(row lengths of T^-1).
obliqueAxes <- function(a, c) {
  f <- colSums(a^2)^((c - 1) / 2)
  x <- a %*% diag(f)
  r <- varimax(x, normalize = FALSE, eps = 1e-12)$rotmat
  t <- diag(f) %*% r
  sweep(t, 2, sqrt(colSums(t^2)), "/")
}
patternOf <- function(a, t) {
  s <- solve(t)
  a %*% t %*% diag(sqrt(rowSums(s^2)))
}
# GPArotation's Th (unit columns) for the pattern A0 T diag(d).
thOf <- function(t) {
  s <- solve(t)
  t(s / sqrt(rowSums(s^2)))
}

vgQ.hyper <- function(L, w = 0.12) {
  k <- exp(-L^2 / w^2)
  s <- colSums(k)
  list(Gq = sweep(2 * L * k / w^2, 2, s, "/"), f = -sum(log(s)), Method = "hyperplane count")
}

cases <- list(A = list(nv = 15, nf = 3, zero = 7), B = list(nv = 20, nf = 4, zero = 0))
for (name in names(cases)) {
  cs <- cases[[name]]
  a <- make(cs$nv, cs$nf, cs$zero)
  cat("# case", name, ":", cs$nv, "variables,", cs$nf, "factors, column-major\n")
  out(paste0(name, "_size"), c(cs$nv, cs$nf))
  out(paste0(name, "_input"), a)
  out(paste0(name, "_V"), varimaxV(a))
  tO <- obliqueAxes(a, 0)
  pO <- patternOf(a, tO)
  out(paste0(name, "_O"), pO)
  out(paste0(name, "_M"), patternOf(a, obliqueAxes(a, 0.5)))
  b <- bentlerQ(a, Tmat = thOf(tO), normalize = FALSE, eps = 1e-7, maxit = 200000)
  cat("# bentlerQ converged:", b$convergence, "\n")
  out(paste0(name, "_B"), b$loadings)
  p <- GPFoblq(a, Tmat = thOf(tO), method = "hyper", eps = 1e-7, maxit = 200000)
  cat("# hyperplane GPFoblq converged:", p$convergence, "\n")
  out(paste0(name, "_P"), p$loadings)
}
