#pragma once

#include "data/dataset.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QDateEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace dovrek {

class Connection;
class GridView;
class TServerMethods1Client;
class TSonucBilgisi;
struct FieldDef;
struct TableData;

// The first declared field the answer lacks or brings with another type, as the user reads it;
// empty when the answer fits.
QString reportFieldProblem(const TableData &answer, const std::vector<FieldDef> &declared);

// "Raporlar": for a range of days, the orders the salesperson's accounts sent, grouped by
// salesperson with a footer per group (collapsed), or the parts they ordered, with totals. Each
// "Göster" loads the shown tab's list again; the calls run on the window's own clone of the main
// connection and block the window for the call.
class Traporform final : public QDialog {
    Q_OBJECT

public:
    Traporform(const Connection &bagc, const TSonucBilgisi &sbilgi, QWidget *parent = nullptr);
    ~Traporform() override;

    std::unique_ptr<Connection> bag;
    const TSonucBilgisi &sbilgi;

    Dataset siparis, stok;
    QDateEdit *tarih1, *tarih2;
    QPushButton *Button1;
    QTabWidget *PageControl1;
    QWidget *tabsiparis, *tabstok;
    GridView *cxGrid1, *cxGrid2;

    void Button1Click(); // "Göster"
    bool SiparisleriGetir();
    bool SatilanStoklariGetir();

private:
    using ReportCall = std::function<const TableData *(TServerMethods1Client &, std::unique_ptr<TSonucBilgisi>, double, double)>;
    // The datasets are declared with the fields of OrderReportRecord and SoldStockRecord; an
    // answer must bring them with their types (more fields are allowed).
    bool load(Dataset &ds, GridView &grid, const std::vector<FieldDef> &declared, const ReportCall &call);
};

} // namespace dovrek
