# Reference values of the script commands "QLT" (every mode, with its check
# line) and "QLTFD" (both output modes), computed here without the program.
# Run: Rscript make_qlt_layout_reference.R > qlt_layout_reference.txt
# Lines are "name value value ..." with NA for a missing value; a space
# inside a column name is written as "~".
out <- function(name, v) cat(name, if (is.character(v)) gsub(" ", "~", v) else ifelse(is.na(v), "NA", sprintf("%.17g", v)), "\n")

# ---------------------------------------------------------------------------
# A work sheet as the program keeps it: columns of equal length (NA is an
# empty cell) with names; a column as read ends at its last value.
sheet_new <- function(cols, names) {
  rows <- max(sapply(cols, length))
  s <- list(rows = rows, cols = list(), names = paste("Item", 1:300))
  for (c in 1:300) s$cols[[c]] <- rep(NA_real_, rows)
  for (c in seq_along(cols)) { s$cols[[c]][seq_along(cols[[c]])] <- cols[[c]]; s$names[c] <- names[c] }
  s
}
trimmed <- function(v) { k <- which(!is.na(v)); if (length(k) == 0) numeric(0) else v[1:max(k)] }
col <- function(s, c) trimmed(s$cols[[c]])
# Storing writes rows 1..length and keeps the rows below; nothing for an
# empty vector.
store <- function(s, v, name, c) {
  if (length(v) == 0) return(s)
  if (length(v) > s$rows) { for (k in 1:300) length(s$cols[[k]]) <- length(v); s$rows <- length(v) }
  s$cols[[c]][seq_along(v)] <- v
  s$names[c] <- name
  s
}
delete_column <- function(s, c) {
  s$cols <- c(s$cols[-c], list(rep(NA_real_, s$rows)))
  s$names <- c(s$names[-c], "Item 0")
  s
}
insert_column_after <- function(s, c) {
  s$cols <- c(s$cols[1:c], list(rep(NA_real_, s$rows)), s$cols[(c + 1):299])
  s$names <- c(s$names[1:c], "I", s$names[(c + 1):299])
  s
}
delete_rows <- function(s, rows) {
  if (length(rows) == 0) return(s)
  for (k in 1:300) s$cols[[k]] <- c(s$cols[[k]][-rows], rep(NA_real_, length(rows)))
  s
}
last_column <- function(s) max(c(0, which(sapply(s$cols, function(v) any(!is.na(v))))))
# Element-wise sums over the common length, NA where a summand is NA.
common_sum <- function(vs) { n <- min(sapply(vs, length)); Reduce(`+`, lapply(vs, function(v) v[seq_len(n)])) }

