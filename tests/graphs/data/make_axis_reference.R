# Axis limits, tick steps and label texts of the graph windows, computed
# once with R (Rscript make_axis_reference.R > axis_reference.txt).
# Fields are separated by "|" so that the labels keep their blanks.
#
# Time-series graph: limits from the data (or fixed), the tick step, every
# tick k * step inside the limits (k = 1, 2, ... up to the upper limit, then
# -1, -2, ... down to the lower one), its label (the value divided by the
# amplification, whole numbers without decimals, else 1 decimal, 2 below a
# step of 0.1, 3 below 0.049 and below 0.001 as many as the step needs), and
# the two end labels.
# X-y plot: rounded ranges, the step floor(range / 20) + 0.5, the ticks
# inside the range with every n-th labelled (n = floor(range / step / 7) + 1,
# counted from the first tick on each side, the x count carried over to the
# negative side), labels "%6.1f ".

nice_limits <- function(a, b) {
  if (a == b) a <- a + 1
  hi <- max(a, b); lo <- min(a, b)
  for (n in 0:10) {
    if (n > 9) return(c(0, 0))
    if (any(floor(c(hi, lo, -lo, -hi) + 0.5) > 0)) return(c(ceiling(hi), floor(lo)) / 10^n)
    hi <- hi * 10; lo <- lo * 10
  }
}

nice_step <- function(r) {
  e <- floor(log10(r)); m <- r / 10^e          # r = m * 10^e, 1 <= m < 10
  # The step makes r hold between 5 and 50 steps: a in (5, 50] is r scaled.
  a <- if (m <= 5) m * 10 else m
  p <- if (m <= 5) e - 1 else e                  # a * 10^p = r
  unit <- if (a > 10 && a <= 20) 2 else if (a > 20 && a <= 50) 5 else 1
  unit * 10^p
}

decimals_for <- function(s) {
  if (s >= 0.1) return(1)
  if (s >= 0.049) return(2)
  if (s >= 0.001) return(3)
  d <- 4
  while (d < 12 && abs(s * 10^d - round(s * 10^d)) >= 1e-6) d <- d + 1
  d
}

is_whole <- function(x) abs(x - round(x)) < 1e-9
comma <- function(text) sub(".", ",", text, fixed = TRUE)
label <- function(value, d) sprintf(paste0("%6.", d, "f "), value)

line <- function(...) cat(paste(..., sep = "|"), "\n", sep = "")

series <- list(
  list(name = "small", lo = 0.0012, hi = 0.0047, ext = 1, fixed = NULL),
  list(name = "amplified", lo = -1, hi = 1, ext = 2, fixed = c(2, -2)),
  list(name = "positive", lo = 0.4, hi = 36.8, ext = 1, fixed = NULL),
  list(name = "signed", lo = -123.4, hi = 98.7, ext = 1, fixed = NULL),
  list(name = "hundredths", lo = 0.01, hi = 0.09, ext = 1, fixed = NULL),
  list(name = "billion", lo = 999999990.5, hi = 1000000010.3, ext = 1, fixed = NULL)
)

cat("# Computed once with R ", R.version$major, ".", R.version$minor, " by make_axis_reference.R.\n", sep = "")
for (s in series) {
  lim <- if (is.null(s$fixed)) nice_limits(s$hi, s$lo) else s$fixed
  step <- nice_step(lim[1] - lim[2])
  line("series", s$name, sprintf("%.15g", s$lo), sprintf("%.15g", s$hi), s$ext, if (is.null(s$fixed)) 0 else 1)
  line("limits", s$name, sprintf("%.10g", lim[1]), sprintf("%.10g", lim[2]))
  line("step", s$name, sprintf("%.10g", step))
  last_decimals <- 0
  span <- function(a, b) if (b >= a) seq(a, b) else numeric(0)
  ks <- c(span(max(1, ceiling(lim[2] / step - 1e-9)), floor(lim[1] / step + 1e-9)),
          -span(max(1, ceiling(-lim[1] / step - 1e-9)), floor(-lim[2] / step + 1e-9)))
  for (k in ks) {
    t <- k * step
    if (t < lim[2] || t > lim[1] || k == 0) next
    shown <- t / s$ext
    d <- if (is_whole(shown)) 0 else decimals_for(step / s$ext)
    if (k > 0 && d > 0) last_decimals <- d
    line("ytick", s$name, sprintf("%.10g", t), label(shown, d), comma(label(shown, d)))
  }
  top <- label(lim[1] / s$ext, last_decimals)
  bottom_shown <- lim[2] / s$ext
  bottom <- label(bottom_shown, if (is_whole(bottom_shown)) 0 else decimals_for(step / s$ext))
  line("yend", s$name, "top", top, comma(top))
  line("yend", s$name, "bottom", bottom, comma(bottom))
}

# A curve like the D2's: log C(r) against log r for three embedding
# dimensions, laid one after another in one pair of vectors.
nice_range <- function(high, low) {
  for (n in 0:9) {
    if (any(floor(c(high, low, -low, -high) + 0.5) > 0)) {
      r <- c(ceiling(high), floor(low)) / 10^n
      if (r[1] <= r[2]) r <- r + c(1, -1)
      return(r)
    }
    high <- high * 10; low <- low * 10
  }
  c(1, -1)
}
logr <- rep(seq(-5.3, -0.2, length.out = 18), 3)
logc <- c(seq(-7.9, -0.3, length.out = 18), seq(-10.2, -0.5, length.out = 18), seq(-11.7, -0.6, length.out = 18))
axis_ticks <- function(axis, lim, carry) {
  step <- floor((lim[1] - lim[2]) / 20) + 0.5
  every <- floor((lim[1] - lim[2]) / step / 7) + 1
  line("xyaxis", axis, sprintf("%.10g", lim[1]), sprintf("%.10g", lim[2]), sprintf("%.10g", step), every)
  pos <- seq_len(max(0, ceiling(lim[1] / step) - 1))
  pos <- pos[pos * step < lim[1]]
  for (k in pos) if (k * step >= lim[2])
    line("xytick", axis, sprintf("%.10g", k * step), as.integer(k %% every == 0),
         label(k * step, 1), comma(label(k * step, 1)))
  start <- if (carry) length(pos) %% every else 0
  neg <- seq_len(max(0, ceiling(-lim[2] / step) - 1))
  neg <- neg[-neg * step > lim[2]]
  for (j in neg) if (-j * step <= lim[1])
    line("xytick", axis, sprintf("%.10g", -j * step), as.integer((start + j) %% every == 0),
         label(-j * step, 1), comma(label(-j * step, 1)))
}
line("xydata", sprintf("%.10g", min(logr)), sprintf("%.10g", max(logr)), sprintf("%.10g", min(logc)),
     sprintf("%.10g", max(logc)))
axis_ticks("x", nice_range(max(logr), min(logr)), TRUE)
axis_ticks("y", nice_range(max(logc), min(logc)), FALSE)
