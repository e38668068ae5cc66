/*
 * Runs a matrix-building function as a stoppable step and hands over its result only when the step
 * completes.
 */
#include "script/commands/stoppable_matrix_step.h"

#include <utility>

#include "numeric/Matrix.h"
#include "numeric/pumped_step.h"

bool MakeMatrixUnlessStopped(std::size_t elements, const std::function<Matrix(const ProgressPoll&)>& make, Matrix& m,
                             const std::function<bool()>& stopPressed)
{
    // The pass fills a separate matrix, so a stop halfway cannot leave m partly overwritten.
    Matrix made;
    if (!RunStoppableStep(elements, [&](const ProgressPoll& poll) { made = make(poll); }, stopPressed))
        return false;
    m = std::move(made);
    return true;
}
