// The "cdaudio" device on the machine's CD-ROM drive. Positions are the drive's addresses
// (frames from 00:00:00, 75 a second), answered in milliseconds, MSF or TMSF (the track and
// the time from its start). Lengths are durations: MSF in both MSF and TMSF formats. Closing
// the device leaves audio that is playing alone.
#include "platform/hw/cdrom.h"
#include "platform/mmsystem/mcidevice.h"

#include <optional>
#include <utility>

namespace px::mm {

namespace {

using hw::kCdFramesPerSecond;

// Rounds down to whole milliseconds, and widens to 64 bits so that frames * 1000 cannot overflow.
// Example at 75 frames a second: 150 frames gives 150000 / 75 = 2000 ms, and 1 frame gives 1000 /
// 75 = 13 ms.
std::uint32_t msOfFrames(std::uint32_t frames) {
  return static_cast<std::uint32_t>(std::uint64_t{frames} * 1000 / kCdFramesPerSecond);
}

// Minutes fit the byte: the CUE reader refuses a disc that passes 99:59:74.
DWORD packMsf(std::uint32_t frames) {
  // Splits the address into minutes, seconds and frames. The result serves MSF positions and also
  // every length, since a length in TMSF format is packed as plain MSF.
  const hw::Msf msf = hw::toMsf(frames);
  return MCI_MAKE_MSF(static_cast<BYTE>(msf.minutes), static_cast<BYTE>(msf.seconds), static_cast<BYTE>(msf.frames));
}

// Keeps only the time format and a play serial of its own. The disc, its tracks and the position
// are read from the shared drive on every call, so an opened door or a changed disc shows up at
// the next command.
class CdAudioDevice : public MciDevice {
 public:
  CdAudioDevice() : MciDevice("cdaudio") {}
  MciResult command(UINT message, DWORD flags, LPARAM params) override;

 private:
  // Answers nullptr while the door is open even when a disc is loaded, so every command that needs
  // a disc reports not ready then.
  const hw::CueDisc* disc() const {
    const auto& drive = hw::cdromDrive();
    return drive.doorOpen() ? nullptr : drive.disc();
  }
  // Track numbers start at 1. Example with 10 tracks: number 10 gives index 9, while 0 or 11 gives
  // nullptr.
  const hw::CdTrack* track(int number) const {
    const auto* d = disc();
    if (!d || number < 1 || number > static_cast<int>(d->tracks().size())) return nullptr;
    return &d->tracks()[static_cast<std::size_t>(number - 1)];
  }
  // Unlike the disc's trackAt, this gives a track for any address as long as the disc has tracks,
  // so TMSF positions and the current track always name one.
  const hw::CdTrack* trackHolding(std::uint32_t address) const;
  DWORD encodePosition(std::uint32_t address) const;
  // A length is a duration, so TMSF format gets plain MSF with no track number.
  DWORD encodeLength(std::uint32_t frames) const {
    return timeFormat_ == MCI_FORMAT_MILLISECONDS ? msOfFrames(frames) : packMsf(frames);
  }
  // The address a caller's value names in the current format, or an error.
  MCIERROR decode(DWORD value, std::uint32_t& address) const;

  MciResult play(DWORD flags, const MCI_PLAY_PARMS* params);
  MCIERROR seek(DWORD flags, const MCI_SEEK_PARMS* params);
  MCIERROR set(DWORD flags, const MCI_SET_PARMS* params);
  MCIERROR status(DWORD flags, MCI_STATUS_PARMS* params);
  MCIERROR capability(DWORD flags, MCI_GETDEVCAPS_PARMS* params) const;

