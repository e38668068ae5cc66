#include "long_run_bounds.h"

const std::vector<LongRunBound>& LongRunBounds()
{
    static const std::vector<LongRunBound> bounds = {
    };
    return bounds;
}

const std::vector<LongRunElsewhere>& LongRunMadeStoppableElsewhere()
{
    static const std::vector<LongRunElsewhere> elsewhere = {
    };
    return elsewhere;
}
