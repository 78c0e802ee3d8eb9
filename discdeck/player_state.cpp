/*
 * Keeps the one player state and loaded texts as function statics, and builds the database's four
 * paths from those texts.
 */
#include "discdeck/player_state.h"

namespace discdeck {

PlayerState& player() {
  static PlayerState state;
  return state;
}

PlayerTexts& texts() {
  static PlayerTexts loaded;
  return loaded;
}

db::DbPaths dbPaths() {
  const std::string db = texts().dbPath;
  std::string bad = db;
  const std::size_t dot = bad.rfind('.');
  // The last extension becomes .BAD, so CD.DB gives CD.BAD; a path with no dot just gains .BAD.
  bad = (dot == std::string::npos ? bad : bad.substr(0, dot)) + ".BAD";
  return {db, texts().bakPath, texts().tmpPath, bad};
}

}  // namespace discdeck