  // Only set() changes this, and it admits only milliseconds, MSF or TMSF. The default branches of
  // encodePosition and decode treat any other value as MSF.
  DWORD timeFormat_ = MCI_FORMAT_MSF;
  // Each play raises this by one. Its completion callback compares the serial it captured, so an
  // older play that ends late cannot notify on behalf of a newer one.
  std::uint64_t playSerial_ = 0;
};

const hw::CdTrack* CdAudioDevice::trackHolding(std::uint32_t address) const {
  const auto* d = disc();
  if (!d || d->tracks().empty()) return nullptr;
  if (const auto* t = d->trackAt(address)) return t;
  // An address before the first track's start maps to the first track. Any other address that no
  // track holds maps to the last track.
  return address < d->tracks().front().start_frames ? &d->tracks().front() : &d->tracks().back();
}

DWORD CdAudioDevice::encodePosition(std::uint32_t address) const {
  switch (timeFormat_) {
    case MCI_FORMAT_MILLISECONDS:
      return msOfFrames(address);
    case MCI_FORMAT_TMSF: {
      const hw::CdTrack* t = trackHolding(address);
      // With no disc, or a disc without tracks, the position reads as 0.
      if (!t) return 0;
      // The offset is clamped to 0 when the address lies before the track, which happens when
      // trackHolding fell back to the first track. Example: track 2 starts at 15000, so address
      // 15150 gives offset 150, that is 0:02:00, answered as track 2, 0:02:00.
      const std::uint32_t offset = address > t->start_frames ? address - t->start_frames : 0;
      const hw::Msf msf = hw::toMsf(offset);
      return MCI_MAKE_TMSF(static_cast<BYTE>(t->number), static_cast<BYTE>(msf.minutes),
                           static_cast<BYTE>(msf.seconds), static_cast<BYTE>(msf.frames));
    }
    default:
      return packMsf(address);
  }
}

MCIERROR CdAudioDevice::decode(DWORD value, std::uint32_t& address) const {
  switch (timeFormat_) {
    case MCI_FORMAT_MILLISECONDS:
      // Rounds down, so a round trip can lose a frame. Example: 1 frame reads as 13 ms, and 13 ms
      // decodes to 975 / 1000 = 0 frames.
      address = static_cast<std::uint32_t>(std::uint64_t{value} * kCdFramesPerSecond / 1000);
      return 0;
    case MCI_FORMAT_TMSF: {
      const hw::CdTrack* t = track(MCI_TMSF_TRACK(value));
      // A bad track number is out of range when a disc is present, and means not ready when there
      // is none.
      if (!t) return disc() ? MCIERR_OUTOFRANGE : MCIERR_DEVICE_NOT_READY;
      // Seconds above 59 and frames above 74 are rejected. Minutes are not checked.
      if (MCI_TMSF_SECOND(value) > 59 || MCI_TMSF_FRAME(value) > 74) return MCIERR_OUTOFRANGE;
      // The time counts from the track's start. Example: track 3 starts at 30000, so 3:00:01:05
      // gives 30000 + 75 + 5 = 30080.
      address = t->start_frames + hw::fromMsf({MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value)});
      return 0;
    }
    default:
      if (MCI_MSF_SECOND(value) > 59 || MCI_MSF_FRAME(value) > 74) return MCIERR_OUTOFRANGE;
      address = hw::fromMsf({MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value), MCI_MSF_FRAME(value)});
      return 0;
  }
}

MciResult CdAudioDevice::play(DWORD flags, const MCI_PLAY_PARMS* params) {
  auto& drive = hw::cdromDrive();
  const auto* d = disc();
  if (!d) return {MCIERR_DEVICE_NOT_READY, {}};
  // A parameter block is required only when FROM or TO is given.
  if ((flags & (MCI_FROM | MCI_TO)) && !params) return {MCIERR_NULL_PARAMETER_BLOCK, {}};
  // By default the play runs from the drive's current position to the end of the disc.
  std::uint32_t from = drive.position_frames();
  std::uint32_t to = d->end_frames();
  if (flags & MCI_FROM)
    if (MCIERROR bad = decode(params->dwFrom, from)) return {bad, {}};
  if (flags & MCI_TO)
    if (MCIERROR bad = decode(params->dwTo, to)) return {bad, {}};
  const hw::CdTrack* first = d->trackAt(from);
  // The start must lie inside a track, the end must not pass the disc's end, and the start must
  // come before the end. An equal start and end is out of range.
  if (!first || to > d->end_frames() || from >= to) return {MCIERR_OUTOFRANGE, {}};
  // Only the starting track is checked for audio.
  if (!first->audio) return {MCIERR_HARDWARE, {}};
  if (MCIERROR failed = injectedTrackFailure(type(), first->number)) return {failed, {}};

  // This aborts the earlier play's waiting notification before the new play starts.
  interruptPending();
  const std::uint64_t serial = ++playSerial_;
  // The callback captures the device id rather than this, so a callback that runs after the device
  // has gone finds no device and posts nothing.
  const MCIDEVICEID self = id();
  auto finished = std::make_shared<bool>(false);
  try {
    // Marks the play finished whatever the outcome. It notifies only when the device still exists
    // and no newer play has started. A completed play posts success and an eject posts failure;
    // any other end posts nothing.
    auto done = [self, serial, finished](hw::CdPlayEnd end) {
      *finished = true;
      auto* device = static_cast<CdAudioDevice*>(findMciDevice(self));
      if (!device || device->playSerial_ != serial) return;
      if (end == hw::CdPlayEnd::Completed) device->notifyPending(MCI_NOTIFY_SUCCESSFUL);
      if (end == hw::CdPlayEnd::Ejected) device->notifyPending(MCI_NOTIFY_FAILURE);
    };
    // Without a start the play goes on from the exact byte where the last one stopped.
    if (flags & MCI_FROM) {
      drive.play(from, to, std::move(done));
    } else {
      drive.playFromPosition(to, std::move(done));
    }
  } catch (const hw::CdError&) {
    // A drive error while starting becomes a hardware error.
    return {MCIERR_HARDWARE, {}};
  }
  // stillRunning stays true until the drive's callback has run.
  return {0, [finished] { return !*finished; }};
}

