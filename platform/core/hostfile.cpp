#include "platform/core/hostfile.h"

#include <fstream>
#include <system_error>

namespace px {

std::string replaceHostFile(const std::filesystem::path& target, const std::filesystem::path& temp,
                            std::string_view bytes) {
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot create " + temp.filename().string();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return "cannot write " + temp.filename().string();
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (!ec) return {};
  std::error_code ignored;
  std::filesystem::remove(temp, ignored);
  return "cannot replace " + target.filename().string() + ": " + ec.message();
}

}  // namespace px
