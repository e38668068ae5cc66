# Time of R's pairwise correlation table on data like the benchmark's:
# 15 columns (criterion and 14 predictors) of 1,000,000 rows, every 97th
# cell of each missing.
set.seed(1)
n <- 1e6
common <- runif(n) - 0.5
m <- sapply(0:14, function(c) { v <- common + runif(n) - 0.5; v[((0:(n - 1)) + 7 * c) %% 97 == 0] <- NA; v })
t <- replicate(3, system.time(cor(m, use = "pairwise.complete.obs"))[["elapsed"]])
cat("cor pairwise seconds:", t, "\n")
