# Reference values of the logistic regression, computed with R's glm.
# Run: Rscript make_logistic_reference.R > logistic_reference.txt
# Per set: the predictor columns x1.., the criterion y (a case with y = 2
# takes no part), then glm's deviances, coefficients, SE, |z|, p, odds
# ratios with 95% limits, the pseudo R squared and the model test.

out <- function(key, v) {
  cells <- ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
  cat(key, paste(cells, collapse = " "), "\n")
}
cat("# made by make_logistic_reference.R with", R.version.string, "\n")

reference <- function(name, d) {
  for (v in names(d)) out(paste0(name, ".", v), d[[v]])
  fitd <- d[d$y %in% c(0, 1), ]
  g <- glm(y ~ ., family = binomial, data = fitd, control = glm.control(epsilon = 1e-14, maxit = 100))
  s <- summary(g)$coefficients
  n <- nrow(fitd)
  out(paste0(name, ".deviance"), c(g$null.deviance, g$deviance, g$null.deviance - g$deviance,
                                   pchisq(g$null.deviance - g$deviance, ncol(d) - 1, lower.tail = FALSE)))
  out(paste0(name, ".b"), coef(g))
  out(paste0(name, ".se"), s[, 2])
  out(paste0(name, ".z"), abs(s[, 3]))
  out(paste0(name, ".p"), 2 * pnorm(-abs(s[, 3])))
  b <- coef(g)[-1]; se <- s[-1, 2]
  out(paste0(name, ".or"), c(rbind(exp(b), exp(b - 1.96 * se), exp(b + 1.96 * se))))
  cs <- 1 - exp((g$deviance - g$null.deviance) / n)
  out(paste0(name, ".r2"), c(1 - g$deviance / g$null.deviance, cs, cs / (1 - exp(-g$null.deviance / n))))
  r <- cor(fitted(g), fitd$y)
  out(paste0(name, ".test"), c(r, pt(-abs(r * sqrt((n - 2) / (1 - r^2))), n - 2), n))
}

set.seed(7)
n <- 61
x1 <- round(rnorm(n, 50, 10), 1)
x2 <- round(runif(n, 0, 5), 2)
y <- as.numeric(runif(n) < plogis(-4 + 0.07 * x1 + 0.3 * x2))
y[17] <- 2
reference("ordinary", data.frame(x1, x2, y))

n <- 40
x1 <- round(seq(-2, 2, length.out = n) + rnorm(n, 0, 0.3), 2)
y <- as.numeric(x1 > 0)
y[c(18, 23)] <- 1 - y[c(18, 23)]  # two cases on the wrong side keep it from separating
reference("nearsep", data.frame(x1, y))

n <- 1200
x1 <- round(rnorm(n), 3); x2 <- round(rnorm(n, 3, 2), 3); x3 <- round(runif(n, -1, 1), 3)
y <- as.numeric(runif(n) < plogis(0.3 + 0.8 * x1 - 0.25 * x2 + 0.1 * x3))
reference("large", data.frame(x1, x2, x3, y))
