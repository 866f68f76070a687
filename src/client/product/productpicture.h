#pragma once

namespace dovrek {

class Connection;
class TPictureBox;

// The part's picture into `im`, fetched on the UI thread's connection. Only a JPEG of exactly the
// announced length is shown; a part without one leaves `im` as it is, silently. A failure is told
// with its kind and text, and `im` stays as it was.
void ResimVerx4(Connection &bagc, int Stokno, TPictureBox *im);

} // namespace dovrek
