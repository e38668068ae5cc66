# Reference values of the multiple linear regression, computed with R's lm.
# Run: Rscript make_regression_reference.R > regression_reference.txt
# Columns y, x1 .. x5 as the sheet holds them (MISSING: a missing cell);
# x3 = 2 x1 + x2 is collinear and x4 is constant, so lm gives NA for both.

out <- function(key, v) {
  cells <- ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
  cat(key, paste(cells, collapse = " "), "\n")
}
cat("# made by make_regression_reference.R with", R.version.string, "\n")

set.seed(42)
n <- 30
x1 <- round(runif(n, 0, 10), 2)
x2 <- round(rnorm(n, 5, 2), 2)
x3 <- 2 * x1 + x2
x4 <- rep(5, n)
x5 <- round(rnorm(n), 2)
y <- round(3 + 0.8 * x1 - 0.5 * x2 + 0.05 * x5 + rnorm(n, 0, 1.5), 2)
y[4] <- NA
x2[9] <- NA
x5[n] <- NA  # the last row of x5 is empty: the column ends early
d <- data.frame(y, x1, x2, x3, x4, x5)
for (v in names(d)) out(paste0("data.", v), if (v == "x5") d[[v]][-n] else d[[v]])

full <- lm(y ~ x1 + x2 + x3 + x4 + x5, data = d)
s <- summary(full)
co <- coef(full)
se <- t <- p <- rep(NA, length(co))
names(se) <- names(t) <- names(p) <- names(co)
se[rownames(s$coefficients)] <- s$coefficients[, 2]
t[rownames(s$coefficients)] <- s$coefficients[, 3]
p[rownames(s$coefficients)] <- s$coefficients[, 4]
out("full.b", co)
out("full.se", se)
out("full.t", t)
out("full.p", p)
rows <- complete.cases(d)
sdy <- sd(d$y[rows])
out("full.beta", sapply(c("x1", "x2", "x3", "x4", "x5"), function(v) co[v] * sd(d[[v]][rows]) / sdy))
f <- s$fstatistic
out("full.summary", c(sum(rows), sqrt(s$r.squared), s$r.squared, s$adj.r.squared, f[1],
                      pf(f[1], f[2], f[3], lower.tail = FALSE), f[2], f[3]))
fitted_all <- rep(NA, n); fitted_all[rows] <- fitted(full)
res_all <- rep(NA, n); res_all[rows] <- residuals(full)
out("full.fitted", fitted_all)
out("full.residuals", res_all)

# The selection rules on the same rows: forward enters the candidate with
# the largest |T| among those with p < 0.050001; backward removes an
# aliased predictor first, then the smallest |T| among p > 0.05.
fitp <- function(vars) {
  if (length(vars) == 0) return(NULL)
  m <- lm(reformulate(vars, "y"), data = d[rows, ])
  cf <- summary(m)$coefficients
  list(model = m, cf = cf)
}
chosen <- c()
candidates <- c("x1", "x2", "x3", "x4", "x5")
repeat {
  best <- NA; bestT <- -9999
  for (v in setdiff(candidates, chosen)) {
    cf <- fitp(c(chosen, v))$cf
    if (!(v %in% rownames(cf))) next
    tv <- cf[v, 3]; pv <- cf[v, 4]
    if (pv < 0.050001 && pv >= 0 && abs(tv) > bestT) { best <- v; bestT <- abs(tv) }
  }
  if (is.na(best)) break
  chosen <- c(chosen, best)
}
cat("forward.chosen", paste(match(chosen, candidates), collapse = " "), "\n")
fm <- fitp(chosen)$model
out("forward.b", coef(fm))
out("forward.r2", summary(fm)$r.squared)

kept <- candidates
repeat {
  m <- lm(reformulate(kept, "y"), data = d[rows, ])
  cf <- summary(m)$coefficients
  aliased <- setdiff(kept, rownames(cf))
  if (length(aliased) > 0) { kept <- setdiff(kept, aliased[1]); next }
  weak <- kept[cf[kept, 4] > 0.05]
  if (length(weak) == 0) break
  kept <- setdiff(kept, weak[which.min(abs(cf[weak, 3]))])
}
cat("backward.kept", paste(match(kept, candidates), collapse = " "), "\n")
out("backward.b", coef(lm(reformulate(kept, "y"), data = d[rows, ])))