# ---------------------------------------------------------------------------
# "QLT": the modes, then the check values of the sheet.
qlt_mode <- function(s, mode) {
  if (length(col(s, 57)) == 0 && length(col(s, 56)) == 0) s <- insert_column_after(s, 13)
  short <- length(col(s, 57)) == 0
  if (mode == -997) {
    ph <- rep(NA_real_, length(col(s, 1)))
    for (c in 58:60) s <- store(s, ph, "_*_", c)
    items <- list(c("i_01", 0), c("i_02[5]", 18), c("i_03[4]", 17), c("i_04[1]", 14), c("i_05", 0), c("i_06", 0),
                  c("i_07", 0), c("i_08[38]", 51), c("i_09", 0), c("i_10", 0), c("i_11", 0), c("i_12[3]", 16),
                  c("i_13[2]", 15), c("i_14", 0), c("i_15[15]", 28), c("i_16[17]", 30), c("i_17", 0),
                  c("i_18[16]", 29), c("i_19[20]", 33), c("i_20[19]", 32), c("i_21[18]", 31), c("i_22[29]", 42),
                  c("i_23[30]", 43), c("i_24[31]", 44), c("i_25[33]", 46), c("i_26", 0), c("i_27", 0),
                  c("i_28", 0), c("i_29", 0), c("i_30", 0), c("i_31[25]", 38), c("i_32[22]", 35),
                  c("i_33[26]", 39), c("i_34[24]", 37), c("i_35[28]", 41), c("i_36[27]", 40), c("i_37[23]", 36),
                  c("i_38[21]", 34), c("i_39", 0), c("i_40", 0), c("i_41[9]", 22), c("(10+11)/2", -1),
                  c("i_43[7]", 20), c("i_44[6]", 19), c("i_45[8]", 21), c("i_46[12]", 25))
    for (i in seq_along(items)) {
      src <- as.integer(items[[i]][2])
      v <- if (src > 0) col(s, src) else if (src == 0) ph else common_sum(list(col(s, 23), col(s, 24))) * 0.5
      s <- store(s, v, items[[i]][1], 60 + i)
    }
    for (i in 1:46) s <- delete_column(s, 14)
  } else if (mode == -998) {
    s <- store(s, col(s, 57) * 0.06, "Vis43", 57)
  } else if (mode == -999) {
    s <- delete_rows(s, which(is.na(s$cols[[1]][seq_len(length(col(s, 1)))])))
    s <- delete_rows(s, which(is.na(s$cols[[4]][seq_len(length(col(s, 4)))])))
    if (length(col(s, 2)) < length(col(s, 1))) s <- delete_rows(s, length(col(s, 1)))
    for (p in 1:199) if (substr(s$names[p], 1, 1) == "C") for (i in 1:(200 - p)) s <- delete_column(s, p)
    f <- col(s, 1); lastBefore <- if (length(f)) f[length(f)] else NA
    while (length(col(s, 1)) > 0 && col(s, 1)[1] > 0) s <- delete_rows(s, 1)
    if (!is.na(lastBefore) && lastBefore > 0)
      repeat {
        s <- delete_rows(s, length(col(s, 1)))
        f <- col(s, 1)
        if (!(length(f) > 0 && f[length(f)] > 0)) break
      }
  } else if (mode == 999) {
    ph <- rep(NA_real_, length(col(s, if (short) 40 else 57)))
    if (short) {
      for (c in 56:40) s <- store(s, col(s, c), paste0("_Item", c - 9), c + 5)
      for (c in 40:44) s <- store(s, ph, "_*_", c)
    }
    for (c in 7:14) s <- store(s, ph, "_*_", c)
    for (c in c(56, 53, 52, 51, 50, 49, 48, 47, 46, 45, 25)) s <- store(s, col(s, c) * 0.06, paste0("Vis", c - 14), c)
    fac <- function(cs, f, extra = NULL) common_sum(c(lapply(cs, function(c) col(s, c)), extra)) * f
    f1 <- fac(c(16, 17, 18, 27, 26), 0.2)
    f2 <- fac(c(55, 56, 57, 58, 59), 0.2)
    f3 <- fac(c(29, 30, 32, 35), 0.2, list(6 - col(s, 34)))
    f4 <- fac(c(45, 46, 48, 51, 52), 0.2)
    f5 <- fac(c(36, 37, 38), 1 / 3)
    s <- store(s, f1, "fac1", 7); s <- store(s, f2, "fac2", 8); s <- store(s, f3, "fac3", 9)
    s <- store(s, f4, "fac4", 10); s <- store(s, f5, "fac5", 11)
  }
  s
}
# Longest run of equal neighbours (each NA a run of its own); under two values 0.
longest <- function(v) if (length(v) < 2) 0 else max(rle(v)$lengths)
qlt_check <- function(s) {
  f <- col(s, 1)
  valid <- f[!is.na(f)]
  share <- if (length(valid)) mean(valid) else NA
  first <- sapply(2:4, function(c) { v <- col(s, c); if (length(v)) trunc(v[1]) else NA })
  last <- sapply(2:4, function(c) { v <- col(s, c); if (length(v)) trunc(v[length(v)]) else NA })
  date <- function(d) as.Date(sprintf("%04d-%02d-%02d", d[3], d[2], d[1]))
  span <- if (any(is.na(c(first, last)))) NA else abs(as.numeric(date(last) - date(first))) + 1
  runs <- sapply(7:11, function(c) longest(col(s, c)))
  warn <- c(length(valid) < length(f), length(f) > 0 && (f[1] %in% 1 || f[length(f)] %in% 1))
  count <- if (length(valid)) length(valid) else NA
  list(values = c(share, count, first, last, span, runs, longest(common_sum(lapply(7:11, function(c) col(s, c))))),
       warn = as.integer(warn))
}
qlt_case <- function(tag, s, mode) {
  r <- qlt_mode(s, mode)
  n <- last_column(r)
  out(paste0(tag, "_names"), r$names[1:n])
  for (c in 1:n) out(paste0(tag, "_c", c), r$cols[[c]])
  ck <- qlt_check(r)
  out(paste0(tag, "_check"), ck$values)
  out(paste0(tag, "_warn"), ck$warn)
}
qlt_input <- function(tag, s, n) {
  out(paste0(tag, "_names"), s$names[1:n])
  for (c in 1:n) out(paste0(tag, "_c", c), s$cols[[c]])
}

