// The tablebase commands: "egtb" (set-up, piece limit, best line) and "cache" (block cache size).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "common/control_block.h"
#include "common/format.h"
#include "common/game_state.h"
#include "common/print.h"
#include "common/words.h"
#include "control/command_handlers.h"
#include "control/command_support.h"
#include "control/interpreter.h"
#include "search/hash_sizing.h"
#include "tablebase/block_cache.h"
#include "tablebase/compressed_file_header.h"
#include "tablebase/tablebase_best_line.h"
#include "tablebase/tablebase_probe.h"
#include "tablebase/tablebase_registry.h"

namespace tolvex {

namespace {

// Sets up tablebase access and sizes its block cache. The first successful "egtb" finds the files,
// provides a cache buffer if there is none and sets egtb_enabled, which gives later "egtb"
// commands their other meanings. "cache" can be used before or after that, since it does not look
// at egtb_enabled.
constexpr int DEFAULT_CACHE_BYTES = 1048576;
constexpr int CACHE_ERROR_CATEGORY = 0x82f;
constexpr int MAX_PIECE_LIMIT = 5;

void EnableTablebases() {
  EmitMessage(SHOW_GENERAL, "EGTB access enabled\n");
  EmitMessage(SHOW_GENERAL, "using tbpath=%s\n", tbpath);
  tb_max_pieces = SetUpTablebases();
  EmitMessage(SHOW_GENERAL, "%d piece tablebase files found\n", tb_max_pieces);
  if (tb_decoder_bytes != 0) {
    // Rounds up to whole kilobytes: 1025 bytes are shown as 2kb.
    EmitMessage(SHOW_GENERAL, "%dkb of RAM used for TB indices and decompression tables\n",
                static_cast<int>((tb_decoder_bytes + 1023) / 1024));
  }
  // With no files found egtb_enabled stays unset, so the next "egtb" tries the set-up again.
  if (tb_max_pieces == 0) return;
  // A buffer that already exists is kept with its size.
  if (egtb_cache_buffer == nullptr) {
    if (AllocateTablebaseCacheBuffer(egtb_cache_size)) {
      SizeTablebaseCache();
    } else {
      EmitMessage(SHOW_GENERAL, "ERROR  EGTB cache malloc failed\n");
      AllocateTablebaseCacheBuffer(DEFAULT_CACHE_BYTES);
    }
  }
  egtb_enabled = 1;
}

}  // namespace

// While access is off, any form of the command runs the set-up and further words are ignored.
// Afterwards a single number limits the pieces, and 6 is cut to 5.
int HandleEgtb(SmpBlock* root) {
  if (!egtb_enabled) {
    EnableTablebases();
  } else if (command_word_count == 1) {
    PrintTablebaseBestLine(root);
  } else if (command_word_count == 2) {
    tb_max_pieces = std::min(WordToInteger(command_words[1]), MAX_PIECE_LIMIT);
  }
  return CMD_DONE;
}

int HandleCache(SmpBlock*) {
  if (command_word_count < 2 || !SizeWordUsable(command_words[1])) return CMD_DONE;
  // The size is an int: anything larger is refused like memory the system refuses.
  const std::int64_t bytes = ParseSizeWord(command_words[1]);
  const bool fits = bytes >= 0 && bytes <= std::numeric_limits<int>::max();
  egtb_cache_size = fits ? static_cast<int>(bytes) : DEFAULT_CACHE_BYTES;
  // When the size does not fit, the allocation is not even tried: 3221225472 is above 2147483647,
  // so the default of 1048576 is used.
  if (!fits || !AllocateTablebaseCacheBuffer(bytes)) {
    EmitMessage(CACHE_ERROR_CATEGORY, "ERROR:  unable to malloc specified cache size, using default\n");
    AllocateTablebaseCacheBuffer(DEFAULT_CACHE_BYTES);
    // Needed when the size did fit but the memory was refused, as egtb_cache_size then still holds
    // the requested number.
    egtb_cache_size = DEFAULT_CACHE_BYTES;
  }
  EmitMessage(SHOW_GENERAL, "EGTB cache memory = %s bytes.\n", FormatMemorySize(static_cast<std::uint64_t>(egtb_cache_size), 1));
  SizeTablebaseCache();
  return CMD_DONE;
}

}  // namespace tolvex
