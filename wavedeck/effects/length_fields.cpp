// The length fields of the Insert Silence and Cross Fade dialogs: a frame count typed as
// samples, as minutes, seconds and milliseconds, or as minutes, seconds and SMPTE frames, in
// the template of the time format in force.
#include "wavedeck/effects/effect_dialogs.h"
#include "wavedeck/effects/edits.h"
#include "wavedeck/effects/effects.h"

#include "platform/common/common.h"
#include "platform/user/controls/controls.h"
#include "platform/user/dialogs/dialogs.h"
#include "platform/user/winuser.h"
#include "wavedeck/documents/documents.h"
#include "wavedeck/program.h"
#include "wavedeck/settings.h"

#include <cstdio>
#include <cstdlib>

namespace wavedeck::effects_detail {

namespace {

constexpr int IDC_SAMPLES = 101;
constexpr int IDC_MINUTES = 102;
constexpr int IDC_SECONDS = 103;
constexpr int IDC_MILLISECONDS = 104;
constexpr int IDC_FRAMES = 105;
constexpr WPARAM kSampleChars = 9;
constexpr WPARAM kTwoChars = 2;
constexpr WPARAM kMillisecondChars = 3;
constexpr int kTextChars = 32;

void refuse(HWND dialog, int field, UINT text, UINT text2) {
  ShowMessageById(program().instance, dialog, IDS_APP_NAME, AREA_NONE, 0, 0, text, text2, 0, BOX_ERROR);
  SetFocus(GetDlgItem(dialog, field));
  SendDlgItemMessage(dialog, field, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

void limit(HWND dialog, int field, WPARAM chars) { SendDlgItemMessage(dialog, field, EM_LIMITTEXT, chars, 0); }

void setNumber(HWND dialog, int field, long value) {
  char text[kTextChars] = {};
  std::snprintf(text, sizeof text, "%ld", value);
  SetDlgItemText(dialog, field, text);
}

// Whether every character is a decimal digit (true for an empty text).
bool allDigits(const char* text) {
  for (; *text; ++text)
    if (*text < '0' || *text > '9') return false;
  return true;
}

// A signed number of at least 0 from the field, else false after box 2038.
bool readPart(HWND dialog, int field, std::int64_t& value) {
  BOOL translated = FALSE;
  // The 16-bit answer read as a signed number.
  const auto number = static_cast<std::int16_t>(GetDlgItemInt(dialog, field, &translated, TRUE));
  if (!translated || number < 0) {
    refuse(dialog, field, IDS_NUMBER_INVALID, 0);
    return false;
  }
  value = number;
  return true;
}

// The field of the smaller unit (milliseconds or frames) and what one second holds of it.
int smallField(LengthFields fields) { return fields == LengthFields::Smpte ? IDC_FRAMES : IDC_MILLISECONDS; }
std::int64_t unitsPerSecond(LengthFields fields) {
  return fields == LengthFields::Smpte ? std::max<std::int64_t>(program().settings.smpteFrame, 1) : 1000;
}

}  // namespace

int RunLengthDialog(HWND owner, const LengthDialog& samples, const LengthDialog& time, const LengthDialog& smpte) {
  const LengthDialog* dialog = nullptr;
  switch (program().settings.timeFormat) {
    case TIME_FORMAT_MSM: dialog = &time; break;
    case TIME_FORMAT_SMPTE: dialog = &smpte; break;
    case TIME_FORMAT_SAMPLES: dialog = &samples; break;
    default: return -1;
  }
  return RunDialog(program().instance, dialog->name, owner, dialog->procedure);
}

void ShowLengthFields(HWND dialog, LengthFields fields, LONG frames, DWORD rate) {
  if (fields == LengthFields::Samples) {
    limit(dialog, IDC_SAMPLES, kSampleChars);
    setNumber(dialog, IDC_SAMPLES, frames);
    return;
  }
  const int small = smallField(fields);
  limit(dialog, IDC_MINUTES, kTwoChars);
  limit(dialog, IDC_SECONDS, kTwoChars);
  limit(dialog, small, fields == LengthFields::Smpte ? kTwoChars : kMillisecondChars);
  // The whole unsigned rate: above 2,147,483,647 Hz a LONG would turn negative.
  const std::int64_t r = rate;
  if (r == 0) return;
  setNumber(dialog, small, static_cast<long>((frames % r) * unitsPerSecond(fields) / r));
  setNumber(dialog, IDC_SECONDS, static_cast<long>((frames / r) % 60));
  setNumber(dialog, IDC_MINUTES, static_cast<long>(frames / r / 60));
}

bool ReadLengthFields(HWND dialog, LengthFields fields, DWORD rate, UINT invalidText, std::int64_t maxFrames,
                      LONG& frames) {
  std::int64_t length = 0;
  int field = IDC_SAMPLES;
  if (fields == LengthFields::Samples) {
    char text[kTextChars] = {};
    GetDlgItemText(dialog, IDC_SAMPLES, text, sizeof text);
    if (!allDigits(text)) {
      refuse(dialog, IDC_SAMPLES, IDS_NUMBER_INVALID, 0);
      return false;
    }
    length = std::atol(text);
  } else {
    std::int64_t small = 0, seconds = 0, minutes = 0;
    field = smallField(fields);
    if (!readPart(dialog, field, small) || !readPart(dialog, IDC_SECONDS, seconds) ||
        !readPart(dialog, IDC_MINUTES, minutes)) {
      return false;
    }
    const std::int64_t r = rate;
    length = small * r / unitsPerSecond(fields) + seconds * r + minutes * r * 60;
  }
  if (length <= 0 || length > maxFrames) {
    refuse(dialog, field, invalidText, IDS_LENGTH_ILLEGAL);
    return false;
  }
  frames = static_cast<LONG>(length);
  return true;
}

}  // namespace wavedeck::effects_detail
