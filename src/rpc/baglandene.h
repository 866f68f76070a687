#pragma once

#include <QString>

#include <functional>

namespace dovrek {

class Connection;

// Opens the connection with up to 11 attempts, 500 ms apart. With `mesaj` 1 the connection message
// is shown after the last failed attempt (never before). True when the connection is open.
// A server whose certificate cannot be verified is not tried again: its message is shown at once,
// whatever `mesaj` says. A server that answers it is busy (kServerBusyClass) on the last attempt
// too throws its ServerError, so the caller tells the server's reason instead of a lost connection.
bool BaglanDene(Connection &connection, int mesaj);

// The pause between attempts; tests replace it to count pauses without waiting.
void setBaglanDenePause(std::function<void(int ms)> pause);

} // namespace dovrek
