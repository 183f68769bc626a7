#include "base64/Kernel.h"

namespace zelvar::base64 {

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{ScalarKernel()};
    for (const Kernel* kernel : {Avx2Kernel(), Avx512Kernel()}) {
      if (kernel != nullptr) list.push_back(*kernel);
    }
    return list;
  }();
  return kernels;
}

const Kernel& ActiveKernel() {
  static const Kernel& active = SupportedKernels().back();
  return active;
}

}  // namespace zelvar::base64
