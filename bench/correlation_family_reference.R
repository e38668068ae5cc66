# CPU time of R's cor() on tables of the shape of correlation_family.cpp's
# BM_CorrelationTable100Columns: 100 columns of 100,000 values in hundredths
# (a shared part and one of their own); without gaps, with every 97th row of
# each column missing (shifted by 7 rows from column to column; pairwise
# complete rows), and Spearman's rank correlation. Each is timed three times.
set.seed(63)
n <- 1e5
p <- 100
shared <- rnorm(n)
m <- sapply(1:p, function(c) round((shared + rnorm(n)) * 100) / 100)
gaps <- m
for (c in 1:p) gaps[((0:(n - 1)) + 7 * c) %% 97 == 0, c] <- NA
cpu <- function(e) replicate(3, { t <- system.time(e()); t[["user.self"]] + t[["sys.self"]] })
cat("cor CPU seconds:", cpu(function() cor(m)), "\n")
cat("cor pairwise complete CPU seconds:", cpu(function() cor(gaps, use = "pairwise.complete.obs")), "\n")
cat("cor spearman CPU seconds:", cpu(function() cor(m, method = "spearman")), "\n")
