#pragma once

#include "client/config.h"
#include "client/shell/usertype.h"
#include "rpc/connection.h"
#include "wire/records.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace dovrek {

class AnnouncementsPage;
class BasketPage;
class CampaignPage;
class NewProductsPage;
class StockPage;
class TabPage;
class TBusyIndicator;
class TGifResim;
class TMarquee;
struct PageContext;

// The main window's frame: the header with who is signed in, the banners, the search bar, the
// tab control, the menus and the first load. Every tab is a page of its own (TabPage) that gets
// a narrow context; the window owns the connection `bagc` and the sign-in record `sbilgi` for the
// whole run. Tests and features find controls by their object names.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(DeploymentConfig config, QWidget *parent = nullptr);
    ~TForm1() override;

    // The start-up sequence: titles, sign-in record, connection, sign-in, first load. False when
    // the sign-in ended the process (then nothing else has happened).
    bool FormCreate();

    bool GirisAc();
    void AnaBilgiAl();
    void SecCari();
    bool FormCloseQuery(); // true when the window may close; it never may
    void G1Click();
    void httpwwwvantorelcom1Click();
    void M1Click();    // "Mail Gönder"
    void N4Click() { SifreMailAc(); } // "Şifre Değiştirme İsteği"
    void SifreMailAc();
    void musteritusClick() { SecCari(); }
    void R1Click(); // "Raporlar"
    static QString GetDesktop();

    // Alt+1 … Alt+0: the tab at `index` (when the user type has it), the keyboard on its list.
    void selectTab(int index);
    void showShortcuts(); // "Kısayollar"
    void focusSearch();   // the search box, its text selected

    // The first load: one job running the eight steps below in order, then AcilisReklamAc.
    void IlkYuklemeBaslat();
    void YaziKayan();
    void BannerREsimAl();
    void BannerREsimAlUst();
    void BannerREsimAlAlt();
    void AcilisReklamAdetAl();
    void BalonYaz(const TSonucBilgisi &bilgi);
    void DepartmanDoldur();
    void AcilisReklamAc();

    // The column rules of the signed-in user type, for grids built after sign-in.
    const std::vector<ColumnRule> &kolonKurallari() const { return m_columnRules; }
    const DeploymentConfig &config() const { return m_config; }

    Connection bagc;
    TSonucBilgisi sbilgi;
    int _acilisadet = 0;
    bool _acilisgoruldu = false;
    bool _indirmeyapiliyormu = false;

signals:
    // The first load's continuation has run.
    void ilkYuklemeBitti();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Tab {
        QWidget *sheet;
        TBusyIndicator *indicator; // its loading indicator in the search bar, if it has one
        TabPage *page;             // nullptr until the tab's feature is built
    };

    void buildHeader(QWidget *central);
    void buildSearchBar(QWidget *central);
    void buildTabs(QWidget *central);
    void buildLegend(QWidget *central);
    void buildBottom(QWidget *central);
    void buildMenu();
    void buildPages();
    void buildShortcuts();
    PageContext pageContext(QWidget *sheet);
    QWidget *sheet(const char *name) const;
    void setTabCaption(QWidget *sheet, const QString &caption);
    // An announcement's or an advertisement's action text: the campaign or the new-products tab,
    // or a stock search for the text.
    void applyAction(const QString &arama);
    void pageChanged(int index);
    void writeHeader();
    void adaptToUserType(int musteriTipi);
    // The first load's screen steps: run on the UI thread, skipped once the window is gone.
    void onScreen(const std::function<void()> &step);

    DeploymentConfig m_config;
    std::vector<ColumnRule> m_columnRules;

    QLabel *kullanicilbl = nullptr, *cariadilbl = nullptr, *saticilbl = nullptr;
    TGifResim *GifResim1 = nullptr, *RxGIFAnimator2 = nullptr;
    QMenu *Genelmenu = nullptr;
    QAction *httpwwwvantorelcom1 = nullptr, *R1 = nullptr;
    QHBoxLayout *m_searchRow = nullptr;
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QLineEdit *araedit = nullptr;
    QPushButton *musteritus = nullptr;
    QTabWidget *sPageControl1 = nullptr;
    QWidget *Panel5 = nullptr;
    TMarquee *kayanyazi = nullptr, *RealTimeMarquee1 = nullptr;
    QLabel *Image3 = nullptr;

    std::vector<Tab> m_tabs; // in tab order; the one table the tab changes go through
    QWidget *m_previousSheet = nullptr;
    StockPage *m_stock = nullptr;
    BasketPage *m_basket = nullptr;
    NewProductsPage *m_newProducts = nullptr;
    CampaignPage *m_campaign = nullptr;
    AnnouncementsPage *m_announcements = nullptr;
    bool m_firstShow = true;
};

} // namespace dovrek
