// A process that asks Base64 and MD5 for the kernel of a short input from two threads at once,
// each thread asking the units in the other order, and prints the kernels: "base64 NAME" and
// "md5 NAME", one a line. It exits with 1 when the two threads were given different kernels.

#include <cstdio>
#include <latch>
#include <string>
#include <thread>

#include "base64/Kernel.h"
#include "md5/Kernel.h"

namespace base64 = zelvar::base64;
namespace md5 = zelvar::md5;

int main() {
  std::latch start(2);
  std::string names[2];
  std::thread threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = std::thread([&, t] {
      start.arrive_and_wait();
      std::string b, m;
      if (t == 0) {
        b = base64::Kernels::Active().name;
        m = md5::Kernels::Active().name;
      } else {
        m = md5::Kernels::Active().name;
        b = base64::Kernels::Active().name;
      }
      names[t] = "base64 " + b + "\nmd5 " + m + "\n";
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::fputs(names[0].c_str(), stdout);
  return names[0] == names[1] ? 0 : 1;
}
