# A coding file of therapy sessions and the results file its pattern
# analysis writes: patterns, frequency tables ranked by the Shell sort with
# halved gaps, and the regression of log10(records left) over the rank by
# lm(). Run: Rscript make_pattern_reference.R (writes coding_sessions.txt
# and pattern_results.txt, the latter in Windows-1252).

set.seed(141)
n <- 23
therapist_codes <- list(c(1,0,0,0,0,0,0,0,0,1), c(0,1,0,0,0,0,0,0,0,0), c(1,1,0,0,0,0,0,0,0,0), c(0,0,0,0,0,0,0,1,0,0))
client_codes <- list(c(1,0,0,0,0,0,1), c(0,1,0,0,0,0,0), c(0,0,1,1,0,0,0))
pick_t <- rep(c(3, 1, 4, 2), length.out = n)
pick_c <- rep(c(2, 3, 1), length.out = n)
times <- c(0, seq(5, by = 5, length.out = n - 1))
codes <- t(sapply(1:n, function(i) c(therapist_codes[[pick_t[i]]], client_codes[[pick_c[i]]])))

# The file: a header line of words, values written as 1 or 0, some ones as
# "0,5" and some zeros as "-1", record 7 split over two lines, no final line break.
fmt_code <- function(v, i, j) {
  if (v > 0) return(if ((i + j) %% 5 == 0) "0,5" else "1")
  if ((i * j) %% 7 == 3) "-1" else "0"
}
lines <- "Zeitpunkt\tTherapeut\tKlientin\tCodes der Sitzung"
for (i in 1:n) {
  fields <- c(as.character(times[i]), sapply(1:17, function(j) fmt_code(codes[i, j], i, j)))
  if (i == 7) {
    lines <- c(lines, paste(fields[1:9], collapse = "\t"), paste(fields[10:18], collapse = "\t"))
  } else {
    lines <- c(lines, paste(fields, collapse = "\t"))
  }
}
writeBin(charToRaw(paste(lines, collapse = "\r\n")), "coding_sessions.txt")

bits_value <- function(b) sum(b * 2^((length(b) - 1):0))
therapist <- apply(codes[, 1:10, drop = FALSE], 1, bits_value)
client <- apply(codes[, 11:17, drop = FALSE], 1, bits_value)
as_bits <- function(p, digits) paste(rev(as.integer(intToBits(p))[1:digits]), collapse = "")

# Shell sort with halved gaps; an element moves forward only past strictly worse keys.
shell_sort <- function(records, key, descending) {
  n <- nrow(records)
  gap <- n %/% 2
  while (gap > 0) {
    if (gap < n) for (i in (gap + 1):n) {
      moving <- records[i, , drop = FALSE]
      j <- i
      while (j > gap && (if (descending) records[j - gap, key] < moving[[key]] else records[j - gap, key] > moving[[key]])) {
        records[j, ] <- records[j - gap, , drop = FALSE]
        j <- j - gap
      }
      records[j, ] <- moving
    }
    gap <- gap %/% 2
  }
  records
}

frequency_table <- function(patterns) {
  sorted <- shell_sort(data.frame(Pattern = patterns), "Pattern", FALSE)
  counts <- table(sorted$Pattern)
  tab <- data.frame(Pattern = as.integer(names(counts)), Count = as.integer(counts))
  tab <- shell_sort(tab, "Count", TRUE)
  tab$Rank <- seq_len(nrow(tab))
  tab
}

series_rows <- function(patterns, tab, digits) {
  ranks <- tab$Rank[match(patterns, tab$Pattern)]
  paste0(sprintf("%i\t%i\t", times, ranks), sapply(patterns, as_bits, digits = digits), "\r\n", collapse = "")
}

table_rows <- function(tab, digits) {
  share <- tab$Count / n * 100
  paste0(sprintf("%i.\t%i (%.2f%%)\t%.2f%%\t", tab$Rank, tab$Count, share, cumsum(share)),
         sapply(tab$Pattern, as_bits, digits = digits), "\r\n", collapse = "")
}

complexity <- function(tab) {
  remaining <- n
  out <- ""
  x <- c(); y <- c()
  for (i in seq_len(nrow(tab))) {
    if (tab$Count[i] < 2) next
    remaining <- remaining - tab$Count[i]
    out <- paste0(out, sprintf("%i\t%.0f\t%.4f\r\n", i, remaining, log10(remaining)))
    if (remaining > 0) { x <- c(x, i); y <- c(y, log10(remaining)) }
  }
  fit <- lm(y ~ x)
  out <- gsub("-Inf", "-inf", out)
  paste0(out, sprintf("\r\nKomplexit\u00e4tsma\u00df\r\n\r\n%.0f\t%.4f\t%.4f\t%.4f\r\n\r\n",
                      length(x), coef(fit)[2], coef(fit)[1], cor(x, y)))
}

ct <- frequency_table(client)
tt <- frequency_table(therapist)
text <- paste0("Klientin Musterzeitreihe\r\n\r\n", series_rows(client, ct, 7), "\r\n\r\n",
               "Therapeut Musterzeitreihe\r\n\r\n", series_rows(therapist, tt, 10), "\r\n\r\n",
               "Klientin\r\n\r\n", table_rows(ct, 7), "\r\n\r\n",
               "Therapeut\r\n\r\n", table_rows(tt, 10), "\r\n\r\n",
               "Klientin\r\n", complexity(ct), "Therapeut\r\n", complexity(tt))
writeBin(iconv(text, "UTF-8", "CP1252", toRaw = TRUE)[[1]], "pattern_results.txt")
