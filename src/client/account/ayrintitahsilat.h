#pragma once

#include "data/dataset.h"

#include <QDialog>

class QPushButton;

namespace dovrek {

class Connection;
class GridView;

// "Evrak Ayrıntı": one collection or payment (`TAH`, grid cxGrid2). A collection taken by card
// (`sirano` > 0) offers its receipt with "PDF Al", fetched on `con`.
class Tayrinti_tahsilat final : public QDialog {
    Q_OBJECT

public:
    explicit Tayrinti_tahsilat(QWidget *owner);
    ~Tayrinti_tahsilat() override;

    Dataset TAH;
    Connection *con = nullptr;
    int sirano = 0;

    void EnIyile(); // money formats, the date columns as wide as their dates
    // The receipt "sanalposodeme<sirano>.pdf" into the documents folder, then opened.
    void belgeyazClick();
    void Button2Click();
    void KapatClick();

    GridView *cxGrid2 = nullptr;
    QPushButton *belgeyaz = nullptr, *Kapat = nullptr, *Button2 = nullptr;
};

} // namespace dovrek
