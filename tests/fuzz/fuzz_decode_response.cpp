// libFuzzer target: see fuzzbodies.h.
#include "fuzzbodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return dovrek::fuzz::decodeResponseBody(data, size);
}
