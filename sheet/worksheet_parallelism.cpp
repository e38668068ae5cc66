/*
 * Keeps one process-wide setting, from which the number of work-sheet blocks is worked out.
 */
#include "sheet/worksheet_parallelism.h"

#include "numeric/parallel_chunks.h"

namespace {

WorkSheetParallelism& Setting()
{
    static WorkSheetParallelism setting;
    return setting;
}

}  // namespace

const WorkSheetParallelism& CurrentWorkSheetParallelism() { return Setting(); }

unsigned WorkSheetBlocks()
{
    const unsigned blocks = Setting().blocks;
    // Zero defers to KernelWorkerCount, asked anew on each call.
    return blocks > 0 ? blocks : KernelWorkerCount();
}

void SetWorkSheetParallelismForTesting(const WorkSheetParallelism& setting) { Setting() = setting; }
