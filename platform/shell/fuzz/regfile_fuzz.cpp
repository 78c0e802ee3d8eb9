// libFuzzer entry: any bytes as REG.DAT. What reads must write out and read back the same.
#include "platform/shell/regfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace px::shell;
  const RegFileParse first = parseRegFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first.ok) return 0;
  const std::string written = formatRegFile(first.root);
  const RegFileParse second = parseRegFile(written);
  if (!second.ok || formatRegFile(second.root) != written) std::abort();
  return 0;
}