MCIERROR CdAudioDevice::seek(DWORD flags, const MCI_SEEK_PARMS* params) {
  const auto* d = disc();
  if (!d) return MCIERR_DEVICE_NOT_READY;
  // With no flags the device seeks to the first track's start, not to 00:00:00. SEEK_TO_END moves
  // the target to the disc's end, and a TO value overrides both.
  std::uint32_t address = d->tracks().front().start_frames;
  if (flags & MCI_SEEK_TO_END) address = d->end_frames();
  if (flags & MCI_TO) {
    if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
    if (MCIERROR bad = decode(params->dwTo, address)) return bad;
  }
  interruptPending();
  try {
    hw::cdromDrive().seek(address);
  } catch (const hw::CdError&) {
    // A drive error during the seek reports out of range.
    return MCIERR_OUTOFRANGE;
  }
  return 0;
}

MCIERROR CdAudioDevice::set(DWORD flags, const MCI_SET_PARMS* params) {
  // The format is applied before the door flags are checked, so a call that also gives both door
  // flags changes the format and still fails.
  if (flags & MCI_SET_TIME_FORMAT) {
    if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
    const DWORD format = params->dwTimeFormat;
    if (format != MCI_FORMAT_MILLISECONDS && format != MCI_FORMAT_MSF && format != MCI_FORMAT_TMSF)
      return MCIERR_BAD_TIME_FORMAT;
    timeFormat_ = format;
  }
  if ((flags & MCI_SET_DOOR_OPEN) && (flags & MCI_SET_DOOR_CLOSED)) return MCIERR_FLAGS_NOT_COMPATIBLE;
  if (flags & MCI_SET_DOOR_OPEN) {
    // Opening the door interrupts the waiting notification. Closing the door does not.
    interruptPending();
    hw::cdromDrive().openDoor();
  }
  if (flags & MCI_SET_DOOR_CLOSED) hw::cdromDrive().closeDoor();
  return 0;
}

