# Reference values of the script commands that rearrange the sheet, worked
# out here from the rules in plain R (no code of the program):
#   CenterSheet  - each column's valid part centred in the sheet's rows
#                  (odd gaps: the part is smoothed once by two-point means)
#   AppendToOne  - all columns stacked with column number and position
#   code columns - LoadAllIntoOne over files of 10, 5 and 7 rows
#   WordGrafik   - mean and SD of 1..5; valid share of 0, 2, 4 without 0
# Run: Rscript make_script_reference.R > script_reference.txt

fmt <- function(x) paste(ifelse(is.na(x), "NA", format(x, digits = 17, trim = TRUE)), collapse = " ")
out <- function(name, x) cat(name, fmt(x), "\n", sep = " ")

# --- CenterSheet: four columns, the longest has 10 rows.
rows <- 10
sheet <- list(
  A = c(3, 1, 4, 1, 5, 9, 2, 6, 5, 3),
  B = c(2, 7, 1, 8, 2, 8),
  C = c(NA, NA, 1, 4, 1, 4, 2, 1, 3),
  D = c(NA, NA, NA, NA, 1.5, 2.5, 4.5, 8.5)
)
for (name in names(sheet)) {
  col <- sheet[[name]]
  valid <- which(!is.na(col))
  part <- col[min(valid):max(valid)]
  d <- rows - length(part)
  if (d < 1) {
    centred <- c(col, rep(NA, rows - length(col)))
    label <- name
  } else if (d %% 2 == 0) {
    centred <- c(rep(NA, d / 2), part)
    label <- paste0("C.", name)
  } else {
    smooth <- (head(part, -1) + tail(part, -1)) / 2
    centred <- c(rep(NA, (d + 1) / 2), smooth)
    label <- paste0("C'.", name)
  }
  centred <- c(centred, rep(NA, rows - length(centred)))
  out(paste0("center_", name), centred)
  cat(paste0("centername_", name), label, "\n")
}

# --- AppendToOne: two columns of 3 and 2 values.
stack <- list(c(11, 12, 13), c(21, 22))
out("coll", unlist(lapply(seq_along(stack), function(i) rep(i, length(stack[[i]])))))
out("lfnr", unlist(lapply(stack, function(x) seq_along(x) - 1)))
out("ALL", unlist(stack))

# --- LoadAllIntoOne code columns: files of 10, 5 and 7 rows into an empty sheet.
sizes <- c(10, 5, 7)
out("code1", unlist(lapply(sizes, seq_len)))
out("code2", rep(seq_along(sizes), sizes))

# --- Word-processor statistics lines. The program's SD divides by N for
# two values or fewer and by N - 1 above that.
sdn <- function(v) { n <- length(v); sqrt(sum((v - mean(v))^2) / ifelse(n <= 2, n, n - 1)) }
x <- 1:5
cat(sprintf("wordgrafik AM = %.3f\tSD = %.3f\tN = %.0f\n", mean(x), sdn(x), length(x)))
y <- c(0, 2, 4)
v <- y[y != 0]
cat(sprintf("erweitert AM = %.3f\tSD = %.3f\tN(valide) = %.0f (%.2f%%)\tN = %.0f\n",
            mean(v), sdn(v), length(v), length(v) / length(y) * 100, length(y)))
