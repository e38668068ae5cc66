# Certified values of NIST's Statistical Reference Datasets (StRD) and the
# accuracy R reaches on them, for tests/app/accuracy_on_nist_data_test.cpp.
# Run: Rscript make_nist_accuracy_reference.R > nist_accuracy_reference.csv
#
# Columns: dataset, quantity, certified, r_value, r_lre, exact_lre, exact.
#   quantity "data.<name>": the data in the column certified, values
#   separated by blanks (the other columns empty);
#   any other quantity: the certified value, R's own result for it and its
#   log relative error (LRE, correct significant digits, capped at 15), the
#   LRE of the exact result for the data as the program holds them
#   (decimal data rounded to doubles, solved in rational arithmetic with
#   the gmp package) and that exact result itself: no method can be
#   expected to get closer to the certified value than that, so R's LRE
#   above it is luck.
# The data and certified values are typed in from the published StRD tables
# (15 significant digits); the script checks them against R's own copy of
# the Longley data, against the construction rules of the Wampler sets and
# against lm before it writes anything. Filip's 82 observations are typed
# in from the StRD data file.
# Values that the StRD tables do not list are derived from certified ones in
# double precision: T = B / SE, p = 2 P(t_df > |T|) with df = N - k - 1, and
# the multiple R = sqrt(R^2).

options(digits = 17)
suppressMessages(library(gmp))  # Debian: r-cran-gmp

lre <- function(x, certified) {
  v <- if (certified == 0) -log10(abs(x)) else -log10(abs(x - certified) / abs(certified))
  if (is.nan(v)) return(0)
  min(15, max(0, v))
}

rows <- list()
add <- function(set, item, value, r_value = NA, exact = NA) {
  cell <- function(v) if (is.na(v)) "" else sprintf("%.4f", v)
  certified <- suppressWarnings(as.numeric(value))
  rows[[length(rows) + 1]] <<- data.frame(
    dataset = set, quantity = item, certified = value,
    r_value = if (is.na(r_value)) "" else sprintf("%.17g", r_value),
    r_lre = if (is.na(r_value)) "" else cell(lre(r_value, certified)),
    exact_lre = if (is.na(exact)) "" else cell(lre(exact, certified)),
    exact = if (is.na(exact)) "" else sprintf("%.17g", exact))
}

# Least squares of y on the columns of X (intercept first) in exact
# rational arithmetic on the doubles: B, SE, T, p (df = N - k - 1) and R^2;
# the square roots and p are taken in double from the exact values. X may
# be a bigq matrix already (powers of x taken exactly).
exact_fit <- function(X, y) {
  Xq <- if (inherits(X, "bigq")) cbind(as.bigq(1), X) else as.bigq(cbind(1, X))
  yq <- as.bigq(matrix(y, ncol = 1))
  XtX <- crossprod(Xq)
  b <- solve(XtX, crossprod(Xq, yq))
  e <- yq - Xq %*% b
  rss <- sum(e * e)
  df <- nrow(Xq) - ncol(Xq)
  dev <- yq - sum(yq) / nrow(Xq)
  r2 <- 1 - rss / sum(dev * dev)
  inverse <- solve(XtX)
  se <- sqrt(sapply(seq_len(ncol(Xq)), function(j) as.double(rss / df * inverse[j, j])))
  t <- as.double(b) / se
  list(b = as.double(b), se = se, t = t, p = 2 * pt(-abs(t), df), r2 = as.double(r2))
}
add_data <- function(set, name, v) add(set, paste0("data.", name), paste(v, collapse = " "))
num <- function(text) as.numeric(text)
stopifnot_close <- function(a, b, tol, what) {
  if (any(abs(a - b) > tol * pmax(abs(b), 1))) stop(paste("check failed:", what))
}

## Longley: employment on six economic series, 1947 to 1962 (higher difficulty).
longley_y <- c(60323, 61122, 60171, 61187, 63221, 63639, 64989, 63761, 66019, 67857,
               68169, 66513, 68655, 69564, 69331, 70551)
