#pragma once

#include "client/quickorder/quickorderlist.h"
#include "data/dataset.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dovrek {

class Connection;
class GridView;
class TSonucBilgisi;

// "Hızlı Sipariş": a list of codes and quantities, pasted or opened from a file, matched on the
// server, shown line by line with the part found, "Bulunamadı" or "Birden fazla eşleşme", and
// put into the basket with one call ("Sepete Ekle"), all lines or none. Lines are edited (F2),
// removed (Delete) and, when a code names several parts, chosen among them (Enter).
class QuickOrderWindow final : public QDialog {
    Q_OBJECT

public:
    QuickOrderWindow(Connection &bagc, const TSonucBilgisi &sbilgi, QWidget *parent = nullptr);
    ~QuickOrderWindow() override;

    // Lines given by the program (an order again), each with the part it named or 0; matched at once.
    void setLines(const std::vector<PastedLine> &lines, const std::vector<int> &wantedParts = {});
    // The paste box's text as the new list, matched.
    void matchPasted();
    // A list file into the paste box, then matched; the open dialog when no file is given.
    void openFile(const QString &fileName = {});
    void editLine();   // the focused line's code and quantity
    void chooseLine(); // the part of a focused line that matched several
    void removeLine();
    // "Sepete Ekle": every matched line in one call; the window closes when they went in.
    void addToBasket();
    bool added() const { return m_added; }

    const QuickOrderList &list() const { return m_list; }
    Dataset preview; // the grid's rows, rebuilt from the list after every change

    QPlainTextEdit *pasteBox;
    GridView *previewGrid;
    QPushButton *matchButton, *openButton, *editButton, *chooseButton, *removeButton, *addButton, *closeButton;
    QLabel *lblsatir, *lbladet, *lblnet, *lblkdvdahil;

private:
    bool matchOpenLines(); // asks the server for the lines not looked up yet
    void showList(int focusEntry = 0);
    void lineActivated(); // Enter or a double click on a line

    Connection &m_bagc;
    const TSonucBilgisi &m_sbilgi;
    QuickOrderList m_list;
    bool m_added = false;
};

// The window for choosing one of the parts a code matched: Enter chooses, Escape leaves.
// Answers the candidate chosen, -1 when none.
int choosePart(QWidget *parent, const QuickOrderEntry &entry);

} // namespace dovrek
