// What the page commands share: --page N or --pages A-B, and the drawing layer held started.
#pragma once

#include <string>

#include "Command.h"

namespace tool {

// First and last from --page N or --pages A-B (1 to 1 without either); false with Error set
// when they are malformed or given together.
bool ReadPageRange(const CommandLine& args, const OptionSpec& Page, const OptionSpec& Pages, int& first, int& last,
                   std::string& error);

// Holds the drawing layer started for a command.
class DrawingLayer {
 public:
  DrawingLayer();
  ~DrawingLayer();
  DrawingLayer(const DrawingLayer&) = delete;
  DrawingLayer& operator=(const DrawingLayer&) = delete;
  bool started() const { return started_; }

 private:
  bool started_;
};

}  // namespace tool
