// Each input, copied into a buffer of exactly its length plus the zero byte,
// is tokenized to its end or its failure; a broken invariant aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tokenizer_invariants.hpp"
#include "tokenizers/vorqTokenizer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Nothing after the zero byte, so a read past it is caught.
  const auto text = std::make_unique<char[]>(size + 1);
  if (size != 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  const auto outcome = tokenizers::invariants::check({text.get(), size});
  if (outcome.violation != nullptr) {
    std::fprintf(stderr, "tokenizer invariant broken: %s (after %zu tokens)\n", outcome.violation,
                 outcome.tokens);
    std::abort();
  }
  return 0;
}