MCIERROR CdAudioDevice::status(DWORD flags, MCI_STATUS_PARMS* params) {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
  const auto& drive = hw::cdromDrive();
  const auto* d = disc();
  const hw::CdTrack* named = nullptr;
  // A track number is checked, and its failure point applied, before any item is read, so a bad
  // track fails even items that ignore it.
  if (flags & MCI_TRACK) {
    if (!d) return MCIERR_DEVICE_NOT_READY;
    named = track(static_cast<int>(params->dwTrack));
    if (!named) return MCIERR_OUTOFRANGE;
    if (MCIERROR failed = injectedTrackFailure(type(), named->number)) return failed;
  }
  DWORD& answer = params->dwReturn;
  // These items answer without a disc. All the later items need one.
  switch (params->dwItem) {
    case MCI_STATUS_MODE:
      switch (drive.mode()) {
        case hw::CdMode::Open: answer = MCI_MODE_OPEN; break;
        case hw::CdMode::NoDisc: answer = MCI_MODE_NOT_READY; break;
        case hw::CdMode::Playing: answer = MCI_MODE_PLAY; break;
        case hw::CdMode::Paused: answer = MCI_MODE_PAUSE; break;
        case hw::CdMode::Stopped: answer = MCI_MODE_STOP; break;
      }
      return 0;
    case MCI_STATUS_MEDIA_PRESENT:
      answer = d ? TRUE : FALSE;
      return 0;
    case MCI_STATUS_READY:
      answer = d ? TRUE : FALSE;
      return 0;
    case MCI_STATUS_TIME_FORMAT:
      answer = timeFormat_;
      return 0;
    default:
      break;
  }
  if (!d) return MCIERR_DEVICE_NOT_READY;
  const auto& tracks = d->tracks();
  switch (params->dwItem) {
    case MCI_STATUS_NUMBER_OF_TRACKS:
      // The settings can override the count reported here. The real count is used when they do
      // not.
      answer = mciSettings().cdReportedTrackCount.value_or(static_cast<DWORD>(tracks.size()));
      return 0;
    case MCI_STATUS_LENGTH:
      // Without a track, the length runs from the first track's start to the disc's end.
      answer = named ? encodeLength(named->length_frames)
                     : encodeLength(d->end_frames() - tracks.front().start_frames);
      return 0;
    case MCI_STATUS_POSITION:
      // A named track answers its start, MCI_STATUS_START answers the first track's start, and
      // otherwise the drive's position is answered, all in the current format.
      if (named) {
        answer = encodePosition(named->start_frames);
      } else if (flags & MCI_STATUS_START) {
        answer = encodePosition(tracks.front().start_frames);
      } else {
        answer = encodePosition(drive.position_frames());
      }
      return 0;
    case MCI_STATUS_CURRENT_TRACK: {
      const hw::CdTrack* t = trackHolding(drive.position_frames());
      answer = t ? static_cast<DWORD>(t->number) : 0;
      return 0;
    }
    case MCI_CDA_STATUS_TYPE_TRACK:
      // The track type is answered only for a track named with MCI_TRACK.
      if (!named) return MCIERR_MISSING_PARAMETER;
      answer = named->audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MCIERROR CdAudioDevice::capability(DWORD flags, MCI_GETDEVCAPS_PARMS* params) const {
  if (!params) return MCIERR_NULL_PARAMETER_BLOCK;
  if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
  switch (params->dwItem) {
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_CAN_PLAY:
    case MCI_GETDEVCAPS_HAS_AUDIO:
      params->dwReturn = TRUE;
      return 0;
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_SAVE:
    case MCI_GETDEVCAPS_HAS_VIDEO:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
      params->dwReturn = FALSE;
      return 0;
    case MCI_GETDEVCAPS_DEVICE_TYPE:
      params->dwReturn = MCI_DEVTYPE_CD_AUDIO;
      return 0;
    default:
      return MCIERR_UNSUPPORTED_FUNCTION;
  }
}

MciResult CdAudioDevice::command(UINT message, DWORD flags, LPARAM params) {
  auto& drive = hw::cdromDrive();
  switch (message) {
    case MCI_PLAY:
      return play(flags, paramsAs<MCI_PLAY_PARMS>(params));
    case MCI_SEEK:
      return {seek(flags, paramsAs<MCI_SEEK_PARMS>(params)), {}};
    case MCI_STOP:
      // Stop and pause interrupt the waiting notification. Resume leaves it in place. All three
      // need a disc.
      if (!disc()) return {MCIERR_DEVICE_NOT_READY, {}};
      interruptPending();
      drive.stop();
      return {};
    case MCI_PAUSE:
      if (!disc()) return {MCIERR_DEVICE_NOT_READY, {}};
      interruptPending();
      drive.pause();
      return {};
    case MCI_RESUME:
      if (!disc()) return {MCIERR_DEVICE_NOT_READY, {}};
      drive.resume();
      return {};
    case MCI_SET:
      return {set(flags, paramsAs<MCI_SET_PARMS>(params)), {}};
    case MCI_STATUS:
      return {status(flags, paramsAs<MCI_STATUS_PARMS>(params)), {}};
    case MCI_GETDEVCAPS:
      return {capability(flags, paramsAs<MCI_GETDEVCAPS_PARMS>(params)), {}};
    default:
      return {MCIERR_UNSUPPORTED_FUNCTION, {}};
  }
}

}  // namespace

std::unique_ptr<MciDevice> makeCdAudio(const MCI_OPEN_PARMS&, DWORD, MCIERROR& error) {
  // The open parameters and flags are ignored. Only the drive setting decides whether the device
  // opens.
  if (!mciSettings().cdDrivePresent) {
    error = MCIERR_CANNOT_LOAD_DRIVER;
    return nullptr;
  }
  return std::make_unique<CdAudioDevice>();
}

}  // namespace px::mm
