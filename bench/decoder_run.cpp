// One decoding job as a whole process, for bench/decoder_speed.sh to time beside `arj x` and
// libmspack: an ARJ member extracted by ArjExtractor, or an SZDD file expanded.
//   decoder_run arj ARCHIVE MEMBER TARGET    (host paths from the root)
//   decoder_run szdd SOURCE TARGET
#include "bench/host_byte_files.h"
#include "install/arj/arj_extractor.h"
#include "install/arj/host_files.h"
#include "platform/lzexpand/szdd.h"

#include <cstdio>
#include <string_view>

namespace {

int extractArj(const char* archive, const char* member, const char* target) {
  install::arj::HostFiles files;
  install::arj::CopyProgress progress;
  install::arj::ArjExtractor extractor(files, progress);
  const int result = extractor.ExtractArchive(archive, member, target);
  if (result != 0) std::fprintf(stderr, "decoder_run: extracting %s from %s gave %d\n", member, archive, result);
  return result == 0 ? 0 : 1;
}

int expandSzdd(const char* source, const char* target) {
  px::bench::FileReader in(source);
  px::bench::FileWriter out(target);
  if (!in.opened() || !out.opened()) {
    std::fprintf(stderr, "decoder_run: cannot open %s or %s\n", source, target);
    return 1;
  }
  const long written = px::lz::copyExpanded(in, out);
  if (written < 0 || !out.close()) {
    std::fprintf(stderr, "decoder_run: expanding %s failed (%ld)\n", source, written);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view job = argc > 1 ? argv[1] : "";
  if (job == "arj" && argc == 5) return extractArj(argv[2], argv[3], argv[4]);
  if (job == "szdd" && argc == 4) return expandSzdd(argv[2], argv[3]);
  std::fprintf(stderr, "usage: decoder_run arj ARCHIVE MEMBER TARGET | decoder_run szdd SOURCE TARGET\n");
  return 2;
}
