// Makes one identifier and prints it as 32 hex digits and a line feed on
// standard output, through the engine's writer. Run under strace to watch
// the real system calls fail, come back short or be interrupted.

#include <array>
#include <cstddef>
#include <string_view>

#include "dbengine/stdout.hpp"
#include "uuid/uuid.hpp"

int main() {
  constexpr std::string_view digits = "0123456789abcdef";
  const uuid::UUID id = uuid::UUID::init();
  std::array<char, 33> line{};
  for (std::size_t i = 0; i < id.bytes.size(); ++i) {
    line[2 * i] = digits[id.bytes[i] >> 4];
    line[2 * i + 1] = digits[id.bytes[i] & 0x0F];
  }
  line[32] = '\n';
  const auto printed = dbengine::stdout_.print("{s}", std::string_view(line.data(), line.size()));
  if (!printed) {
    const dbengine::Writer<> stderr_{2};
    (void)stderr_.print("{s}", dbengine::name(printed.error()));
    return 1;
  }
  return 0;
}
