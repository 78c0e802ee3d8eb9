/*
 * Reads a host file whole, and replaces one by writing the new bytes to a temporary file and
 * renaming that over the target. Failures come back as nullopt or a message.
 */
#include "platform/core/hostfile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace px {

std::optional<std::string> readHostFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code form makes a missing path answer false rather than throw.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only bad() counts as a read error, since reaching the end of the file is expected.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string replaceHostFile(const std::filesystem::path& target, const std::filesystem::path& temp,
                            std::string_view bytes) {
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot create " + temp.filename().string();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Checked after flush, so a failed write is caught before the target is touched.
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
  // On a failed rename, the temporary file is removed and the target stays as it was.
  std::error_code ignored;
  std::filesystem::remove(temp, ignored);
  return "cannot replace " + target.filename().string() + ": " + ec.message();
}

}  // namespace px
