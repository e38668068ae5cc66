# Reference values of the script's entropy and spectral commands, computed
# from the definitions: dense ranks of ordinal patterns, three-symbol
# patterns, pattern keys "1" + ten slot digits, Shannon entropy in bits of
# the key frequencies, and the local maxima of Mod(fft(x))/n.
# Writes nonlinear_reference.txt: one line per name, "NA" for missing.

missing <- 9999.991111
out <- file("nonlinear_reference.txt", "w")
put <- function(name, v) {
  s <- ifelse(is.na(v), "NA", formatC(v, digits = 17, format = "g"))
  writeLines(paste(c(name, s), collapse = " "), out)
}
entropy <- function(keys) { p <- table(keys) / length(keys); -sum(p * log2(p)) }
key <- function(slots) { s <- c(slots, rep(0, 10 - length(slots))); paste0("1", paste(s, collapse = "")) }
dense <- function(v) match(v, sort(unique(v))) - 1

# Series with ties; its log returns repeat where the ratios repeat.
x <- c(5, 6, 6, 7, 5, 5, 8, 9, 7, 6, 6, 6, 8, 10, 9, 7, 7, 8, 6, 5,
       5, 7, 9, 11, 10, 8, 8, 9, 7, 6, 5, 5, 6, 8, 10, 12, 11, 9, 9, 10)
put("x", x)
r <- c(log(x[-1] / x[-length(x)]), missing)   # the last return is missing
pe <- function(w, n) entropy(sapply(1:(length(w) - n + 1), function(s) key(dense(w[s:(s + n - 1)]))))
width <- 10
P <- sapply(1:(length(r) - width + 1), function(s) pe(r[s:(s + width - 1)], 3))
put("perm_windows", P)
summary_of <- function(v) { m <- mean(v); s <- sd(v); c(m, s, (max(abs(min(v)), abs(max(v))) - m) / s) }
put("perm_summary", summary_of(P))

symbols <- function(w, type) {
  n <- length(w)
  sym <- function(a, b) ifelse(a < b, 0, ifelse(a == b, 1, 2))
  if (type == 0) return(sym(w[-n], w[-1]))
  if (type == 1) return(sym(rep(w[1], n - 1), w[-1]))
  m <- mean(w); ifelse(w > m, 0, ifelse(w == m, 1, 2))
}
spe <- function(w, n, type) entropy(sapply(1:(length(w) - n + 1), function(s) key(symbols(w[s:(s + n - 1)], type))))
for (type in 0:2) {
  G <- sapply(1:(length(x) - width + 1), function(s) spe(x[s:(s + width - 1)], 3, type))
  put(paste0("pattern_windows_", type), G)
  put(paste0("pattern_summary_", type), summary_of(G))
}

# Pattern numbers of rows of three columns: ties, a missing value, and a
# row of the shorter third column.
a <- c(1, 2, 3, 2, 7, NA, 4)
b <- c(2, 1, 3, 2, 1, 5, 4)
d <- c(3, 3, 1, 2, 4, 6)
put("pn_a", a); put("pn_b", b); put("pn_c", d)
pn <- sapply(1:7, function(i) {
  v <- c(a[i], b[i], if (i <= length(d)) d[i] else NA)
  if (any(is.na(v))) return(NA)
  as.numeric(key(dense(v)))
})
put("pn_abc", pn)
# Columns 1 and 3 given, column 2 left empty: two values for an order of 3.
put("pn_gap", rep(NA, 7))

# Sum of sines at whole frequencies: periods 32, 16, 64, 12.8 and 8.
n <- 256
t <- 0:(n - 1)
s <- 5 * sin(2 * pi * t / 32) + 4 * sin(2 * pi * t / 16) + 3 * sin(2 * pi * t / 64) +
  2 * sin(2 * pi * t / 12.8) + 1 * sin(2 * pi * t / 8)
put("sines", s)
amp <- Mod(fft(s))[1:(n / 2)] / n
M <- length(amp)
cand <- integer(0)
for (p in 2:(M - 4)) if (amp[p + 1] > amp[p] && amp[p + 1] > amp[p + 2]) cand <- c(cand, p)
top <- cand[order(-amp[cand + 1], cand)][1:5]
put("five_periods", 2 * M / top)

# The batch command on a shuffle of the distinct integers 0..999: its
# statistics, its five periods, and the permutation entropies of orders 2
# to 10 (quantising the z-scores to three digits gives the integers back).
set.seed(7)
u <- sample(0:999)
put("batch", u)
put("batch_statistics", c(mean(u), sd(u), min(u), max(u)))
amp <- Mod(fft(u))[1:(length(u) / 2)] / length(u)
M <- length(amp)
cand <- integer(0)
for (p in 2:(M - 4)) if (amp[p + 1] > amp[p] && amp[p + 1] > amp[p + 2]) cand <- c(cand, p)
top <- cand[order(-amp[cand + 1], cand)][1:5]
put("batch_periods", 2 * M / top)
put("batch_permutation", sapply(2:10, function(n) pe(u, n)))
close(out)
