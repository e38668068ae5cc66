# References of the script commands "Rotate" and "MDS", worked out in R:
#   Rotate - stats::varimax(normalize = TRUE, eps = 1e-12: converged) of
#            10 x 3 loadings made by turning a simple structure; the rotated loadings are put in the
#            structure's column order and sign, then scaled by each factor's
#            largest absolute loading and cut at 0.3 as the command does.
#   MDS    - six points in the plane: the lower triangle of their distances
#            (dist) is the sheet's matrix; the cells on and above the
#            diagonal hold other values.
# Run: Rscript make_rotate_mds_reference.R > rotate_mds_reference.txt

fmt <- function(x) paste(format(x, digits = 17, trim = TRUE), collapse = " ")
out <- function(name, x) cat(name, fmt(x), "\n")

# --- Rotate: variable 10 loads on factors 1 and 2 with too small a margin,
# variable 9 on factors 3 and 1 with a wide one.
simple <- matrix(c(0.8, 0.7, 0.75, 0.1, 0.05, 0.1, 0.0, 0.1, 0.4, 0.6,
                   0.1, 0.0, 0.05, 0.8, 0.7, 0.65, 0.1, 0.0, 0.1, 0.55,
                   0.0, 0.1, 0.05, 0.1, 0.05, 0.0, 0.85, 0.7, 0.6, 0.05), 10, 3)
turn <- function(a, i, j) {
  r <- diag(3)
  r[i, i] <- cos(a); r[j, j] <- cos(a); r[i, j] <- -sin(a); r[j, i] <- sin(a)
  r
}
rot <- turn(0.5, 1, 2) %*% turn(-0.4, 2, 3) %*% turn(0.3, 1, 3)
unrotated <- simple %*% t(rot)
v <- unclass(varimax(unrotated, normalize = TRUE, eps = 1e-12)$loadings)
# Column order and sign of the simple structure.
aligned <- matrix(0, 10, 3)
for (j in 1:3) {
  k <- which.max(abs(cor(simple[, j], v)))
  aligned[, j] <- v[, k] * sign(cor(simple[, j], v[, k]))
}
scaled <- sweep(aligned, 2, apply(abs(aligned), 2, max), "/")
cut <- scaled
cut[abs(cut) <= 0.3] <- 0
out("rotate_unrotated", as.vector(unrotated))
out("rotate_varimax", as.vector(aligned))
out("rotate_scaled", as.vector(scaled))
out("rotate_cut", as.vector(cut))
# Listings: variable numbers in the order the command writes them.
alone <- c(); margin <- c()
for (j in 1:3) for (i in 1:10) {
  if (cut[i, j] == 0) next
  others <- cut[i, -j]
  if (all(others == 0)) alone <- c(alone, i)
  if (all(abs(cut[i, j]) >= abs(others) + 0.15)) margin <- c(margin, i)
}
out("rotate_alone", alone)
out("rotate_margin", margin)

# --- MDS: six points, distances below the diagonal, 99 on and above it.
points <- matrix(c(0, 0, 3, 0, 3, 4, 0, 4, 1.5, 2, 5, 1), 6, 2, byrow = TRUE)
d <- as.matrix(dist(points))
sheet <- d
sheet[upper.tri(sheet, diag = TRUE)] <- 99
out("mds_sheet", as.vector(sheet))
out("mds_distances", d[lower.tri(d)])
