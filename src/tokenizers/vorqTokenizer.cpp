/*
 * Makes a tokenizer whose index is where next() begins reading.
 */
#include "tokenizers/vorqTokenizer.hpp"

namespace tokenizers {
Tokenizer Tokenizer::init(TerminatedText buffer) noexcept {
  const char* const text = buffer.data();
  // The size is tested first, because text[2] of a one-byte text lies beyond its terminator.
  const bool byte_order_mark = buffer.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                               static_cast<unsigned char>(text[1]) == 0xBB &&
                               static_cast<unsigned char>(text[2]) == 0xBF;
  return Tokenizer{.buffer = buffer, .index = byte_order_mark ? 3u : 0u};
}

}  // namespace tokenizers
