# Reference values of the Cox regression, the Kaplan-Meier tables with their
# log-rank tests and the case matching.
# Run: Rscript make_survival_reference.R > survival_reference.txt
# Needs r-cran-survival.
suppressMessages(library(survival))

out <- function(key, v) {
  cells <- ifelse(is.na(v), "MISSING", sprintf("%.17g", v))
  cat(key, paste(cells, collapse = " "), "\n")
}
cat("# made by make_survival_reference.R with", R.version.string, "and survival",
    as.character(packageVersion("survival")), "\n")

# --- Cox data: heavy ties, censoring at event times and at the longest time,
# missing cells (rows with one are left out by the analysis).
set.seed(31)
n <- 90
x1 <- round(rnorm(n, 50, 10), 1)
x2 <- round(runif(n, 0, 4), 2)
x3 <- round(rnorm(n), 2)
g <- sample(0:1, n, replace = TRUE)
rate <- exp(0.05 * (x1 - 50) + 0.4 * x2 + 0.6 * g - 1)
time <- pmax(1, round(rexp(n, rate) * 4))    # integers: many ties
status <- as.numeric(runif(n) < 0.75)
time[time > 20] <- 20                          # several cases at the longest time ...
status[time == 20] <- 0                        # ... all censored there
status[c(3, 4)] <- c(0, 1); time[c(3, 4)] <- time[5]  # censored at an event time
x1[7] <- NA; x3[12] <- NA; time[19] <- NA; status[25] <- NA
out("cox.time", time); out("cox.status", status)
out("cox.x1", x1); out("cox.x2", x2); out("cox.x3", x3); out("cox.g", g)

d <- na.omit(data.frame(time, status, x1, x2, x3, g))
# The engine's row order: longest time first, censored before events.
d <- d[order(-d$time, d$status), ]

cox_reference <- function(name, vars) {
  f <- coxph(reformulate(vars, "Surv(time, status)"), data = d, ties = "breslow",
             control = coxph.control(eps = 1e-10, toler.chol = 1e-12, iter.max = 100))
  b <- coef(f); se <- sqrt(diag(vcov(f)))
  out(paste0(name, ".b"), b); out(paste0(name, ".se"), se)
  out(paste0(name, ".p"), 2 * pnorm(-abs(b / se)))
  out(paste0(name, ".limits"), c(rbind(b - 1.96 * se, b + 1.96 * se)))
  out(paste0(name, ".hr"), c(rbind(exp(b), exp(b - 1.96 * se), exp(b + 1.96 * se))))
  ll <- -2 * f$loglik
  out(paste0(name, ".ll"), c(ll, ll[1] - ll[2], pchisq(ll[1] - ll[2], length(vars), lower.tail = FALSE)))
  # Baseline survival at the means: Kalbfleisch-Prentice factors at single
  # event times, Breslow increments where events tie.
  means <- as.data.frame(t(colMeans(d[, vars, drop = FALSE])))
  kp <- survfit(f, newdata = means, stype = 1, ctype = 1)
  br <- survfit(f, newdata = means, stype = 2, ctype = 1)
  et <- sort(unique(d$time[d$status == 1]))
  s <- 1; bt <- c(); bs <- c()
  for (t in et) {
    deaths <- sum(d$time == t & d$status == 1)
    i <- match(t, kp$time)
    prevkp <- if (i == 1) 1 else kp$surv[i - 1]
    prevbr <- if (i == 1) 0 else br$cumhaz[i - 1]
    factor <- if (deaths == 1) kp$surv[i] / prevkp else exp(-(br$cumhaz[i] - prevbr))
    s <- s * factor; bt <- c(bt, t); bs <- c(bs, s)
  }
  out(paste0(name, ".baseline.time"), bt); out(paste0(name, ".baseline.s"), bs)
  lp <- as.vector(as.matrix(d[, vars, drop = FALSE]) %*% b - sum(colMeans(d[, vars, drop = FALSE]) * b))
  out(paste0(name, ".predicted"), s^exp(lp))
  out(paste0(name, ".cindex"), concordance(f)$concordance)
  nn <- nrow(d)
  pr <- function(r) pt(-abs(r * sqrt((nn - 2) / (1 - r^2))), nn - 2)
  r <- cor(lp, d$time)
  out(paste0(name, ".rtime"), c(-r, nn, pr(r)))
  change <- c(0, as.numeric(diff(d$time) != 0 | diff(d$status) != 0))
  trank <- cumsum(change)
  srank <- match(-lp, sort(unique(-lp))) - 1
  rr <- cor(trank, srank)
  out(paste0(name, ".rrank"), c(-rr, nn, pr(rr)))
}
out("cox.n", nrow(d))
cox_reference("full", c("x1", "x2", "x3", "g"))

