// The last failing status of an object, as GetLastStatus reports it (and then forgets it).
#pragma once

#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx::gdip {

class LastStatus {
 public:
  Status GetLastStatus() const {
    Status s = last_;
    last_ = Ok;
    return s;
  }

 protected:
  // Records a failure and passes the status through.
  Status Report(Status s) const {
    if (s != Ok) last_ = s;
    return s;
  }

 private:
  mutable Status last_ = Ok;
};

}  // namespace vx::gdip
