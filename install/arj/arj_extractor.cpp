/*
 * Carries out ARJ commands over one archive and counts every failure instead of stopping.
 * ExtractArchive turns its arguments into a four-text command record for ArjMain, which picks the
 * command and archive and calls processArchive. That either walks the archive header by header,
 * keeping the headers when the file layer gives an identity, or replays headers kept earlier for
 * that identity. Both walks hand each matching member to carryOut, which lists, refuses, or
 * decodes it and commits the output only when the CRC matches. ArjMain resets error_count_;
 * ExtractArchive resets cancel_flag_.
 */
#include "install/arj/arj_extractor.h"

#include "install/arj/decoders.h"
#include "install/arj/member_sink.h"
#include "install/arj/name_match.h"

#include <array>
#include <cctype>

namespace install::arj {

namespace {

constexpr std::size_t kMaxArchiveNameChars = 511;

using Decoder = DecodeResult (*)(ArchiveInput&, MemberData, MemberSink&, ProgressTicker&);
// By method: 0 stored, 1 to 3 static Huffman, 4 fastest.
constexpr std::array<Decoder, kMaxMethod + 1> kDecoders{decodeStored, decodeStaticHuffman, decodeStaticHuffman,
                                                       decodeStaticHuffman, decodeFastest};

// Exactly one letter, either case: t gives Test; ee or an empty text gives nothing.
std::optional<ArjCommand> commandFromText(std::string_view text) {
  if (text.size() != 1) return std::nullopt;
  switch (std::toupper(static_cast<unsigned char>(text[0]))) {
    case 'E': return ArjCommand::Extract;
    case 'X': return ArjCommand::ExtractWithPaths;
    case 'T': return ArjCommand::Test;
    case 'L': return ArjCommand::List;
    default: return std::nullopt;
  }
}

}  // namespace

std::string normaliseArchiveName(std::string_view name) {
  std::string upper(name.substr(0, kMaxArchiveNameChars));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!upper.empty() && upper.back() == ' ') upper.pop_back();
  // Examples: setup gives SETUP.arj, data.arj followed by blanks gives DATA.ARJ, disk. gives DISK;
  // the suffix is added in lower case after upper-casing.
  if (!upper.empty() && upper.back() == '.') {
    upper.pop_back();
  } else if (upper.find(".ARJ") == std::string::npos) {
    upper += ".arj";
  }
  return upper;
}

bool refusesMember(const ArjHeader& header) {
  if (header.min_version_to_extract > kMaxVersionToExtract) return true;
  if (header.flags & kFlagEncrypted) return true;
  // A piece of a split member is not the file: written alone it would pass its own CRC check
  // as a short file.
  if (header.flags & (kFlagContinuesInNextVolume | kFlagStartsInPreviousVolume)) return true;
  if (header.method > kMaxMethod) return true;
  if (header.method == kFastestMethod && header.archiver_version == kArchiverVersionWithoutFastest) return true;
  return header.file_type != static_cast<BYTE>(FileType::Binary) && header.file_type != static_cast<BYTE>(FileType::Text);
}

ArjExtractor::ArjExtractor(ArchiveFiles& files, CopyProgress& progress, MemberDirectories* directories)
    : files_(files), progress_(progress), directories_(directories), ticker_(progress) {}

int ArjExtractor::ExtractArchive(std::string_view archive_path, std::string_view member_name,
                                 std::string_view target_path) {
  // Both cancel states are cleared so a cancel from an earlier archive does not end this one.
  cancel_flag_ = 0;
  ticker_.clearCancel();
  if (!files_.exists(normaliseArchiveName(archive_path))) return kArjArchiveMissing;
  output_path_ = std::string(target_path);
  // Texts: an unused program name, command e, the archive, the member; ArjMain(4) reads all four,
  // so an empty member name extracts every member.
  const InstallCommand command{{"", "e", std::string(archive_path), std::string(member_name)}};
  const int result = ArjMain(4, command);
  return cancel_flag_ == kProgressCancel ? kArjCancelled : result;
}

int ArjExtractor::ArjMain(int argument_count, const InstallCommand& command) {
  const auto& texts = command.texts;
  if (argument_count < 2 || static_cast<std::size_t>(argument_count) > texts.size()) return kArjFailed;
  // With two arguments texts[1] is the archive and every member is listed; from three on texts[1]
  // is the letter and texts[2] the archive, and an empty texts[3] means no pattern.
  std::optional<ArjCommand> letter = ArjCommand::List;
  std::string archive = texts[1];
  if (argument_count > 2) {
    letter = commandFromText(texts[1]);
    archive = texts[2];
  }
  if (!letter) return kArjFailed;
  std::optional<std::string> pattern;
  if (argument_count > 3 && !texts[3].empty()) pattern = texts[3];

  error_count_ = 0;
  processArchive(normaliseArchiveName(archive), *letter, pattern);
  return error_count_ == 0 ? kArjOk : kArjFailed;
}

void ArjExtractor::processArchive(const std::string& archive_name, ArjCommand command,
                                  std::optional<std::string> pattern) {
  listing_.clear();
  // An identity is asked for only with a directory store; when empty, no kept headers are looked
  // up now or stored by the walk.
  const std::string identity = directories_ ? files_.identity(archive_name) : std::string();
  const MemberDirectory* kept = identity.empty() ? nullptr : directories_->find(identity);
  // Listing kept headers reads nothing from the archive: it is not opened.
  if (kept && command == ArjCommand::List) {
    walkKeptMembers(nullptr, *kept, command, pattern);
    return;
  }
  auto input = files_.openArchive(archive_name);
  if (!input) {
    countError();
    return;
  }
  if (kept) {
    walkKeptMembers(input.get(), *kept, command, pattern);
  } else {
    walkMembers(*input, command, pattern, identity);
  }
}

