# Reference trees of the CHAID engine and runs, grown by brute force from
# the written rules (no CHAID package is used).
# Run: Rscript make_chaid_reference.R > chaid_reference.txt
#
# Rules: categories are a predictor's distinct values over the table; within a
# node, categories without any "1" merge into the nearest neighbour with a
# share (forward first); neighbours merge while the largest exact-test p is at
# least alpha (leftmost pair on ties); merged groups of more than two values
# and more than the minimum group size split at the point with the smallest p
# below alpha (first point on ties); at most 50 merge/split passes. The test
# is Pearson's chi-square of the k x 2 table (checked against chisq.test),
# u = 1 - pchisq(X, k - 1), adjusted 1 - (1 - u)^choose(n - 1, k - 1). The
# lowest adjusted p splits when it is <= alpha (lowest predictor on ties).
# The walk offers every branch with N >= the minimum a split, depth first in
# category order, up to 200 nodes. The exact test is the workspace's: counts
# ceiling(n * rate - 0.49), twice the one-sided hypergeometric tail (phyper),
# 1 above 0.5; above 1000 cases the continuity-corrected normal form with t
# at 90000 df.
#
# Lines: "<case>.<item> numbers"; "<case>.tree <k>" is followed by k lines of
# tree text; "<case>.node i k n X u adjusted" and "<case>.cats i start end N F
# ..." describe node i (walk order) and its categories.

out <- function(key, v) {
  cells <- ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
  cat(key, paste(cells, collapse = " "), "\n")
}
cat("# made by make_chaid_reference.R with", R.version.string, "\n")

fisher_ws <- function(n1, n2, p1, p2) {
  if (p1 == p2) return(1)
  total <- n1 + n2
  if (total <= 1000) {
    k1 <- ceiling(n1 * p1 - 0.49); k2 <- ceiling(n2 * p2 - 0.49); k <- k1 + k2
    s <- if (p1 < p2) phyper(k1, k, total - k, n1) else phyper(k1 - 1, k, total - k, n1, lower.tail = FALSE)
    return(if (s <= 0.5) 2 * s else 1)
  }
  h <- (1 / n1 + 1 / n2) / 2
  d <- p1 - p2
  d <- sign(d) * max(abs(d) - h, 0)
  pooled <- (n1 * p1 + n2 * p2) / total
  v <- pooled * (1 - pooled)
  z <- d / sqrt(v / n1 + v / n2) * sqrt((total - 1) / total)
  2 * pt(abs(z), 90000, lower.tail = FALSE)
}

# A category list: data frame start, end, N, F, merged, active.
share <- function(cat) ifelse(cat$N > 0, cat$F / cat$N, 0)

merge_pairs <- function(w, alpha) {
  any <- FALSE
  repeat {
    act <- which(w$active)
    if (length(act) < 2) return(list(w = w, merged = any))
    best <- -1; bl <- NA
    for (i in seq_len(length(act) - 1)) {
      a <- act[i]; b <- act[i + 1]
      p <- fisher_ws(w$N[a], w$N[b], w$F[a] / w$N[a], w$F[b] / w$N[b])
      if (p > best) { best <- p; bl <- i }
    }
    if (best < alpha) return(list(w = w, merged = any))
    a <- act[bl]; b <- act[bl + 1]
    w$N[a] <- w$N[a] + w$N[b]; w$F[a] <- w$F[a] + w$F[b]
    w$merged[a] <- w$merged[a] + w$merged[b]; w$end[a] <- w$end[b]; w$active[b] <- FALSE
    any <- TRUE
    if (sum(w$active) == 1) return(list(w = w, merged = TRUE))
  }
}

try_split <- function(base, w, f, alpha) {
  last <- f + w$merged[f] - 1
  best <- alpha; point <- NA
  for (s in f:(last - 1)) {
    fn <- sum(base$N[f:s]); ff <- sum(base$F[f:s])
    bn <- sum(base$N[(s + 1):last]); bf <- sum(base$F[(s + 1):last])
    p <- fisher_ws(fn, bn, ff / fn, bf / bn)
    if (p < best) { best <- p; point <- s }
  }
  if (is.na(point)) return(list(w = w, split = FALSE))
  part <- function(from, to) data.frame(start = base$start[from], end = base$end[to], N = sum(base$N[from:to]),
                                        F = sum(base$F[from:to]), merged = to - from + 1, active = TRUE)
  w[f, ] <- part(f, point)
  w[point + 1, ] <- part(point + 1, last)
  list(w = w, split = TRUE)
}

