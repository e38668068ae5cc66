# Times R's data.table on the work-sheet file of bench/worksheet_io.cpp:
# 1,000,000 rows x 10 columns, a names row, values of 9 significant digits
# with a decimal comma, TAB separated, CR LF line ends.
# Run: Rscript worksheet_io_reference.R [file]
# Writes the file when it does not exist (the bench reads it when
# ZELVOX_BENCH_FILE names it), then prints the minimum of 21 runs of fread
# and fwrite on 1 and 4 threads, and of sort() on 1,000,000 doubles.
suppressMessages(library(data.table))
args <- commandArgs(trailingOnly = TRUE)
path <- if (length(args) > 0) args[1] else file.path(tempdir(), "zelvox-reference.dat")
if (!file.exists(path)) {
  set.seed(7)
  d <- as.data.table(setNames(replicate(10, signif(runif(1e6, -1000, 1000), 9), simplify = FALSE),
                              paste("Item", 1:10)))
  fwrite(d, path, sep = "\t", dec = ",", eol = "\r\n")
}
best <- function(f) min(replicate(21, system.time(f())[["elapsed"]]))
for (threads in c(1, 4)) {
  setDTthreads(threads)
  r <- best(function() fread(path, sep = "\t", dec = ","))
  d <- fread(path, sep = "\t", dec = ",")
  out <- tempfile(fileext = ".dat")
  w <- best(function() fwrite(d, out, sep = "\t", dec = ",", eol = "\r\n"))
  unlink(out)
  cat(sprintf("threads %d: fread %.3f s, fwrite %.3f s\n", threads, r, w))
}
x <- runif(1e6)
cat(sprintf("sort of 1,000,000 doubles: %.3f s\n", best(function() sort(x))))
cat("file:", path, file.info(path)$size / 1e6, "MB\n")
