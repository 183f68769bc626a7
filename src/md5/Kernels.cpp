#include "md5/Kernel.h"

namespace zelvar::md5 {

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{{"scalar", BlocksScalar}, {"fast", BlocksFast}};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
      list.push_back({"ternary", BlocksTernary});
    }
    return list;
  }();
  return kernels;
}

const Kernel& ActiveKernel() {
  static const Kernel& active = SupportedKernels().back();
  return active;
}

}  // namespace zelvar::md5