# Stepwise: forward entry at p <= 0.05 and backward removal at p > 0.1,
# each likelihood-ratio chi-square against the model as it stands.
m2ll <- function(vars) {
  if (length(vars) == 0) return(-2 * coxph(Surv(time, status) ~ 1, data = d, ties = "breslow")$loglik)
  -2 * coxph(reformulate(vars, "Surv(time, status)"), data = d, ties = "breslow",
             control = coxph.control(eps = 1e-10, toler.chol = 1e-12, iter.max = 100))$loglik[2]
}
all <- c("x1", "x2", "x3", "g")
sel <- c(); J <- m2ll(c()); step <- 0
repeat {
  cand <- setdiff(all, sel)
  imp <- sapply(cand, function(v) J - m2ll(c(sel, v)))
  best <- which.max(imp); p <- pchisq(imp[best], 1, lower.tail = FALSE)
  if (p <= 0.05) sel <- c(sel, cand[best])
  out(paste0("step.", step), c(0, imp[best], p, match(sel, all)))
  step <- step + 1
  if (p > 0.05) break
  J <- J - imp[best]
  if (length(sel) == length(all)) break
  if (length(sel) >= 2) {
    inc <- sapply(sel, function(v) m2ll(setdiff(sel, v)) - J)
    w <- which.min(inc); pb <- pchisq(inc[w], 1, lower.tail = FALSE)
    if (pb > 0.1) { step <- step + 1; J <- J + inc[w]; sel <- sel[-w] }
    out(paste0("step.", step, "back"), c(1, inc[w], pb, match(sel, all)))
  }
}
out("step.final", match(sel, all))
cox_reference("final", sel)

# --- Kaplan-Meier: three levels, ties, a cut-off at time 12.
set.seed(5)
n <- 70
kg <- sample(c(1, 2, 4), n, replace = TRUE)
kt <- pmax(1, round(rexp(n, c(0.08, 0.12, 0.2)[match(kg, c(1, 2, 4))])))
ks <- as.numeric(runif(n) < 0.8)
kt[5] <- NA; kg[9] <- NA
out("km.time", kt); out("km.status", ks); out("km.group", kg)
cut <- 12
kd <- na.omit(data.frame(t = kt, s = ks, g = kg))
kd$s[kd$t > cut] <- 0; kd$t[kd$t > cut] <- cut
times <- sort(unique(kd$t))
out("km.times", times)
all_fit <- survfit(Surv(t, s) ~ 1, data = kd)
out("km.overall", summary(all_fit, times = times, extend = TRUE)$surv)
for (lv in sort(unique(kd$g))) {
  sub <- kd[kd$g == lv, ]
  out(paste0("km.level", lv, ".counts"), c(nrow(sub), sum(sub$s)))
  fl <- survfit(Surv(t, s) ~ 1, data = sub)
  out(paste0("km.level", lv), summary(fl, times = times, extend = TRUE)$surv)
}
lv <- sort(unique(kd$g))
for (a in seq_along(lv)) for (b in seq_along(lv)) if (a < b) {
  sd <- survdiff(Surv(t, s) ~ g, data = kd[kd$g %in% lv[c(a, b)], ])
  out(sprintf("km.logrank.%g.%g", lv[a], lv[b]),
      c(sd$obs[1] - sd$exp[1], sqrt(sd$var[1, 1]), sd$chisq, pchisq(sd$chisq, 1, lower.tail = FALSE)))
}

# --- Case matching by the rules, written as the report lines.
lab <- c(101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112)
grp <- c(1, 2, 2, 1, 2, 0, 1, 2, 2, 1, 2, 1)
v1 <- c(10, 13, 11, 10, 30, 5, 20, NA, 19, 10, 12, 25)
v2 <- c(1, 2, 1, 1, 0, 3, 2, 1, 2, NA, 1, 0)
w <- c(1, 2)
out("match.label", lab); out("match.group", grp); out("match.v1", v1); out("match.v2", v2)
used <- c()
for (r in seq_along(lab)) {
  if (grp[r] != 1) next
  line <- sprintf("Key found at line %d, Lable = %.0f - ", r, lab[r])
  best <- Inf; br <- 0; big <- 0; bc <- 0
  if (!anyNA(c(v1[r], v2[r]))) for (c in seq_along(lab)) {
    if (grp[c] != 2 || c %in% used || anyNA(c(v1[c], v2[c]))) next
    terms <- c((v1[c] - v1[r])^2 * w[1], (v2[c] - v2[r])^2 * w[2])
    dv <- sum(terms)
    if (dv < best) { best <- dv; br <- c; big <- max(terms); bc <- c(3, 4)[which.max(terms)] }
  }
  if (br == 0) line <- paste0(line, "No match") else {
    used <- c(used, br)
    line <- paste0(line, sprintf("Best Match at line %d, lable = %.0f - with deviation = %f (max deviation %f at column %d)\t%.0f\t%.0f\t%f",
                                 br, lab[br], best, big, bc, lab[r], lab[br], best))
  }
  cat("match.group.line", line, "\n", sep = "\t")
}
for (i in seq_along(lab)) {
  best <- Inf; br <- 0
  for (j in seq_along(lab)) {
    if (j == i) next
    ok <- !is.na(c(v1[i], v2[i])) & !is.na(c(v1[j], v2[j]))
    if (!any(ok)) next
    dv <- sum(((c(v1[j], v2[j]) - c(v1[i], v2[i]))^2 * w)[ok])
    if (dv < best) { best <- dv; br <- j }
  }
  line <- if (br == 0) sprintf("Best Match for lable %.0f - No match", lab[i]) else
    sprintf("Best Match for lable %.0f, lable = %.0f - with deviation = %f", lab[i], lab[br], best)
  cat("match.total.line", line, "\n", sep = "\t")
}