longley_x <- list(
  x1 = c(83.0, 88.5, 88.2, 89.5, 96.2, 98.1, 99.0, 100.0, 101.2, 104.6, 108.4, 110.8,
         112.6, 114.2, 115.7, 116.9),
  x2 = c(234289, 259426, 258054, 284599, 328975, 346999, 365385, 363112, 397469, 419180,
         442769, 444546, 482704, 502601, 518173, 554894),
  x3 = c(2356, 2325, 3682, 3351, 2099, 1932, 1870, 3578, 2904, 2822, 2936, 4681, 3813,
         3931, 4806, 4007),
  x4 = c(1590, 1456, 1616, 1650, 3099, 3594, 3547, 3350, 3048, 2857, 2798, 2637, 2552,
         2514, 2572, 2827),
  x5 = c(107608, 108632, 109773, 110929, 112075, 113270, 115094, 116219, 117388, 118734,
         120445, 121950, 123366, 125368, 127852, 130081),
  x6 = 1947:1962)
longley_b <- c("-3482258.63459582", "15.0618722713733", "-0.358191792925910E-01",
               "-2.02022980381683", "-1.03322686717359", "-0.511041056535807E-01",
               "1829.15146461355")
longley_se <- c("890420.383607373", "84.9149257747669", "0.334910077722432E-01",
                "0.488399681651699", "0.214274163161675", "0.226073200069370",
                "455.478499142212")
longley_r2 <- "0.995479004577296"

# R ships the same table in other units.
L <- datasets::longley
stopifnot_close(longley_y, L$Employed * 1000, 1e-12, "Longley y")
stopifnot_close(longley_x$x1, L$GNP.deflator, 1e-12, "Longley x1")
stopifnot_close(longley_x$x2, L$GNP * 1000, 1e-12, "Longley x2")
stopifnot_close(longley_x$x3, L$Unemployed * 10, 1e-12, "Longley x3")
stopifnot_close(longley_x$x4, L$Armed.Forces * 10, 1e-12, "Longley x4")
stopifnot_close(longley_x$x5, L$Population * 1000, 1e-12, "Longley x5")
stopifnot_close(longley_x$x6, L$Year, 0, "Longley x6")

d <- data.frame(y = longley_y, longley_x)
m <- lm(y ~ x1 + x2 + x3 + x4 + x5 + x6, data = d)
s <- summary(m)
df <- m$df.residual
b <- num(longley_b); se <- num(longley_se); r2 <- num(longley_r2)
stopifnot_close(coef(m), b, 1e-9, "Longley B against lm")
stopifnot_close(s$coefficients[, 2], se, 1e-9, "Longley SE against lm")
stopifnot_close(s$r.squared, r2, 1e-12, "Longley R^2 against lm")
t <- b / se
p <- 2 * pt(-abs(t), df)
x <- exact_fit(do.call(cbind, longley_x), longley_y)
stopifnot_close(x$b, b, 1e-12, "Longley B of the exact fit")

add_data("Longley", "y", longley_y)
for (v in names(longley_x)) add_data("Longley", v, longley_x[[v]])
for (j in seq_along(b)) add("Longley", paste0("b", j - 1), longley_b[j], coef(m)[j], x$b[j])
for (j in seq_along(b)) add("Longley", paste0("se", j - 1), longley_se[j], s$coefficients[j, 2], x$se[j])
for (j in seq_along(b)) add("Longley", paste0("t", j - 1), sprintf("%.17g", t[j]), s$coefficients[j, 3], x$t[j])
for (j in seq_along(b)) add("Longley", paste0("p", j - 1), sprintf("%.17g", p[j]), s$coefficients[j, 4], x$p[j])
add("Longley", "R2", longley_r2, s$r.squared, x$r2)
add("Longley", "R", sprintf("%.17g", sqrt(r2)), sqrt(s$r.squared), sqrt(x$r2))

## Wampler1 and Wampler2: exact polynomials of degree 5 in x = 0 .. 20
## (y = 1 + x + ... + x^5, and y = 1 + 0.1 x + ... + 0.00001 x^5).
wampler_x <- 0:20
wampler_y <- list(
  Wampler1 = c("1", "6", "63", "364", "1365", "3906", "9331", "19608", "37449", "66430",
               "111111", "177156", "271453", "402234", "579195", "813616", "1118481",
               "1508598", "2000719", "2613660", "3368421"),
  Wampler2 = c("1.00000", "1.11111", "1.24992", "1.42753", "1.65984", "1.96875", "2.38336",
               "2.94117", "3.68928", "4.68559", "6.00000", "7.71561", "9.92992", "12.75603",
               "16.32384", "20.78125", "26.29536", "33.05367", "41.26528", "51.16209",
               "63.00000"))
