#include "Base64Kernel.h"

namespace base64 {

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{ScalarKernel()};
    return list;
  }();
  return kernels;
}

const Kernel& ActiveKernel() {
  static const Kernel& active = SupportedKernels().back();
  return active;
}

}  // namespace base64
