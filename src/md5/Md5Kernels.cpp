#include "Md5Kernel.h"

namespace md5 {

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{{"scalar", Md5BlocksScalar}};
    return list;
  }();
  return kernels;
}

const Kernel& ActiveKernel() {
  static const Kernel& active = SupportedKernels().back();
  return active;
}

}  // namespace md5
