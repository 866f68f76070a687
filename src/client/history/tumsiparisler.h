#pragma once

#include "data/dataset.h"
#include "wire/records.h"

#include <QDialog>

#include <memory>

namespace dovrek {

class Connection;
class GridView;
struct PageContext;

// "Sipariş Hareketleri": the lines of every order of the account of `bilgi`, or only those of one
// part (`stokno` not 0), on a connection of its own for the window's life.
class Ttumsiparisler final : public QDialog {
    Q_OBJECT

public:
    Ttumsiparisler(Connection &bagc, const TSonucBilgisi &bilgi, int stokno, QWidget *parent = nullptr);
    ~Ttumsiparisler() override;

    TSonucBilgisi bilgi;
    const int stokno;
    std::unique_ptr<Connection> bagim; // a clone of the main connection

    Dataset bakiyesepet;
    GridView *cxGrid1;

    bool Getir(); // loads the lines; false when the server could not be reached or failed (told)
    void Goster();
    void Button2Click(); // "Excel Kaydet"
};

// The movements of the current account in their window, modally (stokno 0: of every part);
// not shown when they could not be loaded.
void TumSiparisVer(const PageContext &ctx, int Stokno);

} // namespace dovrek
