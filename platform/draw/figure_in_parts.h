#pragma once
// A drawing of very many primitives (a line with a circle on each of a
// million values, a phase-space figure with a box on every point) given to
// a context as one object that draws itself part by part. A window's kept
// picture keeps the object instead of recording every primitive, which
// would take as long as drawing them, and draws it in slices with the rest
// of the picture; every other context draws it whole at once. The object
// holds what it draws (it outlives the paint that made it), so it may be
// drawn long after.

#include <cstddef>
#include <functional>

#include "platform/draw/draw_objects.h"

namespace platform {

class DrawTarget;

class FigureInParts {
public:
    virtual ~FigureInParts() = default;
    virtual std::size_t Parts() const = 0;
    // Draws the parts from `from` on onto target, in the state s the
    // context had when the figure was given (the figure may change pens
    // and brushes in its own copy), until all are drawn or `enough`, asked
    // after each part when given, says so. Returns the first part not drawn
    // (Parts() when all are).
    virtual std::size_t Draw(DrawTarget& target, const DrawState& s, std::size_t from,
                             const std::function<bool()>& enough) const = 0;
    // Where the context's current position stands after the whole figure.
    virtual Point EndPosition(const DrawState& s) const = 0;
};

}  // namespace platform
