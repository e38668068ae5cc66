# Reference values of the QLT script commands.
# Run: Rscript make_qlt_reference.R > qlt_reference.txt
# Lines are "name value value ..." with NA for a missing value.
options(digits = 17)
out <- function(name, v) cat(name, ifelse(is.na(v), "NA", format(v, digits = 17)), "\n")

# A QLT sheet: flag, day, month, year, hour, minute, factors 1..5. Gaps of 2
# days across a year end and of 1 day, a date going backwards and a gap of
# more days than the sheet has rows.
dates <- as.Date(c("2019-12-30", "2020-01-02", "2020-01-03", "2020-01-01", "2020-01-25", "2020-01-27"))
flag <- c(0, 0, 1, 0, 0, 0)
f <- rbind(c(2, 1, 3, 3, 2, 4), c(2, 2, 3, 1, 5, 5), c(1, 1, 1, 2, 2, 2),
           c(4, 4, 4, 4, 3, 3), c(0, 1, 0, 1, 0, 1))
sheet <- cbind(flag, as.integer(format(dates, "%d")), as.integer(format(dates, "%m")),
               as.integer(format(dates, "%Y")), 8, 30, t(f))
for (j in 1:11) out(paste0("qlt_in", j), sheet[, j])
# "QLTTestTime": a flagged empty row for every calendar day missing between
# neighbouring rows, when the gap is positive and shorter than the sheet.
rows <- list(); n <- nrow(sheet)
for (q in 1:n) {
  rows[[length(rows) + 1]] <- sheet[q, ]
  if (q < n) {
    k <- as.numeric(dates[q + 1] - dates[q]) - 1
    if (k >= 1 && k < n + sum(sapply(rows, function(r) is.na(r[2])))) 
      for (i in 1:k) rows[[length(rows) + 1]] <- c(1, rep(NA, 10))
  }
}
tt <- do.call(rbind, rows)
for (j in 1:11) out(paste0("qlt_time", j), tt[, j])
# "QLTInterpolation" 1: last observation carried forward into flagged rows.
interp <- tt
for (r in 2:nrow(interp)) if (interp[r, 1] == 1) interp[r, ] <- interp[r - 1, ]
interp[, 1] <- tt[, 1]
for (j in 1:11) out(paste0("qlt_interp", j), interp[, j])
# "QLTTest" on it: share and count of flags, first and last date, day span,
# longest runs (rle) of the factors and of their sum.
d1 <- as.Date(sprintf("%d-%d-%d", interp[1, 4], interp[1, 3], interp[1, 2]))
d2 <- as.Date(sprintf("%d-%d-%d", interp[nrow(interp), 4], interp[nrow(interp), 3], interp[nrow(interp), 2]))
longest <- function(v) max(rle(v)$lengths)
out("qlt_test", c(mean(interp[, 1]), nrow(interp), as.numeric(abs(d2 - d1)) + 1,
                  sapply(7:11, function(j) longest(interp[, j])), longest(rowSums(interp[, 7:11]))))

# "QLTISR": items + 1; scale means; the total weights the supplementary scale twice.
items <- rbind(rep(0, 30), c(0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, NA, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3),
               c(4, 4, 3, 3, 2, 2, 1, 1, 0, 0, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0))
for (r in 1:3) out(paste0("isr_items", r), items[r, ])
rec <- items + 1
D <- rowMeans(rec[, 1:4]); A <- rowMeans(rec[, 5:8]); Z <- rowMeans(rec[, 9:11])
S <- rowMeans(rec[, 12:14]); E <- rowMeans(rec[, 15:17]); ZZ <- rowMeans(rec[, 18:29])
Tt <- (D + A + Z + S + E + 2 * ZZ) / 7
isr <- cbind(D, A, Z, S, E, ZZ, Tt)
for (j in 1:7) out(paste0("isr_score", j), isr[, j])

# "QLTDASS21": items (x + 1) / 2; plain sums of seven items each.
dass <- rbind(rep(3, 21), c(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0),
              c(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, NA, 2))
for (r in 1:3) out(paste0("dass_items", r), dass[r, ])
dr <- (dass + 1) / 2
out("dass_D", rowSums(dr[, c(3, 5, 10, 13, 16, 17, 21)]))
out("dass_A", rowSums(dr[, c(2, 4, 7, 9, 15, 19, 20)]))
out("dass_S", rowSums(dr[, c(1, 6, 8, 11, 12, 14, 18)]))

# "QLTTherapieerfolg" on 1..14: seven-value moving means.
mm <- stats::filter(1:14, rep(1 / 7, 7), sides = 1)[7:14]
out("outcome", c(mm[1], mm[length(mm)], mm[1] - mm[length(mm)], max(mm), min(mm), max(mm) - min(mm), mm[1] - min(mm)))
