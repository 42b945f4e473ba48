#include <algorithm>
#include <cmath>

#include "render/GDIPTypes.h"

namespace vx {

TRectF GPRectToRectF(const TGPRectF& R) { return TRectF{R.X, R.Y, R.X + R.Width, R.Y + R.Height}; }

TGPRectF RectFToGPRect(const TRectF& R) {
  return TGPRectF(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::abs(R.Right - R.Left),
                  std::abs(R.Bottom - R.Top));
}

}  // namespace vx
