# The R side of bench/survival.cpp: coxph (Breslow) plus 101 concordance()
# calls on bootstrap samples for 10,000 cases by 5 predictors, and survfit
# plus 6 survdiff calls for 200,000 rows of 4 levels. Run: Rscript survival_reference.R
suppressMessages(library(survival))
set.seed(4)
n <- 10000; k <- 5
x <- matrix(round(rnorm(n * k) * 100) / 100, n, k)
eta <- x %*% (0.2 * (1:k) / k)
time <- ceiling(rexp(n) / exp(eta) * 50)
status <- as.numeric(runif(n) < 0.7)
d <- data.frame(time, status, x)
cox <- system.time({
  f <- coxph(Surv(time, status) ~ ., data = d, ties = "breslow")
  lp <- predict(f, type = "lp")
  concordance(f)
  for (r in 1:100) { i <- sample(n, n, TRUE); concordance(Surv(time[i], status[i]) ~ lp[i], reverse = TRUE) }
})
cat("coxph + 101 concordance:", cox[["elapsed"]], "s\n")
n <- 200000
g <- sample(1:4, n, TRUE)
t <- ceiling(rexp(n) * 40 / g)
s <- as.numeric(runif(n) < 0.8)
km <- system.time({
  survfit(Surv(t, s) ~ g)
  for (a in 1:3) for (b in (a + 1):4) survdiff(Surv(t, s) ~ g, subset = g %in% c(a, b))
})
cat("survfit + 6 survdiff:", km[["elapsed"]], "s\n")
