/*
 * Checks pxrun's options before a run makes any output. It lists what the run reads, including
 * every file the --cd sheet names, and what the run writes. It then compares each output with all
 * inputs and with the outputs listed before it, and returns the first clash as text.
 */
#include "platform/frontend/file_clashes.h"

#include "platform/hw/cuesheet.h"

#include <vector>

namespace px::frontend {

namespace {

namespace fs = std::filesystem;

struct NamedFile {
  std::string option;  // "--wave-in in.wav", "T1.BIN, a file --cd disc.cue names"
  fs::path path;
};

fs::path resolvedPath(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  // When even the absolute path cannot be had, the path is compared as written, tidied only
  // lexically.
  if (ec) return path.lexically_normal();
  const fs::path canonical = fs::weakly_canonical(absolute, ec);
  // weakly_canonical resolves the part of the path that exists and keeps the rest, so a file not
  // yet made still compares by its real folder.
  return ec ? absolute.lexically_normal() : canonical;
}

bool sameFileOnDisk(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Two existing files compare by their identity on the disk, so a link and its target are one
  // file; otherwise the resolved paths decide.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  return resolvedPath(a) == resolvedPath(b);
}

void addNamedFile(std::vector<NamedFile>& files, const char* option, const std::optional<fs::path>& path) {
  if (path) files.push_back({std::string(option) + " " + path->string(), *path});
}

// What the run reads. Throws MediaError for a sheet that cannot be read.
std::vector<NamedFile> inputFiles(const Options& options) {
  std::vector<NamedFile> files;
  addNamedFile(files, "--script", options.script);
  addNamedFile(files, "--wave-in", options.waveIn);
  addNamedFile(files, "--cd", options.cd);
  if (options.cd) {
    for (const fs::path& file : hw::CueDisc::open(*options.cd).files())
      files.push_back({file.filename().string() + " (a file of the disc --cd " + options.cd->string() + ")", file});
  }
  return files;
}

// What the run writes.
std::vector<NamedFile> outputFiles(const Options& options) {
  std::vector<NamedFile> files;
  addNamedFile(files, "--wave-out", options.waveOut);
  addNamedFile(files, "--cd-out", options.cdOut);
  addNamedFile(files, "--log", options.log);
  addNamedFile(files, "--screenshot", options.screenshot);
  return files;
}

std::string clashText(const NamedFile& output, const NamedFile& other, const char* what) {
  return output.option + " is the same file as " + other.option + ": " + what + "; name another file";
}

}  // namespace

std::string outputClash(const Options& options) {
  std::vector<NamedFile> in;
  try {
    in = inputFiles(options);
  } catch (const std::exception& e) {
    return "--cd " + options.cd->string() + ": " + e.what();
  }
  const std::vector<NamedFile> out = outputFiles(options);
  for (std::size_t i = 0; i < out.size(); ++i) {
    for (const NamedFile& input : in)
      if (sameFileOnDisk(out[i].path, input.path)) return clashText(out[i], input, "writing it would destroy what the run reads");
    // Only outputs before this one are compared, so each pair is checked once: with --log a.txt
    // and --screenshot a.txt, the screenshot is reported as clashing with the log.
    for (std::size_t j = 0; j < i; ++j)
      if (sameFileOnDisk(out[i].path, out[j].path)) return clashText(out[i], out[j], "one output would write over the other");
  }
  return "";
}

}  // namespace px::frontend
