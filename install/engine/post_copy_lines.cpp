/*
 * Helpers shared by the post-copy steps: walking a section's applying lines, turning a failed
 * change into the failure question and the stop flag, testing a section for keys, and resolving
 * option directories and full paths.
 */
#include "install/engine/post_copy_lines.h"

#include "install/profile/text_helpers.h"

#include "platform/kernel/profile.h"

#include <array>

namespace install::engine::post_copy {

bool forEachApplyingLine(const PostCopyContext& context, std::string_view section,
                         const std::function<void(script::EntryLine& line)>& carry_out) {
  const auto lines = context.script.reader.ReadProfileSectionLines(section, context.script.path);
  if (lines.empty()) return false;
  for (const std::string& text : lines) {
    script::EntryLine line(text);
    // A line without a mask ends the walk. The stop flag is checked before every line, so a
    // failure reported inside `carry_out` skips the rest of the section.
    if (line.mask == 0 || context.stopped) break;
    if (context.filter.applies(line.mask)) carry_out(line);
  }
  return true;
}

void failLine(const PostCopyContext& context, const char* label, std::string_view path) {
  const std::string shown = profile::ToUpperText(path);
  // With no question routine, any failure stops the steps. Otherwise Yes (true) stops them and No
  // goes on.
  if (!context.failure_question || context.failure_question(label, shown)) context.stopped = true;
}

bool sectionHasKeys(const PostCopyContext& context, const char* section) {
  std::array<char, 8> keys{};
  // The buffer only needs to hold enough characters to tell whether the key list reaches three.
  return GetPrivateProfileString(section, nullptr, "", keys.data(), static_cast<int>(keys.size()),
                                 context.script.path.c_str()) >= 3;
}

std::optional<std::string> optionDirectory(const PostCopyContext& context, std::string_view option) {
  // An empty option means no directory, which is not an error. Only an unknown option name gives
  // nothing.
  if (option.empty()) return std::string();
  return script::LookupOptionPath(context.options, option);
}

std::string expanded(const PostCopyContext& context, std::string_view text) {
  return script::ExpandVariables(text, context.options, context.language_name);
}

std::optional<std::string> pathIn(std::string_view directory, std::string_view file) {
  return profile::JoinPath(directory, "", file);
}

bool isFullPath(std::string_view path) {
  // "C:\WIN" and "C:/WIN" count as full paths; "C:WIN" and "WIN" do not.
  return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

bool isRelativeDirectory(std::string_view directory) { return !directory.empty() && !isFullPath(directory); }

}  // namespace install::engine::post_copy