// The walk from the archive's start, header by header; with an identity, the headers it reads
// are kept for the next call (up to kMaxKeptHeaders, and only when the walk went to the end
// or to a bad header, not when it was cancelled).
void ArjExtractor::walkMembers(ArchiveInput& input, ArjCommand command, const std::optional<std::string>& pattern,
                               const std::string& identity) {
  int processed = 0;
  ArjHeader header;
  const auto start = findArchiveStart(input);
  // The first header at the start is read past; members begin with the next one.
  if (!start || !input.seek(*start) || readHeader(input, header) != HeaderRead::Header) {
    error_count_ = 1;
    return;
  }
  MemberDirectory directory;
  bool keeping = !identity.empty();
  for (;;) {
    const HeaderRead read = readHeader(input, header);
    if (read == HeaderRead::EndOfArchive) break;
    const std::uint64_t data_end = header.data_offset + header.compressed_bytes;
    // A header whose data would run past the file's end is treated like a bad one, and the walk
    // stops there.
    if (read == HeaderRead::Bad || data_end > input.size()) {
      directory.bad = true;
      countError();
      break;
    }
    // Once the limit is reached with a further header left, keeping stays false and nothing is
    // kept: exactly kMaxKeptHeaders members are kept, one more keeps none.
    keeping = keeping && directory.headers.size() < kMaxKeptHeaders;
    if (keeping) directory.headers.push_back(header);
    if (visit(input, header, command, pattern)) ++processed;
    // The next header is found by seeking past this member's data, however much of it the decoder
    // read.
    if (!input.seek(data_end)) {
      directory.bad = true;
      countError();
      break;
    }
    if (cancel_flag_ == kProgressCancel) {
      keeping = false;
      break;
    }
  }
  if (keeping) directories_->keep(identity, std::move(directory));
  // A walk that carried out no member, because none matched or all were refused, fails the whole
  // command.
  if (processed == 0) error_count_ = 1;
}

// The same walk over headers kept from an earlier one: each matching member's data is read
// where its header said it starts (a listing, which reads no data, has no input). A pattern
// naming one member takes the members of that name from the directory's index; a pattern with
// "*" or "?" goes through every header.
void ArjExtractor::walkKeptMembers(ArchiveInput* input, const MemberDirectory& directory, ArjCommand command,
                                   const std::optional<std::string>& pattern) {
  int processed = 0;
  bool cancelled = false;
  // Carries out one matching member; false when the walk stops there.
  const auto carry = [&](const ArjHeader& header) {
    if (input == nullptr) {
      listing_.push_back(header);
      ++processed;
      return true;
    }
    // A seek failure counts its own error and marks the walk stopped, so a bad directory is not
    // counted again below.
    if (!input->seek(header.data_offset)) {
      countError();
      cancelled = true;
      return false;
    }
    if (carryOut(*input, header, command)) ++processed;
    cancelled = cancel_flag_ == kProgressCancel;
    return !cancelled;
  };
  if (pattern && isPlainPattern(*pattern)) {
    for (const std::size_t position : directory.named(*pattern)) {
      if (!carry(directory.headers[position])) break;
    }
  } else {
    for (const ArjHeader& header : directory.headers) {
      if (pattern && !nameMatchesPattern(header.bareName(), *pattern)) continue;
      if (!carry(header)) break;
    }
  }
  // A directory kept from a walk that met a bad header counts that error again on every replay
  // that runs to the end.
  if (directory.bad && !cancelled) countError();
  if (processed == 0) error_count_ = 1;
}

bool ArjExtractor::visit(ArchiveInput& input, const ArjHeader& header, ArjCommand command,
                         const std::optional<std::string>& pattern) {
  return (!pattern || nameMatchesPattern(header.bareName(), *pattern)) && carryOut(input, header, command);
}

bool ArjExtractor::carryOut(ArchiveInput& input, const ArjHeader& header, ArjCommand command) {
  if (command == ArjCommand::List) {
    listing_.push_back(header);
    return true;
  }
  if (refusesMember(header)) {
    countError();
    return false;
  }
  std::unique_ptr<MemberOutput> output;
  // A test decodes into no output, so only the CRC is checked.
  if (command != ArjCommand::Test) {
    output = files_.createOutput(output_path_);
    if (!output) {
      countError();
      return false;
    }
  }
  const bool good = decodeMember(input, header, output.get());
  // The ticker's cancel is taken over after decoding, and the walks stop on it after this member.
  if (ticker_.cancelRequested()) cancel_flag_ = kProgressCancel;
  if (!good || (output && !output->commit())) {
    countError();
  }
  // Counted as processed even when decoding or committing failed, since those count as errors;
  // only a refusal or a missing output returns false.
  return true;
}

bool ArjExtractor::decodeMember(ArchiveInput& input, const ArjHeader& header, MemberOutput* output) {
  const bool text_from_other_host =
      header.file_type == static_cast<BYTE>(FileType::Text) && header.host_os != kOwnHostOs;
  MemberSink sink(output, text_from_other_host);
  ticker_.startMember();
  const MemberData data{header.compressed_bytes, header.original_bytes};
  // The method indexes the table directly; carryOut reaches here only after refusesMember has
  // ruled out methods above 4.
  const DecodeResult result = kDecoders[header.method](input, data, sink, ticker_);
  // Success needs both a finished decode and the CRC of what the sink received to equal the
  // header's.
  return result == DecodeResult::Done && sink.crc() == header.original_crc;
}

}  // namespace install::arj
