#include "Base64Kernel.h"

namespace base64 {

// Avx2Kernel and Avx512Kernel give their kernel, or null when this CPU cannot run it.
const Kernel* Avx2Kernel();
const Kernel* Avx512Kernel();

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

}  // namespace base64
