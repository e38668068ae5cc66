# The R side of bench/logistic_regression.cpp: glm.fit on 100,000 cases by
# 10 predictors made the same way. Rscript this file.
set.seed(9); n <- 100000; k <- 10
x <- matrix(rnorm(n * k), n, k)
v <- -0.3 + x %*% (0.1 * (1:k) / k)
y <- as.numeric(runif(n) < plogis(v))
X <- cbind(1, x)
print(system.time(for (i in 1:3) glm.fit(X, y, family = binomial())) / 3)
