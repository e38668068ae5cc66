# Reference values of the script's transform commands, worked out here in
# plain R from the rules (no code of the program):
#   Intervalle   - groups of k sorted values, boundaries are values, so ties
#                  share a group; the missing code sorts as the number it is
#   DiffTime     - minutes since a reference, local time of Europe/Berlin
#                  (spring change, day 0 and 31 February normalised)
#   Polynom      - least squares of x^0..x^7 on x = 1..n (lm) and the
#                  correlation of the values with the fit
#   Interpolation- natural cubic spline (splinefun) on a regular grid
# Run: Rscript make_transform_reference.R > transform_reference.txt

fmt <- function(x) paste(format(x, digits = 17, trim = TRUE), collapse = " ")
out <- function(name, x) cat(name, fmt(x), "\n")
missing <- 9999.991111

# --- Intervalle, mode 1 (groups of sorted values), k = 3.
x <- c(5, 1, 4, 2, 3, 2, 2, missing, 7, 4)
k <- 3
s <- sort(x)
g <- rep(-1, length(x))
lower <- s[1]; grp <- 1; cnt <- 1
for (p in 2:length(s)) {
  cnt <- cnt + 1
  if (cnt >= k) {
    g[x >= lower & x < s[p]] <- grp
    cnt <- 0; grp <- grp + 1; lower <- s[p]
  }
}
g[x >= lower] <- grp
out("intervalle_in", x)
out("intervalle_groups", g)
out("intervalle_sorted", s)

# --- DiffTime: reference 1.3.2021 00:00:00 in Europe/Berlin.
tz <- "Europe/Berlin"
ref <- as.POSIXct("2021-03-01 00:00:00", tz = tz)
at <- function(date, time) as.numeric(difftime(as.POSIXct(paste(date, time), tz = tz), ref, units = "mins"))
day0 <- as.Date("2021-03-01") - 1          # day 0 of March: the last day of February
feb31 <- as.Date("2021-02-01") + 30        # 31 February: 30 days after the first
out("difftime", c(at("2021-03-28", "01:30:00"), at("2021-03-28", "03:30:00"),
                  at(format(day0), "12:00:00"), at(format(feb31), "00:00:00"),
                  at("2021-02-27", "23:59:59")))

# --- Polynom: order 8 (x^0 .. x^7) on x = 1..20.
y <- c(2.1, 3.9, 6.2, 7.8, 10.5, 11.9, 14.2, 15.8, 18.1, 20.3,
       21.7, 24.4, 25.9, 28.1, 30.2, 31.8, 34.5, 35.7, 38.2, 40.1)
n <- seq_along(y)
fit <- lm(y ~ poly(n, 7, raw = TRUE))
out("polynom_y", y)
out("polynom_r", cor(y, fitted(fit)))
out("polynom_coefficients", unname(coef(fit)))

# --- Interpolation: natural spline through the pairs, step 0.5.
xs <- c(0, 1, 2.5, 3, 4.5, 6, 7, 9)
ys <- c(0.5, 1.8, 0.9, 1.4, 2.6, 2.0, 3.1, 1.2)
f <- splinefun(xs, ys, method = "natural")
grid <- seq(min(xs), max(xs), by = 0.5)
out("spline_x", xs)
out("spline_y", ys)
out("spline_values", f(grid))

# --- Segments and groups; the SD divides by N for two values or fewer and
# by N - 1 above that.
sdn <- function(v) { n <- length(v); sqrt(sum((v - mean(v))^2) / ifelse(n <= 2, n, n - 1)) }
cond <- c(1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1)
xval <- c(2, 4, 9, 1, 2, 3, 10, 5, 6, 7, 7, 8)
z <- rep(NA, length(cond))
runs <- rle(cond == 1)
end <- cumsum(runs$lengths)
for (i in seq_along(end)) if (runs$values[i]) {
  idx <- (end[i] - runs$lengths[i] + 1):end[i]
  v <- xval[idx]
  s <- sdn(v)
  z[idx] <- if (s > 0) (v - mean(v)) / s else 0
}
out("ifz_condition", cond)
out("ifz_values", xval)
out("ifz_result", ifelse(is.na(z), missing, z))
g <- c(1, 1, 2, 3, 3, 3, 2, 1, 4)
y <- c(2, 4, 6, 1, 5, 9, 8, 3, 11)
am <- sapply(g, function(k) mean(y[g == k]))
sdv <- sapply(g, function(k) sdn(y[g == k]))
cnt <- sapply(g, function(k) sum(g == k))
out("ifstat_groups", g)
out("ifstat_values", y)
out("ifstat_am", am)
out("ifstat_sd", sdv)
out("ifstat_n", cnt)

# --- StapelInMatrix with weights (mode 2): pair counts as cross products of
# each column's code frequency table, 2 w f(a) f(b) off the diagonal and
# w f(a) (f(a) - 1) on it; dissimilarity 1 - count / max, diagonal 0.
weights <- c(4, 0.5, 9)
cols <- list(c(1, 2, 3, 2, 7), c(2, 3, 2.9, 0, -3, 4105), c(7, 7, 1))
levels <- 1:10
count <- matrix(0, length(levels), length(levels))
for (i in seq_along(cols)) {
  w <- floor(sqrt(max(weights[i], 1)) * 10000 + 0.5)
  v <- floor(cols[[i]])
  v <- v[v >= 1 & v <= 4104]
  f <- as.numeric(table(factor(v, levels = levels)))
  m <- 2 * w * outer(f, f)
  diag(m) <- w * f * (f - 1)
  count <- count + m
}
used <- which(colSums(count > 0) > 0)
d <- 1 - count[used, used] / max(count)
diag(d) <- 0
cat("stapel_max", max(count), "\n")
cat("stapel_codes", used, "\n")
for (j in seq_along(used)) out(paste0("stapel_mat", used[j]), d[, j])

# --- ErzeugeMatrixM: M = B'AA'B of two 4 x 2 matrices and its eigenvalues.
A <- matrix(c(1, 2, 3, 4, 2, 1, 0, 1), 4, 2)
B <- matrix(c(2, 1, 1, 3, 1, 1, 2, 0), 4, 2)
M <- t(B) %*% A %*% t(A) %*% B
out("rotate_a", as.vector(A))
out("rotate_b", as.vector(B))
out("rotate_m", as.vector(M))
e <- eigen(M, symmetric = TRUE)
out("rotate_eigenvalues", e$values)
# The decomposition scales each eigenvector to a largest element of 1; its
# power iteration starts every vector from positive weights 1..k, which fixes
# the sign: the direction with a positive product with those weights.
Q <- e$vectors
for (j in 1:ncol(Q)) {
  v <- Q[, j] * sign(sum(Q[, j] * seq_len(nrow(Q))))
  Q[, j] <- v / max(v)
}
U <- t(A) %*% B %*% Q %*% diag(1 / sqrt(e$values))
T <- Q %*% t(U)
out("rotate_u", as.vector(U))
out("rotate_t", as.vector(T))
out("rotate_new_b", as.vector(B %*% T))
