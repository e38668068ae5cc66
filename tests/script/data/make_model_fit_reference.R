# Reference values of the script's model-fit commands, worked out here in
# plain R from the rules (no code of the program):
#   BNP      - cases sorted by x, means of x and y over whole blocks of w,
#              lm of the y means on x means up to x^(q-1), the fitted
#              polynomial on the grid 0, s, 2s, ... from the smallest to the
#              largest block mean
# Run: Rscript make_model_fit_reference.R > model_fit_reference.txt

fmt <- function(x) paste(format(x, digits = 17, trim = TRUE), collapse = " ")
out <- function(name, x) cat(name, fmt(x), "\n")

# --- BNP: 42 cases (two left over after 10 blocks of 4), order 4, step 1.
i <- 0:41
x <- (i * 7) %% 43 + 0.5 * (i %% 3)
y <- 0.1 + 0.02 * x - 0.0004 * x^2 + 0.05 * sin(i)
w <- 4; q <- 4; s <- 1
o <- order(x)
xs <- x[o]; ys <- y[o]
blocks <- floor(length(x) / w)
g <- rep(1:blocks, each = w)
xm <- tapply(xs[1:(blocks * w)], g, mean)
ym <- tapply(ys[1:(blocks * w)], g, mean)
fit <- lm(ym ~ poly(xm, q - 1, raw = TRUE))
grid <- seq(ceiling(max(min(xm), 0) / s), floor(max(xm) / s)) * s
curve <- predict(fit, data.frame(xm = grid))
out("bnp_x", x)
out("bnp_y", y)
out("bnp_r", cor(ym, fitted(fit)))
out("bnp_coefficients", coef(fit))
out("bnp_grid", grid)
out("bnp_curve", unname(curve))