wampler_b <- list(Wampler1 = rep("1.00000000000000", 6),
                  Wampler2 = c("1.00000000000000", "0.100000000000000", "0.100000000000000E-01",
                               "0.100000000000000E-02", "0.100000000000000E-03",
                               "0.100000000000000E-04"))
for (set in names(wampler_y)) {
  y <- num(wampler_y[[set]])
  b <- num(wampler_b[[set]])
  rule <- sapply(wampler_x, function(x) sum(b * x^(0:5)))
  stopifnot_close(y, rule, 1e-15, paste(set, "data against its rule"))
  m <- lm(y ~ x + I(x^2) + I(x^3) + I(x^4) + I(x^5), data = data.frame(x = wampler_x, y = y))
  stopifnot_close(coef(m), b, 1e-8, paste(set, "B against lm"))
  r2 <- suppressWarnings(summary(m)$r.squared)
  x <- exact_fit(outer(wampler_x, 1:5, "^"), y)
  add_data(set, "x", wampler_x)
  add_data(set, "y", wampler_y[[set]])
  for (j in seq_along(b)) add(set, paste0("b", j - 1), wampler_b[[set]][j], coef(m)[j], x$b[j])
  add(set, "R2", "1.00000000000000", r2, x$r2)
  add(set, "R", "1", sqrt(r2), sqrt(x$r2))
}

## Filip: y on a polynomial of degree 10 in x (82 observations, higher
## difficulty), the order-11 fit of the polynomial command. R's lm drops
## x^10 at its default tolerance; with tol = 1e-10 it keeps about 7 digits.
filip_y <- c(
  0.8116, 0.9072, 0.9052, 0.9039, 0.8053, 0.8377, 0.8667, 0.8809,
  0.7975, 0.8162, 0.8515, 0.8766, 0.8885, 0.8859, 0.8959, 0.8913,
  0.8959, 0.8971, 0.9021, 0.909, 0.9139, 0.9199, 0.8692, 0.8872,
  0.89, 0.891, 0.8977, 0.9035, 0.9078, 0.7675, 0.7705, 0.7713,
  0.7736, 0.7775, 0.7841, 0.7971, 0.8329, 0.8641, 0.8804, 0.7668,
  0.7633, 0.7678, 0.7697, 0.77, 0.7749, 0.7796, 0.7897, 0.8131,
  0.8498, 0.8741, 0.8061, 0.846, 0.8751, 0.8856, 0.8919, 0.8934,
  0.894, 0.8957, 0.9047, 0.9129, 0.9209, 0.9219, 0.7739, 0.7681,
  0.7665, 0.7703, 0.7702, 0.7761, 0.7809, 0.7961, 0.8253, 0.8602,
  0.8809, 0.8301, 0.8664, 0.8834, 0.8898, 0.8964, 0.8963, 0.9074,
  0.9119, 0.9228)
filip_x <- c(
  -6.860120914, -4.324130045, -4.358625055, -4.358426747, -6.955852379, -6.661145254,
  -6.355462942, -6.118102026, -7.115148017, -6.815308569, -6.519993057, -6.204119983,
  -5.853871964, -6.109523091, -5.79832982, -5.482672118, -5.171791386, -4.851705903,
  -4.517126416, -4.143573228, -3.709075441, -3.499489089, -6.300769497, -5.953504836,
  -5.642065153, -5.031376979, -4.680685696, -4.329846955, -3.928486195, -8.56735134,
  -8.363211311, -8.107682739, -7.823908741, -7.522878745, -7.218819279, -6.920818754,
  -6.628932138, -6.323946875, -5.991399828, -8.781464495, -8.663140179, -8.473531488,
  -8.247337057, -7.971428747, -7.676129393, -7.352812702, -7.072065318, -6.774174009,
  -6.478861916, -6.159517513, -6.835647144, -6.53165267, -6.224098421, -5.910094889,
  -5.598599459, -5.290645224, -4.974284616, -4.64454848, -4.290560426, -3.885055584,
  -3.408378962, -3.13200249, -8.726767166, -8.66695597, -8.511026475, -8.165388579,
  -7.886056648, -7.588043762, -7.283412422, -6.995678626, -6.691862621, -6.392544977,
  -6.067374056, -6.684029655, -6.378719832, -6.065855188, -5.752272167, -5.132414673,
  -4.811352704, -4.098269308, -3.66174277, -3.2644011)
