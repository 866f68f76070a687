#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace dovrek {

// The bottom row of a document window: "Excel Kaydet" (Button2) and "Kapat" (Kapat) on the
// right, whatever the window puts on the left first.
QHBoxLayout *documentButtons(QDialog *window, QPushButton *&excel, QPushButton *&kapat, QPushButton *left = nullptr);

} // namespace dovrek
