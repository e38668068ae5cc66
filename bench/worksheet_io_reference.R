# Loads and saves the work-sheet file of bench/worksheet_io.cpp with R's
# data.table and with the program, side by side in one run, so that both
# meet the same machine load: 1,000,000 rows x 10 columns, a names row,
# values between -1000 and 1000 with 5 decimals and a decimal comma, TAB
# separated, CR LF line ends (about 103 MB).
#
# Run: Rscript bench/worksheet_io_reference.R [bench program] [rounds] [file]
#   bench program: build/bench/bench_worksheet_io (without it only R is timed)
#   rounds: how often the whole comparison is repeated (default 3)
#   file: where the sheet is written once (default: a file in the temp folder)
#
# Every round gives, for 4 and 8 threads, the fastest and the median of 5 runs of
#   fread                    against the program's File > Open path,
#   fwrite + sync of the file against the program's File > Save path
#                            (temporary file, flush to disk, rename),
# with the CPU seconds of all threads in the fastest run, the ratios of the
# fastest and of the medians, and the machine load (uptime) before it.
suppressMessages(library(data.table))
args <- commandArgs(trailingOnly = TRUE)
bench <- if (length(args) > 0 && nzchar(args[1])) normalizePath(args[1]) else ""
rounds <- if (length(args) > 1) as.integer(args[2]) else 3L
path <- if (length(args) > 2) args[3] else file.path(tempdir(), "zelvox-worksheet-io.dat")
runs <- 5L

if (!file.exists(path)) {
  set.seed(48)
  d <- as.data.table(setNames(replicate(10, round(runif(1e6, -1000, 1000), 5), simplify = FALSE),
                              paste("Item", 1:10)))
  fwrite(d, path, sep = "\t", dec = ",", eol = "\r\n")
  rm(d)
}
cat(sprintf("file: %s, %.1f MB\n", path, file.info(path)$size / 1e6))
out <- paste0(path, ".fwrite")

# The fastest of `runs` runs: wall-clock seconds, and the CPU seconds of
# all threads in that run; and the median wall-clock seconds.
best <- function(f) {
  times <- replicate(runs, system.time(f()))
  fastest <- which.min(times["elapsed", ])
  c(wall = unname(times["elapsed", fastest]),
    cpu = unname(times["user.self", fastest] + times["sys.self", fastest]),
    median = median(unname(times["elapsed", ])))
}

# The same for the program, from Google Benchmark's CSV output (its time
# is the wall clock, its CPU time that of all threads).
program <- function(name, threads) {
  if (!nzchar(bench)) return(c(wall = NA_real_, cpu = NA_real_, median = NA_real_))
  filter <- sprintf("--benchmark_filter=^BM_LoadAndSaveThroughSheetWindow/%s/%d/", name, threads)
  lines <- system2(bench, c(filter, "--benchmark_format=csv"), stdout = TRUE, stderr = FALSE,
                   env = sprintf("ZELVOX_BENCH_FILE=%s", shQuote(path)))
  header <- grep("^name,", lines)
  if (length(header) == 0) stop("no benchmark output from ", bench)
  table <- read.csv(text = lines[header:length(lines)])
  runs <- table[!grepl("_(mean|median|stddev|cv|min)$", table$name), ]
  if (nrow(runs) == 0) stop("no runs in the output of ", bench)
  fastest <- runs[which.min(runs$real_time), ]
  scale <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)[[fastest$time_unit]]
  c(wall = fastest$real_time * scale, cpu = fastest$cpu_time * scale, median = median(runs$real_time) * scale)
}

line <- function(what, program, peer, peerName) {
  sprintf("    %s %.3f s (median %.3f, CPU %.2f s), %s %.3f s (median %.3f, CPU %.2f s), ratio %.2f (medians %.2f)\n",
          what, program[["wall"]], program[["median"]], program[["cpu"]], peerName, peer[["wall"]], peer[["median"]],
          peer[["cpu"]], program[["wall"]] / peer[["wall"]], program[["median"]] / peer[["median"]])
}

for (round in seq_len(rounds)) {
  cat(sprintf("round %d, %s\n", round, trimws(system("uptime", intern = TRUE))))
  for (threads in c(4L, 8L)) {
    setDTthreads(threads)
    r <- best(function() fread(path, sep = "\t", dec = ","))
    zr <- program("load", threads)
    d <- fread(path, sep = "\t", dec = ",")
    w <- best(function() {
      fwrite(d, out, sep = "\t", dec = ",", eol = "\r\n")
      system2("sync", out)
    })
    rm(d)
    zw <- program("save", threads)
    cat(sprintf("  %d threads:\n", threads), line("load", zr, r, "fread"), line("save", zw, w, "fwrite + sync"),
        sep = "")
  }
}
unlink(out)
