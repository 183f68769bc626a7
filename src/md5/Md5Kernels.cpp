#include "Md5Kernel.h"

namespace md5 {

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    // Slowest first: the last entry is the one in use.
    std::vector<Kernel> list{{"scalar", Md5BlocksScalar}, {"fast", Md5BlocksFast}};
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
      list.push_back({"ternary", Md5BlocksTernary});
    }
    return list;
  }();
  return kernels;
}

const Kernel& ActiveKernel() {
  static const Kernel& active = SupportedKernels().back();
  return active;
}

}  // namespace md5