test_categories <- function(w, p, n) {
  a <- w[w$active, ]
  k <- nrow(a)
  if (!(p > 0 && p < 1) || k < 2) return(c(X = NA, u = 2, adj = 2))
  x <- sum((a$F - a$N * p)^2 / (a$N * p * (1 - p)))
  tab <- cbind(a$F, a$N - a$F)
  ref <- unname(suppressWarnings(chisq.test(tab, correct = FALSE))$statistic)
  if (isTRUE(all.equal(sum(a$F) / sum(a$N), p)))
    stopifnot(isTRUE(all.equal(x, ref, tolerance = 1e-12)))
  u <- 1 - pchisq(x, k - 1)
  c(X = x, u = u, adj = 1 - (1 - u)^choose(n - 1, k - 1))
}

split_node <- function(y, preds, rows, p, alpha, minN) {
  if (!(p > 0 && p < 1)) return(NULL)
  best <- NULL; bestP <- 2
  for (j in seq_along(preds)) {
    x <- preds[[j]]
    vals <- sort(unique(x))
    keep <- rows[y[rows] >= 0]
    N <- sapply(vals, function(v) sum(x[keep] == v))
    F <- sapply(vals, function(v) sum(trunc(y[keep][x[keep] == v])))
    v <- data.frame(start = trunc(vals), end = trunc(vals), N = N, F = F, merged = 1, active = N > 0)
    for (i in seq_len(nrow(v))) {
      if (!v$active[i] || share(v)[i] != 0) next
      partner <- function(k) v$active[k] && share(v)[k] != 0
      fwd <- which(sapply(seq_len(nrow(v)), partner) & seq_len(nrow(v)) > i)
      if (length(fwd) > 0) {
        j2 <- min(fwd)
        v$N[i] <- sum(v$N[i:j2][v$active[i:j2]]); v$active[(i + 1):j2] <- FALSE
        v$end[i] <- v$end[j2]; v$F[i] <- v$F[i] + v$F[j2]
        next
      }
      bwd <- which(sapply(seq_len(nrow(v)), partner) & seq_len(nrow(v)) < i)
      if (length(bwd) > 0) {
        k <- max(bwd)
        v$N[k] <- sum(v$N[k:i][v$active[k:i]]); v$active[(k + 1):i] <- FALSE
        v$end[k] <- v$end[i]; v$F[k] <- v$F[k] + v$F[i]
      }
    }
    base <- v[v$active, ]
    if (nrow(base) == 0) next
    rownames(base) <- NULL
    w <- base
    for (pass in 1:50) {
      m <- merge_pairs(w, alpha); w <- m$w
      if (!m$merged) break
      any_split <- FALSE
      pos <- 1
      while (pos <= nrow(w)) {
        if (w$active[pos] && w$merged[pos] > 2 && w$N[pos] > minN) {
          s <- try_split(base, w, pos, alpha); w <- s$w
          if (s$split) any_split <- TRUE
        }
        pos <- pos + 1
      }
      if (!any_split) break
    }
    t <- test_categories(w, p, nrow(base))
    if (t["adj"] < bestP) {
      bestP <- t["adj"]
      best <- list(cats = w[w$active, ], pred = j, test = t, n = nrow(base))
    }
  }
  if (is.null(best) || bestP > alpha) return(NULL)
  best
}

# Grows the tree; returns the nodes (walk order) and the tree text.
grow <- function(y, preds, names, alpha, minN, capacity = 200) {
  nodes <- list()
  rows <- seq_along(y)
  root <- split_node(y, preds, rows, mean(y), alpha, minN)
  if (is.null(root)) return(list(nodes = nodes, text = character(0), limited = FALSE))
  root$rows <- rows; root$depth <- 0; root$child <- rep(NA, nrow(root$cats)); root$share <- mean(y)
  nodes[[1]] <- root
  limited <- FALSE
  walk <- function(i) {
    for (c in seq_len(nrow(nodes[[i]]$cats))) {
      if (limited) return()
      cat_ <- nodes[[i]]$cats[c, ]
      if (cat_$N < minN) next
      if (length(nodes) >= capacity) { limited <<- TRUE; return() }
      x <- preds[[nodes[[i]]$pred]]
      r <- nodes[[i]]$rows
      r <- r[x[r] >= cat_$start & x[r] <= cat_$end]
      s <- split_node(y, preds, r, cat_$F / cat_$N, alpha, minN)
      if (is.null(s)) next
      s$rows <- r; s$depth <- nodes[[i]]$depth + 1; s$child <- rep(NA, nrow(s$cats)); s$share <- cat_$F / cat_$N
      nodes[[length(nodes) + 1]] <<- s
      k <- length(nodes)
      nodes[[i]]$child[c] <<- k
      walk(k)
    }
  }
  walk(1)
  text <- character(0)
  print_node <- function(i) {
    nd <- nodes[[i]]
    for (c in seq_len(nrow(nd$cats))) {
      cc <- nd$cats[c, ]
      text <<- c(text, paste0(strrep("\t", nd$depth + 1),
                              sprintf("%s - Values: %d - %d (N = %d - %.3f%%)", names[nd$pred], as.integer(cc$start),
                                      as.integer(cc$end), as.integer(cc$N), 100 * cc$F / cc$N)))
      if (!is.na(nd$child[c])) print_node(nd$child[c])
    }
  }
  print_node(1)
  list(nodes = nodes, text = text, limited = limited)
}

