# Loads and saves the work-sheet file of bench/worksheet_io.cpp with R's
# data.table and with the program, in alternating rounds of one run, so
# that both meet the same machine load: 1,000,000 rows x 10 columns, a names
# row, values between -1000 and 1000 with 5 decimals and a decimal comma,
# TAB separated, CR LF line ends (about 103 MB).
#
# Run: Rscript bench/worksheet_io_reference.R [bench program] [rounds] [file]
#   bench program: build/bench/bench_worksheet_io (without it only R is timed)
#   rounds: how often the whole comparison is repeated (default 5)
#   file: where the sheet is written once (default: a file in the temp folder)
#
# Every round times, for 4 and 8 threads (setDTthreads and the program's
# pieces), 5 runs of
#   fread                    against the program's File > Open path,
#   fwrite + sync of the file against the program's File > Save path
#                            (temporary file, flush to disk, rename),
# data.table first in odd rounds and the program first in even ones, and
# prints the medians, the CPU seconds of all threads in the median run and
# the machine load (uptime) before it. The summary gives the medians of all
# rounds' runs and their ratio.
suppressMessages(library(data.table))
args <- commandArgs(trailingOnly = TRUE)
bench <- if (length(args) > 0 && nzchar(args[1])) normalizePath(args[1]) else ""
rounds <- if (length(args) > 1) as.integer(args[2]) else 5L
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

# Wall-clock and CPU seconds (all threads) of `runs` runs of f.
timed <- function(f) {
  times <- replicate(runs, system.time(f()))
  data.frame(wall = unname(times["elapsed", ]), cpu = unname(times["user.self", ] + times["sys.self", ]))
}

# The same for the program, from Google Benchmark's CSV output (its time
# is the wall clock, its CPU time that of all threads).
program <- function(name, threads) {
  if (!nzchar(bench)) return(data.frame(wall = NA_real_, cpu = NA_real_))
  filter <- sprintf("--benchmark_filter=^BM_LoadAndSaveThroughSheetWindow/%s/%d/", name, threads)
  lines <- system2(bench, c(filter, "--benchmark_format=csv"), stdout = TRUE, stderr = FALSE,
                   env = sprintf("ZELVOX_BENCH_FILE=%s", shQuote(path)))
  header <- grep("^name,", lines)
  if (length(header) == 0) stop("no benchmark output from ", bench)
  table <- read.csv(text = lines[header:length(lines)])
  table <- table[!grepl("_(mean|median|stddev|cv|min)$", table$name), ]
  if (nrow(table) == 0) stop("no runs in the output of ", bench)
  scale <- c(ns = 1e-9, us = 1e-6, ms = 1e-3, s = 1)[[table$time_unit[1]]]
  data.frame(wall = table$real_time * scale, cpu = table$cpu_time * scale)
}

fread_runs <- function() timed(function() fread(path, sep = "\t", dec = ","))
fwrite_runs <- function() {
  d <- fread(path, sep = "\t", dec = ",")
  on.exit(rm(d))
  timed(function() {
    fwrite(d, out, sep = "\t", dec = ",", eol = "\r\n")
    system2("sync", out)
  })
}

# The median run's wall and CPU seconds.
middle <- function(t) {
  t <- t[order(t$wall), ]
  t[ceiling(nrow(t) / 2), ]
}

line <- function(what, program, peer, peerName) {
  p <- middle(program)
  r <- middle(peer)
  sprintf("    %s %.3f s (CPU %.2f s), %s %.3f s (CPU %.2f s), ratio %.2f\n", what, p$wall, p$cpu, peerName, r$wall,
          r$cpu, p$wall / r$wall)
}

all <- list()
keep <- function(key, t) all[[key]] <<- rbind(all[[key]], t)

for (round in seq_len(rounds)) {
  cat(sprintf("round %d, %s\n", round, trimws(system("uptime", intern = TRUE))))
  for (threads in c(4L, 8L)) {
    setDTthreads(threads)
    if (round %% 2 == 1) {
      r <- fread_runs()
      zr <- program("load", threads)
      w <- fwrite_runs()
      zw <- program("save", threads)
    } else {
      zr <- program("load", threads)
      r <- fread_runs()
      zw <- program("save", threads)
      w <- fwrite_runs()
    }
    keep(paste("fread", threads), r)
    keep(paste("load", threads), zr)
    keep(paste("fwrite", threads), w)
    keep(paste("save", threads), zw)
    cat(sprintf("  %d threads (medians of %d runs):\n", threads, runs), line("load", zr, r, "fread"),
        line("save", zw, w, "fwrite + sync"), sep = "")
  }
}
cat(sprintf("all %d rounds, %s\n", rounds, trimws(system("uptime", intern = TRUE))))
for (threads in c(4L, 8L))
  cat(sprintf("  %d threads (medians of %d runs):\n", threads, rounds * runs),
      line("load", all[[paste("load", threads)]], all[[paste("fread", threads)]], "fread"),
      line("save", all[[paste("save", threads)]], all[[paste("fwrite", threads)]], "fwrite + sync"), sep = "")
unlink(out)
