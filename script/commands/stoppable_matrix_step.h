#pragma once
// A pass of the script's matrix commands over a whole matrix (a copy, a
// transpose, a product, the symmetry test): at a million rows it takes
// seconds, as most of it is fresh memory touched for the first time. It
// runs on a worker while the windows are served and asks its poll by blocks
// of rows, so that a Stop pressed meanwhile ends it as soon as a pass on the
// interface thread would end.

#include <cstddef>
#include <functional>

#include "numeric/progress_poll.h"

class Matrix;

// m = make(poll), make passing over about `elements` elements; stopPressed
// is asked as the windows are served. False, m unchanged, when Stop came
// before make ended (what it made is discarded).
bool MakeMatrixUnlessStopped(std::size_t elements, const std::function<Matrix(const ProgressPoll&)>& make, Matrix& m,
                             const std::function<bool()>& stopPressed);