# Sheet A, a full export of 60 columns and 7 rows: a missing flag, a
# flagged last row, dates across a year end with a repeated day, items with
# ties, gaps and a constant column.
set.seed(181)
dates <- as.Date(c("2019-12-29", "2019-12-30", "2019-12-31", "2020-01-02", "2020-01-03", "2020-01-03", "2020-01-05"))
a <- list(c(0, 0, 1, NA, 0, 0, 1), as.numeric(format(dates, "%d")), as.numeric(format(dates, "%m")),
          as.numeric(format(dates, "%Y")), rep(9, 7), c(0, 15, 30, 45, 0, 15, 30),
          c(2, 2, 2, 3, 3, 1, 1), c(1, NA, 1, 1, 4, 4, 4), rep(5, 7), c(0, 1, 0, 1, 0, 1, NA), c(3, 3, 2, 2, 2, 2, 4))
for (c in 12:60) a[[c]] <- as.numeric(sample(0:6, 7, replace = TRUE))
a[[23]][3] <- NA; a[[17]][5] <- NA; a[[34]][2] <- NA; a[[47]][6] <- NA; a[[38]][7] <- NA
A <- sheet_new(a, paste0("v", 1:60))
qlt_input("qa_in", A, 60)
for (m in c(0, 5, -997, -998, 999)) qlt_case(paste0("qa_", sub("-", "m", m)), A, m)

# Sheet B, a short export: 55 columns, columns 56 and 57 empty.
b <- list(c(1, 0, 0, 0, 0, 0), rep(28, 6) + 0:5, rep(2, 6), rep(2021, 6), rep(20, 6), rep(0, 6))
for (c in 7:55) b[[c]] <- as.numeric(sample(1:5, 6, replace = TRUE))
b[[45]][4] <- NA; b[[29]][1] <- NA; b[[9]] <- c(b[[9]][1:4], NA, NA)
b[[2]] <- c(28, 1, 2, 3, 4, 5); b[[3]] <- c(2, 3, 3, 3, 3, 3)
B <- sheet_new(b, paste0("v", 1:55))
qlt_input("qb_in", B, 55)
for (m in c(999, -998, -997)) qlt_case(paste0("qb_", sub("-", "m", m)), B, m)

# Sheet C for the cleaning: flagged first, second and last rows, a missing
# flag, a missing year, a missing last day; "cy" at 29 stays, "Cx" at 39
# (40 after the inserted column) goes with all columns after it.
cc <- list(c(1, 1, 0, NA, 0, 0, 1, 0, 1, 1), c(1:9, NA), rep(6, 10), c(rep(2022, 5), NA, rep(2022, 4)),
           rep(7, 10), rep(0, 10))
for (c in 7:45) cc[[c]] <- as.numeric(c * 10 + 1:10)
cc[[8]][c(5, 7, 8)] <- c(40, 40, 40); cc[[8]][3] <- 40
names_c <- paste0("v", 1:45); names_c[29] <- "cy"; names_c[39] <- "Cx"
C <- sheet_new(cc, names_c)
qlt_input("qc_in", C, 45)
qlt_case("qc_m999", C, -999)

# Sheet D: no flags at all and no first day; share, count, first date and
# span cannot be given.
d <- list(rep(NA_real_, 4), c(NA, 5, 6, 7), rep(4, 4), rep(2023, 4), rep(8, 4), rep(0, 4),
          c(1, 1, 2, 2), c(3, 3, 3, 3), c(1, 2, 1, 2), c(5, 5, 5, 1), c(0, 0, 0, 0), c(9, 9, 8, 8))
D <- sheet_new(d, paste0("v", 1:12))
qlt_input("qd_in", D, 12)
qlt_case("qd_5", D, 5)