filip_b <- c("-1467.48961422980", "-2772.17959193342", "-2316.37108160893", "-1127.97394098372",
             "-354.478233703349", "-75.1242017393757", "-10.8753180355343", "-1.06221498588947",
             "-0.670191154593408E-01", "-0.246781078275479E-02", "-0.402962525080404E-04")
filip_r2 <- "0.996727416185620"
stopifnot(length(filip_x) == 82, length(filip_y) == 82)
filip_powers <- outer(filip_x, 1:10, "^")
m <- lm(filip_y ~ filip_powers, tol = 1e-10)
b <- num(filip_b)
stopifnot(!anyNA(coef(m)))
stopifnot_close(coef(m), b, 1e-5, "Filip B against lm")
r2 <- summary(m)$r.squared
# The exact answer for the doubles takes their powers exactly: rounding x^10
# to a double alone moves it in the eighth digit.
exact_powers <- as.bigq(matrix(0, length(filip_x), 10))
for (j in 1:10) exact_powers[, j] <- as.bigq(filip_x)^j
x <- exact_fit(exact_powers, filip_y)
stopifnot_close(x$b, b, 1e-9, "Filip B of the exact fit")
add_data("Filip", "x", filip_x)
add_data("Filip", "y", filip_y)
for (j in seq_along(b)) add("Filip", paste0("b", j - 1), filip_b[j], coef(m)[j], x$b[j])
add("Filip", "R2", filip_r2, r2, x$r2)
add("Filip", "R", sprintf("%.17g", sqrt(num(filip_r2))), sqrt(r2), sqrt(x$r2))

## NumAcc1 to NumAcc4: univariate sets built from their construction rules
## (NumAcc1: 10000001, 10000003, 10000002; the others the middle value, then
## 500 pairs of the low and the high value, 1001 values). Besides the
## certified mean, SD and lag-1 autocorrelation (which the rules must give
## back exactly), the values the program reports on them are exact values of
## the decimal data, computed from small whole numbers: the Pearson r of the
## lag-1 pairs (each half about its own mean) and the straight line over the
## positions 1..N (gradient).
numacc <- list(
  NumAcc1 = list(base = 10000000, scale = 1, u = c(1, 3, 2),
                 certified = c(mean = "10000002", sd = "1", autocorrelation = "-0.5")),
  NumAcc2 = list(base = 1, scale = 0.1, u = c(2, rep(c(1, 3), 500)),
                 certified = c(mean = "1.2", sd = "0.1", autocorrelation = "-0.999")),
  NumAcc3 = list(base = 1000000, scale = 0.1, u = c(2, rep(c(1, 3), 500)),
                 certified = c(mean = "1000000.2", sd = "0.1", autocorrelation = "-0.999")),
  NumAcc4 = list(base = 10000000, scale = 0.1, u = c(2, rep(c(1, 3), 500)),
                 certified = c(mean = "10000000.2", sd = "0.1", autocorrelation = "-0.999")))
numacc_values <- list(
  NumAcc1 = c(10000001, 10000003, 10000002),
  NumAcc2 = c(1.2, rep(c(1.1, 1.3), 500)),
  NumAcc3 = c(1000000.2, rep(c(1000000.1, 1000000.3), 500)),
  NumAcc4 = c(10000000.2, rep(c(10000000.1, 10000000.3), 500)))

# Mean, SD, lag-1 r and the line over the positions, in exact rational
# arithmetic on the given numbers (square roots in double at the end).
exact_univariate <- function(x) {
  n <- length(x)
  q <- as.bigq(x)
  centred <- function(v) v - sum(v) / length(v)
  r_of <- function(a, b) {
    da <- centred(a); db <- centred(b)
    as.double(sum(da * db)) / sqrt(as.double(sum(da * da)) * as.double(sum(db * db)))
  }
  t <- as.bigq(seq_len(n))
  dt <- centred(t); dx <- centred(q)
  slope <- sum(dt * dx) / sum(dt * dt)
  list(mean = as.double(sum(q) / n), sd = sqrt(as.double(sum(dx * dx) / (n - 1))),
       lag1_r = r_of(q[-n], q[-1]), gradient_slope = as.double(slope),
       gradient_intercept = as.double(sum(q) / n - slope * sum(t) / n), gradient_r = r_of(t, q))
}

