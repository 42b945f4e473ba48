// Test hook: makes the next drawing calls fail with OutOfMemory, as a real shortage would.
#pragma once

namespace vx::gdip {

// The next `count` drawing calls of this thread (fills, strokes, image draws) fail with
// OutOfMemory without drawing. 0 cancels.
void InjectDrawFailures(int count);
// Used by the drawing calls: true (and one failure fewer) while failures are pending.
bool TakeInjectedFailure();

}  // namespace vx::gdip
