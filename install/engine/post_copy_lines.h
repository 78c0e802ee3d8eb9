// What the post-copy steps share: walking a section's applying lines, the Windows reader's
// presence test, option directories and variable expansion.
#pragma once

#include "install/engine/post_copy.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace install::engine::post_copy {

inline constexpr std::size_t kFieldChars = 256;
// The failure question's labels: a file that could not be saved or copied, and a setting (ini
// value, text line, program group, log line) that could not be written.
inline constexpr char kCopyErrorLabel[] = "Install copy error:";
inline constexpr char kWriteErrorLabel[] = "Install Error:";
// A path that would be taken from the current drive or directory.
inline constexpr char kPathErrorLabel[] = "Install path error with:";

// A change that could not be made: the failure question names the file, and unless the user
// answers No the post-copy steps stop (`context.stopped`).
void failLine(const PostCopyContext& context, const char* label, std::string_view path);

// Calls `carry_out` with each line of `section` whose mask passes the filter, up to the first
// line without a mask or until the steps are stopped. False when the section can't be read (or
// is empty).
bool forEachApplyingLine(const PostCopyContext& context, std::string_view section,
                         const std::function<void(script::EntryLine& line)>& carry_out);
// The Windows reader's key list of the section holds at least 3 characters.
bool sectionHasKeys(const PostCopyContext& context, const char* section);
// The directory named by an option field: empty for an empty field, nothing for a name that
// is not in the option table.
std::optional<std::string> optionDirectory(const PostCopyContext& context, std::string_view option);
std::string expanded(const PostCopyContext& context, std::string_view text);
// `directory` joined with `file` (the file alone when there is no directory); nothing when
// the path would have to be cut.
std::optional<std::string> pathIn(std::string_view directory, std::string_view file);
// "X:\..." : a path that does not depend on the current drive or directory.
bool isFullPath(std::string_view path);
// An option directory that is given but is not "X:\...": a name joined to it would be taken
// from the current drive and directory, which may be the installation disk. An empty
// directory (the option names none) is not one.
bool isRelativeDirectory(std::string_view directory);

}  // namespace install::engine::post_copy
