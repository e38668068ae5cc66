# Reference values for tests/scaling/reliability_dialog_test.cpp.
# Run: Rscript make_reliability_reference.R > reliability_reference.txt
# Needs r-base-core and r-cran-psych.
#
# Sheet columns: A B C D E F (items), G (criterion), H I (other scales).
# D is a reversed item that the dialog recodes (factor 6), F a reversed item
# left unrecoded, E unrelated. -1 marks a missing answer; one cell of B is
# empty (MISSING in the fixture).
suppressMessages(library(psych))

set.seed(7)
n <- 30
t <- rnorm(n)
likert <- function(x) pmin(5, pmax(1, round(3 + x)))
A <- likert(t + rnorm(n, 0, 0.6))
B <- likert(t + rnorm(n, 0, 0.7))
C <- likert(0.8 * t + rnorm(n, 0, 0.6))
D <- 6 - likert(t + rnorm(n, 0, 0.8))
E <- sample(1:5, n, replace = TRUE)
F <- 6 - likert(0.9 * t + rnorm(n, 0, 0.8))
G <- round(t * 10 + rnorm(n, 0, 6), 1)
H <- round(t * 5 + rnorm(n, 0, 5), 1)
I <- round(rnorm(n, 0, 5), 1)
A[3] <- -1
B[7] <- NA
C[12] <- -1
D[20] <- -1

out <- function(key, x) cat(key, ifelse(is.na(x), "MISSING", formatC(x, digits = 12, format = "g")), "\n")
for (nm in c("A", "B", "C", "D", "E", "F", "G", "H", "I")) out(paste0("col_", nm), get(nm))

na1 <- function(x) ifelse(!is.na(x) & x == -1, NA, x)
items <- data.frame(A = na1(A), B = na1(B), C = na1(C), D = 6 - na1(D), E = na1(E), F = na1(F))
complete <- items[complete.cases(items), ]
a <- suppressWarnings(psych::alpha(complete, check.keys = FALSE, warnings = FALSE))
cat("# psych::alpha of the", nrow(complete), "listwise rows\n")
out("alpha", a$total$raw_alpha)
out("n", nrow(complete))
score <- rowSums(complete)
out("scaleMean", mean(score))
out("scaleSd", sd(score))
out("rDrop", a$item.stats$r.drop)
out("itemMean", sapply(items, function(x) mean(x, na.rm = TRUE)))
out("itemN", sapply(items, function(x) sum(!is.na(x))))

# Alpha without each item over the rows complete for the other items.
alphaOf <- function(d) {
  d <- d[complete.cases(d), ]
  k <- ncol(d)
  (1 - sum(apply(d, 2, var)) / var(rowSums(d))) * k / (k - 1)
}
out("alphaWithout", sapply(seq_along(items), function(j) alphaOf(items[, -j])))
cat("# psych's alpha.drop (listwise over all items), for comparison\n")
out("psychAlphaDrop", a$alpha.drop$raw_alpha)

r <- cor(items, use = "pairwise.complete.obs")
inter <- tanh(mean(atanh(r[upper.tri(r)])))
out("intercorrelation", inter)
k <- ncol(items)
out("alphaFromIntercorrelation", k * inter / ((k - 1) * inter + 1))
out("discrimination", tanh(mean(atanh(a$item.stats$r.drop))))

# The scale score of every row (missing unless every item is answered).
fullScore <- rowSums(items)
out("criterionR", cor(G, fullScore, use = "complete.obs"))
out("otherR", c(cor(H, fullScore, use = "complete.obs"), cor(I, fullScore, use = "complete.obs")))

# Save Scale: row mean and row SD times sqrt(1 - alpha).
rowMean <- rowMeans(items)
rowSe <- apply(items, 1, sd) * sqrt(1 - a$total$raw_alpha)
out("saveMean", rowMean)
out("saveSe", rowSe)

# Optimize Validity, step 1: each item's correlation with the criterion G
# (D recoded), and the criterion correlation of the three start items (those
# of largest |r|, negative ones recoded).
ric <- sapply(items, function(x) cor(G, x, use = "complete.obs"))
out("ric", ric)
start <- order(-abs(ric))[1:3]
startItems <- items[, start]
for (j in seq_along(start)) if (ric[start[j]] < 0) startItems[, j] <- 6 - startItems[, j]
out("startItems", start - 1)
out("startCriterionR", cor(G, rowSums(startItems), use = "complete.obs"))

# Best other scale per item: correlations of the stored items (D not
# recoded) with H and I; the most characteristic item of each scale is
# added to it (recoded when negative) as a new column when it correlates
# with the scale by more than 0.2.
stored <- data.frame(A = na1(A), B = na1(B), C = na1(C), D = na1(D), E = na1(E), F = na1(F))
cat("# H or I equal to -1 would be a missing answer:", any(H == -1), any(I == -1), "\n")
rH <- sapply(stored, function(x) cor(H, x, use = "complete.obs"))
rI <- sapply(stored, function(x) cor(I, x, use = "complete.obs"))
out("rH", rH)
out("rI", rI)
bestIsI <- abs(rI) > abs(rH)
best <- ifelse(bestIsI, abs(rI), abs(rH))
second <- ifelse(bestIsI, abs(rH), abs(rI))
negative <- ifelse(bestIsI, rI, rH) < 0
characteristic <- tanh((2 * atanh(best) + atanh(best - second)) / 3)
out("characteristic", characteristic)
for (s in c("H", "I")) {
  mine <- which(if (s == "I") bestIsI else !bestIsI)
  if (length(mine) == 0) next
  b <- mine[which.max(characteristic[mine])]
  if (characteristic[b] > 0 && best[b] > 0.2) {
    x <- stored[, b]
    if (negative[b]) x <- 6 - x
    out(paste0("bestItem_", s), b - 1)
    out(paste0("newColumn_", s), get(s) + x)
  }
}
