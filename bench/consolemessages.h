#pragma once

// For the benchmarks of the real client: a message box would wait for a click that never comes.

#include "platform/message.h"

#include <cstdio>

namespace dovrek::bench {

// Messages are answered at once and shown on the console.
class ConsoleMessages final : public MessagePresenter {
public:
    int present(const MessageRequest &r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return mrOk;
    }
};

} // namespace dovrek::bench
