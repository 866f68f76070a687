#pragma once

#include "data/dataset.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace dovrek {

class Connection;
class GridView;
class TServerMethods1Client;
class TSonucBilgisi;
class TTusSonuclari;
struct TableData;

// The search text of the customer list: every dotless "ı" sent as "i", nothing else changed (the
// box upper-cases what is typed), blanks at both ends removed.
QString BuyukHarfCevir(const QString &s);
QString customerSearchText(const QString &boxText);

// The balance of the details panel: the money text and the side ("1.234,50 BORÇLU"); an empty
// balance reads 0,00.
QString balanceCaption(const QVariant &tlbakiye, const QString &durum);

// A PDF report's file name: the report's number and the account's apart, so no two reports
// share one ("rapor7_41.pdf", "rapor6_0.pdf").
QString reportFileName(int rapno, int carino);

// "Cari Seçimi": the salesperson chooses the customer account to work for. Accounts are found by
// a search text or listed by a status button (basket, and the order states with their counts);
// the details panel shows the focused account; "Seç" or a double click writes the account into
// the sign-in record and closes with the OK result. "Vazgeç" ends the program. The popup shows an
// account's order balances and asks the server for PDF reports.
//
// Every call runs on `bag`, blocking the window for the call; a failure is told and leaves the
// list as it was.
class Tseccari final : public QDialog {
    Q_OBJECT

public:
    explicit Tseccari(QWidget *parent = nullptr);
    ~Tseccari() override;

    Connection *bag = nullptr;
    TSonucBilgisi *bilgim = nullptr;

    Dataset CARILER;

    QPushButton *sBitBtn2, *sepettus, *alinditus, *onaylanditus, *goruldutus, *parcalihazirlandi, *hazirlanditus, *sevktus;
    QLineEdit *NEdit1;
    GridView *cxGrid1;
    QGroupBox *GroupBox1;
    QLabel *carikod, *cariadi, *yetkili, *ozelkod, *anagrup, *altgrup, *adres1, *adres2, *ilce, *vergi, *telefon1,
        *telefon2, *fax1, *fax2, *gsm, *email, *indirim, *vade, *bakiye;
    QPushButton *Button1, *Button2;
    QMenu *PopupMenu1;
    QAction *B1, *C1, *CariAlSatTablosuSatcl1, *CariTopluAlacakVadeleri1;

    void SepetSayisiYaz();
    void TusSonuclari();
    void Ara();
    void SepetGoster(int n);
    void CariSec();

    void FormShow();
    void sBitBtn2Click();
    void sepettusClick();
    void cxGrid1DBTableView1FocusedRecordChanged(int row);
    void Button2Click(); // "Vazgeç"
    void B1Click();      // "Bakiyelerini Göster"

    // The PDF reports: the dates asked in Ttarihsec, then the file from the server into the
    // documents folder, opened. False when nothing was saved (told to the user).
    bool RaporAl(int rapno, int carino, const QDate &tarih1, const QDate &tarih2, const QString &SATICI);
    void C1Click();                       // "Cari Özeti Göster"
    void CariAlSatTablosuSatcl1Click();   // "Cari Alış Satış Tablosu (Satıcılı)"
    void CariTopluAlacakVadeleri1Click(); // "Cari Toplu Alacak Vadeleri"

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The list from the server, the money format, best fit, the first row focused; the list stays
    // as it was when the call fails.
    void fillList(const std::function<const TableData *(TServerMethods1Client &)> &call);
    void showCounts(const TTusSonuclari &counts);
    // The focused row's account number and salesperson; 0 without a usable row.
    int focusedAccount(QString *satici = nullptr) const;
};

} // namespace dovrek
