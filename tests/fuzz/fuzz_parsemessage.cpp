// A message file of any bytes, as a colleague's PC or a hand may leave it:
// no crash, and what parses is exactly what the writer would write for it.

#include "common/messageform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<Message> message = ParseMessageBytes(bytes);
    if (message && (!MessageRefusal(*message).isEmpty() || ComposeMessageBytes(*message) != bytes))
        std::abort();
    return 0;
}
