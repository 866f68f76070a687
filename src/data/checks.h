#pragma once

namespace dovrek {

class Dataset;

// Open and holding at least one record.
bool TableUygunmu(const Dataset &ds);

// Anything ticked to send: walks from the first record and stops on the first with SEC = 1.
bool GonderilecekVarmi(Dataset &ds);

} // namespace dovrek