emit <- function(name, g) {
  cat(sprintf("%s.tree %d\n", name, length(g$text)))
  if (length(g$text) > 0) cat(paste0(g$text, "\n"), sep = "")
  for (i in seq_along(g$nodes)) {
    nd <- g$nodes[[i]]
    out(sprintf("%s.node", name), c(i - 1, nrow(nd$cats), nd$n, nd$test["X"], nd$test["u"], nd$test["adj"]))
    out(sprintf("%s.cats", name), c(i - 1, t(as.matrix(nd$cats[, c("start", "end", "N", "F")]))))
  }
}

# Workspace percentile: b = N q; a fractional b takes the element at 0-based
# position ceiling(b), a whole b the mean of positions b and b + 1.
percentile_ws <- function(x, q) {
  s <- sort(x); n <- length(s); b <- n * q
  if (b != floor(b)) return(if (ceiling(b) < n) s[ceiling(b) + 1] else NA)
  if (b + 1 >= n) return(NA)
  (s[b + 1] + s[b + 2]) / 2
}
# Equal-width classes: min(k, round-half-up((x - min) / w) + 1), w = range / k.
categorize_ws <- function(x, k) {
  w <- (max(x) - min(x)) / k
  pmin(k, floor((x - min(x)) / w + 0.5) + 1)
}

# 1. The re-split: six values with these counts of "1".
ones <- c(12, 25, 17, 11, 11, 52); totals <- c(59, 68, 69, 71, 60, 70)
x <- rep(1:6, totals)
y <- unlist(mapply(function(o, t) c(rep(1, o), rep(0, t - o)), ones, totals))
out("resplit.x", x); out("resplit.y", y)
emit("resplit", grow(y, list(x), "x", 0.05, 25))
emit("noresplit", grow(y, list(x), "x", 0.05, 1000))

# 2. A deeper tree over three predictors (the third a copy of the first, so
#    the lower slot wins every tie), a value without any "1" at each end of
#    a, more than 1000 rows at the root (normal form of the exact test).
set.seed(32)
n <- 1200
a <- sample(1:7, n, replace = TRUE)
b <- sample(1:5, n, replace = TRUE)
logit <- -1.2 + 0.5 * (a >= 4) + 0.9 * (a >= 6) - 0.8 * (b <= 2) + 0.6 * (b == 5)
y <- as.numeric(runif(n) < plogis(logit))
y[a == 1] <- 0
y[a == 7 & b == 3] <- 0
out("deep.a", a); out("deep.b", b); out("deep.y", y)
deep <- grow(y, list(a, b, a), c("a", "b", "c"), 0.05, 60)
emit("deep", deep)
# The same tree held to 3 nodes.
limited <- grow(y, list(a, b, a), c("a", "b", "c"), 0.05, 60, capacity = 3)
stopifnot(limited$limited)
emit("limited", limited)

# 3. A run over a sheet: a measured criterion dichotomised at the centiles
#    0.45 and 0.9, an integer predictor and a floating-point one grouped in
#    5 classes; rows 7 and 40 miss a cell and the criterion ends 3 rows
#    before the predictors (those rows are left out).
set.seed(7)
rows <- 160
g <- sample(1:4, rows, replace = TRUE)
f <- round(runif(rows, 0, 10), 2)
score <- round(10 + 3 * g + 0.8 * f + rnorm(rows, 0, 3), 1)
score_sheet <- score; score_sheet[7] <- NA; score_sheet <- score_sheet[1:(rows - 3)]
g_sheet <- g; f_sheet <- f; f_sheet[40] <- NA
out("run.score", score_sheet); out("run.g", g_sheet); out("run.f", f_sheet)
complete <- setdiff(1:(rows - 3), c(7, 40))
grouped <- categorize_ws(f[complete], 5)
pcol <- rep(NA, rows); pcol[complete] <- grouped
out("run.P", pcol[1:(rows - 3)])
for (q in c(0.45, 0.9)) {
  cut <- percentile_ws(score[complete], q)
  yc <- as.numeric(score[complete] >= cut)
  crit <- rep(NA, rows - 3); crit[complete] <- yc
  tag <- sprintf("run%g", q)
  out(paste0(tag, ".cut"), cut)
  out(paste0(tag, ".criter"), crit)
  emit(tag, grow(yc, list(g[complete], grouped), c("g", "Pf_"), 0.05, 20))
}
