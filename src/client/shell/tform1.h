#pragma once

#include "client/config.h"
#include "client/shell/usertype.h"
#include "data/dataset.h"
#include "rpc/connection.h"
#include "wire/records.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace dovrek {

class GridView;
class StokSekmesi;
class TBusyIndicator;
class TRadioGroup;
class TGifResim;
class TMarquee;
class TPictureBox;

// The main window: header with who is signed in, the search bar, the tab pages every feature
// hangs on, the status legend and the scrolling lines at the bottom. It owns the connection
// `bagc` and the sign-in record `sbilgi` for the whole run.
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
    void musteritusClick() { SecCari(); }
    static QString GetDesktop();

    // Page events; each page's feature fills its own.
    void soncekiShow() {}
    void sccariekstreShow() {}
    void syenilerShow() {}
    void skampanyaliShow() {}
    void sTabSheetduyuruShow() {}
    void sTabbakiyelerShow() {}
    void sTabbakiyelerHide() {}
    void ssShow() {}
    void tabdosyalarShow() {}

    // A part of the stock list in the product dialog; on confirmation it goes into the basket.
    void AyrintiGoster(int Stokno);
    // Opens a part of the stock list (double click, "Sepete Ekle"): its basket line when it is in
    // the basket, else the product dialog.
    void StokAc(int Stokno);
    // The add request for the current record of a part list; the server's answer (1: added).
    int SepeteEkleyelim(double mik, Dataset &Dat, double _birimfiyat, double _indoran, double _indrimli, double _kdvdahil);
    // The part's picture into `im`, from the main connection; nothing changes without one.
    void ResimVerx4(int Stokno, TPictureBox *im);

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
    const std::vector<ColumnRule> &kolonKurallari() const { return m_kolonKurallari; }
    const DeploymentConfig &config() const { return m_config; }

    Connection bagc;
    TSonucBilgisi sbilgi;
    int _acilisadet = 0;
    bool _acilisgoruldu = false;
    bool _indirmeyapiliyormu = false;

    Dataset stok, sepet, kargo, ONCEKILER, EKSTRE, YENILER, kampstok, duyurular, dosyatable;

    // Header.
    QWidget *Panel1 = nullptr;
    QLabel *kullanicilbl = nullptr;
    QLabel *cariadilbl = nullptr;
    QLabel *saticilbl = nullptr;
    TGifResim *GifResim1 = nullptr;
    QToolButton *Button3 = nullptr;
    QMenu *Genelmenu = nullptr;
    QAction *M1 = nullptr, *N8 = nullptr, *N4 = nullptr, *N3 = nullptr, *httpwwwvantorelcom1 = nullptr,
            *N2 = nullptr, *G1 = nullptr, *N10 = nullptr, *R1 = nullptr;
    TGifResim *RxGIFAnimator2 = nullptr;

    // Search bar.
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    TBusyIndicator *gifstokara = nullptr, *gifyeniler = nullptr, *gifkampanyali = nullptr, *gifduyuru = nullptr,
                   *gifekstre = nullptr, *gifoncekiler = nullptr, *gifdosyalar = nullptr;
    QLineEdit *araedit = nullptr;
    QPushButton *musteritus = nullptr;

    // Pages.
    QTabWidget *sPageControl1 = nullptr;
    QWidget *sstoklistesi = nullptr, *ssepet = nullptr, *sonceki = nullptr, *sccariekstre = nullptr,
            *syeniler = nullptr, *skampanyali = nullptr, *sTabSheetduyuru = nullptr, *sTabbakiyeler = nullptr,
            *ss = nullptr, *tabdosyalar = nullptr;
    QWidget *sitem = nullptr;

    // Bottom.
    QWidget *Panel5 = nullptr;
    TMarquee *kayanyazi = nullptr;
    TMarquee *RealTimeMarquee1 = nullptr;
    QLabel *Image3 = nullptr;

    // The stock tab: its grid and the search bar's behaviour.
    StokSekmesi *stokSekmesi = nullptr;
    GridView *cxGrid1 = nullptr;

    // Grid menus; their actions arrive with their features.
    QMenu *popstok = nullptr, *PopupMenu1 = nullptr, *poponceki = nullptr, *popekstre = nullptr;

    // Basket tab: the server-side basket, its ticks and totals, and the order sent from it.
    void ssepetShow();
    void SepetKapatAc();
    void SepetHesapla();
    void SepetGridDuzenle();
    void SepetGridDuzenle(int ekranGenisligi);
    void SepetDegistir(int _sirano);
    void SepeteGuncelleyelim(int _sirano, double miktar, double birimfiyat);
    bool SepetGuncelleGonder(int sirano, int sec);
    // Opening a part of a list: its basket line when it is in the basket, else the product
    // dialog (`ayrinti`, AyrintiGoster when empty). The list's cursor goes to the part.
    void StokAc(int Stokno, Dataset &liste, const std::function<void(int)> &ayrinti = {});
    void cxGridDBTableView1DblClick();
    void Deitir1Click();
    void SatrSil1Click();
    void HepsiniSil1Click();
    void Button4Click();
    void Button5Click();
    void Button2Click();
    void cxGrid2Resize();
    void CariBakiyeUyariBak();
    void SepetBilgileriAc();
    void KargolariGetirelim(int gn);
    void boxkargoClick();
    void kargocomboChange();
    void Button1Click();
    bool SiparisiGonderlim(int KN, int kt, int td);

    GridView *cxGrid2 = nullptr;
    QWidget *panelsec = nullptr, *Panel4 = nullptr, *Panel6 = nullptr;
    QPushButton *Button4 = nullptr, *Button5 = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    QLabel *lbluyarbakiye = nullptr;
    QLabel *Label2 = nullptr, *Label4 = nullptr, *Label8 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLabel *aratoplaml = nullptr, *indiriml = nullptr, *nettutarl = nullptr, *vergil = nullptr, *geneltoplaml = nullptr;
    TRadioGroup *teslimbox = nullptr, *boxkargo = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QComboBox *kargocombo = nullptr;
    QLabel *uyarikargo = nullptr;
    QPlainTextEdit *aciklamagir = nullptr;

    // Sets a page's caption ("n=Title" draws the count as a badge).
    void setTabCaption(QWidget *page, const QString &caption);
    QString tabCaption(QWidget *page) const;

signals:
    // The first load's continuation has run.
    void ilkYuklemeBitti();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader(QWidget *central);
    void buildSearchBar(QWidget *central);
    void buildPages(QWidget *central);
    void buildLegend(QWidget *central);
    void buildBottom(QWidget *central);
    void buildMenus();
    void buildBasketPage();
    void buildOrderPanel(QWidget *page);
    bool sepetSatirinaGit(); // the focused basket row as sepet's current line; false: none
    void sepetTumSecim(int sec);
    void pageChanged(int index);
    void baslikYaz();
    void kullaniciTipineUyarla(int musteriTipi);
    // The first load's screen steps: run on the UI thread, skipped once the window is gone.
    void ekranda(const std::function<void()> &adim);

    DeploymentConfig m_config;
    std::vector<ColumnRule> m_kolonKurallari;
    QWidget *m_oncekiSayfa = nullptr;
    bool m_ilkGosterim = true;
    size_t m_sepetKurallari = 0; // column rules already on the basket grid
};

} // namespace dovrek
