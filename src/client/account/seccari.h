#pragma once

#include <QDialog>

namespace dovrek {

class Connection;
class TSonucBilgisi;

// Customer selection of a salesperson. For now it takes the first customer the server offers
// for an empty search, without showing a list; the full window replaces it.
class Tseccari final : public QDialog {
    Q_OBJECT

public:
    explicit Tseccari(QWidget *parent = nullptr);

    Connection *bag = nullptr;
    TSonucBilgisi *bilgim = nullptr;

    void SepetSayisiYaz() {}
    void TusSonuclari() {}

    // Writes the first offered customer into bilgim: Accepted, or Rejected when none is offered
    // or the server cannot be reached.
    int exec() override;
};

} // namespace dovrek
