// [Write Strings]: a line put into a text file (config.sys, autoexec.bat, an ini file read as
// text), in a section or anywhere, replacing the line that holds the search text; optionally
// the old text is kept in a copy file first.
#include "install/engine/post_copy_lines.h"
#include "install/engine/temporary_target.h"
#include "install/profile/file_slots.h"
#include "install/profile/text_helpers.h"

#include "platform/kernel/dosfiles.h"
#include "platform/kernel/dospath.h"

#include <cstdio>

namespace install::engine {

namespace {

using namespace post_copy;
using profile::FindTokenNoCase;

constexpr std::size_t kTextBufferBytes = 32767;
constexpr std::size_t kInsertRoomBytes = 80;
constexpr char kLineBreak[] = "\r\n";

std::size_t lineStart(std::string_view text, std::size_t position) {
  const std::size_t before = text.find_last_of("\r\n", position == 0 ? std::string_view::npos : position - 1);
  return position == 0 || before == std::string_view::npos ? 0 : before + 1;
}

// Past the line's end and its one line break (CR LF, LF or CR), so that blank lines after it
// stay.
std::size_t afterLine(std::string_view text, std::size_t position) {
  std::size_t at = profile::FindLineEnd(text, position);
  if (at < text.size() && text[at] == '\r') ++at;
  if (at < text.size() && text[at] == '\n') ++at;
  return at;
}

std::string withLineBreak(std::string_view line) { return std::string(line) + kLineBreak; }

// The line holding the search text between `from` and `to` replaced; nothing when the text
// is not found there.
std::optional<std::string> replaceLine(std::string_view text, std::size_t from, std::size_t to,
                                       std::string_view search, std::string_view new_line) {
  const auto found = FindTokenNoCase(search, text.substr(from, to - from), to - from);
  if (!found) return std::nullopt;
  const std::size_t start = lineStart(text, from + *found - std::min(*found, search.size()));
  const std::size_t end = afterLine(text, from + *found);
  std::string out(text.substr(0, start));
  if (!new_line.empty()) out += withLineBreak(new_line);
  out += text.substr(end);
  return out;
}

// The end of the section whose body starts at `body`: the next line that starts with "[".
std::size_t sectionEnd(std::string_view text, std::size_t body) {
  for (std::size_t at = body; at < text.size(); at = afterLine(text, at)) {
    if (text[at] == '[') return at;
    if (afterLine(text, at) == at) break;
  }
  return text.size();
}

bool isNullSection(std::string_view section) {
  return section.empty() || FindTokenNoCase("NULL", section, section.size()).has_value();
}

std::optional<std::string> readWhole(profile::FileSlots& slots, const std::string& path, std::size_t limit_bytes) {
  profile::ScopedSlot input(slots, path, profile::SlotMode::Read);
  if (!input.isOpen()) return std::nullopt;
  std::string text(limit_bytes, '\0');
  text.resize(slots.ReadFileSlot(text.data(), 1, text.size(), input.slot()));
  if (slots.HasFileSlotError(input.slot())) return std::nullopt;
  return text;
}

// The bytes go to a temporary file beside the target, which then replaces it.
bool writeWhole(profile::FileSlots& slots, const std::string& path, std::string_view bytes) {
  int made_slot = profile::kNoSlot;
  auto temporary = TemporaryTarget::openedIn(slots, path, made_slot);
  if (!temporary) return false;
  {
    profile::ScopedSlot output(slots, made_slot);
    if (slots.WriteFileSlot(bytes.data(), 1, bytes.size(), output.slot()) != bytes.size()) return false;
    if (output.close() != 0) return false;
  }
  return temporary->commit();
}

struct StringLine {
  std::string section;
  std::string search;
  std::string text;
  std::optional<std::string> file;
  std::optional<std::string> copy_file;
};

std::optional<StringLine> readStringLine(const PostCopyContext& context, script::EntryLine& line) {
  StringLine entry;
  entry.section = expanded(context, line.field(kFieldChars));
  entry.search = expanded(context, line.field(kFieldChars));
  entry.text = expanded(context, line.field(kFieldChars));
  const auto directory = optionDirectory(context, line.field(kFieldChars));
  const std::string file = line.field(kFieldChars);
  const auto copy_directory = optionDirectory(context, line.field(kFieldChars));
  const std::string copy_file = line.field(kFieldChars);
  entry.file = pathIn(directory.value_or(""), file);
  if (!entry.file) return std::nullopt;
  const auto copy_path = pathIn(copy_directory.value_or(""), copy_file);
  if (!copy_path) return std::nullopt;
  if (copy_path->size() > 1) entry.copy_file = copy_path;
  return entry;
}

bool isMissing(const std::string& path) {
  const px::DosPath resolved = px::resolveDosPath(path);
  return resolved.error == 0 && !resolved.exists;
}

// A file that can't be read, is too large for the buffer, or whose copy or new text can't be
// written is told, naming the file; the file then stays as it was. So is a path error.
void writeStringLine(const PostCopyContext& context, profile::FileSlots& slots, const StringLine& entry) {
  // A file or copy file that is not named in full would be read and written in the current
  // directory, which may be the installation disk.
  for (const auto& path : {entry.file, entry.copy_file}) {
    if (path && !isFullPath(*path)) {
      failLine(context, kPathErrorLabel, *path);
      return;
    }
  }
  // A missing file is left missing, and so is its copy.
  if (isMissing(*entry.file)) return;
  const auto text = readWhole(slots, *entry.file, kTextBufferBytes);
  if (!text || text->size() + kInsertRoomBytes >= kTextBufferBytes) {
    failLine(context, kWriteErrorLabel, *entry.file);
    return;
  }
  // The copy of the old text is made only now that the rewrite goes ahead.
  if (entry.copy_file && !writeWhole(slots, *entry.copy_file, *text)) {
    failLine(context, kCopyErrorLabel, *entry.copy_file);
    return;
  }
  if (!writeWhole(slots, *entry.file, InsertStringLine(*text, entry.section, entry.search, entry.text))) {
    failLine(context, kWriteErrorLabel, *entry.file);
  }
}

}  // namespace

std::string InsertStringLine(std::string_view text, std::string_view section, std::string_view search,
                             std::string_view new_line) {
  if (isNullSection(section)) {
    if (auto replaced = replaceLine(text, 0, text.size(), search, new_line)) return *replaced;
    return withLineBreak(new_line) + std::string(text);
  }
  const std::string header = profile::MakeSectionHeader(section);
  const auto found = FindTokenNoCase(header, text, text.size());
  if (!found) return withLineBreak(header) + withLineBreak(new_line) + std::string(text);
  const std::size_t body = afterLine(text, *found);
  if (auto replaced = replaceLine(text, body, sectionEnd(text, body), search, new_line)) return *replaced;
  std::string out(text.substr(0, body));
  if (body == text.size() && (out.empty() || (out.back() != '\n' && out.back() != '\r'))) out += kLineBreak;
  return out + withLineBreak(new_line) + std::string(text.substr(body));
}

int WriteStrings(const PostCopyContext& context) {
  if (!sectionHasKeys(context, "Write Strings")) return 1;
  profile::FileSlots& slots = context.script.reader.slots();
  return forEachApplyingLine(context, "Write Strings", [&context, &slots](script::EntryLine& line) {
    if (const auto entry = readStringLine(context, line)) writeStringLine(context, slots, *entry);
  }) ? 1 : 0;
}

}  // namespace install::engine
