// The library's boxes: caption and texts from the caller's string table, a line naming where
// the failure happened, shown with MessageBox and logged with every id and the answer.
#include "platform/common/common.h"
#include "platform/core/eventlog.h"
#include "platform/core/machine.h"
#include "platform/kernel/resources.h"
#include "platform/mmsystem/mci.h"
#include "platform/user/boxes/messagebox.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace {

// Longest caller string loaded, terminator included; longer strings are cut to fit the buffer.
constexpr int kMaxStringChars = 512;

std::string callerString(HINSTANCE instance, UINT id) {
  char buffer[kMaxStringChars] = {};
  // An id of 0, a failed load or an empty string all give "", which joinLines later drops, so a
  // missing text adds no blank paragraph.
  if (id == 0 || LoadString(instance, id, buffer, sizeof buffer) <= 0) return {};
  return buffer;
}

// How many %s a text takes ("%%" is a percent sign).
int insertCount(const std::string& text) {
  int count = 0;
  // Stops one short of the end, so a lone trailing % counts nothing.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (text[i + 1] == 's') ++count;
    // Skips the character after every %, so "%%s" counts 0: "%%" is consumed together and the s is
    // plain text.
    ++i;
  }
  return count;
}

// Fills the %s of `text` from `inserts`, starting at `next`.
std::string fillInserts(const std::string& text, const std::vector<std::string>& inserts, std::size_t& next) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      if (text[i + 1] == 's') {
        // `next` is shared across calls, so the second text takes inserts where the first stopped;
        // a %s with no insert left becomes empty.
        out += next < inserts.size() ? inserts[next++] : std::string();
        ++i;
        continue;
      }
      if (text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    // Any other % sequence, such as "%d", and a trailing lone % are copied as they are.
    out += text[i];
  }
  return out;
}

std::string placeLine(UINT area, UINT place, UINT detail) {
  // Area 0 means no place line; area 3, place 7, detail 1 gives "(3.7.1)".
  if (area == 0) return {};
  return "(" + std::to_string(area) + "." + std::to_string(place) + "." + std::to_string(detail) + ")";
}

std::string joinLines(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // Non-empty parts are separated by one blank line; empty parts leave no separator behind.
    if (!out.empty()) out += "\n\n";
    out += part;
  }
  return out;
}

std::string joinInserts(const std::vector<std::string>& inserts) {
  std::string out;
  // Inserts "a", "b", "c" log as "a|b|c".
  for (std::size_t i = 0; i < inserts.size(); ++i) out += (i ? "|" : "") + inserts[i];
  return out;
}

struct BoxRequest {
  HINSTANCE instance = 0;
  HWND owner = 0;
  UINT captionId = 0;
  UINT area = 0;
  UINT place = 0;
  UINT detail = 0;
  std::string text;
  // Exclamation box with OK only, used unless the caller passes a style.
  UINT style = MB_OK | MB_ICONEXCLAMATION;
};

int showBox(const BoxRequest& box) {
  const std::string caption = callerString(box.instance, box.captionId);
  // The place line follows the message as its own paragraph.
  const std::string text = joinLines({box.text, placeLine(box.area, box.place, box.detail)});
  return MessageBox(box.owner, text.c_str(), caption.c_str(), box.style);
}

std::vector<px::LogField> boxFields(const BoxRequest& box) {
  // Handles and ids are logged as ints; each public box adds its own extra fields after these.
  return {{"instance", static_cast<int>(box.instance)}, {"owner", static_cast<int>(box.owner)},
          {"caption", static_cast<int>(box.captionId)}, {"area", static_cast<int>(box.area)},
          {"place", static_cast<int>(box.place)},       {"detail", static_cast<int>(box.detail)}};
}

}  // namespace

int ShowMessageById(HINSTANCE instance, HWND owner, UINT captionId, UINT area, UINT place, UINT detail, UINT textId,
                    UINT text2Id, UINT, UINT style, ...) {
  const std::string text1 = callerString(instance, textId);
  const std::string text2 = callerString(instance, text2Id);
  std::vector<std::string> inserts;
  va_list args;
  va_start(args, style);
  // Takes exactly as many trailing strings as there are %s across both texts, in order.
  for (int i = insertCount(text1) + insertCount(text2); i > 0; --i) {
    const char* insert = va_arg(args, const char*);
    // A null insert is filled and logged as an empty string.
    inserts.emplace_back(insert ? insert : "");
  }
  va_end(args);
  std::size_t next = 0;
  const std::string first = fillInserts(text1, inserts, next);
  const std::string second = fillInserts(text2, inserts, next);

  // box.text holds the two filled texts joined, which is also what the log records as "message".
  BoxRequest box{instance, owner, captionId, area, place, detail, joinLines({first, second}), style};
  // The box is modal and shown before logging, so the logged answer is the button actually
  // pressed.
  const int answer = showBox(box);
  auto fields = boxFields(box);
  fields.push_back({"text", static_cast<int>(textId)});
  fields.push_back({"text2", static_cast<int>(text2Id)});
  fields.push_back({"style", static_cast<int>(style)});
  fields.push_back({"inserts", joinInserts(inserts)});
  fields.push_back({"message", box.text});
  fields.push_back({"answer", answer});
  px::eventLog().add("common.box", std::move(fields));
  return answer;
}

int ShowMciError(HINSTANCE instance, HWND owner, UINT captionId, UINT area, UINT place, UINT detail, DWORD mciError) {
  char buffer[256] = {};
  // A zero return from mciGetErrorString selects the fallback, e.g. code 277 gives "Unknown media
  // error 277.".
  const std::string text = mciGetErrorString(mciError, buffer, sizeof buffer)
                               ? std::string(buffer)
                               : "Unknown media error " + std::to_string(mciError) + ".";
  BoxRequest box{instance, owner, captionId, area, place, detail, text, MB_OK | MB_ICONEXCLAMATION};
  const int answer = showBox(box);
  auto fields = boxFields(box);
  fields.push_back({"code", static_cast<unsigned long>(mciError)});
  fields.push_back({"message", box.text});
  fields.push_back({"answer", answer});
  px::eventLog().add("common.mci", std::move(fields));
  return answer;
}

int ShowInternalError(HINSTANCE instance, HWND owner, UINT captionId, UINT code, UINT area, UINT place, UINT detail,
                      UINT) {
  // Only the two codes named in common.h get their own wording; code 512 reads "Internal error
  // 512: a text could not be loaded.".
  const char* what = code == kCommonStringLoadFailed   ? "a text could not be loaded"
                     : code == kCommonLocalMemoryFailed ? "local memory could not be allocated"
                                                        : "an internal operation failed";
  const std::string text = "Internal error " + std::to_string(code) + ": " + what + ".";
  // Stop-sign style, fixed regardless of the code.
  BoxRequest box{instance, owner, captionId, area, place, detail, text, MB_OK | MB_ICONHAND};
  const int answer = showBox(box);
  auto fields = boxFields(box);
  fields.push_back({"code", static_cast<int>(code)});
  fields.push_back({"answer", answer});
  px::eventLog().add("common.internal", std::move(fields));
  return answer;
}
