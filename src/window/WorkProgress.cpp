#include "window/WorkProgress.h"

#include <algorithm>

namespace zelvar::window {

namespace {

// kSteps is the bar's range: a thousandth of the work is the least it shows.
constexpr int kSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QWidget* parent) : QProgressBar(parent) {
  setRange(0, kSteps);
  hide();
}

void WorkProgress::showProgress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return setRange(0, 0);
  setRange(0, kSteps);
  const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  setValue(static_cast<int>(share * kSteps));
}

}  // namespace zelvar::window
