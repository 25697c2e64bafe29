#pragma once

#include <cstdint>

namespace kv {

// A grid that shows the project's colours. The data grid implements it.
class GridColorTarget {
 public:
  virtual ~GridColorTarget() = default;
  virtual void SetDefaultCellBackColor(std::uint32_t color) = 0;
  virtual void SetActiveCellColor(std::uint32_t color) = 0;
  virtual void SetSelectCellColor(std::uint32_t color) = 0;
};

}  // namespace kv
