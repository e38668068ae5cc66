# X-axis labels of the time-series graph for series of 301, 302 and
# 1,000,000 values, from the written layout rules in exact integer steps
# (Rscript make_x_label_reference.R > x_label_reference.txt).
#
# count = values - 1; the label step is 1 up to a count of 300, 10 up to
# 1000, else 100; a label every ceil(count / step / 10) steps. Positions
# are counted from the plot's left edge in units of one value: minor tick
# j sits at j * step - 1 and is drawn while that is below count and not
# negative; labelled tick i sits at i * every * step - 1, is drawn while
# that is below count, and reads " q " with q = i * every * step. The end
# labels read " 1 " and " <values> ".
line <- function(...) cat(paste(..., sep = "|"), "\n", sep = "")
cat("# Computed once with R ", R.version$major, ".", R.version$minor, " by make_x_label_reference.R.\n", sep = "")
for (values in c(301, 302, 1000000)) {
  count <- values - 1
  step <- if (count <= 300) 1 else if (count <= 1000) 10 else 100
  every <- ceiling(count / step / 10)
  minor <- 0
  j <- 0
  while (j * step - 1 < count) {
    if (j * step - 1 >= 0) minor <- minor + 1
    j <- j + 1
  }
  labels <- character(0)
  i <- 1
  while (i * every * step - 1 < count) {
    labels <- c(labels, sprintf(" %d ", as.integer(i * every * step)))
    i <- i + 1
  }
  v <- sprintf("%d", as.integer(values))
  line("series", v, sprintf("%d", as.integer(count)), step, every, minor)
  line("labels", v, paste(labels, collapse = "|"))
  line("ends", v, " 1 ", sprintf(" %d ", as.integer(values)))
}
