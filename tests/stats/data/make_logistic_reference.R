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

# Stepwise selection: forward entry (p <= 0.05) and backward removal
# (p > 0.1), every chi-square against the deviance of the model as it
# stands. Here x1 enters first and leaves again once x2 and x3 are in.
# Lines: 0 (entry) or 1 (removal step), the step number, chi-square, p and
# the model after the step.
step_rule <- function(d, k) {
  dev <- function(vars) {
    if (length(vars) == 0) return(glm(y ~ 1, family = binomial, data = d)$deviance)
    glm(reformulate(paste0("x", vars), "y"), family = binomial, data = d,
        control = glm.control(epsilon = 1e-14, maxit = 100))$deviance
  }
  model <- c(); cur <- dev(c()); lines <- list(); pass <- 0
  repeat {
    best <- 0; win <- NA; lwin <- NA
    for (c in setdiff(1:k, model)) { l <- dev(c(model, c)); if (cur - l > best) { best <- cur - l; win <- c; lwin <- l } }
    p <- pchisq(best, 1, lower.tail = FALSE)
    finished <- p > 0.05
    if (!finished) { model <- c(model, win); cur <- lwin }
    lines[[length(lines) + 1]] <- c(0, pass, best, p, model); pass <- pass + 1
    if (length(model) == k) finished <- TRUE
    if (length(model) >= 2) {
      small <- Inf; mark <- NA; ldrop <- NA
      for (e in seq_along(model)) { l <- dev(model[-e]); if (l - cur < small) { small <- l - cur; mark <- e; ldrop <- l } }
      p <- pchisq(small, 1, lower.tail = FALSE)
      if (p > 0.1) { pass <- pass + 1; model <- model[-mark]; cur <- ldrop }
      lines[[length(lines) + 1]] <- c(1, pass, small, p, model)
    }
    if (finished) break
  }
  list(model = model, lines = lines)
}
set.seed(1); n <- 150
x2 <- rnorm(n); x3 <- rnorm(n); x1 <- (x2 + x3) / 2 + rnorm(n, 0, 0.35); x4 <- rnorm(n)
y <- as.numeric(runif(n) < plogis(0.2 + 1.1 * x2 + 1.1 * x3))
d <- data.frame(x1 = round(x1, 3), x2 = round(x2, 3), x3 = round(x3, 3), x4 = round(x4, 3), y)
for (v in names(d)) out(paste0("stepwise.", v), d[[v]])
s <- step_rule(d, 4)
for (i in seq_along(s$lines)) out(paste0("stepwise.line", i), s$lines[[i]])
out("stepwise.model", s$model)
