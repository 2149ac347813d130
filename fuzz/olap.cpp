// Fuzz target: near-field files read by the overlap tool. The input holds
// the reference file and up to 20 comparison files, one after the other,
// each part after the first opened by a line "#--- NEXT"; OLAP compares the
// reference with every comparison file and writes its report.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "tools/olap.h"

namespace {

constexpr std::string_view kNext = "#--- NEXT\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  fz::begin("");
  std::array<Text72, 21> names;
  int n = -1;  // parts written after the reference
  for (;;) {
    const std::size_t cut = in.find(kNext);
    const std::string name = n < 0 ? "ref.nf" : "c" + std::to_string(n + 1) + ".nf";
    fz::file(name.c_str(), in.substr(0, cut));
    if (n >= 0) names[static_cast<std::size_t>(n + 1)] = name;
    ++n;
    if (cut == std::string_view::npos || n == kOlapMaxCmp) break;
    in.remove_prefix(cut + kNext.size());
  }
  fz::run([&] { OLAP(Text72("ref.nf"), Text72("ref.ovp"), n, names); });
  return 0;
}
