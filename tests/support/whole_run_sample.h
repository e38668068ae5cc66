#pragma once
// The whole run of a test program (all its tests in one shuffled process,
// tests/CMakeLists.txt) takes in the ordinary run a sample of about one
// test in ZELVOX_WHOLE_RUN_ONE_IN, drawn from the commit's seed, and
// shuffles them in an order drawn from that seed too; under
// ZELVOX_CHECK_ALL it takes every test in the order its own seed gives.

namespace testsupport {

// Narrows the filter given on the command line to this run's sample (after
// InitGoogleTest). Nothing where the variable is unset or under CheckAll().
void NarrowWholeRunToSample();

}  // namespace testsupport