for (set in names(numacc)) {
  s <- numacc[[set]]; u <- s$u; x <- numacc_values[[set]]; n <- length(u)
  stopifnot(length(x) == n)
  # The rule gives back the certified values (NIST's autocorrelation takes
  # the whole series' mean and its sum of squares).
  ub <- mean(u); d <- u - ub
  stopifnot(s$base + s$scale * ub == num(s$certified[["mean"]]))
  stopifnot(abs(s$scale * sqrt(sum(d^2) / (n - 1)) - num(s$certified[["sd"]])) < 1e-15)
  stopifnot(abs(sum(d[-1] * d[-n]) / sum(d^2) - num(s$certified[["autocorrelation"]])) < 1e-15)
  stopifnot_close(x, s$base + s$scale * u, 1e-15, paste(set, "data against its rule"))
  # Exact values of the decimal data from whole-number sums.
  a <- u[-n]; b <- u[-1]; m <- n - 1
  lag1 <- (m * sum(a * b) - sum(a) * sum(b)) / sqrt((m * sum(a^2) - sum(a)^2) * (m * sum(b^2) - sum(b)^2))
  t <- seq_len(n)
  stt <- n * sum(t^2) - sum(t)^2
  stu <- n * sum(t * u) - sum(t) * sum(u)
  suu <- n * sum(u^2) - sum(u)^2
  line <- c(slope = s$scale * stu / stt,
            intercept = s$base + s$scale * (sum(u) * sum(t^2) - sum(t) * sum(t * u)) / stt,
            r = stu / sqrt(stt * suu))
  fit <- coef(lm(x ~ t))
  e <- exact_univariate(x)
  add_data(set, "x", sprintf("%.17g", x))
  add(set, "mean", s$certified[["mean"]], mean(x), e$mean)
  add(set, "sd", s$certified[["sd"]], sd(x), e$sd)
  add(set, "lag1_r", sprintf("%.17g", lag1), cor(x[-n], x[-1]), e$lag1_r)
  add(set, "gradient_slope", sprintf("%.17g", line[["slope"]]), fit[[2]], e$gradient_slope)
  add(set, "gradient_intercept", sprintf("%.17g", line[["intercept"]]), fit[[1]], e$gradient_intercept)
  add(set, "gradient_r", sprintf("%.17g", line[["r"]]), cor(t, x), e$gradient_r)
}

## SmLs01 to SmLs09: one-factor analysis of variance, built by rule. Nine
## groups with the means 1.4, 1.3, 1.5, 1.3, 1.5, 1.3, 1.5, 1.3, 1.5 plus an
## offset; each group holds its mean, then (n - 1) / 2 pairs of (mean - 0.1,
## mean + 0.1). The values are the decimal texts a user types, read as
## doubles ("data.levels": mean, low, high of each group in turn; "data.n":
## values per group). Certified: between and within sums of squares and mean
## squares, F and R^2; the total sum of squares, the total variance
## (over N - 1) and p = P(F_8,df > F) are derived from them.
smls <- list(SmLs01 = c(21, 0), SmLs02 = c(201, 0), SmLs03 = c(2001, 0),
             SmLs04 = c(21, 1e6), SmLs05 = c(201, 1e6), SmLs06 = c(2001, 1e6),
             SmLs07 = c(21, 1e12), SmLs08 = c(201, 1e12), SmLs09 = c(2001, 1e12))
smls_certified <- list(
  "21" = c(between_ss = "1.68", between_ms = "0.21", f = "21", within_ss = "1.8",
           within_ms = "0.01", r2 = "0.482758620689655"),
  "201" = c(between_ss = "16.08", between_ms = "2.01", f = "201", within_ss = "18",
            within_ms = "0.01", r2 = "0.471830985915493"),
  "2001" = c(between_ss = "160.08", between_ms = "20.01", f = "2001", within_ss = "180",
             within_ms = "0.01", r2 = "0.470712773465067"))
smls_tenths <- c(14, 13, 15, 13, 15, 13, 15, 13, 15)  # the group means in tenths