# ---------------------------------------------------------------------------
# "QLTFD": D and F in windows of 7 (gaps filled by the value before, leading
# ones by the first value), their product, peaks, z and entropies.
fill_gaps <- function(x) {
  v <- x[!is.na(x)][1]
  for (i in seq_along(x)) if (is.na(x[i])) x[i] <- v else v <- x[i]
  x
}
# D by its four-fold sum over the sorted window.
d_window <- function(w, c) {
  m <- length(w); y <- sort(w); u <- c / (m - 1); total <- 0; excess <- 0
  for (cc in 1:(m - 1)) for (d in (cc + 1):m) for (a in cc:(d - 1)) for (b in (a + 1):d) {
    ideal <- (b - a) * u
    total <- total + ideal
    excess <- excess + max(0, ideal - (y[b] - y[a]))
  }
  if (total == 0) NA else 1 - excess / total
}
# F from the runs of equal step signs: each rising or falling run of L steps
# adds its absolute change over L; level steps add nothing.
f_window <- function(w, c) {
  d <- diff(w); r <- rle(sign(d)); ends <- cumsum(r$lengths); starts <- ends - r$lengths + 1
  s <- sum(sapply(which(r$values != 0), function(i) abs(sum(d[starts[i]:ends[i]])) / r$lengths[i]))
  s / ((length(w) - 1) * (if (c == 0) 1 else c))
}
windows <- function(x, fun, c) { x <- fill_gaps(x); if (length(x) < 7) numeric(0) else sapply(1:(length(x) - 6), function(i) fun(x[i:(i + 6)], c)) }
# Describe: SD with divisor n for up to two values, n - 1 above.
profile <- function(s) {
  v <- s[!is.na(s)]
  if (length(v) == 0) return(c(peak = NA, z = NA, h = 0, hn = 0))
  sdv <- if (length(v) <= 2) sqrt(mean((v - mean(v))^2)) else sd(v)
  peak <- max(abs(min(v)), abs(max(v))) - mean(v)
  z <- if (sdv != 0) peak / sdv else peak
  w <- (max(v) - min(v)) / 13
  cls <- if (w > 0) pmin(13, floor((v - min(v)) / w + 1 + 0.5)) else v
  p <- table(cls) / length(cls)
  h <- if (length(v) < 2) 0 else -sum(p * log2(p))
  hmax <- log2(length(unique(cls)))
  c(peak = peak, z = z, h = h, hn = if (hmax > 0) h / hmax else 0)
}
fd_case <- function(tag, x, kind) {
  v <- x[!is.na(x)]
  range <- if (kind == 1) max(v) - min(v) else 6
  D <- windows(x, d_window, range); F <- windows(x, f_window, range); DF <- D * F
  pd <- profile(D); pf <- profile(F); pdf <- profile(DF)
  out(paste0(tag, "_D"), D); out(paste0(tag, "_F"), F); out(paste0(tag, "_DF"), DF)
  out(paste0(tag, "_z"), c(pd["z"], pf["z"], pdf["z"]))
  out(paste0(tag, "_peak"), c(pd["peak"], pf["peak"], pdf["peak"]))
  out(paste0(tag, "_h"), c(pd["h"], pf["h"], pdf["h"]))
  out(paste0(tag, "_hn"), c(pd["hn"], pf["hn"], pdf["hn"]))
}
# Column 1: integers 0..6 with ties, level steps and a gap; column 2 with
# two leading gaps and values from 2 to 5; column 3 a steady rise (every
# series constant, SD 0); column 4 eight values (two windows, SD with
# divisor 2); column 5 constant with a gap; column 6 five values (no window).
fd1 <- c(3, 3, 5, 6, 2, 2, 0, NA, 4, 4, 6, 1, 3, 3, 3, 5, 0, 2, 6, 6)
fd2 <- c(NA, NA, 2.5, 3.75, 5, 2, 2.25, 4.5, 3, 3, 4.75, 2, 5, 3.5, 2.75, 4)
fd3 <- 1:14
fd4 <- c(2, 7, 1, 8, 2, 8, 1, 8)
fd5 <- c(4, 4, NA, 4, 4, 4, 4, 4, 4)
fd6 <- c(1, 5, 2, 4, 3)
out("fd_in1", fd1); out("fd_in2", fd2); out("fd_in3", fd3); out("fd_in4", fd4); out("fd_in5", fd5); out("fd_in6", fd6)
fd_case("fd1_k0", fd1, 0); fd_case("fd2_k0", fd2, 0); fd_case("fd2_k1", fd2, 1); fd_case("fd3_k0", fd3, 0)
fd_case("fd4_k1", fd4, 1); fd_case("fd6_k0", fd6, 0)
