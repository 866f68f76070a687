#pragma once

#include "client/shell/usertype.h"
#include "data/dataset.h"
#include "wire/records.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace dovrek {

class Connection;
class GridView;
class OrderInfoPanel;
class TServerMethods1Client;
struct PageContext;

// "Bakiye Siparişler": the open order lines (balances) of one account in `bakiyesepet`, their
// totals, and the information of the focused line's order (`asagi`). A balance can be cancelled
// ("Bakiyeyi Sil"), set anew ("Bakiye Değiştir") and, by a salesperson with price rights, repriced
// ("Fiyat Değiştir"); each change goes to the server at once and the list is loaded again.
//
// Opened modally for the current account, embedded in the tab "Bakiyeler", or for another
// account: `carino` names the account, the window works on its own copy of the sign-in record.
// Every call runs on `bagim`, which the window opens and closes around each call.
class Tbakiyesiparisler final : public QDialog {
    Q_OBJECT

public:
    Tbakiyesiparisler(Connection &bagim, const TSonucBilgisi &bilgi, int carino, QWidget *parent = nullptr);
    ~Tbakiyesiparisler() override;

    Connection &bagim;
    TSonucBilgisi bilgi;

    Dataset bakiyesepet;
    TSiparisDipAyrinti asagi;

    GridView *cxGrid2;
    QMenu *PopupMenu1;
    QAction *B1, *B2, *F1;
    OrderInfoPanel *Panel1;

    // After every load: the number of lines listed (the tab shows it as its count).
    std::function<void(int lines)> loaded;

    // The columns of the user type and, for price rights, "Fiyat Değiştir".
    void applyUserType(const std::vector<ColumnRule> &rules);
    // Into the tab sheet: no frame, no "Kapat", filling the sheet.
    void embedIn(QWidget *sheet);

    bool BakiyeAlalim(); // loads the lines and the totals; false when the load failed (told)
    void Goster();
    void SepetHesapla();
    void DipYaz();
    void AltAyrintisiAl(TSiparisDipAyrinti &s, int sirasi);
    void BakiyeSepetGridDuzenle();
    void BakiyeSepetGridDuzenle(int ekranGenisligi);

    void B1Click(); // "Bakiyeyi Sil"
    void B2Click(); // "Bakiye Değiştir"
    void F1Click(); // "Fiyat Değiştir"
    void Button2Click(); // "Excel Kaydet"
    void cxGridDBTableView1FocusedRecordChanged(int row);

private:
    // The server's answer to one change, then the list loaded again; nullopt when the call
    // failed (told to the user), and then nothing is reloaded.
    std::optional<int> change(const std::function<int(TServerMethods1Client &, std::unique_ptr<TSonucBilgisi>)> &call);
    int m_focused = -1; // the record whose order the footer shows
};

// "Sipariş Bakiyeleriniz": the balances of the current account in their window, modally.
void SiparisBakiyeleri(const PageContext &ctx);

} // namespace dovrek