# The decimal text of offset + tenths / 10 (tenths a whole number).
decimal_text <- function(offset, tenths) sprintf("%.0f.%d", offset + tenths %/% 10, tenths %% 10)

# Sums of squares of the one-factor model in rational arithmetic.
exact_anova <- function(g, y) {
  q <- as.bigq(y)
  grand <- sum(q) / length(q)
  between <- as.bigq(0); within <- as.bigq(0)
  for (l in sort(unique(g))) {
    v <- q[g == l]
    m <- sum(v) / length(v)
    between <- between + length(v) * (m - grand)^2
    within <- within + sum((v - m)^2)
  }
  list(between = between, within = within)
}

for (set in names(smls)) {
  n <- smls[[set]][1]; offset <- smls[[set]][2]; k <- length(smls_tenths)
  cert <- smls_certified[[as.character(n)]]
  levels <- unlist(lapply(smls_tenths, function(t) as.numeric(decimal_text(offset, c(t, t - 1, t + 1)))))
  # Each double is the one nearest its decimal text.
  texts <- unlist(lapply(smls_tenths, function(t) decimal_text(offset, c(t, t - 1, t + 1))))
  for (i in seq_along(levels)) {
    parts <- strsplit(texts[i], ".", fixed = TRUE)[[1]]
    decimal <- as.bigq(as.bigz(parts[1])) + as.bigq(as.integer(parts[2]), 10)
    half_ulp <- as.bigq(2)^(floor(log2(abs(levels[i]))) - 53)
    if (abs(as.bigq(levels[i]) - decimal) > half_ulp) stop(paste(set, "value", texts[i], "is not rounded to nearest"))
  }
  g <- rep(seq_len(k), each = n)
  y <- unlist(lapply(seq_len(k), function(l) {
    v <- levels[3 * (l - 1) + 1:3]
    c(v[1], rep(v[2:3], (n - 1) / 2))
  }))
  # The construction rule gives back the certified values.
  u <- unlist(lapply(smls_tenths, function(t) c(t, rep(c(t - 1, t + 1), (n - 1) / 2))))
  rule <- exact_anova(g, as.bigq(u, 10))
  stopifnot_close(as.double(rule$between), num(cert[["between_ss"]]), 1e-15, paste(set, "between SS of the rule"))
  stopifnot_close(as.double(rule$within), num(cert[["within_ss"]]), 1e-15, paste(set, "within SS of the rule"))

  df_between <- k - 1; df_within <- k * (n - 1); total_df <- k * n - 1
  a <- suppressWarnings(anova(lm(y ~ factor(g))))  # "essentially perfect fit" on SmLs07..09
  r_between <- a[["Sum Sq"]][1]; r_within <- a[["Sum Sq"]][2]
  e <- exact_anova(g, y)
  e_total <- e$between + e$within
  ex <- list(between_ss = as.double(e$between), between_ms = as.double(e$between / df_between),
             f = as.double((e$between / df_between) / (e$within / df_within)),
             within_ss = as.double(e$within), within_ms = as.double(e$within / df_within),
             r2 = as.double(e$between / e_total))
  rv <- list(between_ss = r_between, between_ms = a[["Mean Sq"]][1], f = a[["F value"]][1],
             within_ss = r_within, within_ms = a[["Mean Sq"]][2], r2 = r_between / (r_between + r_within))
  add_data(set, "levels", sprintf("%.17g", levels))
  add_data(set, "n", n)
  for (item in names(cert)) add(set, item, cert[[item]], rv[[item]], ex[[item]])
  total <- num(cert[["between_ss"]]) + num(cert[["within_ss"]])
  add(set, "total_ss", sprintf("%.17g", total), r_between + r_within, as.double(e_total))
  add(set, "total_ms", sprintf("%.17g", total / total_df), var(y), as.double(e_total / total_df))
  add(set, "p", sprintf("%.17g", pf(num(cert[["f"]]), df_between, df_within, lower.tail = FALSE)),
      a[["Pr(>F)"]][1], pf(ex$f, df_between, df_within, lower.tail = FALSE))
}

cat("# made by make_nist_accuracy_reference.R with", R.version.string, "\n")
write.csv(do.call(rbind, rows), stdout(), row.names = FALSE, quote = FALSE)
